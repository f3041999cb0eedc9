#pragma once
// The mixer asset: a tree of groups with volumes in decibels, and named parameters exposed to
// code ("SFX" -> the volume of the sound-effects group).
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Core.h"

namespace engine {

/// The mixer's silence: a volume at or below this many decibels has gain 0.
inline constexpr float kSilenceDecibels = -80.0f;
/// The loudest volume a group or parameter accepts.
inline constexpr float kMaxDecibels = 20.0f;

/// Linear gain of a volume in decibels: 0 dB is 1; kSilenceDecibels and below (and NaN) are 0.
float DecibelsToGain(float decibels);
/// Volume in decibels of a linear gain; gains <= 1e-4 give kSilenceDecibels.
float GainToDecibels(float gain);

/// One group of a mixer. Sources routed to it are scaled by its volume and its ancestors'.
class AudioMixerGroup : public DataAsset {
    ENGINE_ASSET(AudioMixerGroup, DataAsset)
public:
    Ref<AudioMixerGroup> parent;  // empty for the mixer's master group
    float volume = 0;             // decibels; 0 = full level, kSilenceDecibels = silence

    /// Names from the root down, joined by '/': "Master/SFX".
    std::string Path() const;
    /// Product of the gains of this group and its ancestors.
    float EffectiveGain() const;

    static void Describe(TypeBuilder<AudioMixerGroup>& t);
};

enum class AudioMixerParameterKind { Volume };  // a group's volume in decibels
const EnumInfo& DescribeEnum(AudioMixerParameterKind);

/// A value of the mixer that code sets and reads by name.
struct AudioMixerParameter {
    ENGINE_RECORD(AudioMixerParameter)
public:
    std::string name;
    Ref<AudioMixerGroup> group;
    AudioMixerParameterKind kind = AudioMixerParameterKind::Volume;
    static void Describe(TypeBuilder<AudioMixerParameter>& t);
};

class AudioMixer : public DataAsset {
    ENGINE_ASSET(AudioMixer, DataAsset)
public:
    /// Every group, parents before children; the first group without a parent is the master.
    /// Groups made with AddGroup are owned by the mixer; groups set from data by the asset store.
    std::vector<Ref<AudioMixerGroup>> groups;
    std::vector<AudioMixerParameter> exposedParameters;

    /// Adds a group under `parent`; with no parent, under the master, or as the master when the
    /// mixer has none yet.
    AudioMixerGroup& AddGroup(std::string name, AudioMixerGroup* parent = nullptr);
    /// The master group (null for a mixer without groups).
    AudioMixerGroup* Master() const;

    /// Groups whose path ends with the '/'-separated names of `subPath`, in `groups` order:
    /// "SFX" finds every group named SFX, "Master/SFX" only the one under Master. An empty
    /// sub-path finds every group.
    std::vector<AudioMixerGroup*> FindMatchingGroups(std::string_view subPath) const;

    /// Exposes `group`'s volume as the parameter `name` (replacing one of the same name).
    void ExposeVolume(std::string name, AudioMixerGroup& group);
    /// Sets an exposed parameter (volumes are clamped to [kSilenceDecibels, kMaxDecibels]). False,
    /// and nothing changed, for an unknown name, a parameter whose group is gone or a NaN value.
    bool SetFloat(std::string_view name, float value);
    /// Reads an exposed parameter into `value`; false (and `value` untouched) as for SetFloat.
    bool GetFloat(std::string_view name, float& value) const;

    static void Describe(TypeBuilder<AudioMixer>& t);

private:
    const AudioMixerParameter* FindParameter(std::string_view name) const;
    std::vector<std::unique_ptr<AudioMixerGroup>> m_ownedGroups;
};

}  // namespace engine
