// A new player's sessions on one data folder: the game started with it, level 1 picked in the
// menu and won (by the scripted player), the result panel's next level, back to the menu through
// the pause screen, the stars shown on level 1's entry and level 2 open; the music switched off
// in the menu; then, started again on the same folder, level 2 is still open, the stars are
// still there, the music stays off and level 2 can be played.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "app/DataStore.h"
#include "app/EngineSetup.h"
#include "app/ExitCodes.h"
#include "app/HeadlessRunner.h"
#include "app/MatchSession.h"
#include "app/MenuPilot.h"
#include "game/ads/AdsManager.h"
#include "game/frontend/LevelSelection.h"
#include "game/frontend/LevelStars.h"
#include "game/frontend/MainMenu.h"
#include "game/frontend/SaveManager.h"
#include "game/match/GameController.h"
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

/// The game started from its start-up scene and driven through its interface as a finger would:
/// up to the level selection, or through the menu into a level that the scripted player plays.
class Game {
public:
    explicit Game(app::MenuPath path = {.level = 0, .openSelection = true})
        : pilot(w.engine, path, [this](engine::Vec2 at) { Click(at); }), match(w.engine) {
        log.SetEcho(false);
        app::WireTapHook(w.engine);  // taps on the map reach slots and towers as in the game
        if (path.level > 0) match.PlayScripted();
        std::string error;
        EXPECT_TRUE(pilot.Start(error)) << error;
        Until([this] { return pilot.GetState() != app::MenuPilot::State::Going; }, "the pilot's path");
        EXPECT_EQ(pilot.GetState(), app::MenuPilot::State::Arrived) << pilot.Message();
        if (path.level == 0) InMenu();
    }
    ~Game() { game::LevelSelection::loadedLevel = nullptr; }

    void Frame() {
        match.BeforeFrame();
        w.Step();
        pilot.AfterFrame();
        match.AfterFrame();
    }
    /// Runs frames until `done` (at most twenty minutes of them).
    template <class Done>
    void Until(Done done, const char* what) {
        for (int frame = 0; frame < app::HeadlessOptions::kMaxFrames; ++frame) {
            if (done()) return;
            Frame();
        }
        ADD_FAILURE() << "never came: " << what;
    }
    void Click(engine::Vec2 at) { engine::Input::Of(w.engine).Scripted().SetMousePosition(at).ClickMouse(); }
    /// Waits until the element named `name` is usable, then presses it.
    void Press(const std::string& name) {
        Until(
            [&] {
                engine::SceneObject* element = w.World().Find(name);
                auto* button = element ? element->GetComponent<engine::UiButton>() : nullptr;
                return button && button->IsUsable();
            },
            name.c_str());
        const auto box = engine::UiSystem::Of(w.engine).ScreenRect(*w.World().Find(name));
        ASSERT_TRUE(box) << name << " is not on the screen";
        Click(box->Center());
        Frame();
        Frame();
    }
    /// Waits for the scene `name` and its start hooks.
    void InScene(const std::string& name) {
        Until([&] { return w.engine.GetScenes().ActiveName() == name; }, name.c_str());
        Frame();
        Frame();
    }
    /// From the menu's first screen: press play and wait for the entries.
    void OpenSelection() {
        InScene(app::kMenuScene);
        Press(app::kPlayButtonName);
        InMenu();
        Until([&] { return Entry(1).GetComponent<engine::UiButton>()->IsUsable(); }, "the level selection");
    }
    void InMenu() {
        selection = w.World().FindAll<game::LevelSelection>().front();
        menu = w.World().FindAll<game::MainMenu>().front();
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
    bool MusicButtonOff() { return menu->musicButton->sprite.Get() == menu->musicOff.Get(); }

    engine::sdk::ScopedAnalytics analytics{std::make_shared<engine::RecordingAnalytics>()};
    testing_support::TestWorld w{1.0f / 60.0f, 1};  // the seed of the runners' scripted match
    engine::LogCapture log;
    app::MenuPilot pilot;
    app::MatchSession match;
    game::LevelSelection* selection = nullptr;
    game::MainMenu* menu = nullptr;
};

}  // namespace

TEST(NewPlayer, WinsLevelOneSeesItsStarsAndFindsLevelTwoOpenWithTheMusicAsLeftNextTime) {
    store_test::TempDir dir;
    store_test::ScopedEnv env{"TOLLKEEP_DATA_DIR", dir.Path().string()};
    engine::Store::CloseDefault();
    game::AdsManager::ResetState();

    {  // The first start: only level 1 open, no stars; the menu's music plays.
        Session session;
        Game game;
        EXPECT_TRUE(game.Open(1));
        EXPECT_FALSE(game.Open(2));
        EXPECT_EQ(game.StarsShown(1), 0);
        EXPECT_TRUE(game.MusicPlays());
    }
    int stars = 0;
    {  // Level 1 picked in the menu and won by the scripted player; the result panel's next
       // level plays level 2; its pause screen goes back to the menu, which shows the win.
        Session session;
        Game game({.level = 1});
        game.InScene(game::LevelSelection::kMatchScene);  // its start hooks give the keep its health
        game.Until([&] { return game.match.Ended(); }, "the end of level 1");
        ASSERT_TRUE(game::GameController::instance);
        ASSERT_GT(game::GameController::instance->currentHealth, 0) << "level 1 was lost";
        stars = game::GameController::instance->levelScore;
        EXPECT_EQ(game::LevelStars::Best(1), stars);
        game.match.StopScripted();  // from here on the test presses the buttons
        game.Press("Next Level");
        game.Until(
            [] { return game::LevelSelection::loadedLevel && game::LevelSelection::loadedLevel->level == 2; },
            "level 2");
        game.InScene(game::LevelSelection::kMatchScene);
        game.Press("Pause Button");
        game.Press("Main Menu");
        game.OpenSelection();
        EXPECT_EQ(game.StarsShown(1), stars);
        EXPECT_TRUE(game.Open(2));
        EXPECT_EQ(game.StarsShown(2), 0);
        EXPECT_FALSE(game.Open(3));
        game.Press("Music Button");
        EXPECT_FALSE(game.MusicPlays());
        EXPECT_TRUE(game.MusicButtonOff());
    }
    {  // The next start on the same folder keeps all of it.
        Session session;
        Game game;
        EXPECT_TRUE(game.Open(2));
        EXPECT_FALSE(game.Open(3));
        EXPECT_EQ(game.StarsShown(1), stars);
        EXPECT_FALSE(game.MusicPlays());
        EXPECT_TRUE(game.MusicButtonOff());
        const game::SaveData& record = game::SaveManager::instance->saveData;
        EXPECT_EQ(record.lastUnlockedLevel, 1);
        EXPECT_FALSE(record.musicOn);
    }
    {  // And level 2 is played from the menu.
        Session session;
        std::ostringstream out, err;
        app::HeadlessOptions o;
        o.path.level = 2;
        o.frames = 240;
        EXPECT_EQ(app::RunHeadless(o, out, err), app::kExitOk) << err.str();
        EXPECT_NE(out.str().find("scene loaded: SampleScene, level 2"), std::string::npos) << out.str();
    }
    game::AdsManager::ResetState();
}
