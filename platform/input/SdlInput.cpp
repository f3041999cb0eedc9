/*
 * Gathers SDL events into a running state and hands that state out once per frame. Handle updates
 * the state event by event; Poll copies it, clears the edges and scroll it has just reported, and
 * moves each finger one step through its phases. Positions turn into pixels when an event arrives,
 * so new window metrics affect later events only.
 */
#include "platform/input/SdlInput.h"

#include <SDL2/SDL.h>

#include <algorithm>

namespace engine {
namespace {

// The result indexes the arrays sized by kMouseButtonCount. SDL numbers the middle button 2 and
// the right one 3, so its values cannot be used directly.
int ButtonIndex(Uint8 sdlButton) {
    switch (sdlButton) {
        case SDL_BUTTON_LEFT: return 0;
        case SDL_BUTTON_RIGHT: return 1;
        case SDL_BUTTON_MIDDLE: return 2;
        default: return -1;
    }
}

float Axis(bool negative, bool positive) { return (positive ? 1.0f : 0.0f) - (negative ? 1.0f : 0.0f); }

}  // namespace

void SdlInput::SetWindowMetrics(int width, int height, int pixelWidth, int pixelHeight) {
    // ToScreen divides by the window size, so a size below 1 is refused and the previous metrics
    // stay whole.
    if (width < 1 || height < 1) return;
    m_width = width;
    m_height = height;
    m_pixelWidth = pixelWidth >= 1 ? pixelWidth : width;
    m_pixelHeight = pixelHeight >= 1 ? pixelHeight : height;
}

// With a 1280 × 720 window on a 2560 × 1440 drawable both scales are 2: point (0, 0) becomes (1,
// 1439) and point (1279, 719) becomes (2559, 1).
Vec2 SdlInput::ToScreen(float x, float y) const {
    const float sx = static_cast<float>(m_pixelWidth) / static_cast<float>(m_width);
    const float sy = static_cast<float>(m_pixelHeight) / static_cast<float>(m_height);
    return {(x + 0.5f) * sx, static_cast<float>(m_pixelHeight) - (y + 0.5f) * sy};
}

// On a 1280 × 720 drawable, (0.25, 0.25) becomes (320, 540).
Vec2 SdlInput::NormalizedToScreen(float x, float y) const {
    return {x * static_cast<float>(m_pixelWidth), (1.0f - y) * static_cast<float>(m_pixelHeight)};
}

SdlInput::Finger* SdlInput::FindFinger(std::int64_t device, std::int64_t sdlId) {
    // A finger that has ended but is not yet reported is not the one a new touch refers to.
    for (Finger& f : m_fingers)
        if (f.device == device && f.sdlId == sdlId && !f.ended && !f.canceled) return &f;
    return nullptr;
}

// Fingers that ended but are still to be reported keep their id, so one frame never holds two
// touches with the same id. With 0 and 2 in use the result is 1.
int SdlInput::FreeFingerId() const {
    for (int id = 0;; ++id)
        if (std::none_of(m_fingers.begin(), m_fingers.end(), [id](const Finger& f) { return f.id == id; }))
            return id;
}

void SdlInput::LoseFocus() {
    // A finger already lifted keeps its end, so a tap completed just before the focus went is
    // reported as Ended.
    for (Finger& f : m_fingers)
        if (!f.ended) f.canceled = true;
    // Only held buttons get a release edge, so a second loss event in a row adds nothing.
    for (int b = 0; b < kMouseButtonCount; ++b)
        if (m_held[b]) {
            m_held[b] = false;
            m_released[b] = true;
        }
    m_left = m_right = m_up = m_down = false;
    m_keyA = m_keyD = m_keyW = m_keyS = false;
}

void SdlInput::Handle(const SDL_Event& e) {
    switch (e.type) {
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID) return;
            m_mouse = ToScreen(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y));
            return;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (e.button.which == SDL_TOUCH_MOUSEID) return;
            m_mouse = ToScreen(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
            const int b = ButtonIndex(e.button.button);
            if (b < 0) return;
            const bool down = e.type == SDL_MOUSEBUTTONDOWN;
            // The edges accumulate while m_held follows the last event: down and up between two
            // reads give pressed and released with held false.
            if (down)
                m_pressed[b] = true;
            else
                m_released[b] = true;
            m_held[b] = down;
            return;
        }
        case SDL_MOUSEWHEEL: {
            if (e.wheel.which == SDL_TOUCH_MOUSEID) return;
            const float flip = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
            m_scroll += Vec2{e.wheel.preciseX, e.wheel.preciseY} * flip;
            return;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            if (e.key.repeat) return;
            const bool down = e.type == SDL_KEYDOWN;
            switch (e.key.keysym.scancode) {
                // Arrows and letters have separate flags, so letting go of A while Left is down
                // leaves the axis at -1.
                case SDL_SCANCODE_LEFT: m_left = down; break;
                case SDL_SCANCODE_RIGHT: m_right = down; break;
                case SDL_SCANCODE_UP: m_up = down; break;
                case SDL_SCANCODE_DOWN: m_down = down; break;
                case SDL_SCANCODE_A: m_keyA = down; break;
                case SDL_SCANCODE_D: m_keyD = down; break;
                case SDL_SCANCODE_W: m_keyW = down; break;
                case SDL_SCANCODE_S: m_keyS = down; break;
                default: break;
            }
            return;
        }
        case SDL_FINGERDOWN: {
            if (e.tfinger.touchId == SDL_MOUSE_TOUCHID) return;
            if (FindFinger(e.tfinger.touchId, e.tfinger.fingerId)) return;  // a repeated down
            Finger f;
            f.device = e.tfinger.touchId;
            f.sdlId = e.tfinger.fingerId;
            f.id = FreeFingerId();
            f.position = NormalizedToScreen(e.tfinger.x, e.tfinger.y);
            m_fingers.push_back(f);
            return;
        }
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            if (e.tfinger.touchId == SDL_MOUSE_TOUCHID) return;
            Finger* f = FindFinger(e.tfinger.touchId, e.tfinger.fingerId);
            if (!f) return;  // went down before we listened, or was cancelled
            const Vec2 p = NormalizedToScreen(e.tfinger.x, e.tfinger.y);
            // A lift keeps the finger in the list until Poll has reported its end. Motion to the
            // same position is not movement, so the finger stays Stationary.
            if (e.type == SDL_FINGERUP) {
                f->position = p;
                f->ended = true;
            } else if (!(p == f->position)) {
                f->position = p;
                f->moved = true;
            }
            return;
        }
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) LoseFocus();
            return;
        case SDL_APP_WILLENTERBACKGROUND:
        case SDL_APP_TERMINATING: LoseFocus(); return;
        default: return;
    }
}

