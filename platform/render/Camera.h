#pragma once
// Cameras: world-to-screen and screen-to-world conversion, rays through screen points and the
// view frustum. Math only; drawing is the render backend's business.
//
// Conventions:
//   - World space as in Math.h (x right, y up, z forward). A camera looks along its object's
//     +z axis with the object's +y as up; the object's scale is ignored.
//   - Screen space is in pixels with the origin at the bottom-left corner of the screen, x to
//     the right and y up; (width, height) is the top-right corner. The third component of a
//     screen point is the distance in world units in front of the camera, measured along its
//     forward axis (negative behind it).
//   - The field of view is vertical, in degrees. The orthographic size is half the height of
//     the view in world units. The aspect ratio is screen width / screen height.
//   - The screen size is one setting for the process (the window backend sets it); until a
//     window exists it is 1280 x 720.
#include <array>

#include "platform/core/Core.h"
#include "platform/math/Ray.h"

namespace engine {

/// The plane Dot(normal, p) + distance = 0 with a unit normal; the signed distance of a point
/// is positive on the side the normal points to.
struct Plane {
    Vec3 normal = Vec3::Up();
    float distance = 0;

    float SignedDistance(Vec3 point) const { return Vec3::Dot(normal, point) + distance; }
};

/// The six planes of a view frustum with their normals pointing inwards, in the order of
/// FrustumPlane.
enum class FrustumPlane { Left = 0, Right = 1, Bottom = 2, Top = 3, Near = 4, Far = 5 };

struct Frustum {
    std::array<Plane, 6> planes;

    const Plane& operator[](FrustumPlane p) const { return planes[static_cast<std::size_t>(p)]; }
    /// True when the point's signed distance to every plane is 0 or more.
    bool Contains(Vec3 point) const;
};

class Camera final : public Component {
    ENGINE_COMPONENT(Camera, Component)
public:
    bool orthographic = false;
    float fieldOfView = 60.0f;      // vertical, degrees (perspective)
    float orthographicSize = 5.0f;  // half the view height, world units (orthographic)
    float nearPlane = 0.3f;         // distance in front of the camera, world units
    float farPlane = 1000.0f;
    bool isMain = false;                            // preferred as the main camera
    Color backgroundColor{0.42f, 0.60f, 0.78f, 1};  // the screen is cleared to it

    /// The main camera of the current engine's world: the first active and enabled camera
    /// marked `isMain`, else the first active and enabled camera (scene order); null if none.
    static Camera* Main();
    static Camera* Main(const World& world);

    /// Screen size in pixels (see the conventions above). Sizes below one pixel are ignored.
    static Vec2 ScreenSize();
    static void SetScreenSize(Vec2 pixels);
    float Aspect() const;

    /// Screen point of a world point: x, y in pixels, z the distance in front of the camera.
    /// Points behind the camera (z < 0) come out mirrored through the centre of the screen.
    Vec3 WorldToScreen(Vec3 world) const;
    /// World point for a screen point whose z is the distance in front of the camera.
    Vec3 ScreenToWorld(Vec3 screen) const;
    /// Ray from the near plane through a screen point (pixels): away from the camera's position
    /// for a perspective camera, along its forward axis for an orthographic one.
    Ray ScreenPointRay(Vec2 screen) const;
    /// The view frustum in world space, normals inwards.
    Frustum ViewFrustum() const;

    void OnEnable() override;
    void OnDisable() override;

    static void Describe(TypeBuilder<Camera>& t);

private:
    float TanHalfFov() const;
    float SafeOrthographicSize() const;
};

}  // namespace engine
