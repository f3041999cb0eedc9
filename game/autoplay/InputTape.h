#pragma once
// The pointer input of a run as a list of events, each stamped with the frame it goes into. A
// run that records writes every press, release and click through the tape, which hands it to the
// scripted input and keeps it; a replay feeds the kept events back at their frames.
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/math/Math.h"

namespace engine {
class ScriptedInput;
}

namespace game {

struct PointerEvent {
    enum class Kind { Press, Release, Click };
    std::uint64_t frame = 0;  // the engine's frame count before the frame that reads it
    Kind kind = Kind::Click;
    engine::Vec2 at;  // pixels, origin bottom-left

    bool operator==(const PointerEvent&) const = default;
    static const char* NameOf(Kind kind);
    /// "press", "release", "click"; nothing for another name.
    static std::optional<Kind> KindNamed(std::string_view name);
};

class InputTape {
public:
    explicit InputTape(engine::ScriptedInput& input) : m_input(input) {}

    /// The frame the next events go into.
    void SetFrame(std::uint64_t frame) { m_frame = frame; }
    /// Hands the event to the scripted input now and keeps it, stamped with the current frame.
    void Write(PointerEvent::Kind kind, engine::Vec2 at);
    /// Hands a kept event to the scripted input (it is not kept again).
    void Play(const PointerEvent& event);

    const std::vector<PointerEvent>& Events() const { return m_events; }

private:
    engine::ScriptedInput& m_input;
    std::uint64_t m_frame = 0;
    std::vector<PointerEvent> m_events;
};

}  // namespace game
