// Choice of the data folder from the environment, and the default store inside it.
#include <gtest/gtest.h>

#include <optional>

#include "StoreTestSupport.h"
#include "platform/core/Log.h"
#include "platform/store/DataDir.h"
#include "platform/store/Store.h"

using namespace store_test;

namespace {

// An unset variable and one set to an empty text are different inputs here, which is why the three
// are optional.
struct DataDirCase {
    const char* name;
    std::optional<std::string> own, xdg, home;  // relative to the temporary folder; nullopt unsets
    std::string expected;                       // relative to the temporary folder
};

}  // namespace

// The cases fix the priority: the program's own variable, then XDG_DATA_HOME, then HOME. The first
// is used as the folder itself, while the other two get a tollkeep subfolder. An empty variable
// counts as unset.
TEST(DataDir, FolderIsChosenFromTheEnvironmentAndCreated) {
    const std::vector<DataDirCase> cases = {
        {"own variable wins", "own/data", "xdg", "home", "own/data"},
        {"own variable wins alone", "own", std::nullopt, std::nullopt, "own"},
        {"base-directory variable", std::nullopt, "xdg", "home", "xdg/tollkeep"},
        {"empty own variable is ignored", "", "xdg", "home", "xdg/tollkeep"},
        {"home when nothing else is set", std::nullopt, std::nullopt, "home", "home/.local/share/tollkeep"},
        {"empty base-directory variable", std::nullopt, "", "home", "home/.local/share/tollkeep"},
    };
    for (const DataDirCase& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir tmp;
        auto in = [&](const std::optional<std::string>& v) -> std::optional<std::string> {
            // An empty value must pass through unchanged. Joined to the temporary path it would
            // name that folder, and the cases for empty variables would no longer test anything.
            if (!v || v->empty()) return v;
            return (tmp.Path() / *v).string();
        };
        // All three are set or unset in every case, so nothing from the machine's own environment
        // decides the result.
        ScopedEnv own("TOLLKEEP_DATA_DIR", in(c.own));
        ScopedEnv xdg("XDG_DATA_HOME", in(c.xdg));
        ScopedEnv home("HOME", in(c.home));

        std::filesystem::path dir = engine::UserDataDir();
        EXPECT_EQ(dir, tmp.Path() / c.expected);
        EXPECT_TRUE(std::filesystem::is_directory(dir));
    }
}

TEST(DataDir, RelativeBaseDirectoryVariableIsIgnored) {
    TempDir tmp;
    ScopedEnv own("TOLLKEEP_DATA_DIR", std::nullopt);
    // A relative path would depend on the folder the program was started from. It is passed over
    // and HOME decides, just as if the variable were not set.
    ScopedEnv xdg("XDG_DATA_HOME", "relative/data");
    ScopedEnv home("HOME", tmp.Path().string());
    EXPECT_EQ(engine::UserDataDir(), tmp.Path() / ".local/share/tollkeep");
}

TEST(DataDir, FolderThatCannotBeCreatedIsReportedAndStillReturned) {
    TempDir tmp;
    WriteBytes(tmp / "file", "a file, not a folder");
    // The parent of this path is a regular file, so the folder cannot be created. The choice does
    // not move on to the next variable; the caller gets the path that was asked for, and one
    // warning.
    ScopedEnv own("TOLLKEEP_DATA_DIR", (tmp / "file" / "data").string());
    engine::LogCapture log;
    log.SetEcho(false);
    EXPECT_EQ(engine::UserDataDir(), tmp / "file" / "data");
    EXPECT_EQ(log.CountLevel(engine::LogLevel::Warning), 1);
}

TEST(DataDir, DefaultStoreLivesInTheDataFolderAndKeepsItsValues) {
    TempDir tmp;
    ScopedEnv own("TOLLKEEP_DATA_DIR", tmp.Path().string());
    // An earlier test may have opened the default store in another folder. Closing it makes the
    // next Default call choose its folder anew from the variable set above.
    engine::Store::CloseDefault();

    engine::Store::Default().SetInt("AdsPlayed", 4);
    EXPECT_EQ(&engine::Store::Default(), &engine::Store::Default());
    EXPECT_TRUE(engine::Store::Default().Flush());
    EXPECT_EQ(engine::Store::Default().File(), tmp / engine::Store::kDefaultFileName);
    EXPECT_TRUE(std::filesystem::exists(tmp / engine::Store::kDefaultFileName));

    engine::Store::CloseDefault();  // as a restart would
    EXPECT_EQ(engine::Store::Default().GetInt("AdsPlayed"), 4);
    // Without this, a later test could get a store whose temporary folder no longer exists.
    engine::Store::CloseDefault();
}

TEST(DataDir, AnInMemoryDefaultStoreLeavesTheDataFolderAlone) {
    TempDir tmp;
    ScopedEnv own("TOLLKEEP_DATA_DIR", tmp.Path().string());
    {
        // Puts a value of 9 on disk first, in a scope of its own so that this store is gone before
        // the default one is used. The later checks can then tell the file's value from the one in
        // memory.
        engine::Store on(tmp / engine::Store::kDefaultFileName);
        on.SetInt("AdsPlayed", 9);
        ASSERT_TRUE(on.Flush());
    }
    engine::LogCapture log;
    engine::Store::UseInMemoryDefault();
    engine::Store& memory = engine::Store::Default();
    EXPECT_FALSE(memory.IsPersistent());
    EXPECT_EQ(memory.GetInt("AdsPlayed"), 0) << "a fresh installation";
    memory.SetInt("AdsPlayed", 1);
    memory.SetString("SaveData", "{}");
    // Flush succeeds and clears the pending state although there is no file to write, so callers
    // need no special case for a store in memory.
    EXPECT_TRUE(memory.Flush());
    EXPECT_FALSE(memory.HasPendingChanges());
    EXPECT_EQ(memory.GetString("SaveData"), "{}");
    EXPECT_EQ(log.CountLevel(engine::LogLevel::Warning), 0);

    engine::Store::CloseDefault();  // back to the data folder, untouched
    // Reading 9 instead of 1, and finding no SaveData, shows that nothing set in memory reached
    // the file.
    EXPECT_EQ(engine::Store::Default().GetInt("AdsPlayed"), 9);
    EXPECT_FALSE(engine::Store::Default().HasKey("SaveData"));
    engine::Store::CloseDefault();
}
