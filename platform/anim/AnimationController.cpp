/*
 * Gives the records of an animation controller their reflected fields and enum names, and checks
 * an authored controller for mistakes. Transitions refer to states, and conditions to parameters,
 * by name, so the checks rest on FindState and FindParameter, which turn a name into an index or
 * -1. The check registered in Describe reports only state names that lead nowhere; Validate goes
 * on to parameters, condition kinds, timings and the clips the states play. Neither stops at the
 * first problem.
 */
#include "platform/anim/AnimationController.h"

#include <algorithm>

#include "platform/anim/AnimFormat.h"
#include "platform/core/CheckReport.h"

namespace engine {

ENGINE_DEFINE_TYPE(AnimationParameter)
ENGINE_DEFINE_TYPE(AnimationCondition)
ENGINE_DEFINE_TYPE(AnimationState)
ENGINE_DEFINE_TYPE(AnimationTransition)
ENGINE_DEFINE_TYPE(AnimationController)

const EnumInfo& DescribeEnum(AnimationParameterKind) {
    // Validate dereferences what NameOf returns without testing it, so an enumerator added to the
    // enum needs an entry here too.
    static const EnumInfo info{"AnimationParameterKind",
                               {{"Trigger", static_cast<int>(AnimationParameterKind::Trigger)},
                                {"Bool", static_cast<int>(AnimationParameterKind::Bool)},
                                {"Float", static_cast<int>(AnimationParameterKind::Float)}}};
    return info;
}

const EnumInfo& DescribeEnum(AnimationConditionMode) {
    static const EnumInfo info{"AnimationConditionMode",
                               {{"IsTrue", static_cast<int>(AnimationConditionMode::IsTrue)},
                                {"IsFalse", static_cast<int>(AnimationConditionMode::IsFalse)},
                                {"Greater", static_cast<int>(AnimationConditionMode::Greater)},
                                {"Less", static_cast<int>(AnimationConditionMode::Less)}}};
    return info;
}

void AnimationParameter::Describe(TypeBuilder<AnimationParameter>& t) {
    t.Field("name", &AnimationParameter::name)
        .Field("kind", &AnimationParameter::kind)
        .Field("defaultBool", &AnimationParameter::defaultBool)
        .Field("defaultFloat", &AnimationParameter::defaultFloat);
}

void AnimationCondition::Describe(TypeBuilder<AnimationCondition>& t) {
    t.Field("parameter", &AnimationCondition::parameter)
        .Field("mode", &AnimationCondition::mode)
        .Field("threshold", &AnimationCondition::threshold);
}

void AnimationState::Describe(TypeBuilder<AnimationState>& t) {
    t.Field("name", &AnimationState::name)
        .Field("clip", &AnimationState::clip)
        .Field("speed", &AnimationState::speed);
}

void AnimationTransition::Describe(TypeBuilder<AnimationTransition>& t) {
    t.Field("from", &AnimationTransition::from)
        .Field("fromAnyState", &AnimationTransition::fromAnyState)
        .Field("toSelf", &AnimationTransition::toSelf)
        .Field("to", &AnimationTransition::to)
        .Field("conditions", &AnimationTransition::conditions)
        .Field("hasExitTime", &AnimationTransition::hasExitTime)
        .Field("exitTime", &AnimationTransition::exitTime)
        .Field("duration", &AnimationTransition::duration);
}

void AnimationController::Describe(TypeBuilder<AnimationController>& t) {
    t.Field("parameters", &AnimationController::parameters)
        .Field("states", &AnimationController::states)
        .Field("defaultState", &AnimationController::defaultState)
        .Field("transitions", &AnimationController::transitions);
    // An empty defaultState passes because it stands for the first state. A transition's field
    // path carries its index, as in AnimationController.transitions[2].to.
    t.Check([](const AnimationController& c, CheckReport& report) {
        auto missing = [&](const std::string& field, const std::string& name) {
            report.Add(field, "the controller has no state '" + name + "'");
        };
        if (!c.defaultState.empty() && c.FindState(c.defaultState) < 0)
            missing("AnimationController.defaultState", c.defaultState);
        for (std::size_t i = 0; i < c.transitions.size(); ++i) {
            const AnimationTransition& tr = c.transitions[i];
            const std::string at = "AnimationController.transitions[" + std::to_string(i) + "]";
            // The source name is ignored on an any-state transition, so a leftover name there must
            // not be reported; the target is needed in both cases.
            if (!tr.fromAnyState && c.FindState(tr.from) < 0) missing(at + ".from", tr.from);
            if (c.FindState(tr.to) < 0) missing(at + ".to", tr.to);
        }
    });
}

// Linear search in which the first match wins, so a later state with the same name cannot be
// reached by name.
int AnimationController::FindState(std::string_view name) const {
    for (std::size_t i = 0; i < states.size(); ++i)
        if (states[i].name == name) return static_cast<int>(i);
    return -1;
}

// The index is also the position in the state machine's own list of values, which it builds from
// parameters in the same order.
int AnimationController::FindParameter(std::string_view name) const {
    for (std::size_t i = 0; i < parameters.size(); ++i)
        if (parameters[i].name == name) return static_cast<int>(i);
    return -1;
}

std::vector<std::string> AnimationController::Validate() const {
    std::vector<std::string> problems;
    const std::string where = "AnimationController '" + GetName() + "'";
    // A duplicate shows as a name whose first match is at another index: with 'speed', 'jump',
    // 'speed', entry 2 finds 0 and is reported, while entry 0 finds itself and is not.
    for (std::size_t i = 0; i < parameters.size(); ++i) {
        const std::string& n = parameters[i].name;
        if (n.empty())
            problems.push_back(where + " parameter " + std::to_string(i) + ": no name");
        else if (FindParameter(n) != static_cast<int>(i))
            problems.push_back(where + ": parameter '" + n + "' is declared twice");
    }
    if (states.empty()) problems.push_back(where + ": no states");
    for (std::size_t i = 0; i < states.size(); ++i) {
        const std::string& n = states[i].name;
        if (n.empty())
            problems.push_back(where + " state " + std::to_string(i) + ": no name");
        else if (FindState(n) != static_cast<int>(i))
            problems.push_back(where + ": state '" + n + "' is declared twice");
    }
    if (!defaultState.empty() && FindState(defaultState) < 0)
        problems.push_back(where + ": default state '" + defaultState + "' does not exist");

    for (std::size_t i = 0; i < transitions.size(); ++i) {
        const AnimationTransition& t = transitions[i];
        // Label shared by the messages about this transition, for example: AnimationController
        // 'Door' transition 0 (any state -> 'Open').
        std::string tr = where + " transition " + std::to_string(i) + " (" +
                         (t.fromAnyState ? "any state" : "'" + t.from + "'") + " -> '" + t.to + "')";
        if (!t.fromAnyState && FindState(t.from) < 0) problems.push_back(tr + ": no state '" + t.from + "'");
        if (FindState(t.to) < 0) problems.push_back(tr + ": no state '" + t.to + "'");
        // With nothing to wait for it would hold in every frame, so the state machine leaves it
        // out when it compiles the controller.
        if (t.conditions.empty() && !t.hasExitTime)
            problems.push_back(tr + ": neither conditions nor an exit time; it is never taken");
        // The negated comparison also catches NaN, for which exitTime < 0 would be false.
        if (t.hasExitTime && !(t.exitTime >= 0))
            problems.push_back(tr + ": exit time " + anim_detail::FormatNumber(t.exitTime) + " is negative");
        if (!(t.duration >= 0))
            problems.push_back(tr + ": duration " + anim_detail::FormatNumber(t.duration) + " is negative");
        for (const AnimationCondition& c : t.conditions) {
            int p = FindParameter(c.parameter);
            if (p < 0) {
                problems.push_back(tr + ": no parameter '" + c.parameter + "'");
                // Without a parameter there is no kind to check the mode against.
                continue;
            }
            AnimationParameterKind kind = parameters[static_cast<std::size_t>(p)].kind;
            // A trigger can only be tested for being set, a boolean both ways, and a float only
            // against the threshold. Greater on a Bool parameter, for instance, leaves this false
            // and is reported with both enum names.
            bool fits = true;
            switch (c.mode) {
                case AnimationConditionMode::IsTrue: fits = kind != AnimationParameterKind::Float; break;
                case AnimationConditionMode::IsFalse: fits = kind == AnimationParameterKind::Bool; break;
                case AnimationConditionMode::Greater:
                case AnimationConditionMode::Less: fits = kind == AnimationParameterKind::Float; break;
            }
            if (!fits)
                problems.push_back(
                    tr + ": condition " + *DescribeEnum(c.mode).NameOf(static_cast<int>(c.mode)) +
                    " does not apply to " + *DescribeEnum(kind).NameOf(static_cast<int>(kind)) +
                    " parameter '" + c.parameter + "'");
        }
    }

    // Each clip once, even when several states play it.
    std::vector<const AnimationClip*> seen;
    for (const AnimationState& s : states) {
        const AnimationClip* clip = s.clip.Get();
        // Clips are compared by address, so a clip shared by three states adds its problems once,
        // at the first state that plays it. A state with no clip is allowed and is passed over.
        if (!clip || std::find(seen.begin(), seen.end(), clip) != seen.end()) continue;
        seen.push_back(clip);
        // The clip's lines get the controller's prefix, so the log tells which controller led to
        // them.
        for (std::string& p : clip->Validate()) problems.push_back(where + ": " + std::move(p));
    }
    return problems;
}

}  // namespace engine
