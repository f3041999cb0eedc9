#pragma once
// Shared pieces of the animation tests: a component with animatable fields and operations for
// events, asset builders, and the small controllers the game's objects need (crate, gate,
// panel, banner, tower, enemy).
#include <cmath>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "platform/anim/Anim.h"
#include "support/TestWorld.h"

namespace anim_test {

/// Stands in for images, sprite renderers and canvas groups ("color", "alpha"), and offers the
/// operations that animation events call. Every call is noted in Journal() as "<object>:<call>".
class AnimTestTarget : public engine::Component {
    ENGINE_COMPONENT(AnimTestTarget, engine::Component)
public:
    engine::Color color = engine::Color::White();
    float alpha = 1;
    bool flag = false;
    int count = 0;
    engine::Vec3 offset;

    static std::vector<std::string>& Journal();

    void OnCrateLanded() { Note("OnCrateLanded"); }
    void PlayDeathEffect() { Note("PlayDeathEffect"); }
    void DestroyEnemy();
    void Hit(float amount);
    void Say(std::string text) { Note("Say:" + text); }
    void Flip(bool on) { Note(on ? "Flip:true" : "Flip:false"); }
    /// Switches to "Other" from inside an event (a state change during the event pass).
    void JumpToOther();
    /// Runs Hook() (set by a test) from inside an event.
    void RunHook();
    static std::function<void()>& Hook();

    static void Describe(engine::TypeBuilder<AnimTestTarget>& t);

private:
    void Note(const std::string& call) { Journal().push_back(Owner().GetName() + ":" + call); }
};

/// Like the game's crate listener: ignores a landing reported while the crate's animation runs
/// backwards (it reads the current state's speed of the first state machine on the root or below).
class AnimTestLandingListener : public engine::Component {
    ENGINE_COMPONENT(AnimTestLandingListener, engine::Component)
public:
    int landings = 0;
    int ignored = 0;
    void OnCrateLanded();
    static void Describe(engine::TypeBuilder<AnimTestLandingListener>& t);
};

inline engine::AnimationKey Key(float time, std::vector<float> value) {
    engine::AnimationKey k;
    k.time = time;
    k.value = std::move(value);
    return k;
}

inline engine::AnimationTrack Track(engine::AnimationTrackTarget target, std::string path,
                                    std::vector<engine::AnimationKey> keys) {
    engine::AnimationTrack t;
    t.target = target;
    t.path = std::move(path);
    t.keys = std::move(keys);
    return t;
}

inline engine::AnimationTrack FieldTrack(std::string path, std::string component, std::string field,
                                         std::vector<engine::AnimationKey> keys) {
    engine::AnimationTrack t = Track(engine::AnimationTrackTarget::Field, std::move(path), std::move(keys));
    t.component = std::move(component);
    t.field = std::move(field);
    return t;
}

inline engine::AnimationEvent EventAt(float time, std::string operation, engine::Argument argument = {}) {
    engine::AnimationEvent e;
    e.time = time;
    e.operation = std::move(operation);
    e.argument = std::move(argument);
    return e;
}

inline engine::Argument FloatArgument(float v) {
    engine::Argument a;
    a.kind = engine::ArgumentKind::Float;
    a.floatValue = v;
    return a;
}

inline engine::Argument StringArgument(std::string v) {
    engine::Argument a;
    a.kind = engine::ArgumentKind::String;
    a.stringValue = std::move(v);
    return a;
}

inline engine::AnimationParameter Parameter(std::string name, engine::AnimationParameterKind kind,
                                            bool defaultBool = false, float defaultFloat = 0) {
    engine::AnimationParameter p;
    p.name = std::move(name);
    p.kind = kind;
    p.defaultBool = defaultBool;
    p.defaultFloat = defaultFloat;
    return p;
}

inline engine::AnimationCondition When(
    std::string parameter, engine::AnimationConditionMode mode = engine::AnimationConditionMode::IsTrue,
    float threshold = 0) {
    engine::AnimationCondition c;
    c.parameter = std::move(parameter);
    c.mode = mode;
    c.threshold = threshold;
    return c;
}

/// A transition from `from` ("" for any state) to `to`.
inline engine::AnimationTransition Transition(std::string from, std::string to,
                                              std::vector<engine::AnimationCondition> conditions,
                                              bool hasExitTime = false, float exitTime = 1,
                                              float duration = 0) {
    engine::AnimationTransition t;
    t.fromAnyState = from.empty();
    t.from = std::move(from);
    t.to = std::move(to);
    t.conditions = std::move(conditions);
    t.hasExitTime = hasExitTime;
    t.exitTime = exitTime;
    t.duration = duration;
    return t;
}

/// Owns the clips and controllers a test builds.
class AnimAssets {
public:
    engine::AnimationClip& Clip(std::string name, float length, bool loop = false) {
        auto c = std::make_unique<engine::AnimationClip>();
        c->SetName(std::move(name));
        c->length = length;
        c->loop = loop;
        engine::AnimationClip& ref = *c;
        m_owned.push_back(std::move(c));
        return ref;
    }
    engine::AnimationController& Controller(std::string name) {
        auto c = std::make_unique<engine::AnimationController>();
        c->SetName(std::move(name));
        engine::AnimationController& ref = *c;
        m_owned.push_back(std::move(c));
        return ref;
    }
    static engine::AnimationState State(std::string name, engine::AnimationClip* clip, float speed = 1) {
        engine::AnimationState s;
        s.name = std::move(name);
        s.clip = clip;
        s.speed = speed;
        return s;
    }

