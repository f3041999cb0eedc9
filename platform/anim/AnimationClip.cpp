/*
 * Registers the clip's records, samples keyframe tracks and reaches component fields that are
 * named by text. Sample turns a time into floats. ResolveFieldTarget checks a track's component
 * and field names and turns them into a FieldTarget with width, stepping and channel, which
 * WriteField then uses to store floats in a component. Validate runs the same resolution to report
 * authoring mistakes, so names it accepts are names that resolve.
 */
#include "platform/anim/AnimationClip.h"

#include <algorithm>
#include <cmath>

#include "platform/anim/AnimFormat.h"
#include "platform/anim/FieldTarget.h"
#include "platform/core/Component.h"
#include "platform/core/TypeInfo.h"
#include "platform/core/ValueType.h"
#include "platform/math/Math.h"

namespace engine {

ENGINE_DEFINE_TYPE(AnimationKey)
ENGINE_DEFINE_TYPE(AnimationTrack)
ENGINE_DEFINE_TYPE(AnimationEvent)
ENGINE_DEFINE_TYPE(AnimationClip)

const EnumInfo& DescribeEnum(AnimationTrackTarget) {
    static const EnumInfo info{
        "AnimationTrackTarget",
        {{"LocalPosition", static_cast<int>(AnimationTrackTarget::LocalPosition)},
         {"LocalRotation", static_cast<int>(AnimationTrackTarget::LocalRotation)},
         {"LocalEulerAngles", static_cast<int>(AnimationTrackTarget::LocalEulerAngles)},
         {"LocalScale", static_cast<int>(AnimationTrackTarget::LocalScale)},
         {"Field", static_cast<int>(AnimationTrackTarget::Field)}}};
    return info;
}

void AnimationKey::Describe(TypeBuilder<AnimationKey>& t) {
    t.Field("time", &AnimationKey::time).Field("value", &AnimationKey::value);
}

void AnimationTrack::Describe(TypeBuilder<AnimationTrack>& t) {
    t.Field("path", &AnimationTrack::path)
        .Field("target", &AnimationTrack::target)
        .Field("component", &AnimationTrack::component)
        .Field("field", &AnimationTrack::field)
        .Field("keys", &AnimationTrack::keys);
}

void AnimationEvent::Describe(TypeBuilder<AnimationEvent>& t) {
    t.Field("time", &AnimationEvent::time)
        .Field("operation", &AnimationEvent::operation)
        .Field("argument", &AnimationEvent::argument);
}

void AnimationClip::Describe(TypeBuilder<AnimationClip>& t) {
    t.Field("length", &AnimationClip::length)
        .Field("loop", &AnimationClip::loop)
        .Field("tracks", &AnimationClip::tracks)
        .Field("events", &AnimationClip::events);
}

int AnimationTrack::TransformWidth() const {
    switch (target) {
        case AnimationTrackTarget::LocalRotation: return 4;
        case AnimationTrackTarget::LocalPosition:
        case AnimationTrackTarget::LocalEulerAngles:
        case AnimationTrackTarget::LocalScale: return 3;
        case AnimationTrackTarget::Field: return 0;
    }
    // Reached only when target holds a value outside the enumeration.
    return 0;
}

namespace {

// Floats missing from a short key read as 0, so a position key with two values samples with z at 0
// instead of reading past the end.
float KeyFloat(const AnimationKey& k, int i) {
    return static_cast<std::size_t>(i) < k.value.size() ? k.value[static_cast<std::size_t>(i)] : 0.0f;
}

void CopyKey(const AnimationKey& k, int width, float* out) {
    for (int i = 0; i < width; ++i) out[i] = KeyFloat(k, i);
}

Quat KeyQuat(const AnimationKey& k) {
    return {KeyFloat(k, 0), KeyFloat(k, 1), KeyFloat(k, 2), KeyFloat(k, 3)};
}

}  // namespace

// Finds the segment by binary search, so the keys must be sorted by time. With keys 10 at 0 s and
// 20 at 2 s, time 0.5 gives u = 0.25 and the value 12.5, or 10 when step is set. The caller
// provides room for width floats in out.
bool AnimationTrack::Sample(float time, int width, bool step, bool rotation, float* out) const {
    if (keys.empty()) return false;
    // First key later than `time`; the segment is [hi - 1, hi].
    auto it = std::upper_bound(keys.begin(), keys.end(), time,
                               [](float t, const AnimationKey& k) { return t < k.time; });
    // Here every key is later than time. A key exactly at time counts as reached, so of two keys
    // sharing a time the second one wins from that moment, which allows a sudden jump.
    if (it == keys.begin()) {
        CopyKey(keys.front(), width, out);
        return true;
    }
    // Stepping back one key is valid because the case of no earlier key has already returned.
    if (it == keys.end() || step) {
        CopyKey(*(it - 1), width, out);
        return true;
    }
    const AnimationKey& a = *(it - 1);
    const AnimationKey& b = *it;
    float span = b.time - a.time;
    // With sorted keys span is above 0, as b is later than time and a is not. The test keeps
    // unsorted keys from dividing by zero or by a negative span.
    float u = span > 0 ? (time - a.time) / span : 1.0f;
    // Blending the four floats separately would not keep a quaternion at unit length, so rotations
    // use Slerp. With any other width the flag is ignored and the floats are blended one by one.
    if (rotation && width == 4) {
        Quat q = Quat::Slerp(KeyQuat(a), KeyQuat(b), u);
        out[0] = q.x;
        out[1] = q.y;
        out[2] = q.z;
        out[3] = q.w;
        return true;
    }
    for (int i = 0; i < width; ++i) out[i] = math::LerpUnclamped(KeyFloat(a, i), KeyFloat(b, i), u);
    return true;
}

namespace anim_detail {

namespace {
// Vector and colour letters share the same indices, so "offset.r" names the same float as
// "offset.x".
int ChannelIndex(char c) {
    switch (c) {
        case 'x':
        case 'r': return 0;
        case 'y':
        case 'g': return 1;
        case 'z':
        case 'b': return 2;
        case 'w':
        case 'a': return 3;
        default: return -1;
    }
}
}  // namespace

// Stops at the first failure with the reason in error. The type, field, owner and channel are
// filled in only at the end, so out is usable only after a return of true.
bool ResolveFieldTarget(const AnimationTrack& track, FieldTarget& out, std::string& error) {
    out = {};
    const TypeInfo* type = TypeRegistry::Find(track.component);
    if (!type || !type->IsA(Component::StaticType())) {
        error = "no component type '" + track.component + "'";
        return false;
    }
    std::string_view name = track.field;
    int channel = -1;
    // Splits at the first dot: "color.a" becomes the name "color" and channel 3. A suffix that is
    // not exactly one known letter is refused.
    if (std::size_t dot = name.find('.'); dot != std::string_view::npos) {
        std::string_view suffix = name.substr(dot + 1);
        channel = suffix.size() == 1 ? ChannelIndex(suffix[0]) : -1;
        if (channel < 0) {
            error = "field '" + track.field + "' has an unknown channel (x y z w or r g b a)";
            return false;
        }
        name = name.substr(0, dot);
    }
    const FieldInfo* field = type->FindField(name);
    if (!field) {
        error = type->Name() + " has no field '" + std::string(name) + "'";
        return false;
    }
    const ValueType& vt = field->Type();
    switch (vt.Kind()) {
        case ValueKind::Number:
            out.width = 1;
            out.step = vt.IsInteger();
            break;
        case ValueKind::Bool:
            out.width = 1;
            out.step = true;
            break;
        case ValueKind::Vector:
        case ValueKind::Colour: out.width = vt.Components(); break;
        default:
            error =
                type->Name() + "." + std::string(name) + " is a " + vt.Name() + ", which cannot be animated";
            return false;
    }
    if (channel >= 0) {
        if (vt.Kind() != ValueKind::Vector && vt.Kind() != ValueKind::Colour) {
            error = type->Name() + "." + std::string(name) + " has no channels";
            return false;
        }
        // For example "offset.w" on a vector of three floats has channel 3 and width 3, so it is
        // refused.
        if (channel >= out.width) {
            error = type->Name() + "." + std::string(name) + " has no channel '" +
                    track.field.substr(track.field.find('.') + 1) + "'";
            return false;
        }
        // A channel track carries one float per key, whatever the size of the whole field.
        out.width = 1;
    }
    out.componentType = type;
    out.field = field;
    out.fieldOwner = type->FieldOwner(name);
    out.channel = channel;
    return true;
}

// The component is first cast to the type that owns the field, because the field's address is
// worked out from a pointer to that type, which may differ from the Object pointer.
void WriteField(const FieldTarget& target, Component& component, const float* value) {
    void* self = target.fieldOwner->Cast(static_cast<Object*>(&component));
    void* address = target.field->Address(self);
    const ValueType& vt = target.field->Type();
    switch (vt.Kind()) {
        case ValueKind::Number:
            // Whole-number fields take the nearest integer, with halves away from zero: 2.5 stores
            // 3 and -2.5 stores -3.
            vt.SetNumber(address, vt.IsInteger() ? std::round(value[0]) : value[0]);
            break;
        case ValueKind::Bool: vt.SetBool(address, value[0] >= 0.5f); break;
        case ValueKind::Vector:
        case ValueKind::Colour:
            if (target.channel < 0) {
                vt.SetFloats(address, value);
            } else {
                // Reads the whole value, replaces one float and writes it all back, so the other
                // channels keep what the component holds at that moment.
                float all[4] = {0, 0, 0, 0};
                vt.GetFloats(address, all);
                all[target.channel] = value[0];
                vt.SetFloats(address, all);
            }
            break;
        default: break;
    }
}

}  // namespace anim_detail

// Gathers problems across all tracks and events instead of stopping at the first; an empty result
// means none were found.
std::vector<std::string> AnimationClip::Validate() const {
    std::vector<std::string> problems;
    const std::string where = "AnimationClip '" + GetName() + "'";
    // Written as a negation so that a NaN length is reported as well.
    if (!(length >= 0))
        problems.push_back(where + ": length " + anim_detail::FormatNumber(length) + " is negative");
    for (std::size_t i = 0; i < tracks.size(); ++i) {
        const AnimationTrack& t = tracks[i];
        std::string track =
            where + " track " + std::to_string(i) + (t.path.empty() ? "" : " ('" + t.path + "')");
        int width = t.TransformWidth();
        if (t.target == AnimationTrackTarget::Field) {
            anim_detail::FieldTarget ft;
            std::string error;
            if (!anim_detail::ResolveFieldTarget(t, ft, error)) {
                problems.push_back(track + ": " + error);
                // Without a resolved field the expected width is unknown, so the key checks are
                // skipped for this track.
                continue;
            }
            width = ft.width;
        }
        if (t.keys.empty()) problems.push_back(track + ": no keys");
        for (std::size_t k = 0; k < t.keys.size(); ++k) {
            const AnimationKey& key = t.keys[k];
            // Equal times pass, since Sample can handle them; a step back in time would break its
            // binary search.
            if (k > 0 && key.time < t.keys[k - 1].time)
                problems.push_back(track + " key " + std::to_string(k) + ": time " +
                                   anim_detail::FormatNumber(key.time) + " comes before the previous key's");
            // Only short keys are reported. Extra floats do no harm, because Sample reads just the
            // first width of them.
            if (key.value.size() < static_cast<std::size_t>(width))
                problems.push_back(track + " key " + std::to_string(k) + ": " +
                                   std::to_string(key.value.size()) + " values, expected " +
                                   std::to_string(width));
        }
    }
    for (std::size_t i = 0; i < events.size(); ++i) {
        const AnimationEvent& e = events[i];
        std::string event = where + " event " + std::to_string(i) + " ('" + e.operation + "')";
        if (e.operation.empty()) problems.push_back(event + ": no operation");
        // Both ends are allowed: in a clip of 2 s an event at 2 passes and one at 2.1 is reported.
        // A clip of length 0 has room only for events at 0.
        if (e.time < 0 || e.time > length)
            problems.push_back(event + ": time " + anim_detail::FormatNumber(e.time) +
                               " is outside the clip (0 to " + anim_detail::FormatNumber(length) + " s)");
    }
    return problems;
}

}  // namespace engine
