/*
 * Implements the non-template members of two static helper classes: tests and conversions on
 * engine values, canvas fades, random picks, text formatting and interpolation over key arrays.
 * Overloads that take transforms reduce to the ones taking plain vectors, and the array
 * interpolations all run through one template that finds the two neighbouring keys and their blend
 * weight. Nothing is stored here between calls. The unseeded picks draw from the shared generator,
 * so each draw can influence later ones, while the seeded pick builds its own. The screen clamp
 * without a size and the canvas fade look up the running engine, and without one they log an error
 * and give up.
 */
#include "toolkit/ExtensionMethods.h"

#include <cmath>
#include <cstdio>

#include "platform/input/Input.h"
#include "platform/math/Math.h"
#include "platform/render/Camera.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/tween/Tween.h"
#include "platform/ui/UiCanvasGroup.h"
#include "toolkit/detail/Generator.h"

namespace DorvanTools {
namespace {

/// Truncates toward zero like a checked cast: NaN gives 0, values outside the 32-bit range the
/// nearest end.
std::int32_t TruncateToInt(float v) {
    // These tests must come before the cast, because converting NaN or an out-of-range float to an
    // integer is undefined. The upper test uses >= since 2147483648 is the first value that no
    // longer fits; the lower one is strict because -2147483648 still fits.
    if (std::isnan(v)) return 0;
    if (v >= 2147483648.0f) return INT32_MAX;
    if (v < -2147483648.0f) return INT32_MIN;
    return static_cast<std::int32_t>(v);
}

/// Upper-case hexadecimal with at least two digits; negative values in two's complement.
std::string Hex2(std::int32_t v) {
    // Eight hex digits are the most a 32-bit value needs, so 16 bytes leave room for the
    // terminator. 10 gives "0A", 300 gives "12C" and -1 gives "FFFFFFFF".
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%02X", static_cast<unsigned>(static_cast<std::uint32_t>(v)));
    return buffer;
}

bool Holds(const std::string& s, std::string_view fragment) { return s.find(fragment) != std::string::npos; }

bool Finite(engine::Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

}  // namespace

// --- layer masks ---------------------------------------------------------------------------

bool ExtensionMethods::IsInLayerMask(const engine::SceneObject& obj, std::int32_t layerMask) {
    // Shift counts wrap at 32 like the platform's integer shift.
    const std::uint32_t bit = 1u << (static_cast<std::uint32_t>(obj.Layer()) & 31u);
    // Layer 3 with mask 12 gives 8 & 12 = 8, so it is inside. For layer 31 the surviving bit is
    // the sign bit, which makes the signed value negative and fails the test.
    return static_cast<std::int32_t>(bit & static_cast<std::uint32_t>(layerMask)) > 0;
}

std::int32_t ExtensionMethods::GetIndex(std::int32_t layerMask) {
    std::int32_t index = -1;
    // Division is used because it rounds toward zero and so ends for negative masks too; an
    // arithmetic right shift would keep -1 at -1 for ever. Mask 10 runs through 10, 5, 2, 1 and
    // gives index 3.
    for (std::int32_t value = layerMask; value != 0; value /= 2) ++index;
    return index;
}

// --- camera and screen ---------------------------------------------------------------------

bool ExtensionMethods::IsInView(const engine::Camera* cam, engine::Vec3 point) {
    if (!cam) return false;
    const engine::Frustum frustum = cam->ViewFrustum();
    // The signed distance counts as inside when it is zero or more, so the point must pass every
    // plane and the first failure settles the answer.
    for (const engine::Plane& plane : frustum.planes) {
        // A broken placement (non-finite values, a zero rotation) yields planes that cannot
        // decide anything; that counts as not in view rather than as a guess.
        if (!Finite(plane.normal) || !std::isfinite(plane.distance) || plane.normal == engine::Vec3{})
            return false;
        if (!(plane.SignedDistance(point) >= 0)) return false;  // also false for a non-finite point
    }
    return true;
}

engine::Vec2 ExtensionMethods::ScreenPointEdgeClamp(engine::Vec2 screenPos, engine::Vec2 edgeBuffer,
                                                    float& angleDeg) {
    engine::Engine* e = engine::Engine::TryGet();
    if (!e) {
        engine::log::Error(kNoEngineScreenError);
        angleDeg = 0;
        return screenPos;
    }
    return ScreenPointEdgeClamp(screenPos, edgeBuffer, angleDeg, engine::Input::Of(*e).ScreenSize());
}

engine::Vec2 ExtensionMethods::ScreenPointEdgeClamp(engine::Vec2 screenPos, engine::Vec2 edgeBuffer,
                                                    float& angleDeg, engine::Vec2 screenSize) {
    const engine::Vec2 c{screenSize.x * 0.5f, screenSize.y * 0.5f};
    // At the exact centre the direction is zero and the angle comes out as 0, so the final sum is
    // the centre itself whatever the reach.
    const engine::Vec2 d = (screenPos - c).Normalized();
    // From +y towards +x: d.x stands in the place of the ordinate.
    const float angle = std::atan2(d.x, d.y);
    angleDeg = angle * 57.29578f;
    // Each reach is the distance along the ray to a horizontal or vertical border, and the nearer
    // one is hit first. Adding a quarter turn makes the cosine the negated sine, whose sign fabs
    // drops. With an 800 by 600 screen, a buffer of 50 and the point (800, 300), the angle is 90
    // degrees, reachY is huge and reachX is 350, giving (750, 300).
    const float reachY = std::fabs((c.y - edgeBuffer.y) / std::cos(angle));
    const float reachX = std::fabs((c.x - edgeBuffer.x) / std::cos(angle + engine::math::kPi / 2));
    return c + d * std::min(reachY, reachX);
}

// --- interface -----------------------------------------------------------------------------

void ExtensionMethods::ToggleCanvasFade(engine::UiCanvasGroup& canvasGroup, bool visible, float duration) {
    engine::Engine* e = engine::Engine::TryGet();
    if (!e) {
        engine::log::Error("ExtensionMethods.ToggleCanvasFade: no engine is running; '" +
                           canvasGroup.GetName() + "' is not faded");
        return;
    }
    if (visible) canvasGroup.Owner().SetActive(true);
    canvasGroup.interactable = visible;
    canvasGroup.blocksPointer = visible;
    // Callbacks are held back because the one of an unfinished fade-out would deactivate the
    // object that was activated just above. Completing before the new tween starts also keeps two
    // fades from driving the same group.
    engine::tween::CompleteAll(canvasGroup, false);

    // NaN passes a plain "< 0" test, so finiteness is checked separately, before the value can
    // spread into the tween length.
    if (!std::isfinite(duration) || duration < 0) duration = 0;
    // On scaled time, so that multiplying by the scale keeps the fade's real length at any scale.
    const float seconds = duration * e->GetTime().TimeScale();
    if (visible) {
        engine::tween::Fade(canvasGroup, 1, seconds);
        return;
    }
    // The sequence carries the group as its target: the next toggle completes it (skipping the
    // deactivation), and it dies quietly with the group.
    engine::Sequence fadeOut = engine::tween::NewSequence();
    fadeOut.SetTarget(canvasGroup);
    fadeOut.Append(engine::tween::Fade(canvasGroup, 0, seconds));
    // The callback runs after this function has returned, so it holds an engine reference that
    // reads empty once the group is gone, instead of the parameter itself.
    fadeOut.AppendCallback([group = engine::Ref<engine::UiCanvasGroup>(canvasGroup)] {
        if (engine::UiCanvasGroup* g = group.Get()) g->Owner().SetActive(false);
    });
}

// --- random picks --------------------------------------------------------------------------

std::size_t ExtensionMethods::RandomIndex(std::size_t count) {
    if (count == 0) throw std::out_of_range("GetRandomItem: the list is empty");
    // The count is passed as the upper bound, so the result is a valid index only as long as Range
    // leaves that bound out.
    return static_cast<std::size_t>(detail::Generator().Range(0, static_cast<int>(count)));
}

std::size_t ExtensionMethods::SeededIndex(std::size_t count, std::int32_t seed) {
    if (count == 0) throw std::out_of_range("GetRandomItem: the list is empty");
    // Widening through the signed 64-bit type extends the sign, so each 32-bit seed keeps a
    // distinct value. The generator is local, so a seeded pick does not advance the shared one.
    engine::Random generator(static_cast<std::uint64_t>(static_cast<std::int64_t>(seed)));
    return static_cast<std::size_t>(generator.Range(0, static_cast<int>(count)));
}

// GetWeightedRandom multiplies this by the weight sum to get its threshold. Being defined here, it
// lets that header template work without including the generator's header.
double ExtensionMethods::UnitRandom() { return detail::Generator().Value(); }

// --- component setters ---------------------------------------------------------------------

engine::Vec3 ExtensionMethods::Set(engine::Vec3 v, std::optional<float> x, std::optional<float> y,
                                   std::optional<float> z) {
    // Only an empty optional keeps the old component; an explicit 0 is a given value and replaces
    // it.
    return {x.value_or(v.x), y.value_or(v.y), z.value_or(v.z)};
}

engine::Vec2 ExtensionMethods::Set(engine::Vec2 v, std::optional<float> x, std::optional<float> y,
                                   std::optional<float>) {
    return {x.value_or(v.x), y.value_or(v.y)};
}

engine::Color ExtensionMethods::Set(engine::Color c, std::optional<float> r, std::optional<float> g,
                                    std::optional<float> b, std::optional<float> a) {
    return {r.value_or(c.r), g.value_or(c.g), b.value_or(c.b), a.value_or(c.a)};
}

void ExtensionMethods::SetColor(engine::SpriteRenderer& renderer, std::optional<float> r,
                                std::optional<float> g, std::optional<float> b, std::optional<float> a) {
    renderer.color = Set(renderer.color, r, g, b, a);
}

std::string ExtensionMethods::ConvertToCurrency(std::int32_t source) {
    const bool negative = source < 0;
    // The value is widened before it is negated, because the negation of the lowest 32-bit integer
    // does not fit in 32 bits.
    std::string digits = std::to_string(negative ? -static_cast<std::int64_t>(source) : source);
    std::string out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A comma goes in wherever the number of digits still to come is a multiple of three:
        // 45000 gets it at i = 2, with three left. The i > 0 test keeps 100 from starting with
        // one. The sign is added afterwards so that it does not count as a digit.
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return negative ? "-" + out : out;
}

// --- positions -----------------------------------------------------------------------------

float ExtensionMethods::DistanceTo(const engine::Transform& source, engine::Vec3 target) {
    return DistanceTo(source.Position(), target);
}
float ExtensionMethods::DistanceTo(engine::Vec3 source, const engine::Transform& target) {
    return DistanceTo(source, target.Position());
}
float ExtensionMethods::DistanceTo(const engine::Transform& source, const engine::Transform& target) {
    return DistanceTo(source.Position(), target.Position());
}
float ExtensionMethods::DistanceTo(engine::Vec3 source, engine::Vec3 target) {
    return engine::Vec3::Distance(source, target);
}

engine::Vec3 ExtensionMethods::DirectionTo(const engine::Transform& source, engine::Vec3 target) {
    return DirectionTo(source.Position(), target);
}
engine::Vec3 ExtensionMethods::DirectionTo(engine::Vec3 source, const engine::Transform& target) {
    return DirectionTo(source, target.Position());
}
engine::Vec3 ExtensionMethods::DirectionTo(const engine::Transform& source, const engine::Transform& target) {
    return DirectionTo(source.Position(), target.Position());
}
engine::Vec3 ExtensionMethods::DirectionTo(engine::Vec3 source, engine::Vec3 target) {
    return (target - source).Normalized();  // zero below the engine's normalising epsilon, 1e-5
}

// --- strings -------------------------------------------------------------------------------

std::string ExtensionMethods::Bold(const std::string& source) {
    return Holds(source, "<b>") ? source : "<b>" + source + "</b>";
}

std::string ExtensionMethods::Italic(const std::string& source) {
    return Holds(source, "<i>") ? source : "<i>" + source + "</i>";
}

std::string ExtensionMethods::Size(const std::string& source, std::int32_t size) {
    // The fragment has no closing bracket, so a tag with another size is found too: a text already
    // wrapped at 20 is not wrapped again at 30.
    return Holds(source, "<size") ? source : "<size=" + std::to_string(size) + ">" + source + "</size>";
}

std::string ExtensionMethods::Color(const std::string& source, engine::Color color) {
    if (Holds(source, "<color")) return source;
    // Scaling by 255 truncates and does not round, so the colour (1, 0.5, 0) gives 255, 127, 0 and
    // is written as FF7F00.
    return "<color=#" + Hex2(TruncateToInt(color.r * 255)) + Hex2(TruncateToInt(color.g * 255)) +
           Hex2(TruncateToInt(color.b * 255)) + ">" + source + "</color>";
}

// --- LerpTools -----------------------------------------------------------------------------

namespace {

// Shared core of the array interpolations. The caller supplies the blend for its element type, and
// `operation` serves only to name the function in the error text.
template <class T, class F>
T LerpArray(std::span<const T> values, float t, F lerp, const char* operation) {
    if (values.empty()) {
        engine::log::Error(
            std::string("LerpTools.") + operation +
            ": the array is empty, expected at least one element; the default value is returned");
        return T{};
    }
    const std::size_t n = values.size();
    // From n - 1 on (and for one element) there is no next element: the last one is the value.
    const float last = static_cast<float>(n - 1);
    // This return also catches positive infinity, so the cast to an index below gets a finite
    // value. NaN fails the comparison and is turned into 0 by the next line.
    if (n == 1 || t >= last) return values[n - 1];
    if (!(t > 0)) t = 0;  // also NaN
    std::size_t i = static_cast<std::size_t>(t);
    if (i >= n - 1) i = n - 2;  // float rounding just below n - 1
    // The whole part of t chose the pair and the fraction is the weight within it: t = 1.5 blends
    // elements 1 and 2 with weight 0.5.
    const float f = engine::math::Clamp01(std::fmod(t, 1.0f));
    return lerp(values[i], values[i + 1], f);
}

}  // namespace

float LerpTools::InverseLerp(engine::Vec3 a, engine::Vec3 b, engine::Vec3 t) {
    const float A = (a.x + a.y + a.z) / 3.0f;
    const float B = (b.x + b.y + b.z) / 3.0f;
    float T = (t.x + t.y + t.z) / 3.0f;
    const float top = std::max(A, B);
    // With end means 0 and 10, a mean of 12 is mirrored to 8 and yields 0.8. A mean below the
    // smaller end is not mirrored; the clamp handles it.
    if (T > top) T = 2 * top - T;
    // Equal ends would make the divisor below zero, so they are answered first.
    if (A == B) return 0;
    return engine::math::Clamp01((T - A) / (B - A));
}

engine::Color LerpTools::ColorLerpArray(std::span<const engine::Color> colors, float t) {
    return LerpArray(
        colors, t, [](engine::Color a, engine::Color b, float f) { return engine::Color::Lerp(a, b, f); },
        "ColorLerpArray");
}

engine::Vec3 LerpTools::Vector3LerpArray(std::span<const engine::Vec3> vectors, float t) {
    // The weight arrives already clamped to 0 to 1, so the unclamped blend cannot overshoot the
    // two keys.
    return LerpArray(
        vectors, t,
        [](engine::Vec3 a, engine::Vec3 b, float f) { return engine::Vec3::LerpUnclamped(a, b, f); },
        "Vector3LerpArray");
}

engine::Vec2 LerpTools::Vector2LerpArray(std::span<const engine::Vec2> vectors, float t) {
    return LerpArray(
        vectors, t, [](engine::Vec2 a, engine::Vec2 b, float f) { return a + (b - a) * f; },
        "Vector2LerpArray");
}

engine::Quat LerpTools::RotationLerpArray(std::span<const engine::Quat> rotations, float t) {
    // Each blend involves just two neighbouring keys, and because it is linear and then
    // normalised, the turning speed between them is not constant.
    return LerpArray(
        rotations, t, [](engine::Quat a, engine::Quat b, float f) { return engine::Quat::Lerp(a, b, f); },
        "RotationLerpArray");
}

float LerpTools::Vector2LerpArray(std::span<const float> values, float t) {
    // The keys 0, 10, 30 at t = 1.25 give 10 + 20 × 0.25 = 15. An empty array is logged under the
    // same name as in the 2-vector overload, so the message does not tell the two apart.
    return LerpArray(
        values, t, [](float a, float b, float f) { return a + (b - a) * f; }, "Vector2LerpArray");
}

}  // namespace DorvanTools