    // The controllers of the game's animated objects.

    /// Drops from y = 5 to 0 in 1 s ("OnCrateLanded" at 0.9 s), opens its child "Lid" on "Open"
    /// (after landing: exit time 1), and on "Close" shuts the lid (the open clip backwards) and
    /// then rises away (the drop clip backwards, so its landing event is passed backwards).
    engine::AnimationController& Crate();
    /// "IsOpen" swings the child "Bar" from 0 to 90 degrees about z in 1 s, and back.
    engine::AnimationController& Gate();
    /// "Open" and "Close" fade the panel's AnimTestTarget alpha 0 -> 1 and scale its child
    /// "Window" 0.8 -> 1 in 0.4 s (closing plays the same clip backwards).
    engine::AnimationController& Panel();
    /// "Show" fades the banner in and out over 1.5 s, then it is hidden again.
    engine::AnimationController& Banner();
    /// "Spawn" grows the tower from scale 0 in 0.5 s, "shoot" kicks its child "Barrel" back for
    /// 0.2 s, "Despawn" (from any state) shrinks it away.
    engine::AnimationController& Tower();
    /// Walks (a looping bob); "Die" from any state plays the death clip, whose events call
    /// "PlayDeathEffect" at 0.1 s and "DestroyEnemy" at 1 s.
    engine::AnimationController& Enemy();

private:
    std::vector<std::unique_ptr<engine::DataAsset>> m_owned;
};

/// A headless world with a fixed frame time of 0.05 s and the object builders the tests use.
class AnimFixture {
public:
    static constexpr float kFrame = 0.05f;

    AnimFixture() {
        AnimTestTarget::Journal().clear();
        AnimTestTarget::Hook() = nullptr;
    }
    ~AnimFixture() { AnimTestTarget::Hook() = nullptr; }

    /// An object (with the given children) carrying a state machine running `controller`.
    engine::AnimationStateMachine& Animated(const std::string& name, engine::AnimationController* controller,
                                            std::initializer_list<const char*> children = {}) {
        engine::SceneObject& o = world.World().CreateObject(name);
        for (const char* c : children) world.World().CreateObject(c, &o.GetTransform());
        auto& sm = o.AddComponent<engine::AnimationStateMachine>();
        sm.controller = controller;
        return sm;
    }
    /// Runs frames for `seconds` of frame time.
    void RunFor(float seconds) { world.Step(static_cast<int>(std::lround(seconds / kFrame))); }
    static engine::Transform& Child(engine::AnimationStateMachine& sm, const char* path) {
        return *sm.Owner().GetTransform().Find(path);
    }

    testing_support::TestWorld world{kFrame};
    AnimAssets assets;
};

}  // namespace anim_test
