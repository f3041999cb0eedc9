/*
 * Plays one match from start-up to its end and returns both its result and what is needed to
 * repeat it. PlayMatch prepares the store, builds an engine, and runs frames with a MatchDriver
 * and a MenuPilot until the driver is done or the pilot fails. Presses of the bot and the pilot go
 * through the driver's one tape, whose events become the recording. On a replay the bot is left
 * out and the tape plays the recorded events at their frames.
 */
#include "app/AutoplayMatch.h"

#include <cstdlib>
#include <memory>

#include "app/EngineSetup.h"
#include "app/ExitCodes.h"
#include "app/MenuPilot.h"
#include "game/frontend/SaveManager.h"
#include "platform/core/Core.h"
#include "platform/input/Input.h"
#include "platform/input/ScriptedInput.h"
#include "platform/sdk/Sdk.h"
#include "platform/store/Store.h"

namespace app {

// The bot's callback holds `this` and writes to m_tape, so the driver must stay where it was
// built.
MatchDriver::MatchDriver(engine::Engine& engine, const MatchSetup& setup)
    : m_engine(engine),
      m_setup(setup),
      m_tally(engine),
      m_tape(engine::Input::Of(engine).Scripted()),
      m_bot(engine, setup.replay ? game::AutoPlayer::Strategy::Idle : setup.strategy,
            [this](engine::Vec2 at, bool down) {
                m_tape.Write(down ? game::PointerEvent::Kind::Press : game::PointerEvent::Kind::Release, at);
            }) {}

void MatchDriver::BeforeFrame() {
    const std::uint64_t frame = m_engine.GetTime().FrameCount();
    m_tape.SetFrame(frame);
    if (!m_setup.replay) return m_bot.BeforeFrame();
    const std::vector<game::PointerEvent>& events = m_setup.replay->events;
    // Events must be in frame order: m_next waits at the first one whose frame is not the current
    // one. With events at frames 3, 3 and 7, frame 3 plays two and the third waits for frame 7.
    for (; m_next < events.size() && events[m_next].frame == frame; ++m_next) m_tape.Play(events[m_next]);
}

void MatchDriver::AfterFrame() {
    // Presses made between frames (the menu pilot's) go into the next one.
    m_tape.SetFrame(m_engine.GetTime().FrameCount());
    m_tally.AfterFrame();
}

bool MatchDriver::Done() const {
    // A replay stops at the frame count its recording ended with, so a match that hit the cap then
    // ends at the same point now.
    const std::uint64_t limit =
        m_setup.replay ? m_setup.replay->frames : static_cast<std::uint64_t>(m_setup.frameCap);
    return m_tally.Ended() || m_engine.GetTime().FrameCount() >= limit;
}

MatchResult MatchDriver::Result() const {
    MatchResult result = m_tally.Result();
    result.seed = m_setup.seed;
    if (!result.started) result.level = m_setup.level;
    return result;
}

std::string PrepareStore(const MatchSetup& setup) {
    const char* named = std::getenv(Identity().Env("DATA_DIR").c_str());
    // A replay always gets a store in memory, even with a data folder named, so playing it back
    // leaves the player's save alone.
    if (setup.replay || !(named && *named)) engine::Store::UseInMemoryDefault();
    engine::Store& store = engine::Store::Default();
    if (setup.replay && !setup.replay->save.empty())
        store.SetString(game::SaveManager::kSaveKey, setup.replay->save);
    return store.GetString(game::SaveManager::kSaveKey);
}

bool PlayMatch(const MatchSetup& setup, MatchResult& result, ReplayMatch& recorded, std::string& error,
               int& code) {
    // The save record is taken before the engine exists, so the recording holds the state the
    // match started from and not what it saved later.
    recorded = {setup.level, setup.seed, PrepareStore(setup), 0, {}};
    // The match reports to analytics; these runs keep the events in memory.
    engine::sdk::ScopedAnalytics analytics(std::make_shared<engine::RecordingAnalytics>());
    engine::Engine engine(HeadlessConfig(1.0f / 60.0f, setup.seed));
    WireTapHook(engine);

    MatchDriver driver(engine, setup);
    // A replay presses the menu's buttons from its recording; the pilot then only opens every
    // level as the recording run did, and waits in the menu.
    MenuPath path{setup.replay ? 0 : setup.level, false, true};
    MenuPilot pilot(engine, path,
                    [&driver](engine::Vec2 at) { driver.Tape().Write(game::PointerEvent::Kind::Click, at); });
    if (!pilot.Start(error)) {
        code = kExitCannotStart;
        return false;
    }
    while (!driver.Done()) {
        driver.BeforeFrame();
        engine.RunFrame();
        // Must come before the pilot's turn: it moves the tape on to the next frame, where the
        // pilot's clicks belong.
        driver.AfterFrame();
        pilot.AfterFrame();
        if (pilot.ExitCode() != kExitOk) {
            error = pilot.Message();
            code = pilot.ExitCode();
            return false;
        }
    }
    // `result`, the frames and the events are filled only on success.
    result = driver.Result();
    recorded.frames = engine.GetTime().FrameCount();
    recorded.events = driver.Tape().Events();
    return true;
}

}  // namespace app
