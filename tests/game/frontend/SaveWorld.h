#pragma once
// A store of its own in a fresh data folder for each test, and save managers created so that a
// test can listen to them before their creation hook runs.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/frontend/SaveManager.h"
#include "platform/store/Store.h"
#include "platform/store/StoreTestSupport.h"
#include "support/TestWorld.h"

namespace save_test {

class SaveTest : public ::testing::Test {
protected:
    SaveTest() { engine::Store::CloseDefault(); }
    ~SaveTest() override {
        engine::Store::CloseDefault();
        game::SaveManager::instance = nullptr;
    }

    engine::Store& Store() { return engine::Store::Default(); }
    /// What the data folder holds, as the next run would find it.
    /// Read from a copy of the file: the open default store holds the file's lock.
    std::string StoredOnDisk(const std::string& key) { return DiskCopy()->GetString(key); }
    int StoredIntOnDisk(const std::string& key) { return DiskCopy()->GetInt(key); }
    std::unique_ptr<engine::Store> DiskCopy() {
        const std::filesystem::path copy = dir / "copy.db";
        std::error_code ec;
        std::filesystem::remove(copy, ec);
        std::filesystem::copy_file(dir / engine::Store::kDefaultFileName, copy, ec);
        return std::make_unique<engine::Store>(copy);
    }

    /// A save manager on an object named `name`; `before` runs between adding the component and
    /// its creation hook.
    template <class Before>
    game::SaveManager& AddSaveManager(testing_support::TestWorld& w, const std::string& name, Before before) {
        engine::SceneObject& object = w.World().CreateObject(name);
        object.SetActive(false);
        auto& save = object.AddComponent<game::SaveManager>();
        before(save);
        object.SetActive(true);
        return save;
    }
    game::SaveManager& AddSaveManager(testing_support::TestWorld& w, const std::string& name = "Save") {
        return AddSaveManager(w, name, [](game::SaveManager&) {});
    }

    store_test::TempDir dir;
    store_test::ScopedEnv env{"TOLLKEEP_DATA_DIR", dir.Path().string()};
};

}  // namespace save_test
