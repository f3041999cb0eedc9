// Text that is not a record gives no record, with a reason, and leaves the target untouched.
#include <gtest/gtest.h>

#include "JsonTestTypes.h"
#include "platform/json/Json.h"

using engine::FromJson;
using engine::FromJsonOverwrite;
using json_test::ProgressRecord;

namespace {
struct BadCase {
    std::string text;
    std::string reasonHas;  // a fragment the reason must contain
};
}  // namespace

TEST(JsonBadText, TextThatIsNotARecordGivesNoRecordWithAReason) {
    // The cases run from empty text and broken syntax, through JSON values that are not objects,
    // to members of the wrong kind or out of range. 2147483648 is one above the largest 32-bit int
    // and -2147483649 one below the smallest. The explicit length 18 keeps the final zero byte:
    // the object itself has 17 characters and would be valid without it.
    const std::vector<BadCase> cases = {
        {"", "empty text"},
        {" \n\t ", "empty text"},
        {"{", "not JSON"},
        {"not json at all", "not JSON"},
        {R"({"gamesPlayed":1,})", "not JSON"},
        {R"({"gamesPlayed":1} trailing)", "not JSON"},
        {std::string("{\"gamesPlayed\":1}\0", 18), "not JSON"},
        {"\xff\xfe{}", "not JSON"},
        {"[1,2]", "expected a JSON object, got array"},
        {"42", "expected a JSON object, got number"},
        {"null", "expected a JSON object, got null"},
        {"\"text\"", "expected a JSON object, got string"},
        {R"({"gamesPlayed":"3"})", "member \"gamesPlayed\": expected an integer, got string"},
        {R"({"gamesPlayed":1.5})", "member \"gamesPlayed\": expected an integer, got number 1.5"},
        {R"({"gamesPlayed":true})", "member \"gamesPlayed\": expected an integer, got boolean"},
        {R"({"gamesPlayed":2147483648})", "member \"gamesPlayed\": the integer 2147483648 is out of range"},
        {R"({"gamesPlayed":-2147483649})", "out of range"},
        {R"({"gamesPlayed":1e300})", "out of range"},
        {R"({"gamesPlayed":18446744073709551616})", "out of range"},
        {R"({"musicOn":1})", "member \"musicOn\": expected true or false, got integer 1"},
        {R"({"musicOn":"true"})", "member \"musicOn\": expected true or false, got string"},
        {R"({"soundOn":{}})", "member \"soundOn\": expected true or false, got object"},
    };
    for (const BadCase& c : cases) {
        SCOPED_TRACE(c.text);
        auto r = FromJson<ProgressRecord>(c.text);
        EXPECT_FALSE(r);
        EXPECT_FALSE(r.Record().has_value());
        EXPECT_NE(r.Reason().find(c.reasonHas), std::string::npos) << r.Reason();
        // A search backwards from position 0 can match only there, so this tests for a prefix.
        EXPECT_EQ(r.Reason().rfind("ProgressRecord: ", 0), 0u) << r.Reason();  // names the type
    }
}

TEST(JsonBadText, FailedOverwriteLeavesEveryMemberAsItWas) {
    ProgressRecord r;
    // Set apart from the values in the text, so that a partial write would show.
    r.gamesPlayed = 8;
    r.musicOn = false;
    // Members before the bad one are valid; none of them may be applied.
    auto status =
        FromJsonOverwrite(R"({"gamesPlayed":1,"lastUnlockedLevel":2,"musicOn":true,"soundOn":"no"})", r);
    EXPECT_FALSE(status);
    EXPECT_NE(status.Reason().find("soundOn"), std::string::npos);
    EXPECT_EQ(r.gamesPlayed, 8);
    // Still the default, not the 2 from the text.
    EXPECT_EQ(r.lastUnlockedLevel, 0);
    EXPECT_FALSE(r.musicOn);
    EXPECT_TRUE(r.soundOn);
}

TEST(JsonBadText, DeeplyNestedUnknownMembersDoNotCrash) {
    // Enough levels to exhaust the stack of a reader that calls itself once per level. The unknown
    // member has to be skipped and the known one after it still read.
    std::string deep(100000, '[');
    deep += std::string(100000, ']');
    auto r = FromJson<ProgressRecord>(R"({"junk":)" + deep + R"(,"gamesPlayed":4})");
    ASSERT_TRUE(r) << r.Reason();
    EXPECT_EQ(r->gamesPlayed, 4);
    // The same depth with no closing bracket is not JSON and has to end in an ordinary failure.
    EXPECT_FALSE(FromJson<ProgressRecord>(std::string(100000, '[')));
}
