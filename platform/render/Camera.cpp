/*
 * Picks the main camera of a world and converts between world space, screen pixels and frustum
 * planes. Enabled cameras add themselves to a list shared by every world in the process, and
 * choosing the main one filters that list by world. The conversions meet in the camera's local
 * space, where x and y are scaled by the half extents of the view at a given depth. Those extents
 * come from the field of view or the orthographic size, together with the shared screen size.
 */
#include "platform/render/Camera.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/core/CheckReport.h"

namespace engine {

ENGINE_DEFINE_TYPE(Camera)

namespace {
// Both sides stay at 1 or more because SetScreenSize ignores smaller values, so divisions by the
// width or height never hit zero.
Vec2 g_screenSize{1280.0f, 720.0f};

// Enabled cameras of every world, so that finding the main one does not walk the scene. Weak
// handles: a world torn down without disable hooks leaves entries that read empty.
std::vector<Ref<Camera>>& EnabledCameras() {
    static std::vector<Ref<Camera>> cameras;
    return cameras;
}

/// Where an object comes in a walk of the scene: its root's place, then its sibling indices.
std::vector<int> SceneOrderKey(const SceneObject& o, const std::vector<SceneObject*>& roots) {
    // Indices are gathered from the object up to its root and then reversed, so comparing keys
    // puts parents before children and siblings in order. The child with sibling index 2 under the
    // root at place 1 gets {1, 2}, and its own child at index 0 gets {1, 2, 0}, which sorts after
    // it.
    std::vector<int> key;
    const Transform* t = &o.GetTransform();
    for (; t->Parent(); t = t->Parent()) key.push_back(t->SiblingIndex());
    const auto root = std::find(roots.begin(), roots.end(), &t->Owner());
    key.push_back(static_cast<int>(root - roots.begin()));
    std::reverse(key.begin(), key.end());
    return key;
}

// Keeps the projection finite for points on the camera's own plane.
float SafeDepth(float z) {
    constexpr float kMin = 1e-6f;
    // The sign is kept, so a point just behind the camera still comes out mirrored; zero itself
    // counts as in front.
    if (std::fabs(z) >= kMin) return z;
    return z < 0 ? -kMin : kMin;
}
}  // namespace

void Camera::Describe(TypeBuilder<Camera>& t) {
    t.Field("orthographic", &Camera::orthographic)
        .Field("fieldOfView", &Camera::fieldOfView)
        .Field("orthographicSize", &Camera::orthographicSize)
        .Field("nearPlane", &Camera::nearPlane)
        .Field("farPlane", &Camera::farPlane)
        .Field("isMain", &Camera::isMain)
        .Field("backgroundColor", &Camera::backgroundColor);
    t.Check([](const Camera& c, CheckReport& report) {
        // Written as a negated range so that NaN is reported too.
        if (!c.orthographic && !(c.fieldOfView > 0 && c.fieldOfView < 180))
            report.Add("Camera.fieldOfView", "expected more than 0 and less than 180 degrees, got " +
                                                 std::to_string(c.fieldOfView));
        if (c.orthographic && !(c.orthographicSize > 0))
            report.Add("Camera.orthographicSize",
                       "expected more than 0, got " + std::to_string(c.orthographicSize));
    });
}

bool Frustum::Contains(Vec3 point) const {
    for (const Plane& p : planes)
        if (!(p.SignedDistance(point) >= 0)) return false;
    return true;
}

Camera* Camera::Main() {
    Engine* engine = Engine::TryGet();
    return engine ? Main(engine->GetWorld()) : nullptr;
}

void Camera::OnEnable() {
    // Dropping an earlier entry of this camera first keeps it listed once however often it is
    // enabled; dead handles are swept in the same pass. The list ends up in enabling order, not
    // scene order.
    std::erase_if(EnabledCameras(), [this](const Ref<Camera>& r) { return !r || r.Get() == this; });
    EnabledCameras().emplace_back(this);
}

void Camera::OnDisable() {
    std::erase_if(EnabledCameras(), [this](const Ref<Camera>& r) { return !r || r.Get() == this; });
}

Camera* Camera::Main(const World& world) {
    std::vector<Camera*> mine;
    for (const Ref<Camera>& r : EnabledCameras())
        if (Camera* c = r.Get(); c && &c->Owner().GetWorld() == &world && c->IsActiveAndEnabled())
            mine.push_back(c);
    if (mine.size() > 1) {
        // Several cameras (rare): the answer follows scene order, as a walk of the scene would.
        const std::vector<SceneObject*> roots = world.Roots();
        std::vector<std::pair<std::vector<int>, Camera*>> keyed;
        for (Camera* c : mine) keyed.emplace_back(SceneOrderKey(c->Owner(), roots), c);
        std::stable_sort(keyed.begin(), keyed.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        for (std::size_t i = 0; i < keyed.size(); ++i) mine[i] = keyed[i].second;
    }
    for (Camera* c : mine)
        if (c->isMain) return c;
    return mine.empty() ? nullptr : mine.front();
}

Vec2 Camera::ScreenSize() { return g_screenSize; }

void Camera::SetScreenSize(Vec2 pixels) {
    if (pixels.x >= 1 && pixels.y >= 1) g_screenSize = pixels;
}

float Camera::Aspect() const { return g_screenSize.x / g_screenSize.y; }

float Camera::TanHalfFov() const {
    // A field of view outside (0, 180) has no projection; clamp it to the nearest usable one.
    float fov = std::clamp(fieldOfView, 1e-3f, 179.999f);
    return std::tan(fov * 0.5f * math::kDeg2Rad);
}

// A negative size counts by its magnitude and zero becomes tiny, since WorldToScreen divides by
// it.
float Camera::SafeOrthographicSize() const { return std::max(std::fabs(orthographicSize), 1e-6f); }

Vec3 Camera::WorldToScreen(Vec3 world) const {
    const Transform& t = GetTransform();
    Vec3 local = Quat::Inverse(t.Rotation()) * (world - t.Position());
    // With orthographic size 5 on a 1280 x 720 screen, a local y of 5 gives 5 / 5 * 0.5 + 0.5 = 1,
    // the top edge at pixel 720.
    float halfHeight = orthographic ? SafeOrthographicSize() : TanHalfFov() * SafeDepth(local.z);
    float halfWidth = halfHeight * Aspect();
    Vec2 screen = ScreenSize();
    return {(local.x / halfWidth * 0.5f + 0.5f) * screen.x, (local.y / halfHeight * 0.5f + 0.5f) * screen.y,
            local.z};
}

Vec3 Camera::ScreenToWorld(Vec3 screen) const {
    const Transform& t = GetTransform();
    Vec2 size = ScreenSize();
    float nx = screen.x / size.x * 2.0f - 1.0f;
    float ny = screen.y / size.y * 2.0f - 1.0f;
    // The depth is used as given, without SafeDepth, because it is only multiplied here: depth 0
    // in perspective yields the camera's own position.
    float halfHeight = orthographic ? SafeOrthographicSize() : TanHalfFov() * screen.z;
    float halfWidth = halfHeight * Aspect();
    Vec3 local{nx * halfWidth, ny * halfHeight, screen.z};
    return t.Position() + t.Rotation() * local;
}

Ray Camera::ScreenPointRay(Vec2 screen) const {
    const Transform& t = GetTransform();
    Vec3 origin = ScreenToWorld({screen.x, screen.y, nearPlane});
    Vec3 direction = orthographic ? t.Forward() : (origin - t.Position()).Normalized();
    // A zero near plane puts the point on the camera: aim through the far side instead.
    if (direction == Vec3{})
        direction = (ScreenToWorld({screen.x, screen.y, 1.0f}) - t.Position()).Normalized();
    return {origin, direction};
}

Frustum Camera::ViewFrustum() const {
    const Transform& t = GetTransform();
    const Vec3 position = t.Position();
    const Quat rotation = t.Rotation();
    const Vec3 forward = rotation * Vec3::Forward();
    auto worldPlane = [&](Vec3 localNormal, Vec3 worldPoint) {
        // The slanted side normals are longer than 1; without unit length, signed distances would
        // not be in world units and could not be compared with a radius. The distance term makes
        // the plane pass through worldPoint.
        Vec3 n = (rotation * localNormal).Normalized();
        return Plane{n, -Vec3::Dot(n, worldPoint)};
    };
    Frustum f;
    auto set = [&](FrustumPlane which, Plane p) { f.planes[static_cast<std::size_t>(which)] = p; };
    // In perspective the left edge of the view at depth z is at local x = -tw * z, and the normal
    // (1, 0, tw) gives -tw * z + tw * z = 0 there, right on the plane.
    if (orthographic) {
        float h = SafeOrthographicSize(), w = h * Aspect();
        set(FrustumPlane::Left, worldPlane({1, 0, 0}, position + rotation * Vec3{-w, 0, 0}));
        set(FrustumPlane::Right, worldPlane({-1, 0, 0}, position + rotation * Vec3{w, 0, 0}));
        set(FrustumPlane::Bottom, worldPlane({0, 1, 0}, position + rotation * Vec3{0, -h, 0}));
        set(FrustumPlane::Top, worldPlane({0, -1, 0}, position + rotation * Vec3{0, h, 0}));
    } else {
        // Side planes pass through the camera; their inward normals tilt towards forward by the
        // half-angle of the view.
        float th = TanHalfFov(), tw = th * Aspect();
        set(FrustumPlane::Left, worldPlane({1, 0, tw}, position));
        set(FrustumPlane::Right, worldPlane({-1, 0, tw}, position));
        set(FrustumPlane::Bottom, worldPlane({0, 1, th}, position));
        set(FrustumPlane::Top, worldPlane({0, -1, th}, position));
    }
    set(FrustumPlane::Near, worldPlane({0, 0, 1}, position + forward * nearPlane));
    set(FrustumPlane::Far, worldPlane({0, 0, -1}, position + forward * farPlane));
    return f;
}

}  // namespace engine
