/*
 * Computes group volumes along the parent chain and finds groups and exposed parameters by name.
 * Gains are worked out on demand from the decibels stored in each group, so a value written by
 * SetFloat shows in the next EffectiveGain call with nothing to refresh. SetFloat and GetFloat
 * both go through FindParameter, which hides parameters without a group. Path and EffectiveGain
 * cap their climb, because authored parent links can form a loop.
 */
#include "platform/audio/AudioMixer.h"

#include <algorithm>
#include <cmath>

#include "platform/core/CheckReport.h"

namespace engine {

ENGINE_DEFINE_TYPE(AudioMixerGroup)
ENGINE_DEFINE_TYPE(AudioMixerParameter)
ENGINE_DEFINE_TYPE(AudioMixer)

namespace {
// A parent chain longer than this is a cycle in authored data; walks stop there.
constexpr int kMaxGroupDepth = 64;

// The parts are views into path, so its text must outlive them. Empty names are skipped:
// "/Master//SFX/" gives "Master" and "SFX".
std::vector<std::string_view> SplitPath(std::string_view path) {
    std::vector<std::string_view> parts;
    while (!path.empty()) {
        std::size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        if (!part.empty()) parts.push_back(part);
        if (slash == std::string_view::npos) break;
        path.remove_prefix(slash + 1);
    }
    return parts;
}
}  // namespace

float DecibelsToGain(float decibels) {
    if (!(decibels > kSilenceDecibels)) return 0;  // also NaN
    // 20 dB is a factor of 10, so -20 dB gives 0.1; 26 dB is first capped to 20 and gives 10.
    return std::pow(10.0f, std::min(decibels, kMaxDecibels) / 20.0f);
}

float GainToDecibels(float gain) {
    // 1e-4 is where 20 * log10 reaches -80. The negated test also catches NaN, zero and negative
    // gains before the logarithm.
    if (!(gain > 1e-4f)) return kSilenceDecibels;
    return std::min(20.0f * std::log10(gain), kMaxDecibels);
}

std::string AudioMixerGroup::Path() const {
    std::vector<const AudioMixerGroup*> chain;
    for (const AudioMixerGroup* g = this; g && chain.size() < kMaxGroupDepth; g = g->parent.Get())
        chain.push_back(g);
    std::string path;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        if (!path.empty()) path += '/';
        path += (*it)->GetName();
    }
    return path;
}

float AudioMixerGroup::EffectiveGain() const {
    float gain = 1;
    int depth = 0;
    for (const AudioMixerGroup* g = this; g && depth < kMaxGroupDepth; g = g->parent.Get(), ++depth) {
        gain *= DecibelsToGain(g->volume);
        if (gain == 0) break;
    }
    return gain;
}

void AudioMixerGroup::Describe(TypeBuilder<AudioMixerGroup>& t) {
    t.Field("parent", &AudioMixerGroup::parent).Field("volume", &AudioMixerGroup::volume);
    t.Check([](const AudioMixerGroup& group, CheckReport& report) {
        // Remembering visited groups, not the depth cap, ends this walk: it stops at the first
        // repeat, so a loop longer than the cap is found too.
        std::vector<const AudioMixerGroup*> seen{&group};
        for (const AudioMixerGroup* g = group.parent.Get(); g; g = g->parent.Get()) {
            if (std::find(seen.begin(), seen.end(), g) != seen.end()) {
                report.Add("AudioMixerGroup.parent", "the group is its own ancestor");
                return;
            }
            seen.push_back(g);
        }
    });
}

const EnumInfo& DescribeEnum(AudioMixerParameterKind) {
    static const EnumInfo info{"AudioMixerParameterKind", {{"Volume", 0}}};
    return info;
}

void AudioMixerParameter::Describe(TypeBuilder<AudioMixerParameter>& t) {
    t.Field("name", &AudioMixerParameter::name)
        .Field("group", &AudioMixerParameter::group)
        .Field("kind", &AudioMixerParameter::kind);
}

AudioMixerGroup& AudioMixer::AddGroup(std::string name, AudioMixerGroup* parent) {
    auto group = std::make_unique<AudioMixerGroup>();
    group->SetName(std::move(name));
    // Master() runs before the new group joins the list, so in an empty mixer it returns null and
    // the new group becomes the master.
    group->parent = parent ? parent : Master();
    AudioMixerGroup& ref = *group;
    m_ownedGroups.push_back(std::move(group));
    groups.emplace_back(&ref);
    return ref;
}

AudioMixerGroup* AudioMixer::Master() const {
    for (const auto& g : groups)
        if (g && !g->parent) return g.Get();
    return nullptr;
}

std::vector<AudioMixerGroup*> AudioMixer::FindMatchingGroups(std::string_view subPath) const {
    const std::vector<std::string_view> wanted = SplitPath(subPath);
    std::vector<AudioMixerGroup*> found;
    for (const auto& ref : groups) {
        AudioMixerGroup* g = ref.Get();
        if (!g) continue;
        // Compare the sub-path's names from the last one up the parent chain.
        const AudioMixerGroup* node = g;
        bool match = true;
        // For "Master/SFX" the group must be named SFX and its parent Master; running out of
        // parents first is a mismatch. With no names the loop is skipped and the group matches.
        for (auto it = wanted.rbegin(); it != wanted.rend(); ++it) {
            if (!node || node->GetName() != *it) {
                match = false;
                break;
            }
            node = node->parent.Get();
        }
        if (match) found.push_back(g);
    }
    return found;
}

void AudioMixer::ExposeVolume(std::string name, AudioMixerGroup& group) {
    for (auto& p : exposedParameters) {
        if (p.name == name) {
            p.group = &group;
            p.kind = AudioMixerParameterKind::Volume;
            return;
        }
    }
    AudioMixerParameter p;
    p.name = std::move(name);
    p.group = &group;
    exposedParameters.push_back(std::move(p));
}

const AudioMixerParameter* AudioMixer::FindParameter(std::string_view name) const {
    for (const auto& p : exposedParameters)
        if (p.name == name) return p.group ? &p : nullptr;
    return nullptr;
}

bool AudioMixer::SetFloat(std::string_view name, float value) {
    const AudioMixerParameter* p = FindParameter(name);
    // NaN is refused before the clamp, whose comparisons cannot bound it.
    if (!p || std::isnan(value)) return false;
    p->group->volume = std::clamp(value, kSilenceDecibels, kMaxDecibels);
    return true;
}

bool AudioMixer::GetFloat(std::string_view name, float& value) const {
    const AudioMixerParameter* p = FindParameter(name);
    if (!p) return false;
    value = p->group->volume;
    return true;
}

void AudioMixer::Describe(TypeBuilder<AudioMixer>& t) {
    t.Field("groups", &AudioMixer::groups).Field("exposedParameters", &AudioMixer::exposedParameters);
}

}  // namespace engine
