#pragma once
// InputTools: the same pointer questions on phones and desktops. On a mobile platform the first
// touch is the pointer and a two-finger pinch zooms; elsewhere the primary mouse button is the
// pointer and the scroll wheel zooms. Screen and world positions convert through a cached camera.
//
// Everything is static and reads the current engine's input module, so the values are those of
// the frame read at step 1 and hold for the whole frame. Mobile or not is asked anew on every
// call. Without a current engine the pointer reads as absent: positions and zoom are zero and
// every flag is false. Main thread only.
//
// Screen positions are pixels with the origin at the bottom-left corner; their third component
// is a distance in world units in front of the camera (0 for pointer positions).
#include "platform/core/Core.h"

namespace engine {
class Camera;
}

namespace DorvanTools {

class InputTools {
public:
    /// The camera conversions go through: the main camera of the current engine's world, taken
    /// on first use and again whenever the cached one has been destroyed (with its scene, for
    /// instance). Null while there is no camera.
    static engine::Camera* GetCamera();
    /// The world point for a screen position whose z is the distance in front of the camera.
    /// Without a camera: logs an error and gives (0, 0, 0).
    static engine::Vec3 GetWorldPosition(engine::Vec3 screenPosition);
    /// The screen position of a world point; z is its distance in front of the camera.
    /// Without a camera: logs an error and gives (0, 0, 0).
    static engine::Vec3 GetScreenPosition(engine::Vec3 worldPosition);

    /// (axis "Horizontal", axis "Vertical", 0).
    static engine::Vec3 axisInput();
    /// The pointer's screen position (z = 0): mobile, the first touch's or (0, 0, 0) with no
    /// touch; otherwise the mouse's.
    static engine::Vec3 mousePosition();

    /// This frame's zoom as a fraction of the screen width (mobile: pinching in is positive) or
    /// as the negated "Mouse ScrollWheel" axis (scrolling towards the user is positive).
    static float GetZoom();
    /// Mobile: exactly two touches are down; otherwise the wheel moved this frame.
    static bool IsZooming();

    /// The pointer went down this frame (mobile: the first touch began).
    static bool GetMouseDown();
    /// The pointer went up this frame (mobile: the first touch ended; a cancelled one did not).
    static bool GetMouseUp();
    /// The pointer is down, also in the frame it went down (mobile: the first touch began, moved
    /// or stayed).
    static bool GetMouseHolding();

    static constexpr const char* kNoCameraError =
        "there is no main camera to convert through; (0, 0, 0) is returned";

private:
    static float GetMouseZoom();
    static float GetTouchZoom();
    static bool IsMouseDown();
    static bool IsMouseUp();
    static bool IsMouseHolding();

    static engine::Ref<engine::Camera> camera;  // empty until the first GetCamera()
};

}  // namespace DorvanTools
