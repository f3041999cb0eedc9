// The audio settings: the saved switches applied to the music source and the mixer's "SFX", the
// two toggles, what reaches the store, and a match scene opened without a save manager.
#include <gtest/gtest.h>

#include <string>

#include "SaveWorld.h"
#include "game/frontend/SettingsManager.h"
#include "platform/audio/Audio.h"
#include "platform/json/Json.h"

using namespace engine;
using game::SaveData;
using game::SaveManager;
using game::SettingsManager;

namespace {

// The mixer belongs to the fixture, while the audio source belongs to a world made in each test. A
// value written to the mixer therefore outlasts that world, and music points to a live object only
// as long as the world passed to the last AddSettings exists.
class SettingsManagerTest : public save_test::SaveTest {
protected:
    SettingsManagerTest() {
        mixer.ExposeVolume("SFX", mixer.AddGroup("SoundEffects"));
        // A later reading of -12 shows that nothing wrote to the mixer: the settings write 0 for
        // sound on and -80 for sound off.
        mixer.SetFloat("SFX", -12);  // as authored: neither of the two values
    }
    ~SettingsManagerTest() override { SettingsManager::instance = nullptr; }

    // Call it after AddSaveManager when the test has a save manager: the component hooks itself up
    // to that manager while it is being added. The mixer and the source are assigned after that,
    // so they are first used by a later LoadSettings, toggle or Load.
    SettingsManager& AddSettings(testing_support::TestWorld& w) {
        SceneObject& object = w.World().CreateObject("Audio");
        music = &object.AddComponent<AudioSource>();
        auto& settings = object.AddComponent<SettingsManager>();
        settings.audioMixer = &mixer;
        settings.music = music;
        return settings;
    }
    float Sfx() const {
        // The starting 1 is none of the values the tests expect (0, -80, -12), so a read that
        // fills in nothing cannot pass for a real one.
        float value = 1;
        mixer.GetFloat("SFX", value);
        return value;
    }
    // Parses the record from a copy of the store's file, so it sees what was written and not what
    // the save manager holds in memory. An unreadable record comes back with both counts at -1 and
    // both switches off.
    SaveData OnDisk() {
        auto read = FromJson<SaveData>(StoredOnDisk("SaveData"));
        return read ? *read : SaveData{-1, -1, false, false};
    }

