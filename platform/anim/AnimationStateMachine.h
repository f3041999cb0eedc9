#pragma once
// The component that runs an AnimationController on its scene object.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/anim/AnimationController.h"
#include "platform/anim/FieldTarget.h"
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"

namespace engine {

enum class AnimationUpdateMode {
    ScaledTime,    // follows the time scale: stops in a pause
    UnscaledTime,  // real frame time: menus and pause screens animate at time scale 0
};
const EnumInfo& DescribeEnum(AnimationUpdateMode);

/// Plays the states of `controller` on its object (one layer). The animation module advances
/// every active and enabled one in step 8 of the frame, in creation order: first the transition
/// that applies, if any, is taken; then the state's time moves on; then the pose is written; then
/// the clip events passed on the way are called.
///
/// Parameters may be set at any time from the main thread, also while the component is off; they
/// take effect at the next advance. Re-enabling the component restarts the default state (unless
/// `keepStateOnDisable`); parameter values are kept.
class AnimationStateMachine : public Component {
    ENGINE_COMPONENT(AnimationStateMachine, Component)
public:
    Ref<AnimationController> controller;
    AnimationUpdateMode updateMode = AnimationUpdateMode::ScaledTime;
    bool keepStateOnDisable = false;

    AnimationStateMachine();
    ~AnimationStateMachine() override;

    /// Sets a trigger; it stays set until a transition that names it is taken or ResetTrigger.
    void SetTrigger(std::string_view name);
    void ResetTrigger(std::string_view name);
    void SetBool(std::string_view name, bool value);
    /// A boolean's value, or whether a trigger is set; false (with a warning) for unknown names.
    bool GetBool(std::string_view name);
    void SetFloat(std::string_view name, float value);
    float GetFloat(std::string_view name);

    /// Name of the state playing (the destination during a cross-fade); empty without a controller.
    const std::string& CurrentStateName();
    bool IsInState(std::string_view name) { return CurrentStateName() == name; }
    /// Playback speed of the current state (layer 0): negative while it plays backwards; 0 without one.
    float CurrentStateSpeed();
    /// How far the current state has played: 0 on entry, 1 after one length of its clip; keeps
    /// counting past 1 (loops, or a finished clip holding its last pose).
    float NormalizedTime();
    bool IsInTransition() const { return m_blending; }
    /// Switches to `state` at once (no cross-fade) at `normalizedTime`; unknown names are a warning.
    void Play(std::string_view state, float normalizedTime);
    void Play(std::string_view state) { Play(state, 0); }

    /// Moves the machine on by `seconds` (>= 0) of its clock. The animation module calls it every
    /// frame with the scaled or the real frame delta (updateMode); tests may call it directly.
    void Advance(float seconds);
    /// Looks up the tracks' children, components and fields again (after the hierarchy changed).
    void Rebind();

    void OnEnable() override;
    void OnDisable() override;

    static void Describe(TypeBuilder<AnimationStateMachine>& t);

private:
    struct ParameterValue {
        AnimationParameterKind kind = AnimationParameterKind::Trigger;
        bool on = false;  // Bool value, or a set trigger
        float number = 0;
    };
    struct Condition {
        int parameter = -1;
        AnimationConditionMode mode = AnimationConditionMode::IsTrue;
        float threshold = 0;
    };
    struct Transition {
        int from = -1;  // -1: any state
        int to = -1;
        bool toSelf = false;
        bool hasExitTime = false;
        float exitTime = 1;
        float duration = 0;
        std::vector<Condition> conditions;
    };
    struct Playback {
        int state = -1;
        double progress = 0;  // normalised time now
        double previous = 0;  // normalised time before the last step
        bool fresh = true;    // not stepped since entry: events at the very start still fire
    };
    struct Binding {
        AnimationTrackTarget target = AnimationTrackTarget::LocalPosition;
        Ref<SceneObject> object;
        Ref<Component> component;
        anim_detail::FieldTarget field;
        int width = 0;
        // Key of the track that created it: tracks of several clips share one binding.
        std::string path, componentName, fieldName;
    };
    struct StateTracks {
        InstanceId clipId = 0;
        std::size_t trackCount = 0;
        std::vector<int> bindings;  // per track: binding index, -1 when it could not be resolved
    };
    struct PendingEvent {
        Ref<AnimationClip> clip;
        std::size_t index;
        double point;
    };
    using Value = std::array<float, 4>;

    bool EnsureReady();
    void Initialise(AnimationController* c);
    void Compile(const AnimationController& c);
    void BindAll();
    void BindState(std::size_t state);
    int BindTrack(const AnimationTrack& track, const AnimationClip& clip, std::size_t trackIndex);
    void Enter(int state, float duration, double progress);
    bool TryTransitions();
    bool ConditionsHold(const Transition& t) const;
    bool ExitTimeReached(const Transition& t) const;
    void Step(Playback& p, double seconds, std::vector<PendingEvent>& events);
    void SamplePose(const Playback& p, std::vector<Value>& values, std::vector<std::uint32_t>& stamps);
    void ApplyPose();
    void Write(Binding& b, const float* value);
    void DispatchEvents();
    ParameterValue* FindParameter(std::string_view name, AnimationParameterKind expected, bool triggerAsBool);
    const AnimationClip* ClipOf(int state) const;
    bool FirstWarning(const std::string& key);
    void WarnOnce(const std::string& key, const std::string& text);
    std::string Where() const;

    AnimationController* m_bound = nullptr;
    InstanceId m_boundId = 0;
    std::vector<ParameterValue> m_parameters;
    std::vector<Transition> m_transitions;  // any-state ones first, then the rest, each in authored order
    Playback m_current;
    Playback m_source;  // the state faded out of during a cross-fade
    bool m_blending = false;
    double m_blendElapsed = 0;
    double m_blendDuration = 0;
    bool m_restartPending = false;
    bool m_wasEnabled = false;
    std::uint32_t m_stateSerial = 0;  // bumped on every state entry, so event calls notice a switch
    std::vector<Binding> m_bindings;
    std::vector<StateTracks> m_stateTracks;
    std::vector<Value> m_valuesA, m_valuesB;
    std::vector<std::uint32_t> m_stampA, m_stampB;
    std::uint32_t m_stamp = 0;
    std::vector<PendingEvent> m_events;
    std::vector<std::string> m_warned;
};

}  // namespace engine
