#pragma once
// The device backend: SDL events (mouse, wheel, keyboard, fingers, focus) into input frames.
//
// The window hands every event to Handle() as it pumps them; the input module reads the
// gathered state once per frame through Poll(). Nothing here needs a window, so tests feed
// synthetic events.
//
// Translation:
//   - Positions turn from SDL's window points (origin top-left, y down) into screen pixels
//     (origin bottom-left, y up) of the drawable: a point's pixel centre, scaled by the
//     drawable's pixels per point. Finger positions, which SDL gives as 0..1 of the window,
//     scale the same way.
//   - Mouse events that SDL synthesises from touches, and touches it synthesises from the
//     mouse, are dropped, so that one finger is never seen as two pointers.
//   - "Horizontal" is -1 with Left or A held, +1 with Right or D (0 with both); "Vertical"
//     likewise with Down/S and Up/W. Keys are read by position (scancodes), so the axes sit
//     under the same fingers on any keyboard layout. Key repeats change nothing.
//   - The wheel gives notches, +y away from the user, with the system's "natural" flip undone.
//   - Fingers get small ids (the lowest free one) that stay while they are down. A finger
//     that goes down and up between two frames is reported Began in one frame and Ended in
//     the next, so no press is lost; the same for a finger cancelled at once.
//   - Losing the focus or going to the background cancels every touch, releases held mouse
//     buttons and clears the keys: their releases would go to another window.
#include <array>
#include <cstdint>
#include <vector>

#include "platform/input/Input.h"

union SDL_Event;

namespace engine {

class SdlInput final : public InputBackend {
public:
    /// The window's size in points (SDL's mouse coordinates) and of its drawable in pixels.
    /// Until it is called both are 1280 × 720.
    void SetWindowMetrics(int width, int height, int pixelWidth, int pixelHeight);
    /// Takes one event; kinds it does not know are ignored.
    void Handle(const SDL_Event& event);
    void Poll(InputFrame& frame) override;

private:
    struct Finger {
        std::int64_t device = 0;
        std::int64_t sdlId = 0;
        int id = 0;
        Vec2 position;
        bool beganUnreported = true;
        bool moved = false;
        bool ended = false;
        bool canceled = false;
        bool gone = false;  // its last phase was reported
    };
    Vec2 ToScreen(float x, float y) const;            // window points
    Vec2 NormalizedToScreen(float x, float y) const;  // 0..1 of the window
    Finger* FindFinger(std::int64_t device, std::int64_t sdlId);
    int FreeFingerId() const;
    void LoseFocus();

    int m_width = 1280, m_height = 720, m_pixelWidth = 1280, m_pixelHeight = 720;
    Vec2 m_mouse;
    std::array<bool, kMouseButtonCount> m_held{};
    std::array<bool, kMouseButtonCount> m_pressed{};
    std::array<bool, kMouseButtonCount> m_released{};
    Vec2 m_scroll;
    bool m_left = false, m_right = false, m_up = false, m_down = false;
    bool m_keyA = false, m_keyD = false, m_keyW = false, m_keyS = false;
    std::vector<Finger> m_fingers;
};

}  // namespace engine
