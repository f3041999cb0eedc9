// The time request: attempts, retries, what counts as a failed attempt, and the device-clock
// fallback. The time service is a loopback server.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <optional>

#include "toolkit/support/NetworkTestSupport.h"

using namespace std::chrono;
using DorvanTools::NetworkManager;
using TimeData = DorvanTools::NetworkManager::TimeData;
using testing_support::HttpTestServer;
using testing_support::StepUntil;
using toolkit_testing::NetworkManagerFixture;

namespace {

constexpr const char* kPath = "/api/json/utc/now";
// 2024-01-01 00:00 UTC as a file time.
constexpr std::int64_t kNewYear2024 = 133'485'408'000'000'000;
// Its currentFileTime is the same instant as kNewYear2024, and the tests compare the two, so they
// have to change together.
const std::string kAnswer = R"({"$id":"1","currentDateTime":"2024-01-01T00:00Z","utcOffset":"00:00:00",)"
                            R"("currentFileTime":133485408000000000,"serviceResponse":null})";

class ServerTime : public NetworkManagerFixture {
protected:
    /// The time service answers `failures` times with status 500, then `answer`.
    void ServeFailingThen(int failures, std::string answer = kAnswer) {
        // The server stores the handler in a copyable function object and calls it from its own
        // threads. An atomic cannot be copied, so all copies share one counter through a pointer.
        server.Get(kPath, [failures, answer, count = std::make_shared<std::atomic<int>>(0)](
                              const httplib::Request&, httplib::Response& res) {
            // fetch_add gives the value before the increment. With two failures the requests see
            // 0, 1 and 2, and the third one gets the answer.
            if (count->fetch_add(1) < failures) {
                res.status = 500;
                res.set_content("broken", "text/plain");
            } else {
                res.set_content(answer, "application/json; charset=utf-8");
            }
        });
    }

    /// Asks for the time and steps until the callback ran; records the calls and error lines.
    void Ask(int retries) {
        // Together with the reading taken at the end, this brackets every moment at which the
        // device clock could have been read for the callback.
        before = TimeData::Now().currentFileTime;
        NetworkManager::GetServerTime(
            [this](TimeData t) {
                ++calls;
                received = t;
            },
            retries);
        // A failed assertion here leaves only Ask() and not the calling test, which then goes on
        // with nothing received.
        ASSERT_TRUE(StepUntil(*world, [&] { return calls > 0; }));
        world->Step(5);  // no second callback, no further attempt
        after = TimeData::Now().currentFileTime;
    }

    /// A fresh engine whose manager asks the time service at `host`.
    void FreshEngineFor(const std::string& host) {
        // The old engine goes before the new one is built, so nothing of the previous case is
        // still running when the new address is set.
        world.reset();
        settings.timeServiceHost = host;
        // Has to come before the next request, since asking for the time is what creates the
        // manager with its service address.
        NetworkManager::SetSettings(settings);
        world = std::make_unique<testing_support::TestWorld>();
        calls = 0;
        received.reset();
        log.Clear();
    }

    // The bounds are inclusive because the clock may not have moved between two readings. The
    // service's answer lies in 2024 and so falls outside them, and a missing answer is false as
    // well.
    bool IsDeviceTime() const {
        return received && received->currentFileTime >= before && received->currentFileTime <= after;
    }

    engine::LogCapture log;
    int calls = 0;
    // Optional, so that a time of 0 from the service can be told from no callback at all.
    std::optional<TimeData> received;
    std::int64_t before = 0, after = 0;
};

}  // namespace

TEST_F(ServerTime, AttemptsErrorsAndTheTimeCalledBackForEachServiceBehaviour) {
    struct Case {
        int failures;  // answers with status 500 before the good one
        int retries;
        int attempts;
        bool serviceTime;  // else the device's clock
    };
    // The attempts come to the smaller of failures and retries, plus one, with negative retries
    // taken as 0. Two failures with one retry stop after 2 attempts on the device clock. With five
    // retries the third attempt succeeds and the rest go unused.
    const Case cases[] = {
        {0, 0, 1, true},  {1000, 0, 1, false}, {1000, 2, 3, false},  {2, 2, 3, true},
        {2, 1, 2, false}, {2, 5, 3, true},     {1000, -3, 1, false},
    };
    Begin();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "failures " << c.failures << ", retries " << c.retries);
        // A server of its own for each case starts the hit count at zero. The engine is dropped at
        // the end of the loop body, before this server goes away.
        HttpTestServer service;
        service.Get(kPath, [failures = c.failures, count = std::make_shared<std::atomic<int>>(0)](
                               const httplib::Request&, httplib::Response& res) {
            if (count->fetch_add(1) < failures) {
                res.status = 500;
            } else {
                res.set_content(kAnswer, "application/json");
            }
        });
        service.Start();
        FreshEngineFor(service.HostAndPort());
        Ask(c.retries);
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(service.Hits(kPath), c.attempts);
        // Every failed attempt logs one line, including the last. When the service's time came
        // back, the last attempt succeeded and logged nothing.
        EXPECT_EQ(log.Count(engine::LogLevel::Error, "Could not get server time."),
                  c.attempts - (c.serviceTime ? 1 : 0));
        if (c.serviceTime) {
            ASSERT_TRUE(received);
            EXPECT_EQ(received->currentFileTime, kNewYear2024);
        } else {
            EXPECT_TRUE(IsDeviceTime());
        }
        world.reset();
    }
}

