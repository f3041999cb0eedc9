// The autoplayer plays the shipped first level through the screen: the greedy bot wins it and
// the idle one loses it; a recorded run plays back to the same printout; replay files that are
// broken or were recorded on other content are refused with a message, never played.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "app/Autoplay.h"
#include "app/AutoplayMatch.h"
#include "app/BalanceReport.h"
#include "app/CommandLine.h"
#include "app/ExitCodes.h"
#include "app/ReplayFile.h"
#include "platform/store/Store.h"
#include "support/TempDir.h"

namespace {

using game::AutoPlayer;

// What one run returned and wrote, kept as plain strings so that two runs can be compared whole.
struct Printout {
    int code = -1;
    std::string out, err;
};

// Runs the autoplayer with string streams in place of the console, so a test can examine its
// output and its messages separately.
Printout Autoplay(const app::AutoplayOptions& options) {
    std::ostringstream out, err;
    Printout p;
    p.code = app::RunAutoplay(options, out, err);
    p.out = out.str();
    p.err = err.str();
    return p;
}

// Sets only the file and leaves the other replay options at their defaults. A refused file comes
// back as a code and a message for the test to check.
Printout Replay(const std::string& file) {
    std::ostringstream out, err;
    Printout p;
    app::ReplayOptions options;
    options.file = file;
    p.code = app::RunReplay(options, out, err);
    p.out = out.str();
    p.err = err.str();
    return p;
}

// Plays one match directly, without the command's printout, and drops the recording. The
// expectation here is not fatal: after a failure the result is still returned, so callers assert
// that the match started and ended before they read its figures.
app::MatchResult PlayFirstLevel(AutoPlayer::Strategy strategy, std::uint64_t seed) {
    app::MatchSetup setup{1, seed, strategy, nullptr, 60 * 60 * 5};
    app::MatchResult result;
    app::ReplayMatch recorded;
    std::string error;
    int code = app::kExitOk;
    EXPECT_TRUE(app::PlayMatch(setup, result, recorded, error, code)) << error;
    return result;
}

// Closes the default store in the destructor, which runs even when an assertion leaves a test
// early, so a store opened by one match does not stay open into the next test.
class AutoplayFirstLevel : public ::testing::Test {
protected:
    ~AutoplayFirstLevel() override { engine::Store::CloseDefault(); }
};

// The seed is fixed, so each run of the test plays the same setup. The limits on stars, towers and
// upgrades are lower bounds, which leaves room for balance changes that keep the level winnable.
TEST_F(AutoplayFirstLevel, GreedyBuildsUpgradesAndWins) {
    const app::MatchResult r = PlayFirstLevel(AutoPlayer::Strategy::Greedy, 1);
    ASSERT_TRUE(r.started && r.ended) << r.Line();
    EXPECT_TRUE(r.won) << r.Line();
    EXPECT_GE(r.stars, 2) << r.Line();
    EXPECT_GE(r.built, 3) << "every tower was bought through the build panel";
    EXPECT_GE(r.upgrades, 1) << "and upgraded through the options panel";
    EXPECT_EQ(r.sales, 0);
    EXPECT_EQ(r.level, 1);
    // Fatal because front() on an empty list is undefined.
    ASSERT_FALSE(r.waves.empty());
    EXPECT_EQ(r.waves.front().wave, 1);
    EXPECT_EQ(r.waves.front().health, r.maxHealth) << "no enemy before the first wave";
}

// Uses the same level and seed as the greedy test, so the two differ in strategy alone: the level
// is lost when nobody plays it, and the win above is owed to the bot's actions.
TEST_F(AutoplayFirstLevel, IdleBuildsNothingAndLoses) {
    const app::MatchResult r = PlayFirstLevel(AutoPlayer::Strategy::Idle, 1);
    ASSERT_TRUE(r.started && r.ended) << r.Line();
    EXPECT_FALSE(r.won);
    EXPECT_EQ(r.health, 0);
    EXPECT_EQ(r.stars, 0);
    EXPECT_EQ(r.built + r.upgrades + r.sales, 0);
}

// Goes through the whole chain: play and record, read the file back on its own, then replay it.
// The middle step shows that the file holds real events, so matching printouts cannot come from an
// empty recording.
TEST_F(AutoplayFirstLevel, ARecordedRunPlaysBackToTheSamePrintout) {
    testing_support::TempDir dir;
    app::AutoplayOptions options;
    // Equal ends make a range of one seed, hence the single match in the summary line and in the
    // file.
    options.firstSeed = options.lastSeed = 2;
    options.recordFile = (dir / "level1.replay").string();
    const Printout recorded = Autoplay(options);
    ASSERT_EQ(recorded.code, app::kExitOk) << recorded.err;
    EXPECT_NE(recorded.out.find("level 1  seed 2  win"), std::string::npos) << recorded.out;
    EXPECT_NE(recorded.out.find("level 1 (greedy): 1 matches, won 1"), std::string::npos) << recorded.out;

    app::Replay replay;
    std::string error;
    ASSERT_TRUE(app::ReadReplayFile(options.recordFile, replay, error)) << error;
    ASSERT_EQ(replay.matches.size(), 1u);
    EXPECT_EQ(replay.matches[0].seed, 2u);
    EXPECT_GT(replay.matches[0].events.size(), 6u) << "the menu's two presses and the bot's";

    const Printout played = Replay(options.recordFile);
    ASSERT_EQ(played.code, app::kExitOk) << played.err;
    // Compares the full text, so a replay that drifts in any printed figure, such as health or
    // coins, fails even if the match is still won.
    EXPECT_EQ(played.out, recorded.out);
}

// The file comes from the real writer and is well formed, so it gets past parsing and is refused
// for its content field. The empty output shows that no result was printed before the refusal.
TEST_F(AutoplayFirstLevel, AReplayFromOtherContentIsRefused) {
    testing_support::TempDir dir;
    app::Replay replay{"fnv1a64:0000000000000000", "greedy", {app::ReplayMatch{1, 1, "", 10, {}}}};
    std::string error;
    ASSERT_TRUE(app::WriteReplayFile(dir / "old.replay", replay, error)) << error;
    const Printout p = Replay((dir / "old.replay").string());
    EXPECT_EQ(p.code, app::kExitReplayContent);
    EXPECT_NE(p.err.find("recorded on other game content"), std::string::npos) << p.err;
    EXPECT_TRUE(p.out.empty());
}

// The values are picked to break a careless format. The seed is the largest 64-bit value, which a
// double would round up to 2^64; the save is itself JSON, so its quotes must be escaped inside the
// file; and 312.1f has no exact binary form, so too few printed digits would change it.
TEST(ReplayFile, RoundTripsEveryField) {
    app::Replay replay{"fnv1a64:0123456789abcdef", "idle", {}};
    app::ReplayMatch m{3, 18446744073709551615ULL, R"({"lastUnlockedLevel":2})", 6585, {}};
    m.events = {{40, game::PointerEvent::Kind::Click, {640.25f, 312.1f}},
                {41, game::PointerEvent::Kind::Press, {1.0e-3f, 719.99f}},
                {42, game::PointerEvent::Kind::Release, {1279.5f, 0}}};
    // The second match is all zeros and empties, to show that such fields are written and read
    // back too, and that a list may hold more than one match.
    replay.matches = {m, {1, 0, "", 0, {}}};
    app::Replay back;
    std::string error;
    ASSERT_TRUE(app::ParseReplay(app::ReplayText(replay), back, error)) << error;
    EXPECT_EQ(back.content, replay.content);
    EXPECT_EQ(back.strategy, "idle");
    ASSERT_EQ(back.matches.size(), 2u);
    EXPECT_EQ(back.matches[0].level, 3);
    EXPECT_EQ(back.matches[0].seed, m.seed);
    EXPECT_EQ(back.matches[0].save, m.save);
    EXPECT_EQ(back.matches[0].frames, 6585u);
    EXPECT_EQ(back.matches[0].events, m.events) << "positions come back to the bit";
}

// Feeds the parser one fault at a time, from text that is not JSON at all down to a single bad
// number in an event, and expects a refusal with a message that points at the fault.
TEST(ReplayFile, MalformedFilesGetAReasonNotACrash) {
    // Both prefixes stop right after a key's colon, so a case supplies the value and the closing
    // brackets. For example, head + "[" + match + "7}]}" is a complete document in which events is
    // the number 7.
    const std::string head =
        R"({"replay":"tollkeep","version":1,"content":"x","strategy":"greedy","matches":)";
    const std::string match = R"({"level":1,"seed":1,"save":"","frames":100,"events":)";
    // The first member labels a failure, and the last is a part of the message that must appear,
    // so the wording around it is free to change.
    const struct {
        const char* what;
        std::string text;
        const char* reason;
    } cases[] = {
        {"empty", "", "not JSON"},
        {"cut short", head + "[" + match + "[[1,\"click\",1,", "not JSON"},
        {"another file", R"({"asset":"Level"})", "not a replay"},
        {"a list", "[1,2]", "not a replay"},
        {"newer version", R"({"replay":"tollkeep","version":2})", "another version"},
        {"no matches", head + "[]}", "at least one match"},
        {"content a number", R"({"replay":"tollkeep","version":1,"content":1,"strategy":"g","matches":[]})",
         "expected text"},
        {"level 0", head + R"([{"level":0,"seed":1,"save":"","frames":1,"events":[]}]})", "\"level\""},
        {"negative seed", head + R"([{"level":1,"seed":-1,"save":"","frames":1,"events":[]}]})", "\"seed\""},
        {"save not text", head + R"([{"level":1,"seed":1,"save":{},"frames":1,"events":[]}]})", "\"save\""},
        {"frames past the cap", head + R"([{"level":1,"seed":1,"save":"","frames":1e30,"events":[]}]})",
         "\"frames\""},
        {"events not a list", head + "[" + match + "7}]}", "\"events\""},
        {"short event", head + "[" + match + "[[1,\"click\",1]]}]}", "\"events\"[0]"},
        {"unknown kind", head + "[" + match + "[[1,\"tap\",1,2]]}]}", "unknown kind 'tap'"},
        {"frames out of order", head + "[" + match + "[[5,\"press\",1,2],[4,\"release\",1,2]]}]}",
         "out of order"},
        {"position off screen", head + "[" + match + "[[1,\"click\",1e300,2]]}]}", "off any screen"},
    };
    for (const auto& c : cases) {
        // Declared inside the loop so that a message left by an earlier case cannot satisfy this
        // one.
        app::Replay out;
        std::string error;
        EXPECT_FALSE(app::ParseReplay(c.text, out, error)) << c.what;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": " << error;
    }
}

// Covers a file cut off inside its match list, a path with no file and a path that is a folder.
// All three share one exit code and leave the normal output empty.
TEST(ReplayFile, ABrokenOrMissingFileEndsTheRunWithItsExitCode) {
    testing_support::TempDir dir;
    dir.Write("broken.replay", "{\"replay\": \"tollkeep\", \"version\": 1, \"matches\": [");
    for (const std::string& file :
         {(dir / "broken.replay").string(), (dir / "missing.replay").string(), dir.Path().string()}) {
        const Printout p = Replay(file);
        EXPECT_EQ(p.code, app::kExitBadReplay) << file;
        // The prefix names the program and the option, so the message makes sense on its own in a
        // console or a log.
        EXPECT_NE(p.err.find("tollkeep --replay: "), std::string::npos) << p.err;
        EXPECT_TRUE(p.out.empty());
    }
}

// Two folders with equal files hash alike although their own paths differ, so the location takes
// no part. One added space changes the hash even though the JSON means the same.
TEST(ReplayFile, TheContentHashFollowsNamesAndBytes) {
    testing_support::TempDir a, b;
    a.Write("levels/one.json", "{}");
    b.Write("levels/one.json", "{}");
    EXPECT_EQ(app::ContentHash(a.Path()), app::ContentHash(b.Path()));
    b.Write("levels/one.json", "{ }");
    EXPECT_NE(app::ContentHash(a.Path()), app::ContentHash(b.Path()));
    // Puts the first file back to its old bytes, so that the added file is the only difference
    // left for the last check.
    b.Write("levels/one.json", "{}");
    b.Write("levels/two.json", "");
    EXPECT_NE(app::ContentHash(a.Path()), app::ContentHash(b.Path())) << "an added empty file counts";
}

// Covers a line with many options at once, a short line that leaves the rest at their defaults,
// and then lines that must be refused.
TEST(AutoplayCommandLine, ReadsItsOptionsAndRefusesBadOnes) {
    // Takes the arguments by value, so adding the program name and the subcommand in front leaves
    // the caller's list as it was.
    const auto parse = [](std::vector<const char*> args, app::CommandLine& c, std::string& error) {
        args.insert(args.begin(), {"tollkeep", "autoplay"});
        return app::ParseCommandLine(static_cast<int>(args.size()), args.data(), c, error);
    };
    app::CommandLine c;
    std::string error;
    ASSERT_TRUE(parse(
        {"--all-levels", "--seeds", "1..20", "--strategy", "idle", "--record", "r.json", "--report", "out"},
        c, error))
        << error;
    EXPECT_EQ(c.mode, app::CommandLine::Mode::Autoplay);
    EXPECT_TRUE(c.autoplay.allLevels);
    EXPECT_EQ(c.autoplay.firstSeed, 1u);
    EXPECT_EQ(c.autoplay.lastSeed, 20u);
    EXPECT_EQ(c.autoplay.strategy, AutoPlayer::Strategy::Idle);
    EXPECT_EQ(c.autoplay.recordFile, "r.json");
    EXPECT_EQ(c.autoplay.reportDir, "out");

    // A fresh object, so the greedy strategy seen below is the default and not something left from
    // the line above. A single number after --seeds sets both ends of the range.
    app::CommandLine one;
    ASSERT_TRUE(parse({"--level", "4", "--seeds", "7"}, one, error)) << error;
    EXPECT_EQ(one.autoplay.level, 4);
    EXPECT_EQ(one.autoplay.firstSeed, 7u);
    EXPECT_EQ(one.autoplay.lastSeed, 7u);
    EXPECT_EQ(one.autoplay.strategy, AutoPlayer::Strategy::Greedy);

    // Among these, 5..2 runs backwards, and --level and --all-levels are each valid but contradict
    // each other. --headless is unknown to this subcommand, although a replay line accepts it.
    const struct {
        std::vector<const char*> args;
        const char* reason;
    } bad[] = {
        {{"--seeds", "5..2"}, "--seeds"}, {{"--seeds", "1..x"}, "--seeds"},
        {{"--seeds", ".."}, "--seeds"},   {{"--strategy", "clever"}, "no strategy 'clever'"},
        {{"--level", "0"}, "--level"},    {{"--level", "2", "--all-levels"}, "--all-levels"},
        {{"--record"}, "needs a value"},  {{"--headless"}, "unknown option"},
    };
    for (const auto& b : bad) {
        app::CommandLine ignored;
        EXPECT_FALSE(parse(b.args, ignored, error)) << b.reason;
        EXPECT_NE(error.find(b.reason), std::string::npos) << error;
    }
}

// The option --headless may come before --replay, while --level is refused even with a valid
// number, since the recording already states which level each match played.
TEST(AutoplayCommandLine, AReplayTakesItsFileAndNothingElse) {
    const char* ok[] = {"tollkeep", "--replay", "run.json"};
    app::CommandLine c;
    std::string error;
    ASSERT_TRUE(app::ParseCommandLine(3, ok, c, error)) << error;
    EXPECT_EQ(c.mode, app::CommandLine::Mode::Replay);
    EXPECT_EQ(c.replay.file, "run.json");
    EXPECT_FALSE(c.replay.headless) << "a window, or offscreen without a display";
    const char* headless[] = {"tollkeep", "--headless", "--replay", "run.json"};
    ASSERT_TRUE(app::ParseCommandLine(4, headless, c, error)) << error;
    EXPECT_TRUE(c.replay.headless);
    const char* withLevel[] = {"tollkeep", "--replay", "run.json", "--level", "2"};
    EXPECT_FALSE(app::ParseCommandLine(5, withLevel, c, error));
    EXPECT_NE(error.find("--replay"), std::string::npos);
}

TEST(BalanceReport, SummarisesALevelAndListsEveryWave) {
    // Filled by position, so reordering the fields of MatchResult would shift these values. Each
    // wave entry is its number, then health, then coins.
    app::MatchResult won{
        1, 1, true, true, true, 3, 20, 20, 40, 5, 2, 0, 80.5, 4830, {{1, 20, 0}, {2, 20, 35}}};
    // Starts as a copy, so the fields not changed below, such as the 40 coins and 5 towers, are
    // the same as in the won match.
    app::MatchResult lost = won;
    lost.seed = 2;
    lost.won = false;
    lost.stars = 0;
    lost.health = 0;
    lost.waves = {{1, 20, 0}};
    // Two wins of three are 66.67 percent and print as 66, so the share is cut, not rounded. The
    // lost match has no stars and is counted under lost alone.
    EXPECT_EQ(app::LevelSummary({won, lost, won}, "greedy"),
              "level 1 (greedy): 3 matches, won 2 (66%); stars 3: 2, 2: 0, 1: 0; lost 1");
    // Each match gives one row per wave and then an "end" row with its final health and coins. The
    // won match therefore has three rows and the lost one two.
    EXPECT_EQ(app::BalanceCsv({won, lost}, "greedy"),
              "level,strategy,seed,wave,health,coins\n"
              "1,greedy,1,1,20,0\n1,greedy,1,2,20,35\n1,greedy,1,end,20,40\n"
              "1,greedy,2,1,20,0\n1,greedy,2,end,0,40\n");
    // The runs of spaces are part of the expected text: they keep the columns lined up when lines
    // for several matches are printed below each other.
    EXPECT_EQ(
        won.Line(),
        "level 1  seed 1  win         stars 3  health 20/20  coins   40  towers  5  upgrades  2  sales 0  "
        "time 80.50 s");
}

}  // namespace
