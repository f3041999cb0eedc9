#include "app/AutoplayMatch.h"

#include <cstdlib>
#include <memory>

#include "app/EngineSetup.h"
#include "app/ExitCodes.h"
#include "app/MenuPilot.h"
#include "game/autoplay/InputTape.h"
#include "game/frontend/SaveManager.h"
#include "platform/core/Core.h"
#include "platform/input/Input.h"
#include "platform/input/ScriptedInput.h"
#include "platform/sdk/Sdk.h"
#include "platform/store/Store.h"

namespace app {
namespace {

/// The store the match starts from: the recorded record for a replay; otherwise a fresh one in
/// memory, unless a data folder was named. Returns the save record it holds.
std::string PrepareStore(const MatchSetup& setup) {
    const char* named = std::getenv(Identity().Env("DATA_DIR").c_str());
    if (setup.replay || !(named && *named)) engine::Store::UseInMemoryDefault();
    engine::Store& store = engine::Store::Default();
    if (setup.replay && !setup.replay->save.empty())
        store.SetString(game::SaveManager::kSaveKey, setup.replay->save);
    return store.GetString(game::SaveManager::kSaveKey);
}

}  // namespace

bool PlayMatch(const MatchSetup& setup, MatchResult& result, ReplayMatch& recorded, std::string& error,
               int& code) {
    recorded = {setup.level, setup.seed, PrepareStore(setup), 0, {}};
    // The match reports to analytics; these runs keep the events in memory.
    engine::sdk::ScopedAnalytics analytics(std::make_shared<engine::RecordingAnalytics>());
    engine::EngineConfig config;
    config.fixedFrameTime = 1.0f / 60.0f;
    config.seed = setup.seed;
    config.headless = true;
    config.identity = Identity();
    engine::Engine engine(config);
    WireTapHook(engine);

    MatchTally tally(engine);
    game::InputTape tape(engine::Input::Of(engine).Scripted());
    // A replay presses the menu's buttons from its recording; the pilot then only opens every
    // level as the recording run did, and waits in the menu.
    MenuPath path{setup.replay ? 0 : setup.level, false, true};
    MenuPilot pilot(engine, path,
                    [&tape](engine::Vec2 at) { tape.Write(game::PointerEvent::Kind::Click, at); });
    game::AutoPlayer bot(engine, setup.strategy, [&tape](engine::Vec2 at, bool down) {
        tape.Write(down ? game::PointerEvent::Kind::Press : game::PointerEvent::Kind::Release, at);
    });
    if (!pilot.Start(error)) {
        code = kExitCannotStart;
        return false;
    }
    const std::vector<game::PointerEvent>* replay = setup.replay ? &setup.replay->events : nullptr;
    std::size_t next = 0;
    const std::uint64_t limit =
        setup.replay ? setup.replay->frames : static_cast<std::uint64_t>(setup.frameCap);
    while (engine.GetTime().FrameCount() < limit && !tally.Ended()) {
        const std::uint64_t frame = engine.GetTime().FrameCount();
        tape.SetFrame(frame);
        if (replay) {
            for (; next < replay->size() && (*replay)[next].frame == frame; ++next)
                tape.Play((*replay)[next]);
        } else {
            bot.BeforeFrame();
        }
        engine.RunFrame();
        tape.SetFrame(engine.GetTime().FrameCount());
        pilot.AfterFrame();
        tally.AfterFrame();
        if (pilot.ExitCode() != kExitOk) {
            error = pilot.Message();
            code = pilot.ExitCode();
            return false;
        }
    }
    result = tally.Result();
    result.seed = setup.seed;
    if (!result.started) result.level = setup.level;
    recorded.frames = engine.GetTime().FrameCount();
    recorded.events = tape.Events();
    return true;
}

}  // namespace app
