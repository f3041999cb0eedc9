// The progress record to JSON and back: the stored form the game relies on.
#include <gtest/gtest.h>

#include "JsonTestTypes.h"
#include "platform/json/Json.h"

using engine::FromJson;
using engine::FromJsonOverwrite;
using engine::ToJson;
using json_test::ProgressRecord;

namespace {
// One test compares the writer's output with this text byte for byte and another parses it, so
// both directions are held to the same literal. The stored form has no spaces, and its members
// stand in the order in which Describe registers them.
constexpr const char* kFreshRecord =
    R"({"gamesPlayed":0,"lastUnlockedLevel":0,"musicOn":true,"soundOn":true})";

ProgressRecord Make(int games, int level, bool music, bool sound) {
    ProgressRecord r;
    r.gamesPlayed = games;
    r.lastUnlockedLevel = level;
    r.musicOn = music;
    r.soundOn = sound;
    return r;
}

void ExpectRecord(const ProgressRecord& r, int games, int level, bool music, bool sound) {
    EXPECT_EQ(r.gamesPlayed, games);
    EXPECT_EQ(r.lastUnlockedLevel, level);
    EXPECT_EQ(r.musicOn, music);
    EXPECT_EQ(r.soundOn, sound);
}
}  // namespace

TEST(JsonProgressRecord, FreshRecordWritesThePinnedCompactText) {
    EXPECT_EQ(ToJson(ProgressRecord{}), kFreshRecord);
}

TEST(JsonProgressRecord, PinnedTextReadsAsTheFreshRecord) {
    auto r = FromJson<ProgressRecord>(kFreshRecord);
    ASSERT_TRUE(r) << r.Reason();
    EXPECT_TRUE(r.Reason().empty());
    ExpectRecord(*r, 0, 0, true, true);
}

TEST(JsonProgressRecord, ChangedValuesWriteInDeclarationOrderAndReadBack) {
    const ProgressRecord played = Make(12, 7, false, true);
    const std::string text = ToJson(played);
    EXPECT_EQ(text, R"({"gamesPlayed":12,"lastUnlockedLevel":7,"musicOn":false,"soundOn":true})");
    auto back = FromJson<ProgressRecord>(text);
    ASSERT_TRUE(back) << back.Reason();
    ExpectRecord(*back, 12, 7, false, true);
    // A negative number and the largest 32-bit int must come out as plain digits, with no exponent
    // and no rounding.
    EXPECT_EQ(ToJson(Make(-3, 2147483647, true, false)),
              R"({"gamesPlayed":-3,"lastUnlockedLevel":2147483647,"musicOn":true,"soundOn":false})");
}

TEST(JsonProgressRecord, MembersMissingFromTheTextKeepTheDefaults) {
    struct Case {
        const char* text;
        int games, level;
        bool music, sound;
    };
    // The fourth case sets two members out of order: soundOn becomes false, gamesPlayed becomes 2,
    // and the other two stay at 0 and true. A null for an int is accepted and leaves 0, which is
    // also that member's default.
    const Case cases[] = {
        {"{}", 0, 0, true, true},
        {R"({"lastUnlockedLevel":4})", 0, 4, true, true},
        {R"({"musicOn":false})", 0, 0, false, true},
        {R"({"soundOn":false,"gamesPlayed":2})", 2, 0, true, false},
        {R"({"lastUnlockedLevel":null})", 0, 0, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        auto r = FromJson<ProgressRecord>(c.text);
        ASSERT_TRUE(r) << r.Reason();
        ExpectRecord(*r, c.games, c.level, c.music, c.sound);
    }
}

TEST(JsonProgressRecord, UnknownMembersAndOtherOrderAndSpacingAreAccepted) {
    // The gamesPlayed inside "nested" belongs to an unknown member, so its 99 must not reach the
    // record: the expected count is still 0.
    auto r = FromJson<ProgressRecord>(R"(
        { "soundOn" : false, "coins": 500, "lastUnlockedLevel": 3,
          "nested": {"gamesPlayed": 99}, "list": [1, {"a": null}], "musicOn": true })");
    ASSERT_TRUE(r) << r.Reason();
    ExpectRecord(*r, 0, 3, true, false);
}

TEST(JsonProgressRecord, OverwriteChangesOnlyTheMembersInTheText) {
    // Both flags start as false, unlike their defaults of true. If the overwrite first reset the
    // record, soundOn would turn true and the counts would drop to 0; here just musicOn may
    // change.
    ProgressRecord r = Make(5, 6, false, false);
    auto status = FromJsonOverwrite(R"({"musicOn":true,"unknown":1})", r);
    ASSERT_TRUE(status) << status.Reason();
    ExpectRecord(r, 5, 6, true, false);
}
