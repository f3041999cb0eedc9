// Drill: a game killed while it saves. A child process saves a record in a loop and reports each
// flush that returned; the parent kills it with SIGKILL at a random moment and opens the store.
// It must hold exactly the last reported record, or the one after it (that flush was in flight
// when the kill came), never a mix of two and never nothing.
//
// TOLLKEEP_DRILL_KILLS sets the number of kills (20 by default; the long form runs 1000).
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <random>
#include <string>

#include "StoreTestSupport.h"
#include "platform/core/Log.h"
#include "platform/store/Store.h"

using engine::Store;

namespace {

int DrillCount(const char* variable, int fallback) {
    const char* text = std::getenv(variable);
    const int n = text ? std::atoi(text) : 0;
    return n > 0 ? n : fallback;
}

/// The saved record as the game writes it: its counter in two members and the ad counter beside it.
std::string Record(int n) {
    return "{\"gamesPlayed\":" + std::to_string(n) + ",\"lastUnlockedLevel\":" + std::to_string(n) +
           ",\"musicOn\":true,\"soundOn\":true}";
}

/// The child: saves n + 1, n + 2, ... until it is killed, writing each n to `ack` once its flush
/// has returned. Never returns.
[[noreturn]] void SaveForever(const std::filesystem::path& file, int ack) {
    engine::LogCapture quiet;
    quiet.SetEcho(false);
    Store store(file);
    if (!store.IsPersistent()) _exit(2);
    for (int n = store.GetInt("AdsPlayed");;) {
        ++n;
        store.SetString("SaveData", Record(n));
        store.SetInt("AdsPlayed", n);
        if (!store.Flush()) _exit(3);
        if (write(ack, &n, sizeof n) != static_cast<ssize_t>(sizeof n)) _exit(4);
    }
}

/// Reads one acknowledged counter; false at the end of the pipe.
bool ReadAck(int fd, int& n) {
    std::size_t got = 0;
    auto* bytes = reinterpret_cast<char*>(&n);
    while (got < sizeof n) {
        const ssize_t r = read(fd, bytes + got, sizeof n - got);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) return false;
        got += static_cast<std::size_t>(r);
    }
    return true;
}

}  // namespace

TEST(StoreCrashDrill, AKillDuringASaveLeavesTheLastFlushedRecordOrTheOneInFlight) {
    const int kills = DrillCount("TOLLKEEP_DRILL_KILLS", 20);
    store_test::TempDir dir;
    const std::filesystem::path file = dir / "store.db";
    std::mt19937 random(static_cast<unsigned>(::testing::UnitTest::GetInstance()->random_seed()) + 17u);
    int lastAcked = 0;
    int inFlightKept = 0;
    for (int k = 0; k < kills; ++k) {
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(fds[0]);
            SaveForever(file, fds[1]);
        }
        close(fds[1]);
        // Let a few saves through, then kill somewhere inside a later one.
        const int wait = static_cast<int>(random() % 4);
        int n = 0;
        bool alive = true;
        for (int i = 0; i < wait && (alive = ReadAck(fds[0], n)); ++i) lastAcked = n;
        for (unsigned spin = random() % 20000; spin > 0; --spin) sched_yield();
        kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        while (ReadAck(fds[0], n)) lastAcked = n;  // flushes that returned before the kill
        close(fds[0]);
        ASSERT_TRUE(alive) << "the saving child stopped by itself";
        ASSERT_TRUE(WIFSIGNALED(status)) << "kill " << k << ": the child exited with " << WEXITSTATUS(status);

        engine::LogCapture log;
        log.SetEcho(false);
        Store store(file);
        ASSERT_TRUE(store.IsPersistent()) << "kill " << k;
        const int stored = store.GetInt("AdsPlayed");
        ASSERT_TRUE(stored == lastAcked || stored == lastAcked + 1)
            << "kill " << k << ": stored " << stored << ", last flush that returned " << lastAcked;
        if (stored == 0)  // killed before its first save: nothing was ever saved
            ASSERT_FALSE(store.HasKey("SaveData")) << "kill " << k;
        else
            ASSERT_EQ(store.GetString("SaveData"), Record(stored)) << "kill " << k << ": a mixed record";
        EXPECT_EQ(log.CountLevel(engine::LogLevel::Warning), 0) << "kill " << k;
        if (stored == lastAcked + 1) ++inFlightKept;
        lastAcked = stored;  // the next child goes on from what is on disk
    }
    std::printf("[drill] %d kills, last record %d, %d in-flight saves found complete, 0 lost or mixed\n",
                kills, lastAcked, inFlightKept);
}
