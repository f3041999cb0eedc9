#pragma once
// Internal: how a Field track reaches a component field through the field registry.
#include <string>
#include <string_view>

namespace engine {

class Component;
class FieldInfo;
class TypeInfo;
struct AnimationTrack;

namespace anim_detail {

/// A Field track's component type and field, resolved against the registry.
struct FieldTarget {
    const TypeInfo* componentType = nullptr;
    const FieldInfo* field = nullptr;
    const TypeInfo* fieldOwner = nullptr;  // declaring type, for TypeInfo::Cast
    int channel = -1;                      // one float of a vector or colour; -1: the whole value
    int width = 0;                         // floats per key
    bool step = false;                     // booleans and whole numbers do not interpolate
};

/// Resolves `track.component` and `track.field`; on failure returns false with `error` saying
/// what is missing or unsupported.
bool ResolveFieldTarget(const AnimationTrack& track, FieldTarget& out, std::string& error);

/// Writes `value` (out.width floats) into the field of `component`.
void WriteField(const FieldTarget& target, Component& component, const float* value);

}  // namespace anim_detail
}  // namespace engine
