/*
 * Records pointer events stamped with the current frame and passes them to the scripted input,
 * with recording and replay both going through Play so that they drive the input alike.
 */
#include "game/autoplay/InputTape.h"

#include "platform/input/ScriptedInput.h"

namespace game {

const char* PointerEvent::NameOf(Kind kind) {
    switch (kind) {
        case Kind::Press: return "press";
        case Kind::Release: return "release";
        case Kind::Click: return "click";
    }
    return "click";
}

std::optional<PointerEvent::Kind> PointerEvent::KindNamed(std::string_view name) {
    // Compares against NameOf, so both directions share one spelling; a new kind has to be added
    // to this list as well.
    for (Kind kind : {Kind::Press, Kind::Release, Kind::Click})
        if (name == NameOf(kind)) return kind;
    return std::nullopt;
}

void InputTape::Write(PointerEvent::Kind kind, engine::Vec2 at) {
    m_events.push_back({m_frame, kind, at});
    Play(m_events.back());
}

void InputTape::Play(const PointerEvent& event) {
    m_input.SetMousePosition(event.at);
    switch (event.kind) {
        case PointerEvent::Kind::Press: m_input.PressMouse(); break;
        case PointerEvent::Kind::Release: m_input.ReleaseMouse(); break;
        case PointerEvent::Kind::Click: m_input.ClickMouse(); break;
    }
}

}  // namespace game