void SdlInput::Poll(InputFrame& frame) {
    frame.mousePosition = m_mouse;
    frame.held = m_held;
    frame.pressed = m_pressed;
    frame.released = m_released;
    m_pressed = {};
    m_released = {};
    frame.scroll = m_scroll;
    m_scroll = {};
    frame.horizontal = Axis(m_left || m_keyA, m_right || m_keyD);
    frame.vertical = Axis(m_down || m_keyS, m_up || m_keyW);
    frame.screenWidth = m_pixelWidth;
    frame.screenHeight = m_pixelHeight;

    frame.touches.clear();
    for (Finger& f : m_fingers) {
        Touch t;
        t.fingerId = f.id;
        t.position = f.position;
        // Each finger reports one phase per read, and Began wins even if the finger is already
        // lifted. The ended and canceled flags stay set and come up at the next read.
        if (f.beganUnreported) {
            t.phase = TouchPhase::Began;
            f.beganUnreported = false;
            // The position sent with Began already includes earlier motion, so a Moved in the next
            // frame would report a change that did not happen.
            f.moved = false;  // its end, if any, waits for the next frame
        } else if (f.canceled) {
            t.phase = TouchPhase::Canceled;
            f.gone = true;
        } else if (f.ended) {
            t.phase = TouchPhase::Ended;
            f.gone = true;
        } else if (f.moved) {
            t.phase = TouchPhase::Moved;
            f.moved = false;
        } else {
            t.phase = TouchPhase::Stationary;
        }
        frame.touches.push_back(t);
    }
    // Erasing waits until the loop is over, and an id becomes free only after its last phase has
    // gone out.
    std::erase_if(m_fingers, [](const Finger& f) { return f.gone; });
}

}  // namespace engine
