/*
 * Checks that LocalAnalytics appends each event as one line of JSON to analytics.jsonl in its
 * folder, and that a failed write costs a warning and nothing more. Each test gets its own
 * temporary folder and a clock that stands still, so the timestamps can be compared exactly. Lines
 * reads the file back while the writer is still alive, so the tests rely on an event being in the
 * file when its call returns. The last test covers the timestamp format by itself.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/core/Log.h"
#include "platform/sdk/LocalAnalytics.h"
#include "platform/sdk/RecordingAdMediation.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

class LocalAnalyticsFile : public ::testing::Test {
protected:
    // The test's name in the path keeps tests apart when they run at the same time, and the first
    // removal clears what an aborted run left behind. The user subfolder is not created here, so
    // the first write has to create it.
    void SetUp() override {
        folder = fs::temp_directory_path() /
                 ("tollkeep-analytics-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                  "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder);
        analytics.SetFolder(folder / "user");
        // 2024-05-01T12:34:56.789Z
        analytics.SetClock(
            [] { return std::chrono::system_clock::time_point(std::chrono::milliseconds(1714566896789LL)); });
    }
    void TearDown() override { fs::remove_all(folder); }

    // Parsing throws on a malformed line, which fails the test that called this. A file that does
    // not exist gives an empty list.
    std::vector<nlohmann::json> Lines() {
        std::vector<nlohmann::json> out;
        std::ifstream in(analytics.FilePath());
        std::string line;
        while (std::getline(in, line)) out.push_back(nlohmann::json::parse(line));
        return out;
    }

    fs::path folder;
    LocalAnalytics analytics;
};

}  // namespace

TEST_F(LocalAnalyticsFile, AppendsOneJsonLinePerEventWithTimeKindAndFields) {
    analytics.Initialize();
    analytics.ProgressionEvent(ProgressionStatus::Start, "3");
    analytics.ProgressionEvent(ProgressionStatus::Fail, "3", 2);
    analytics.ProgressionEvent(ProgressionStatus::Complete, "3", 17);
    analytics.DesignEvent("BuyTurret_Cannon");
    analytics.DesignEvent("Spent", 2.5f);
    EXPECT_EQ(analytics.FilePath(), folder / "user" / "analytics.jsonl");
    auto lines = Lines();
    ASSERT_EQ(lines.size(), 6u);
    for (const auto& l : lines) EXPECT_EQ(l["time"], "2024-05-01T12:34:56.789Z");
    EXPECT_EQ(lines[0]["kind"], "initialize");
    // Comparing the whole object also catches extra fields, which checks of single keys would
    // miss.
    EXPECT_EQ(lines[1], (nlohmann::json{{"time", "2024-05-01T12:34:56.789Z"},
                                        {"kind", "progression"},
                                        {"status", "start"},
                                        {"level", "3"}}));
    EXPECT_FALSE(lines[1].contains("score")) << "no score when none is given";
    EXPECT_EQ(lines[2]["status"], "fail");
    EXPECT_EQ(lines[2]["score"], 2);
    EXPECT_EQ(lines[3]["status"], "complete");
    EXPECT_EQ(lines[3]["score"], 17);
    EXPECT_EQ(lines[4],
              (nlohmann::json{
                  {"time", "2024-05-01T12:34:56.789Z"}, {"kind", "design"}, {"name", "BuyTurret_Cannon"}}));
    EXPECT_EQ(lines[5]["value"], 2.5);
}

// Parsing loses the order of the keys, so this test looks at the raw text. A result of 0 from
// rfind with start position 0 means that the line begins with the given text.
TEST_F(LocalAnalyticsFile, EachLineStartsWithItsTime) {
    analytics.DesignEvent("x");
    std::ifstream in(analytics.FilePath());
    std::string line;
    std::getline(in, line);
    EXPECT_EQ(line.rfind("{\"time\":\"2024-05-01T12:34:56.789Z\",\"kind\":\"design\"", 0), 0u) << line;
}

// An event does not need Initialize to be written, so the early one comes first in the file. The
// second Initialize adds no line, which leaves two.
TEST_F(LocalAnalyticsFile, InitializeWritesOnceAndEventsBeforeItAreKept) {
    analytics.DesignEvent("early");
    analytics.Initialize();
    analytics.Initialize();
    EXPECT_TRUE(analytics.IsInitialized());
    auto lines = Lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0]["name"], "early");
    EXPECT_EQ(lines[1]["kind"], "initialize");
}

// A raw line break in the name would split the record in two, and Lines would then throw on the
// first half. Getting one line back with the same name shows that escaping loses nothing.
TEST_F(LocalAnalyticsFile, TextIsEscapedSoEveryLineStaysValidJson) {
    analytics.DesignEvent("quote\" backslash\\ newline\n tab\t é");
    auto lines = Lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]["name"], "quote\" backslash\\ newline\n tab\t é");
}

TEST_F(LocalAnalyticsFile, AppendsToWhatEarlierRunsWrote) {
    analytics.DesignEvent("first run");
    // The second writer opens the file that the first one made, as a later run of the game would.
    // It must append; truncating would leave one line.
    LocalAnalytics second(folder / "user");
    second.DesignEvent("second run");
    auto lines = Lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1]["name"], "second run");
}

TEST_F(LocalAnalyticsFile, FailedWritesWarnOnceAndTheGameGoesOn) {
    fs::create_directories(folder);
    // A plain file takes the place of the folder, so creating the folder and writing into it both
    // fail. The three events that follow share one warning.
    std::ofstream(folder / "user") << "a file where the folder should be";
    LogCapture log;
    log.SetEcho(false);
    analytics.ProgressionEvent(ProgressionStatus::Start, "1");
    analytics.DesignEvent("a");
    analytics.DesignEvent("b");
    EXPECT_EQ(log.CountLevel(LogLevel::Warning), 1);
    EXPECT_TRUE(log.Contains("analytics.jsonl"));
    // The folder becomes usable: writing resumes, and a later failure warns again.
    analytics.SetFolder(folder / "other");
    analytics.DesignEvent("c");
    EXPECT_EQ(Lines().size(), 1u);
    analytics.SetFolder(folder / "user");
    analytics.DesignEvent("d");
    // The log has not been cleared, so this counts the first warning and the one for the last
    // event.
    EXPECT_EQ(log.CountLevel(LogLevel::Warning), 2);
}

TEST_F(LocalAnalyticsFile, ANamedPipeInPlaceOfTheFileIsRefusedWithOneWarning) {
    fs::create_directories(folder / "user");
    ASSERT_EQ(mkfifo(analytics.FilePath().c_str(), 0644), 0);
    LogCapture log;
    log.SetEcho(false);
    analytics.Initialize();  // opening the pipe for writing would wait for a reader for ever
    analytics.DesignEvent("a");
    EXPECT_EQ(log.CountLevel(LogLevel::Warning), 1);
    EXPECT_TRUE(log.Contains("analytics.jsonl"));
    // The pipe must still be there: refusing it does not mean replacing it with a regular file.
    EXPECT_TRUE(fs::is_fifo(analytics.FilePath()));
}

TEST_F(LocalAnalyticsFile, WithoutAFolderEventsAreDroppedWithOneWarning) {
    // A default-constructed writer has no folder, unlike the one in the fixture, which this test
    // leaves unused.
    LocalAnalytics none;
    LogCapture log;
    log.SetEcho(false);
    none.Initialize();
    none.DesignEvent("a");
    EXPECT_EQ(log.CountLevel(LogLevel::Warning), 1);
    EXPECT_TRUE(log.Contains("no data folder"));
}

TEST_F(LocalAnalyticsFile, AdImpressionsOfTheSubscribedSdkAreWritten) {
    RecordingAdMediation ads;
    analytics.SubscribeToAdImpressions(ads);
    // The recording network raises its events inside the call, so the line is in the file without
    // any frame being pumped.
    ads.FireImpression(AdFormat::Interstitial, "inter-1", 0.002);
    auto lines = Lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]["kind"], "ad_impression");
    EXPECT_EQ(lines[0]["format"], "interstitial");
    EXPECT_EQ(lines[0]["adUnitId"], "inter-1");
    EXPECT_DOUBLE_EQ(lines[0]["revenue"].get<double>(), 0.002);
    EXPECT_EQ(lines[0]["currency"], "USD");
}

TEST(UtcTimestamp, FormatsIsoWithMilliseconds) {
    using namespace std::chrono;
    EXPECT_EQ(FormatUtcTimestamp(system_clock::time_point(milliseconds(0))), "1970-01-01T00:00:00.000Z");
    // This is the leap day of 2000, a century year that does have one, and its 5 ms must be padded
    // to three digits.
    EXPECT_EQ(FormatUtcTimestamp(system_clock::time_point(milliseconds(951782400005LL))),
              "2000-02-29T00:00:00.005Z");
    // Times before 1970 must round down to the second. One millisecond before the epoch is second
    // -1 plus 999 ms; rounding towards zero would give second 0 and a negative fraction.
    EXPECT_EQ(FormatUtcTimestamp(system_clock::time_point(milliseconds(-1))), "1969-12-31T23:59:59.999Z");
}
