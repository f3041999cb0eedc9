#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "app/Identity.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // The tests run under the game's names: its data folder, its environment variables.
    engine::ProductIdentity::Install(app::Identity());
    // Nothing a test does reaches the player's own data folder: unless the run names one, the
    // tests share a fresh folder that goes with them.
    const std::string dataDirVariable = app::Identity().Env("DATA_DIR");
    std::filesystem::path dataDir;
    const char* named = getenv(dataDirVariable.c_str());
    if (!named || !*named) {
        std::string pattern = (std::filesystem::temp_directory_path() / "tollkeep-tests-XXXXXX").string();
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back('\0');
        if (mkdtemp(buffer.data())) {
            dataDir = buffer.data();
            setenv(dataDirVariable.c_str(), buffer.data(), 1);
        }
    }
    int result = RUN_ALL_TESTS();
    std::error_code ec;
    if (!dataDir.empty()) std::filesystem::remove_all(dataDir, ec);
    // ctest runs a suite per process (cmake/TestSuites.cmake): a run whose every test skipped
    // exits 77, which ctest reports as a skip rather than a pass.
    const ::testing::UnitTest& unit = *::testing::UnitTest::GetInstance();
    if (result == 0 && unit.test_to_run_count() > 0 &&
        unit.skipped_test_count() == unit.test_to_run_count()) {
        result = 77;
    }
    return result;
}
