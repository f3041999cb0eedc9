#pragma once
// The tweening library: values, placements and fades that change over time.
//
//   float tweens      tween::To(getter, setter, end, seconds), with an ease (default: ease-out
//                     quadratic) on scaled time, or on real time with SetRealTime()
//   field fades       tween::Fade(canvasGroup, alpha, seconds): any component with a registered
//                     float field "alpha"; tween::ToField for other float fields
//   shakes            tween::ShakePosition / ShakeRotation of a transform
//   sequences         tween::NewSequence().Append(tween).AppendCallback(fn)
//   control           Tween::Complete(withCallbacks), Kill, IsRunning; tween::CompleteAll(target)
//
// Everything runs in the current engine's Tweens module (Tweens.h: timing, handles, targets),
// which advances at step 8 of the frame. Main thread only.
//
//   tween::To([] { return 0.0f; }, [](float p) { Apply(p); }, 1.0f, 0.5f).SetRealTime();
//   tween::CompleteAll(camera.GetTransform(), false);
//   tween::ShakePosition(camera.GetTransform(), {0.75f, 0.15f, 15, 90, false, true});
#include <functional>
#include <string_view>

#include "platform/tween/Easing.h"
#include "platform/tween/Tweens.h"

namespace engine::tween {

/// The current engine's tween module (created on first use).
inline Tweens& Module() { return Engine::Get().Module<Tweens>(); }

/// See Tweens::To.
inline Tween To(std::function<float()> getter, std::function<void(float)> setter, float endValue,
                float seconds) {
    return Module().To(std::move(getter), std::move(setter), endValue, seconds);
}
inline Tween To(const Object& target, std::function<float()> getter, std::function<void(float)> setter,
                float endValue, float seconds) {
    return Module().To(target, std::move(getter), std::move(setter), endValue, seconds);
}
/// See Tweens::ToField.
inline Tween ToField(Object& target, std::string_view field, float endValue, float seconds) {
    return Module().ToField(target, field, endValue, seconds);
}
/// See Tweens::Fade.
inline Tween Fade(Object& group, float endAlpha, float seconds) {
    return Module().Fade(group, endAlpha, seconds);
}
/// See Tweens::ShakePosition.
inline Tween ShakePosition(Transform& transform, const ShakeSettings& settings) {
    return Module().ShakePosition(transform, settings);
}
/// See Tweens::ShakeRotation.
inline Tween ShakeRotation(Transform& transform, const ShakeSettings& settings) {
    return Module().ShakeRotation(transform, settings);
}
inline Sequence NewSequence() { return Module().NewSequence(); }

/// Completes every tween of `target`; returns how many.
inline int CompleteAll(const Object& target, bool withCallbacks = true) {
    return Module().CompleteAll(target, withCallbacks);
}
/// Completes every tween of the transform's scene object (its shakes among them).
inline int CompleteAll(const Transform& transform, bool withCallbacks = true) {
    return Module().CompleteAll(transform, withCallbacks);
}
inline int KillAll(const Object& target) { return Module().KillAll(target); }
inline int KillAll(const Transform& transform) { return Module().KillAll(transform); }

}  // namespace engine::tween
