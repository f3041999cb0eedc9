#pragma once
// ExtensionMethods: small operations on engine and standard types (layer masks, the view test,
// clamping screen points to the border, canvas-group fades, random and weighted-random picks,
// component setters, currency text, distances and directions, rich-text wrappers).
// LerpTools: interpolation across an array of key values by a fractional index.
// Both are classes of static functions. Main thread only where an engine is read.
#include <cstdint>
#include <optional>
#include <span>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Core.h"

namespace engine {
class Camera;
class SpriteRenderer;
class UiCanvasGroup;
}  // namespace engine

namespace DorvanTools {

class ExtensionMethods {
public:
    ExtensionMethods() = delete;

    // --- layer masks (a layer mask is a 32-bit signed integer; bit i stands for layer i) ---
    /// (1 << layer) & mask, tested for > 0 as a signed value: layer 31 is never inside a mask.
    static bool IsInLayerMask(const engine::SceneObject& obj, std::int32_t layerMask);
    /// Position of the highest set bit of a positive mask; -1 for 0, 31 for bit 31 only, 0 for
    /// all bits set (the value is halved toward zero until it is 0).
    static std::int32_t GetIndex(std::int32_t layerMask);

    // --- camera and screen ---
    /// Whether the point lies inside the camera's view frustum (on a plane counts as inside).
    /// False for a null camera and for a camera or point whose values give no usable frustum
    /// (not finite, a zero rotation).
    static bool IsInView(const engine::Camera* cam, engine::Vec3 point);
    static bool IsInView(const engine::Camera& cam, engine::Vec3 point) { return IsInView(&cam, point); }

    /// ScreenPointEdgeClamp on the current engine's screen (the input module's size in pixels).
    /// Without a current engine: logs an error, sets `angleDeg` to 0 and gives `screenPos`.
    static engine::Vec2 ScreenPointEdgeClamp(engine::Vec2 screenPos, engine::Vec2 edgeBuffer,
                                             float& angleDeg);
    /// Projects `screenPos` from the centre of a `screenSize` screen onto the border of the
    /// rectangle inset by `edgeBuffer`; `angleDeg` gets the direction's angle from +y towards +x
    /// in degrees. A point at the centre stays there.
    static engine::Vec2 ScreenPointEdgeClamp(engine::Vec2 screenPos, engine::Vec2 edgeBuffer, float& angleDeg,
                                             engine::Vec2 screenSize);

    // --- interface ---
    /// Fades a canvas group in or out over `duration` seconds × the time scale, as a tween on
    /// scaled time (so at any time scale above 0 it takes `duration` real seconds; at 0 it
    /// ends in the next frame). Showing activates the group's scene object first; hiding
    /// deactivates it when the fade ends. The interactable and pointer-blocking flags follow
    /// `visible` at once. Running tweens of the group are completed first, without their
    /// callbacks: an interrupted fade-out leaves the object active. Negative or non-finite
    /// durations count as 0.
    static void ToggleCanvasFade(engine::UiCanvasGroup& canvasGroup, bool visible, float duration);

    // --- random picks ---
    /// Picks an element with probability proportional to its weight (same index). Logs "Make
    /// sure weights match up with elements count" when the counts differ (elements without a
    /// weight count as weight 0); logs "No element has been chosen in weighted random picking"
    /// and returns T{} when nothing qualifies.
    template <class T>
    static T GetWeightedRandom(std::span<const T> source, std::span<const double> weights);
    template <class T>
    static T GetWeightedRandom(const std::vector<T>& source, const std::vector<double>& weights) {
        return GetWeightedRandom<T>(std::span<const T>(source), std::span<const double>(weights));
    }
    /// Exchanges two elements in place; throws std::out_of_range for a bad index.
    template <class T>
    static std::vector<T>& Swap(std::vector<T>& list, std::size_t a, std::size_t b) {
        std::swap(list.at(a), list.at(b));
        return list;
    }
    /// An element at a uniformly random index (the engine's generator). Throws std::out_of_range
    /// for an empty list.
    template <class T>
    static const T& GetRandomItem(const std::vector<T>& list) {
        return list[RandomIndex(list.size())];
    }
    /// An element at an index drawn by a fresh generator seeded with `seed`: the same seed and
    /// count always give the same index. Throws std::out_of_range for an empty list.
    template <class T>
    static const T& GetRandomItem(const std::vector<T>& list, std::int32_t seed) {
        return list[SeededIndex(list.size(), seed)];
    }

