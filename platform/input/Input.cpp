/*
 * Turns what a replaceable backend reports into per-read input state: button edges, axes, screen
 * size and touches. ReadInput polls the backend and rebuilds that state by comparing the new
 * report with the previous one; the getters only look at the result, so their answers stay the
 * same until the next read. PrimaryPointer reduces mouse or touch to one pointer, depending on the
 * platform.
 */
#include "platform/input/Input.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Log.h"
#include "platform/core/Platform.h"
#include "platform/input/ScriptedInput.h"

namespace engine {
namespace {

// NaN and infinity become 0, so a bad backend value cannot reach callers of GetAxis.
float ClampAxis(float v) { return std::isfinite(v) ? math::Clamp(v, -1.0f, 1.0f) : 0.0f; }

bool ValidButton(int button) { return button >= 0 && button < kMouseButtonCount; }

}  // namespace

const char* ToString(TouchPhase phase) {
    switch (phase) {
        case TouchPhase::Began: return "Began";
        case TouchPhase::Moved: return "Moved";
        case TouchPhase::Stationary: return "Stationary";
        case TouchPhase::Ended: return "Ended";
        case TouchPhase::Canceled: return "Canceled";
    }
    return "?";
}

Input::Input(Engine&) : m_backend(std::make_unique<ScriptedInput>()) {}
Input::~Input() = default;

void Input::SetBackend(std::unique_ptr<InputBackend> backend) {
    // A null backend is replaced by a scripted one, because ReadInput dereferences m_backend
    // unchecked.
    m_backend = backend ? std::move(backend) : std::make_unique<ScriptedInput>();
}

// Switches to a new scripted backend, destroying the current one, unless a scripted one is already
// installed. The reference lasts only until the backend is replaced.
ScriptedInput& Input::Scripted() {
    if (auto* s = dynamic_cast<ScriptedInput*>(m_backend.get())) return *s;
    m_backend = std::make_unique<ScriptedInput>();
    return static_cast<ScriptedInput&>(*m_backend);
}

void Input::ReadInput() {
    m_frame = InputFrame{};
    m_backend->Poll(m_frame);
    const InputFrame& f = m_frame;

    // An edge reported by the backend counts even when the button is back where it was, so a
    // press and release between two reads is still one click.
    for (int b = 0; b < kMouseButtonCount; ++b) {
        // Must be read before m_held is overwritten below. It lets a backend that fills only
        // `held` still produce edges: held false then true gives down, true then false gives up.
        const bool wasHeld = m_held[b];
        m_down[b] = f.pressed[b] || (f.held[b] && !wasHeld);
        m_up[b] = f.released[b] || (!f.held[b] && wasHeld);
        m_held[b] = f.held[b];
    }
    m_mousePosition = f.mousePosition;
    m_scroll = f.scroll;
    m_horizontal = ClampAxis(f.horizontal);
    m_vertical = ClampAxis(f.vertical);
    if (f.screenWidth >= 1 && f.screenHeight >= 1) SetScreenSize(f.screenWidth, f.screenHeight);

    // The last read's touches become the previous ones. The list must be emptied before the loop,
    // since FindTouch searches it for duplicates as it fills.
    m_previousTouches.swap(m_touches);
    m_touches.clear();
    for (const Touch& t : f.touches) {
        if (FindTouch(t.fingerId)) continue;  // a finger appears once per frame; keep the first report
        Touch out = t;
        out.deltaPosition = Vec2{};
        // A new touch keeps a zero delta even if its finger id was in use in the last read.
        // Otherwise a finger going from (10, 10) to (13, 8) gets (3, -2), and one without an
        // earlier entry gets zero.
        if (t.phase != TouchPhase::Began) {
            for (const Touch& p : m_previousTouches)
                if (p.fingerId == t.fingerId) out.deltaPosition = t.position - p.position;
        }
        m_touches.push_back(out);
    }
}

bool Input::GetMouseButtonDown(int button) const { return ValidButton(button) && m_down[button]; }
bool Input::GetMouseButton(int button) const { return ValidButton(button) && m_held[button]; }
bool Input::GetMouseButtonUp(int button) const { return ValidButton(button) && m_up[button]; }

const Touch& Input::GetTouch(int index) const {
    if (index >= 0 && index < TouchCount()) return m_touches[static_cast<std::size_t>(index)];
    log::Error("Input.GetTouch: index " + std::to_string(index) + " is out of range (touch count " +
               std::to_string(TouchCount()) + ")");
    // Static, so the returned reference stays valid; finger id -1 and Canceled mark it as no live
    // touch.
    static const Touch none{-1, {}, {}, TouchPhase::Canceled};
    return none;
}

const Touch* Input::FindTouch(int fingerId) const {
    for (const Touch& t : m_touches)
        if (t.fingerId == fingerId) return &t;
    return nullptr;
}

float Input::GetAxis(std::string_view name) const {
    if (name == "Horizontal") return m_horizontal;
    if (name == "Vertical") return m_vertical;
    // Unlike the other two axes, this one is not clamped, so fast scrolling can exceed 1.
    if (name == "Mouse ScrollWheel") return m_scroll.y * kScrollWheelAxisPerNotch;
    // Each unknown name is remembered and logged once, so polling it every frame does not flood
    // the log.
    if (std::find(m_unknownAxes.begin(), m_unknownAxes.end(), name) == m_unknownAxes.end()) {
        m_unknownAxes.emplace_back(name);
        log::Error("Input axis \"" + std::string(name) +
                   "\" is not set up (known: Horizontal, Vertical, Mouse ScrollWheel)");
    }
    return 0;
}

bool Input::IsMobile() const { return IsMobilePlatform(); }

void Input::SetScreenSize(int width, int height) {
    if (width < 1 || height < 1) return;
    m_screenWidth = width;
    m_screenHeight = height;
}

InputPointer Input::PrimaryPointer() const {
    InputPointer p;
    if (IsMobile()) {
        if (m_touches.empty()) return p;
        // The first touch in the list leads; once it is no longer reported, the next one takes
        // over.
        const Touch& t = m_touches.front();
        p.present = true;
        p.position = t.position;
        p.touchId = t.fingerId;
        p.pressed = t.phase == TouchPhase::Began;
        p.held =
            t.phase == TouchPhase::Began || t.phase == TouchPhase::Moved || t.phase == TouchPhase::Stationary;
        p.released = t.phase == TouchPhase::Ended;
        p.canceled = t.phase == TouchPhase::Canceled;
        return p;
    }
    p.present = true;
    p.position = m_mousePosition;
    p.pressed = m_down[0];
    p.held = m_held[0];
    p.released = m_up[0];
    return p;
}

}  // namespace engine
