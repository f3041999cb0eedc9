/*
 * Answers axis, pointer and zoom queries from the engine's input module and converts points
 * between screen and world. Input queries fetch the module anew through CurrentInput and fall back
 * to a neutral value without one; pointer and zoom queries then branch on IsMobile. The only state
 * kept between calls is the camera reference, so the queries can be made in any order.
 */
#include "toolkit/InputTools.h"

#include <string>

#include "platform/input/Input.h"
#include "platform/render/Camera.h"

namespace DorvanTools {

engine::Ref<engine::Camera> InputTools::camera;

namespace {

/// The current engine's input module, or null when no engine runs.
const engine::Input* CurrentInput() {
    engine::Engine* e = engine::Engine::TryGet();
    return e ? &engine::Input::Of(*e) : nullptr;
}

/// The first touch, or null when there is none (or no engine).
const engine::Touch* FirstTouch(const engine::Input& in) {
    return in.TouchCount() > 0 ? &in.Touches().front() : nullptr;
}

engine::Vec3 Flat(engine::Vec2 v) { return {v.x, v.y, 0}; }

}  // namespace

// --- camera --------------------------------------------------------------------------------

engine::Camera* InputTools::GetCamera() {
    // Empty covers both the time before first use and a destroyed camera. While the cached camera
    // lives it is kept, even if another becomes the main one. A null result is looked up again on
    // the next call.
    if (!camera) camera = engine::Camera::Main();
    return camera.Get();
}

engine::Vec3 InputTools::GetWorldPosition(engine::Vec3 screenPosition) {
    const engine::Camera* cam = GetCamera();
    // (0, 0, 0) can also be a genuine result, so the logged error is the only sign of a missing
    // camera.
    if (!cam) {
        engine::log::Error(std::string("InputTools.GetWorldPosition: ") + kNoCameraError);
        return {};
    }
    return cam->ScreenToWorld(screenPosition);
}

engine::Vec3 InputTools::GetScreenPosition(engine::Vec3 worldPosition) {
    const engine::Camera* cam = GetCamera();
    if (!cam) {
        engine::log::Error(std::string("InputTools.GetScreenPosition: ") + kNoCameraError);
        return {};
    }
    return cam->WorldToScreen(worldPosition);
}

// --- axes and position ---------------------------------------------------------------------

engine::Vec3 InputTools::axisInput() {
    const engine::Input* in = CurrentInput();
    if (!in) return {};
    return {in->GetAxis("Horizontal"), in->GetAxis("Vertical"), 0};
}

// The z of 0 means no distance from the camera, so set z before passing the result to
// GetWorldPosition if a point further in front is wanted.
engine::Vec3 InputTools::mousePosition() {
    const engine::Input* in = CurrentInput();
    if (!in) return {};
    if (in->IsMobile()) {
        const engine::Touch* t = FirstTouch(*in);
        return t ? Flat(t->position) : engine::Vec3{};
    }
    return Flat(in->MousePosition());
}

// --- zoom ----------------------------------------------------------------------------------

float InputTools::GetZoom() {
    const engine::Input* in = CurrentInput();
    if (!in) return 0;
    return in->IsMobile() ? GetTouchZoom() : GetMouseZoom();
}

// On mobile two resting fingers count as zooming although GetZoom then gives 0; elsewhere the
// answer follows the zoom value itself.
bool InputTools::IsZooming() {
    const engine::Input* in = CurrentInput();
    if (!in) return false;
    // A third finger is not a pinch, although GetTouchZoom still reads the first two.
    return in->IsMobile() ? in->TouchCount() == 2 : GetMouseZoom() != 0;
}

float InputTools::GetMouseZoom() {
    const engine::Input* in = CurrentInput();
    // A still wheel gives negative zero here, which compares equal to 0, so IsZooming stays false.
    return in ? -in->GetAxis("Mouse ScrollWheel") : 0.0f;
}

float InputTools::GetTouchZoom() {
    const engine::Input* in = CurrentInput();
    // Guards the two indexed reads below.
    if (!in || in->TouchCount() < 2) return 0;
    const engine::Touch& a = in->Touches()[0];
    const engine::Touch& b = in->Touches()[1];
    const float current = (a.position - b.position).Length();
    // Last frame's distance is rebuilt from the touches' own deltas, so nothing is stored between
    // frames. Fingers now at x = 100 and 400 that moved by +50 and -50 were 400 apart and are 300
    // apart; on a screen 1000 wide that gives 0.1.
    const float previous = ((a.position - a.deltaPosition) - (b.position - b.deltaPosition)).Length();
    // The input module keeps the width at one pixel or more.
    return (previous - current) / static_cast<float>(in->ScreenWidth());
}

// --- pointer flags -------------------------------------------------------------------------

bool InputTools::GetMouseDown() { return IsMouseDown(); }
bool InputTools::GetMouseUp() { return IsMouseUp(); }
bool InputTools::GetMouseHolding() { return IsMouseHolding(); }

bool InputTools::IsMouseDown() {
    const engine::Input* in = CurrentInput();
    if (!in) return false;
    if (!in->IsMobile()) return in->GetMouseButtonDown(engine::MouseButton::Primary);
    const engine::Touch* t = FirstTouch(*in);
    // Only the first touch counts, so a second finger landing while the first is held is no new
    // press.
    return t && t->phase == engine::TouchPhase::Began;
}

bool InputTools::IsMouseUp() {
    const engine::Input* in = CurrentInput();
    if (!in) return false;
    if (!in->IsMobile()) return in->GetMouseButtonUp(engine::MouseButton::Primary);
    const engine::Touch* t = FirstTouch(*in);
    return t && t->phase == engine::TouchPhase::Ended;  // the system's cancel is no release
}

bool InputTools::IsMouseHolding() {
    const engine::Input* in = CurrentInput();
    if (!in) return false;
    if (!in->IsMobile()) return in->GetMouseButton(engine::MouseButton::Primary);
    const engine::Touch* t = FirstTouch(*in);
    if (!t) return false;
    // Began is included to match a mouse button, which also reads as held in the frame it goes
    // down. A cancelled touch is neither held nor released, so code that tracks a drag must also
    // end it when holding turns false.
    return t->phase == engine::TouchPhase::Stationary || t->phase == engine::TouchPhase::Began ||
           t->phase == engine::TouchPhase::Moved;
}

}  // namespace DorvanTools