    // --- component setters: each given component replaces the old one ---
    static engine::Vec3 Set(engine::Vec3 v, std::optional<float> x = {}, std::optional<float> y = {},
                            std::optional<float> z = {});
    /// `z` is accepted and ignored.
    static engine::Vec2 Set(engine::Vec2 v, std::optional<float> x = {}, std::optional<float> y = {},
                            std::optional<float> z = {});
    static engine::Color Set(engine::Color c, std::optional<float> r = {}, std::optional<float> g = {},
                             std::optional<float> b = {}, std::optional<float> a = {});

    /// Replaces the given components of the renderer's colour.
    static void SetColor(engine::SpriteRenderer& renderer, std::optional<float> r = {},
                         std::optional<float> g = {}, std::optional<float> b = {},
                         std::optional<float> a = {});

    /// Digits grouped in thousands with "," and no decimals ("#,##0"): 1234567 → "1,234,567".
    static std::string ConvertToCurrency(std::int32_t source);

    // --- positions (a transform stands for its world position) ---
    static float DistanceTo(const engine::Transform& source, engine::Vec3 target);
    static float DistanceTo(engine::Vec3 source, const engine::Transform& target);
    static float DistanceTo(const engine::Transform& source, const engine::Transform& target);
    static float DistanceTo(engine::Vec3 source, engine::Vec3 target);
    /// Unit vector from source to target; zero when they are 0.00001 or less apart.
    static engine::Vec3 DirectionTo(const engine::Transform& source, engine::Vec3 target);
    static engine::Vec3 DirectionTo(engine::Vec3 source, const engine::Transform& target);
    static engine::Vec3 DirectionTo(const engine::Transform& source, const engine::Transform& target);
    static engine::Vec3 DirectionTo(engine::Vec3 source, engine::Vec3 target);

    // --- strings ---
    /// A new string builder holding `source` followed by the text form of `value`.
    template <class V>
    static std::ostringstream Append(std::string_view source, const V& value) {
        std::ostringstream out;
        out << source << value;
        return out;
    }
    /// Each wrapper leaves a text that already holds its tag unchanged, so it wraps once.
    static std::string Bold(const std::string& source);
    static std::string Italic(const std::string& source);
    static std::string Size(const std::string& source, std::int32_t size);
    /// "<color=#RRGGBB>" + source + "</color>"; each channel × 255 truncated, two hex digits at
    /// least, upper case; alpha is not written.
    static std::string Color(const std::string& source, engine::Color color);

    static constexpr const char* kWeightCountError = "Make sure weights match up with elements count";
    static constexpr const char* kNoElementChosenError =
        "No element has been chosen in weighted random picking";
    static constexpr const char* kNoEngineScreenError =
        "ExtensionMethods.ScreenPointEdgeClamp: no engine is running to read the screen size from; "
        "the point is returned unchanged";

private:
    static std::size_t RandomIndex(std::size_t count);
    static std::size_t SeededIndex(std::size_t count, std::int32_t seed);
    /// Uniform in [0, 1], both ends possible (the engine's generator).
    static double UnitRandom();
};

template <class T>
T ExtensionMethods::GetWeightedRandom(std::span<const T> source, std::span<const double> weights) {
    if (source.size() != weights.size()) engine::log::Error(kWeightCountError);
    double sum = 0;
    for (double w : weights) sum += w;
    const double threshold = sum * UnitRandom();
    double running = 0;
    for (std::size_t i = 0; i < source.size(); ++i) {
        // An element past the end of `weights` has no weight and is never picked.
        running += i < weights.size() ? weights[i] : 0.0;
        if (threshold < running) return source[i];
    }
    engine::log::Error(kNoElementChosenError);
    return T{};
}

/// Interpolation across an array of key values: t is a fractional index (0 gives element 0, 1.5
/// lies halfway between elements 1 and 2). t below 0 gives the first element, t from n − 1 on
/// the last; an array of one element always gives it; an empty array logs an error and gives the
/// default value.
class LerpTools {
public:
    LerpTools() = delete;

    /// Where the mean of t's components lies between the means of a's and b's, clamped to
    /// [0, 1]; a mean above the larger end is reflected at it first; 0 when the ends are equal.
    static float InverseLerp(engine::Vec3 a, engine::Vec3 b, engine::Vec3 t);
    static engine::Color ColorLerpArray(std::span<const engine::Color> colors, float t);
    static engine::Vec3 Vector3LerpArray(std::span<const engine::Vec3> vectors, float t);
    static engine::Vec2 Vector2LerpArray(std::span<const engine::Vec2> vectors, float t);
    /// Normalised linear interpolation between neighbouring rotations.
    static engine::Quat RotationLerpArray(std::span<const engine::Quat> rotations, float t);
    /// The float overload shares the name of the 2-vector one.
    static float Vector2LerpArray(std::span<const float> values, float t);
};

}  // namespace DorvanTools
