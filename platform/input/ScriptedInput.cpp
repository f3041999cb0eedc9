/*
 * Records changes to the input as closures and plays them back one frame at a time. Scripting
 * calls append closures to the last frame in a queue; Poll takes the frame at the front, runs its
 * closures in call order on a state that lives across frames, and copies the result out. Since
 * closures run at Poll, whether a finger is down is decided then, while button numbers and axis
 * names are checked when the call is made.
 */
#include "platform/input/ScriptedInput.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/core/Log.h"

namespace engine {
namespace {

// Runs when the call is scripted, so a bad number queues nothing and the closures can index the
// button arrays without a check of their own.
bool ValidButton(int button, const char* what) {
    if (button >= 0 && button < kMouseButtonCount) return true;
    log::Error(std::string("ScriptedInput.") + what + ": no mouse button " + std::to_string(button));
    return false;
}

// NaN and the infinities read as an axis at rest, not at full deflection; 2.5 becomes 1.
float ClampAxis(float v) { return std::isfinite(v) ? math::Clamp(v, -1.0f, 1.0f) : 0.0f; }

}  // namespace

// The queue is empty before the first edit and again once Poll has played everything, so a frame
// is opened on demand.
ScriptedInput& ScriptedInput::Add(Edit edit) {
    if (m_frames.empty()) m_frames.emplace_back();
    m_frames.back().push_back(std::move(edit));
    return *this;
}

// On an empty queue this leaves two frames: the next Poll plays an empty one, and later edits play
// on the Poll after it.
ScriptedInput& ScriptedInput::NextFrame() {
    if (m_frames.empty()) m_frames.emplace_back();  // the frame being scripted, left as it is
    m_frames.emplace_back();
    return *this;
}

// The pointer leads into the touch vector and holds only until a touch is added or erased, so
// edits use it at once.
Touch* ScriptedInput::Find(State& s, int fingerId) {
    for (Touch& t : s.touches)
        if (t.fingerId == fingerId) return &t;
    return nullptr;
}

ScriptedInput& ScriptedInput::SetMousePosition(Vec2 pixels) {
    return Add([pixels](State& s) { s.mouse = pixels; });
}

ScriptedInput& ScriptedInput::PressMouse(int button) {
    if (!ValidButton(button, "PressMouse")) return *this;
    return Add([button](State& s) {
        s.pressed[button] = true;
        s.held[button] = true;
    });
}

ScriptedInput& ScriptedInput::ReleaseMouse(int button) {
    if (!ValidButton(button, "ReleaseMouse")) return *this;
    // A press already scripted for the same frame stays set, so press then release reports both
    // edges with the button up, as ClickMouse does.
    return Add([button](State& s) {
        s.released[button] = true;
        s.held[button] = false;
    });
}

ScriptedInput& ScriptedInput::ClickMouse(int button) {
    if (!ValidButton(button, "ClickMouse")) return *this;
    return Add([button](State& s) {
        s.pressed[button] = true;
        s.released[button] = true;
        s.held[button] = false;
    });
}

ScriptedInput& ScriptedInput::Scroll(float notchesY, float notchesX) {
    return Add([=](State& s) { s.scroll += Vec2{notchesX, notchesY}; });
}

ScriptedInput& ScriptedInput::BeginTouch(int fingerId, Vec2 position) {
    return SetTouch(fingerId, position, TouchPhase::Began);
}

ScriptedInput& ScriptedInput::MoveTouch(int fingerId, Vec2 position) {
    // The finger is looked up when the frame plays, so a BeginTouch queued earlier in the script
    // counts.
    return Add([=](State& s) {
        Touch* t = Find(s, fingerId);
        if (!t) {
            log::Error("ScriptedInput.MoveTouch: finger " + std::to_string(fingerId) + " is not down");
            return;
        }
        t->position = position;
        t->phase = TouchPhase::Moved;
    });
}

ScriptedInput& ScriptedInput::EndTouch(int fingerId) {
    return Add([=](State& s) {
        if (Touch* t = Find(s, fingerId))
            t->phase = TouchPhase::Ended;
        else
            log::Error("ScriptedInput.EndTouch: finger " + std::to_string(fingerId) + " is not down");
    });
}

ScriptedInput& ScriptedInput::CancelTouch(int fingerId) {
    return Add([=](State& s) {
        if (Touch* t = Find(s, fingerId))
            t->phase = TouchPhase::Canceled;
        else
            log::Error("ScriptedInput.CancelTouch: finger " + std::to_string(fingerId) + " is not down");
    });
}

ScriptedInput& ScriptedInput::SetTouch(int fingerId, Vec2 position, TouchPhase phase) {
    return Add([=](State& s) {
        Touch* t = Find(s, fingerId);
        if (!t) {
            s.touches.push_back(Touch{fingerId, position, {}, phase});
            return;
        }
        t->position = position;
        t->phase = phase;
    });
}

ScriptedInput& ScriptedInput::SetAxis(std::string_view name, float value) {
    if (name != "Horizontal" && name != "Vertical") {
        log::Error("ScriptedInput.SetAxis: \"" + std::string(name) +
                   "\" is not a scripted axis (Horizontal, Vertical)");
        return *this;
    }
    // The name is a view that may not outlive this call, so the closure keeps the resolved flag
    // instead.
    const bool horizontal = name == "Horizontal";
    value = ClampAxis(value);
    return Add([=](State& s) { (horizontal ? s.horizontal : s.vertical) = value; });
}

ScriptedInput& ScriptedInput::SetScreenSize(int width, int height) {
    return Add([=](State& s) {
        s.width = width;
        s.height = height;
    });
}

void ScriptedInput::Poll(InputFrame& frame) {
    State& s = m_state;
    // What happened last frame settles: lifted fingers go, the others rest until moved again.
    std::erase_if(s.touches, [](const Touch& t) {
        return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
    });
    // Comes before the edits, so that an edit of this frame can replace Stationary with its own
    // phase.
    for (Touch& t : s.touches) t.phase = TouchPhase::Stationary;
    s.pressed = {};
    s.released = {};
    s.scroll = {};

    if (!m_frames.empty()) {
        // The frame leaves the queue before its edits run. With nothing queued, the settled state
        // is simply reported again.
        std::vector<Edit> edits = std::move(m_frames.front());
        m_frames.pop_front();
        for (const Edit& e : edits) e(s);
    }

    frame.mousePosition = s.mouse;
    frame.held = s.held;
    frame.pressed = s.pressed;
    frame.released = s.released;
    frame.scroll = s.scroll;
    frame.touches = s.touches;
    frame.horizontal = s.horizontal;
    frame.vertical = s.vertical;
    frame.screenWidth = s.width;
    frame.screenHeight = s.height;
}

}  // namespace engine