TEST_F(ServerTime, SuccessfulAnswersWithoutAnIntegerFileTimeAreFailedAttempts) {
    // All of these arrive with status 200, so only the body can make them fail. A quoted number is
    // not converted, 1.5 is not rounded, 1e40 does not fit 64 bits, and the last text lacks its
    // closing brace.
    const char* answers[] = {
        "",
        "not json",
        "[133485408000000000]",
        "133485408000000000",
        R"({"currentDateTime":"2024-01-01T00:00Z"})",
        R"({"currentFileTime":null})",
        R"({"currentFileTime":"133485408000000000"})",
        R"({"currentFileTime":1.5})",
        R"({"currentFileTime":1e40})",
        R"({"currentFileTime":133485408000000000)",
    };
    Begin();
    for (const char* answer : answers) {
        SCOPED_TRACE(answer);
        HttpTestServer service;
        service.Get(kPath, HttpTestServer::Text(200, answer, "application/json"));
        service.Start();
        FreshEngineFor(service.HostAndPort());
        Ask(1);
        EXPECT_EQ(service.Hits(kPath), 2);  // the failed attempt is retried
        EXPECT_EQ(log.Count(engine::LogLevel::Error, "Could not get server time."), 2);
        EXPECT_TRUE(IsDeviceTime());
        world.reset();
    }
}

TEST_F(ServerTime, OnlyCurrentFileTimeIsReadFromTheAnswer) {
    // The other members are there to be ignored, including a nested array and a date text that is
    // not a full date.
    ServeFailingThen(0, R"({"currentFileTime":0,"unknown":[1,2,{"x":true}],"currentDateTime":"1601"})");
    Begin();
    Ask(0);
    ASSERT_TRUE(received);
    EXPECT_EQ(received->currentFileTime, 0);  // a present 0 is the service's time, not a failure
    EXPECT_EQ(log.CountLevel(engine::LogLevel::Error), 0);
}

TEST_F(ServerTime, RefusedConnectionFallsBackToTheDeviceClock) {
    Begin();
    FreshEngineFor("127.0.0.1:" + std::to_string(refusing.Port()));
    // No response arrives at all here, yet it counts like a bad one: one attempt and one retry log
    // two errors before the fallback.
    Ask(1);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(log.Count(engine::LogLevel::Error, "Could not get server time."), 2);
    EXPECT_TRUE(IsDeviceTime());
}

TEST_F(ServerTime, AskingCreatesTheManagerWithTheServiceAddress) {
    ServeFailingThen(0);
    Begin();
    // Serving and setting up do not create the manager. The first request does, and the address it
    // then holds must lead to the loopback server.
    EXPECT_FALSE(NetworkManager::instance);
    Ask(0);
    ASSERT_TRUE(NetworkManager::instance);
    EXPECT_EQ(NetworkManager::instance->timeServiceURL, server.Url(kPath));
    EXPECT_EQ(received->currentFileTime, kNewYear2024);
}

TEST(TimeData, FileTimesAsUtcDatesAndBack) {
    struct Case {
        std::int64_t fileTime;
        sys_days date;
    };
    // A file time of 0 is the start of 1601. One day is 86,400 seconds of 10,000,000 ticks each,
    // which is the 864,000,000,000 added in the last case.
    const Case cases[] = {
        {0, sys_days{1601y / January / 1}},
        {TimeData::kUnixEpochFileTime, sys_days{1970y / January / 1}},
        {kNewYear2024, sys_days{2024y / January / 1}},
        {kNewYear2024 + 864'000'000'000, sys_days{2024y / January / 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fileTime);
        EXPECT_EQ(TimeData{c.fileTime}.GetDateTime(), c.date);
        // The way back must give the very same tick count, so neither direction may round.
        EXPECT_EQ(TimeData::FromDateTime(c.date).currentFileTime, c.fileTime);
    }
    // One tick is 100 ns.
    EXPECT_EQ(TimeData{kNewYear2024 + 1}.GetDateTime() - TimeData{kNewYear2024}.GetDateTime(),
              nanoseconds(100));
    // The extremes are held at the ends of the range instead of wrapping around.
    EXPECT_LT(TimeData{std::numeric_limits<std::int64_t>::min()}.GetDateTime(), TimeData{0}.GetDateTime());
    EXPECT_GT(TimeData{std::numeric_limits<std::int64_t>::max()}.GetDateTime(), TimeData{0}.GetDateTime());
}

TEST(TimeData, DeviceTimeIsTheSystemClockInUtc) {
    // Cut down to file-time ticks like the value under test. A finer reading could lie a fraction
    // of a tick after it and make the comparison fail.
    const auto before = time_point_cast<TimeData::FileTimeTicks>(system_clock::now());
    const TimeData now = TimeData::Now();
    const auto after = time_point_cast<TimeData::FileTimeTicks>(system_clock::now());
    // Equality is allowed because two readings can fall into the same tick.
    EXPECT_GE(now.GetDateTime(), before);
    EXPECT_LE(now.GetDateTime(), after);
}
