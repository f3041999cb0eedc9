#pragma once
// A backend that plays input written by a test, frame by frame.
//
// Edits go into the frame being scripted: the next frame the engine reads, or the frame opened by
// the last NextFrame(). State persists across frames until changed: a pressed button stays held,
// a touch stays down (Stationary) until it is ended, axes keep their value. Scroll and
// press-and-release clicks last one frame.
//
//   auto& in = Input::Current().Scripted();
//   in.SetMousePosition({100, 200}).PressMouse();   // frame 1: down, held
//   in.NextFrame().ReleaseMouse();                  // frame 2: up
//   engine.RunFrames(2);
#include <deque>
#include <functional>
#include <string_view>
#include <vector>

#include "platform/input/Input.h"

namespace engine {

class ScriptedInput final : public InputBackend {
public:
    ScriptedInput& SetMousePosition(Vec2 pixels);
    ScriptedInput& PressMouse(int button = 0);
    ScriptedInput& ReleaseMouse(int button = 0);
    /// Down and up again within one frame.
    ScriptedInput& ClickMouse(int button = 0);
    /// Wheel notches for one frame; +y away from the user.
    ScriptedInput& Scroll(float notchesY, float notchesX = 0);

    /// A finger touches down (phase Began); Stationary in later frames until moved or ended.
    ScriptedInput& BeginTouch(int fingerId, Vec2 position);
    /// Moved this frame (phase Moved). Logs an error when the finger is not down.
    ScriptedInput& MoveTouch(int fingerId, Vec2 position);
    /// Lifted this frame at its last position (phase Ended); gone the frame after.
    ScriptedInput& EndTouch(int fingerId);
    /// Taken away by the system this frame (phase Canceled); gone the frame after.
    ScriptedInput& CancelTouch(int fingerId);
    /// Sets a finger's position and phase for this frame as given (adds it when new).
    ScriptedInput& SetTouch(int fingerId, Vec2 position, TouchPhase phase);

    /// "Horizontal" or "Vertical", clamped to [-1, 1]; kept until changed. Others log an error.
    ScriptedInput& SetAxis(std::string_view name, float value);
    /// Reported from the frame being scripted on. Pixels.
    ScriptedInput& SetScreenSize(int width, int height);

    /// Later edits go to the frame after the one being scripted.
    ScriptedInput& NextFrame();
    /// Frames scripted and not yet read.
    std::size_t PendingFrames() const { return m_frames.size(); }

    void Poll(InputFrame& frame) override;

private:
    struct State {
        Vec2 mouse;
        std::array<bool, kMouseButtonCount> held{};
        std::array<bool, kMouseButtonCount> pressed{};
        std::array<bool, kMouseButtonCount> released{};
        Vec2 scroll;
        std::vector<Touch> touches;
        float horizontal = 0, vertical = 0;
        int width = 0, height = 0;
    };
    using Edit = std::function<void(State&)>;
    ScriptedInput& Add(Edit edit);
    static Touch* Find(State& s, int fingerId);

    State m_state;
    std::deque<std::vector<Edit>> m_frames;
};

}  // namespace engine