    AudioMixer mixer;
    AudioSource* music = nullptr;
};

TEST_F(SettingsManagerTest, LoadSettingsAppliesBothSwitchesAndRaisesLoaded) {
    struct Case {
        bool musicOn, soundOn;
        float sfx;
    };
    // The order makes each pass change the mixer: from the authored -12 to 0, then -80, 0 and -80
    // again. A pass that wrote nothing would still read the value of the pass before.
    for (const Case c :
         {Case{true, true, 0}, Case{true, false, -80}, Case{false, true, 0}, Case{false, false, -80}}) {
        SCOPED_TRACE(std::to_string(c.musicOn) + std::to_string(c.soundOn));
        testing_support::TestWorld w;
        SaveManager& save = AddSaveManager(w);
        SettingsManager& settings = AddSettings(w);
        int loaded = 0;
        settings.onSettingsLoaded.AddListener([&] { ++loaded; });
        // Only the record in memory is changed, without a save, so LoadSettings has to take the
        // switches from the live save manager.
        save.saveData.musicOn = c.musicOn;
        save.saveData.soundOn = c.soundOn;
        settings.LoadSettings();
        EXPECT_EQ(music->IsEnabled(), c.musicOn);
        EXPECT_EQ(Sfx(), c.sfx);
        EXPECT_EQ(loaded, 1);
        // The instance is static and outlives this pass's world; clearing it keeps the next pass
        // from meeting the old manager.
        SaveManager::instance = nullptr;
    }
}

TEST_F(SettingsManagerTest, ToggleMusicTwiceSavesTwiceAndEndsAsItStarted) {
    testing_support::TestWorld w;
    SaveManager& save = AddSaveManager(w);
    SettingsManager& settings = AddSettings(w);
    settings.LoadSettings();
    int saves = 0;
    // Added after LoadSettings, so the count covers the two toggles alone.
    save.onDataSaved.AddListener([&] { ++saves; });

    settings.ToggleMusic();
    EXPECT_FALSE(save.saveData.musicOn);
    EXPECT_FALSE(music->IsEnabled());
    EXPECT_FALSE(OnDisk().musicOn) << "saved at once";
    settings.ToggleMusic();
    EXPECT_EQ(saves, 2);
    EXPECT_TRUE(save.saveData.musicOn);
    EXPECT_TRUE(music->IsEnabled());
    EXPECT_TRUE(OnDisk().musicOn);
}

TEST_F(SettingsManagerTest, ToggleSoundIsNotSavedUntilTheNextSave) {
    {
        testing_support::TestWorld w;
        SaveManager& save = AddSaveManager(w);
        SettingsManager& settings = AddSettings(w);
        int saves = 0;
        save.onDataSaved.AddListener([&] { ++saves; });
        // The toggle changes the record and the mixer straight away, but the change stays in
        // memory: no save is raised.
        settings.ToggleSound();
        EXPECT_FALSE(save.saveData.soundOn);
        EXPECT_EQ(Sfx(), -80);
        EXPECT_EQ(saves, 0);
        SaveManager::instance = nullptr;
    }
    Store::CloseDefault();  // the game ends without another save
    {
        testing_support::TestWorld w;
        SaveManager& save = AddSaveManager(w);
        EXPECT_TRUE(save.saveData.soundOn) << "the previous stored value";

        SettingsManager& settings = AddSettings(w);
        settings.ToggleSound();
        // One save writes both switches, so the sound toggle still pending from the line above
        // reaches the store along with the music toggle.
        settings.ToggleMusic();  // saves the whole record
        SaveManager::instance = nullptr;
    }
    Store::CloseDefault();
    testing_support::TestWorld w;
    SaveManager& save = AddSaveManager(w);
    EXPECT_FALSE(save.saveData.soundOn);
    EXPECT_FALSE(save.saveData.musicOn);
}

TEST_F(SettingsManagerTest, ListensToTheSaveManagersLoadUntilItIsDestroyed) {
    testing_support::TestWorld w;
    SaveManager& save = AddSaveManager(w);
    SettingsManager& settings = AddSettings(w);
    int loaded = 0;
    settings.onSettingsLoaded.AddListener([&] { ++loaded; });
    save.saveData.soundOn = false;
    Store().SetString("SaveData", R"({"soundOn":false})");
    // Nothing here calls LoadSettings: the settings manager hears onDataLoaded and applies the
    // record itself, which raises its own event once.
    save.Load();
    EXPECT_EQ(loaded, 1);
    EXPECT_EQ(Sfx(), -80);

    // Compared with the count before, so the test does not depend on how many others listen.
    const std::size_t listeners = save.onDataLoaded.ListenerCount();
    w.World().Destroy(settings.Owner());
    w.Step();
    EXPECT_EQ(save.onDataLoaded.ListenerCount(), listeners - 1) << "removed in the destroy hook";
    // With the listener gone, this load must not call into the destroyed component.
    save.Load();
    EXPECT_EQ(SettingsManager::instance.Get(), nullptr);
}

TEST_F(SettingsManagerTest, WithoutASaveManagerWarnsOnceAppliesNothingAndStillRaisesLoaded) {
    LogCapture logs;
    testing_support::TestWorld w;
    SettingsManager& settings = AddSettings(w);
    int loaded = 0;
    settings.onSettingsLoaded.AddListener([&] { ++loaded; });
    settings.LoadSettings();
    settings.LoadSettings();
    settings.ToggleMusic();
    settings.ToggleSound();
    // Two loads raise two events and the toggles raise none, while all four calls together log a
    // single warning.
    EXPECT_EQ(loaded, 2);
    EXPECT_TRUE(music->IsEnabled());
    EXPECT_EQ(Sfx(), -12) << "as authored";
    EXPECT_EQ(logs.CountLevel(LogLevel::Warning), 1);
    EXPECT_TRUE(logs.Contains("no SaveManager"));
}

}  // namespace
