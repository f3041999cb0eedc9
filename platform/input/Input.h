#pragma once
// Input: the mouse, touches, named axes and screen size of one frame.
//
// The engine reads input once per frame, at step 1 of Engine::RunFrame, from a backend
// (ScriptedInput in tests and headless runs, the device backend of the window layer otherwise).
// Every value then holds for the whole frame: "down" and "up" are true for exactly the frame in
// which the change was read, and touch movement is measured between two consecutive reads.
//
// Screen space (shared with the interface's hit tests and the tap hooks): pixels, origin at the
// bottom-left corner of the screen, x to the right, y up. The screen is 1280 x 720 until a backend
// or SetScreenSize says otherwise.
//
// Main thread only.
#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/math/Math.h"

namespace engine {

class ScriptedInput;

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };
const char* ToString(TouchPhase phase);

/// One finger on the screen.
struct Touch {
    int fingerId = 0;                      // stable while the finger stays down
    Vec2 position;                         // pixels, screen space
    Vec2 deltaPosition;                    // movement since the previous frame; zero when it began
    TouchPhase phase = TouchPhase::Began;  // Ended and Canceled last exactly one frame
};

enum class MouseButton { Primary = 0, Secondary = 1, Middle = 2 };
inline constexpr int kMouseButtonCount = 3;

/// What a backend reports for one frame. Input derives the edges and the touch movement.
struct InputFrame {
    Vec2 mousePosition;                              // pixels, screen space
    std::array<bool, kMouseButtonCount> held{};      // button is down after this frame's events
    std::array<bool, kMouseButtonCount> pressed{};   // went down during the frame (even if up again)
    std::array<bool, kMouseButtonCount> released{};  // went up during the frame (even if down again)
    Vec2 scroll;                                     // wheel notches this frame; +y away from the user
    std::vector<Touch> touches;                      // with phases; deltaPosition is ignored
    float horizontal = 0;                            // axis "Horizontal", -1 (left) to 1 (right)
    float vertical = 0;                              // axis "Vertical", -1 (down) to 1 (up)
    int screenWidth = 0, screenHeight = 0;           // pixels; 0 keeps the current size
};

/// Source of input frames. Device backends report the mouse without the presses an operating
/// system synthesises from touches, so that one finger is never seen as two pointers.
class InputBackend {
public:
    virtual ~InputBackend() = default;
    /// Fills `frame` (default-initialised by the caller) with this frame's state; once per frame.
    virtual void Poll(InputFrame& frame) = 0;
};

/// The one pointer that world taps follow: the first touch on a mobile platform, the primary
/// mouse button elsewhere.
struct InputPointer {
    bool present = false;   // mobile: a touch exists; desktop: always
    Vec2 position;          // pixels, screen space
    bool pressed = false;   // went down this frame
    bool held = false;      // is down (also in the frame it went down)
    bool released = false;  // went up this frame; a cancelled touch is not a release
    bool canceled = false;  // the system took the touch away this frame
    int touchId = -1;       // the finger, or -1 for the mouse
};

class Input final : public EngineModule {
public:
    explicit Input(Engine& engine);
    ~Input() override;

    /// The input module of `engine` (created on first use, with a scripted backend).
    static Input& Of(Engine& engine) { return engine.Module<Input>(); }
    /// The input module of the current engine.
    static Input& Current() { return Of(Engine::Get()); }

    int Order() const override { return -1000; }  // read before every other module's step 1
    void ReadInput() override;

    /// Replaces the backend; null installs an empty scripted one. The next read uses it.
    void SetBackend(std::unique_ptr<InputBackend> backend);
    InputBackend& Backend() { return *m_backend; }
    /// The scripted backend; installed in place of the current backend if it is another kind.
    ScriptedInput& Scripted();

    // Mouse. `button` is 0 (primary), 1 (secondary) or 2 (middle); others read false.
    bool GetMouseButtonDown(int button) const;
    bool GetMouseButton(int button) const;
    bool GetMouseButtonUp(int button) const;
    bool GetMouseButtonDown(MouseButton b) const { return GetMouseButtonDown(static_cast<int>(b)); }
    bool GetMouseButton(MouseButton b) const { return GetMouseButton(static_cast<int>(b)); }
    bool GetMouseButtonUp(MouseButton b) const { return GetMouseButtonUp(static_cast<int>(b)); }
    /// Pixels, screen space.
    Vec2 MousePosition() const { return m_mousePosition; }
    /// A phone has no mouse: its position then means nothing, whatever a backend reports.
    bool MousePresent() const { return !IsMobile(); }
    /// Wheel notches this frame; +y away from the user.
    Vec2 MouseScrollDelta() const { return m_scroll; }

    // Touches, in the order the backend reported them (index 0 is "the first touch").
    int TouchCount() const { return static_cast<int>(m_touches.size()); }
    /// Touch `index`; out of range logs an error and gives a cancelled touch with finger -1.
    const Touch& GetTouch(int index) const;
    const std::vector<Touch>& Touches() const { return m_touches; }
    /// The touch of finger `fingerId` this frame, or null.
    const Touch* FindTouch(int fingerId) const;

    /// Named axes: "Horizontal" and "Vertical" in [-1, 1]; "Mouse ScrollWheel" is the wheel's
    /// vertical notches × 0.1. Other names log one error per name and read 0.
    float GetAxis(std::string_view name) const;
    static constexpr float kScrollWheelAxisPerNotch = 0.1f;

    /// Whether the platform is a phone (engine::IsMobilePlatform); asked anew on every call.
    bool IsMobile() const;

    int ScreenWidth() const { return m_screenWidth; }
    int ScreenHeight() const { return m_screenHeight; }
    Vec2 ScreenSize() const {
        return {static_cast<float>(m_screenWidth), static_cast<float>(m_screenHeight)};
    }
    /// Pixels; sizes below 1 are ignored. A backend that reports a size overrides it.
    void SetScreenSize(int width, int height);

    /// The pointer for world taps (see InputPointer).
    InputPointer PrimaryPointer() const;

private:
    std::unique_ptr<InputBackend> m_backend;
    InputFrame m_frame;  // reused between reads
    std::array<bool, kMouseButtonCount> m_held{};
    std::array<bool, kMouseButtonCount> m_down{};
    std::array<bool, kMouseButtonCount> m_up{};
    Vec2 m_mousePosition;
    Vec2 m_scroll;
    std::vector<Touch> m_touches;
    std::vector<Touch> m_previousTouches;
    float m_horizontal = 0;
    float m_vertical = 0;
    int m_screenWidth = 1280;
    int m_screenHeight = 720;
    mutable std::vector<std::string> m_unknownAxes;  // reported once each
};

}  // namespace engine
