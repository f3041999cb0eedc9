#pragma once
// Animation clips: keyframe tracks over a length of time, plus events at given times.
#include <string>
#include <vector>

#include "platform/core/Argument.h"
#include "platform/core/DataAsset.h"
#include "platform/core/Reflection.h"

namespace engine {

/// What a track writes on its target object.
enum class AnimationTrackTarget {
    LocalPosition,     // keys of 3 floats
    LocalRotation,     // keys of 4 floats (a quaternion x, y, z, w), interpolated along the shorter arc
    LocalEulerAngles,  // keys of 3 floats in degrees, interpolated per angle (so spins past 180 work)
    LocalScale,        // keys of 3 floats
    Field,             // a registered field of a component on the target: see AnimationTrack
};
const EnumInfo& DescribeEnum(AnimationTrackTarget);

/// One keyframe: a time and the value at that time.
struct AnimationKey {
    ENGINE_RECORD(AnimationKey)
public:
    float time = 0;            // seconds from the clip's start
    std::vector<float> value;  // as many floats as the target takes; missing ones read as 0

    static void Describe(TypeBuilder<AnimationKey>& t);
};

/// Keyframes for one property of the animated object or of a child below it.
///
/// Field tracks name a component type by its registered name and one of its registered fields;
/// the first component of that type on the target is written. Supported field types: numbers
/// (1 float; whole-number fields step), booleans (1 float, stepped: >= 0.5 is true), vectors and
/// colours (all their floats). A channel suffix writes one float of a vector or colour and leaves
/// the others: "color.a", "color.r", "offset.x" (channels x y z w or r g b a).
struct AnimationTrack {
    ENGINE_RECORD(AnimationTrack)
public:
    std::string path;  // child of the animated object ('/'-separated names); empty: the object itself
    AnimationTrackTarget target = AnimationTrackTarget::LocalPosition;
    std::string component;           // Field tracks: registered component type name, e.g. "Image"
    std::string field;               // Field tracks: field name, e.g. "color", "alpha", "color.a"
    std::vector<AnimationKey> keys;  // sorted by time

    /// Floats per key for transform targets (0 for Field tracks, whose width comes from the field).
    int TransformWidth() const;
    /// Value at `time` seconds into `width` floats of `out`: held before the first and after the
    /// last key, linear between keys (quaternions: spherical when `rotation`), or the earlier key's
    /// value when `step`. Returns false (and writes nothing) when the track has no keys.
    bool Sample(float time, int width, bool step, bool rotation, float* out) const;

    static void Describe(TypeBuilder<AnimationTrack>& t);
};

/// At `time` seconds into the clip, call the public operation `operation` (registered with
/// TypeBuilder::Operation) on the first component of the animated object that has it.
struct AnimationEvent {
    ENGINE_RECORD(AnimationEvent)
public:
    float time = 0;
    std::string operation;
    Argument argument;  // kind None: the operation gets its argument type's default (0, false, "", none)

    static void Describe(TypeBuilder<AnimationEvent>& t);
};

class AnimationClip : public DataAsset {
    ENGINE_ASSET(AnimationClip, DataAsset)
public:
    float length = 1;  // seconds; 0 makes a pose: it is at its end as soon as it plays
    bool loop = false;
    std::vector<AnimationTrack> tracks;
    std::vector<AnimationEvent> events;

    /// Authoring problems, one line each naming the clip, track or event and what is wrong
    /// (unsorted or short keys, unknown component types or fields, events outside the clip).
    std::vector<std::string> Validate() const;

    static void Describe(TypeBuilder<AnimationClip>& t);
};

}  // namespace engine
