// A new player's first two sessions on one data folder: the game started with it, level 1 picked
// in the menu and won (by the scripted player), the stars shown on its entry and level 2 open;
// the music switched off in the menu; then, started again on the same folder, level 2 is still
// open, the stars are still there, the music stays off and level 2 can be played.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "app/DataStore.h"
#include "app/ExitCodes.h"
#include "app/HeadlessRunner.h"
#include "app/MenuPilot.h"
#include "game/frontend/LevelSelection.h"
#include "game/frontend/LevelStars.h"
#include "game/frontend/MainMenu.h"
#include "game/frontend/SaveManager.h"
#include "platform/audio/Audio.h"
#include "platform/input/Input.h"
#include "platform/input/ScriptedInput.h"
#include "platform/sdk/Sdk.h"
#include "platform/store/Store.h"
#include "platform/store/StoreTestSupport.h"
#include "platform/ui/Ui.h"
#include "support/TestWorld.h"

namespace {

/// One start of the game on the data folder named by the environment; quitting flushes the
/// store and closes it, as the executable does.
struct Session {
    Session() { app::ChooseStore(false); }
    ~Session() {
        app::FlushStoreOnQuit();
        engine::Store::CloseDefault();
        game::LevelSelection::loadedLevel = nullptr;
    }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;
};

/// The game up to its level selection, driven through the interface as a finger would.
class InTheMenu {
public:
    InTheMenu()
        : pilot(w.engine, {.level = 0, .openSelection = true}, [this](engine::Vec2 at) { Click(at); }) {
        log.SetEcho(false);
        std::string error;
        EXPECT_TRUE(pilot.Start(error)) << error;
        for (int frame = 0; frame < 2000 && pilot.GetState() == app::MenuPilot::State::Going; ++frame) {
            w.Step();
            pilot.AfterFrame();
        }
        EXPECT_EQ(pilot.GetState(), app::MenuPilot::State::Arrived) << pilot.Message();
        selection = w.World().FindAll<game::LevelSelection>().front();
        menu = w.World().FindAll<game::MainMenu>().front();
    }
    void Click(engine::Vec2 at) { engine::Input::Of(w.engine).Scripted().SetMousePosition(at).ClickMouse(); }
    void Press(const std::string& name) {
        const auto box = engine::UiSystem::Of(w.engine).ScreenRect(*w.World().Find(name));
        ASSERT_TRUE(box) << name << " is not on the screen";
        Click(box->Center());
        w.Step(2);
    }
    engine::SceneObject& Entry(int level) {
        return selection->levelSelection->GetTransform()
            .Children()[static_cast<std::size_t>(level - 1)]
            ->Owner();
    }
    bool Open(int level) { return Entry(level).GetComponent<engine::UiButton>()->IsEnabled(); }
    int StarsShown(int level) {
        int earned = 0;
        for (engine::Transform* star : Entry(level).GetTransform().Find("Stars")->Children())
            earned +=
                star->Owner().GetComponent<engine::UiImage>()->sprite.Get() == selection->starEarned.Get();
        return earned;
    }
    bool MusicPlays() {
        const engine::AudioSource* music = w.World().Find("Music")->GetComponent<engine::AudioSource>();
        return music->IsEnabled() && music->IsPlaying();
    }

    engine::sdk::ScopedAnalytics analytics{std::make_shared<engine::RecordingAnalytics>()};
    testing_support::TestWorld w;
    engine::LogCapture log;
    app::MenuPilot pilot;
    game::LevelSelection* selection = nullptr;
    game::MainMenu* menu = nullptr;
};

}  // namespace

TEST(NewPlayer, WinsLevelOneSeesItsStarsAndFindsLevelTwoOpenWithTheMusicAsLeftNextTime) {
    store_test::TempDir dir;
    store_test::ScopedEnv env{"TOLLKEEP_DATA_DIR", dir.Path().string()};
    engine::Store::CloseDefault();

    {  // The first start: the menu shows only level 1 open, with no stars; the music plays.
        Session session;
        InTheMenu game;
        EXPECT_TRUE(game.Open(1));
        EXPECT_FALSE(game.Open(2));
        EXPECT_EQ(game.StarsShown(1), 0);
        EXPECT_TRUE(game.MusicPlays());
    }
    int stars = 0;
    {  // Level 1, picked in the menu and played to its end by the scripted player.
        Session session;
        std::ostringstream out, err;
        app::HeadlessOptions o;
        o.path.level = 1;
        ASSERT_EQ(app::RunHeadless(o, out, err), app::kExitOk) << err.str();
        ASSERT_NE(out.str().find("result: win"), std::string::npos) << out.str();
        stars = game::LevelStars::Best(1);
        EXPECT_GE(stars, 1);
    }
    {  // Back in the menu: the stars of the win, level 2 open, level 3 not; the music off.
        Session session;
        InTheMenu game;
        EXPECT_EQ(game.StarsShown(1), stars);
        EXPECT_TRUE(game.Open(2));
        EXPECT_EQ(game.StarsShown(2), 0);
        EXPECT_FALSE(game.Open(3));
        game.Press("Music Button");
        EXPECT_FALSE(game.MusicPlays());
        EXPECT_EQ(game.menu->musicButton->sprite.Get(), game.menu->musicOff.Get());
    }
    {  // The next start on the same folder keeps all of it.
        Session session;
        InTheMenu game;
        EXPECT_TRUE(game.Open(2));
        EXPECT_EQ(game.StarsShown(1), stars);
        EXPECT_FALSE(game.MusicPlays());
        EXPECT_EQ(game.menu->musicButton->sprite.Get(), game.menu->musicOff.Get());
        const game::SaveData& record = game::SaveManager::instance->saveData;
        EXPECT_EQ(record.lastUnlockedLevel, 1);
        EXPECT_FALSE(record.musicOn);
    }
    {  // And level 2 is played.
        Session session;
        std::ostringstream out, err;
        app::HeadlessOptions o;
        o.path.level = 2;
        o.frames = 240;
        EXPECT_EQ(app::RunHeadless(o, out, err), app::kExitOk) << err.str();
        EXPECT_NE(out.str().find("scene loaded: SampleScene, level 2"), std::string::npos) << out.str();
    }
}
