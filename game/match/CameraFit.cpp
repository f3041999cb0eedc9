#include "game/match/CameraFit.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "game/match/LevelMap.h"
#include "platform/input/Input.h"
#include "platform/render/Render.h"
#include "platform/ui/Ui.h"

namespace game {
using namespace engine;

ENGINE_DEFINE_TYPE(CameraFit)

void CameraFit::Describe(TypeBuilder<CameraFit>& t) {
    t.Field("margin", &CameraFit::margin)
        .Field("topInset", &CameraFit::topInset)
        .Field("bottomInset", &CameraFit::bottomInset)
        .Field("hudTop", &CameraFit::hudTop)
        .Field("portraitYaw", &CameraFit::portraitYaw);
    t.Check([](const CameraFit& fit, CheckReport& report) {
        if (!(fit.margin >= 0 && fit.margin < 0.5f)) report.Add("CameraFit.margin", "must lie in [0, 0.5)");
        if (!(fit.topInset >= 0 && fit.bottomInset >= 0 &&
              2 * fit.margin + fit.topInset + fit.bottomInset < 1))
            report.Add("CameraFit.topInset",
                       "the insets and margins must leave part of the screen's height free");
    });
}

namespace {

/// One screen axis: the camera shift along it and along the view (local units) that fits the
/// points' local coordinates `across` (x or y) and `depth` (z) between the screen fractions
/// [low, high] of a half-extent `tangent` (tan of the half field of view on that axis).
struct AxisFit {
    float lowBound = -std::numeric_limits<float>::infinity();  // max over points of (a - high·k·z)
    float highBound = std::numeric_limits<float>::infinity();  // min over points of (a - low·k·z)
    float kHigh = 1, kLow = -1;

    AxisFit(float low, float high, float tangent) : kHigh(high * tangent), kLow(low * tangent) {}
    void Add(float across, float depth) {
        lowBound = std::max(lowBound, across - kHigh * depth);
        highBound = std::min(highBound, across - kLow * depth);
    }
    /// The furthest forward shift at which the points still fit on this axis.
    float MaxForward() const { return (highBound - lowBound) / (kHigh - kLow); }
    /// The sideways shift, centred in the room left at forward shift `forward`.
    float Across(float forward) const {
        return 0.5f * ((lowBound + kHigh * forward) + (highBound + kLow * forward));
    }
};

}  // namespace

Vec3 CameraFit::FitPosition(Quat rotation, float fieldOfView, float aspect, const std::vector<Vec3>& points,
                            Insets insets) {
    // A camera at P + rotation·u sees a point at local l = l0 − u (l0 its local point from P).
    // "Inside the screen" is linear in u on each axis, so the closest fit is found in one pass.
    const float tanV = std::tan(std::clamp(fieldOfView, 1.0f, 179.0f) * 0.5f * math::kDeg2Rad);
    AxisFit x(-1 + 2 * insets.left, 1 - 2 * insets.right, tanV * aspect);
    AxisFit y(-1 + 2 * insets.bottom, 1 - 2 * insets.top, tanV);
    const Quat toLocal = Quat::Inverse(rotation);
    for (const Vec3& p : points) {
        const Vec3 l = toLocal * p;
        x.Add(l.x, l.z);
        y.Add(l.y, l.z);
    }
    if (points.empty()) return {};
    const float forward = std::min(x.MaxForward(), y.MaxForward());
    return rotation * Vec3{x.Across(forward), y.Across(forward), forward};
}

float CameraFit::HudTopShare() const {
    const SceneObject* bar = hudTop.Get();
    if (!bar || !bar->ActiveInHierarchy()) return 0;
    Engine& engine = Owner().GetWorld().GetEngine();
    const std::optional<UiBox> box = UiSystem::Of(engine).ScreenRect(*bar);
    const float height = static_cast<float>(Input::Of(engine).ScreenSize().y);
    if (!box || !(height > 0)) return 0;
    // Fractions of the interface's own screen, which may differ from the camera's for a frame.
    return std::clamp((height - box->min.y) / height, 0.0f, 0.45f);
}

CameraFit::Insets CameraFit::ScreenInsets() const {
    return {margin, margin, margin + bottomInset, margin + std::max(topInset, HudTopShare())};
}

void CameraFit::Fit() {
    Camera* camera = GetComponent<Camera>();
    if (!camera || camera->orthographic) return;
    if (!m_map) m_map = Owner().GetWorld().FindFirst<LevelMap>();
    LevelMap* map = m_map.Get();
    if (!map) return;
    if (!m_haveAuthoredRotation) {
        m_authoredRotation = GetTransform().Rotation();
        m_haveAuthoredRotation = true;
    }
    const Vec2 screen = Camera::ScreenSize();
    const Quat rotation = screen.y > screen.x && std::isfinite(portraitYaw) && portraitYaw != 0
                              ? Quat::Euler(0, portraitYaw, 0) * m_authoredRotation
                              : m_authoredRotation;
    const Vec3 position = FitPosition(rotation, camera->fieldOfView, screen.x / screen.y,
                                      map->WorldBoundsCorners(), ScreenInsets());
    GetTransform().SetPositionAndRotation(position, rotation);
    m_fittedScreen = screen;
    m_fittedFieldOfView = camera->fieldOfView;
}

void CameraFit::OnStart() { Fit(); }

void CameraFit::OnFrame() {
    const Camera* camera = GetComponent<Camera>();
    const Vec2 screen = Camera::ScreenSize();
    if (!m_map || screen.x != m_fittedScreen.x || screen.y != m_fittedScreen.y ||
        (camera && camera->fieldOfView != m_fittedFieldOfView))
        Fit();
}

}  // namespace game
