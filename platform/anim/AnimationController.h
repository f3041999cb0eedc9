#pragma once
// Animation controllers: the authored state machine that an AnimationStateMachine runs.
//
// A controller has parameters (triggers, booleans, floats) with defaults, states (each a clip
// played at a speed; a negative speed plays it backwards) and transitions between states, from
// one state or from any state. A transition is taken when all its conditions hold and, when it
// has an exit time, once the state has played that far. A trigger stays set until a transition
// whose conditions name it is taken.
#include <string>
#include <string_view>
#include <vector>

#include "platform/anim/AnimationClip.h"
#include "platform/core/DataAsset.h"
#include "platform/core/Reflection.h"

namespace engine {

enum class AnimationParameterKind { Trigger, Bool, Float };
const EnumInfo& DescribeEnum(AnimationParameterKind);

struct AnimationParameter {
    ENGINE_RECORD(AnimationParameter)
public:
    std::string name;
    AnimationParameterKind kind = AnimationParameterKind::Trigger;
    bool defaultBool = false;  // Bool parameters
    float defaultFloat = 0;    // Float parameters

    static void Describe(TypeBuilder<AnimationParameter>& t);
};

enum class AnimationConditionMode {
    IsTrue,   // a trigger is set, a boolean is true
    IsFalse,  // a boolean is false
    Greater,  // a float is above the threshold
    Less,     // a float is below the threshold
};
const EnumInfo& DescribeEnum(AnimationConditionMode);

struct AnimationCondition {
    ENGINE_RECORD(AnimationCondition)
public:
    std::string parameter;
    AnimationConditionMode mode = AnimationConditionMode::IsTrue;
    float threshold = 0;  // Greater and Less

    static void Describe(TypeBuilder<AnimationCondition>& t);
};

struct AnimationState {
    ENGINE_RECORD(AnimationState)
public:
    std::string name;
    Ref<AnimationClip> clip;  // none: an empty state that lasts one second and writes nothing
    float speed = 1;          // playback rate; negative plays the clip from its end to its start

    static void Describe(TypeBuilder<AnimationState>& t);
};

struct AnimationTransition {
    ENGINE_RECORD(AnimationTransition)
public:
    std::string from;           // the source state's name (ignored when fromAnyState)
    bool fromAnyState = false;  // taken from whichever state is playing
    bool toSelf = false;        // any-state transitions only: may restart the state already playing
    std::string to;
    std::vector<AnimationCondition> conditions;  // all must hold
    /// With an exit time the transition waits until the state's normalised time reaches
    /// `exitTime` (1 = one full play of its clip). In a looping state an exit time below 1 is
    /// met once per loop, as playback passes it.
    bool hasExitTime = false;
    float exitTime = 1;
    float duration = 0;  // seconds of cross-fade from the old state's pose; 0 switches at once

    static void Describe(TypeBuilder<AnimationTransition>& t);
};

class AnimationController : public DataAsset {
    ENGINE_ASSET(AnimationController, DataAsset)
public:
    std::vector<AnimationParameter> parameters;
    std::vector<AnimationState> states;
    std::string defaultState;  // empty: the first state
    std::vector<AnimationTransition>
        transitions;  // any-state transitions are tried first, then in this order

    /// Index of the state or parameter with this name, or -1.
    int FindState(std::string_view name) const;
    int FindParameter(std::string_view name) const;

    /// Authoring problems of the controller and of its states' clips, one line each naming the
    /// place and what is wrong. The state machine logs them once per controller.
    std::vector<std::string> Validate() const;

    static void Describe(TypeBuilder<AnimationController>& t);

private:
    friend class AnimationStateMachine;
    mutable bool m_problemsLogged = false;
};

}  // namespace engine
