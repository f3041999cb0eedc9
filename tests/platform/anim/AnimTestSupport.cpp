/*
 * Implements the components that animation tests drive and builds small controllers for them to
 * play. A controller's clips move transforms or registered fields, and events in a clip call
 * operations by the names given in Describe. Those calls end up in one shared journal or in the
 * landing listener's counters, where tests read them. Clips and controllers belong to the
 * AnimAssets object that built them, so it has to outlive their use. Closing and leaving states
 * mostly reuse the opening clip at speed -1.
 */
#include "AnimTestSupport.h"

#include "platform/anim/AnimFormat.h"

using namespace engine;

namespace anim_test {

ENGINE_DEFINE_TYPE(AnimTestTarget)
ENGINE_DEFINE_TYPE(AnimTestLandingListener)

std::vector<std::string>& AnimTestTarget::Journal() {
    // One list for the whole process, so calls from different objects keep their relative order.
    // It outlives a test, which is why AnimFixture clears it before the next one.
    static std::vector<std::string> journal;
    return journal;
}

// The call is noted first because Note reads the owner's name.
void AnimTestTarget::DestroyEnemy() {
    Note("DestroyEnemy");
    Owner().GetWorld().Destroy(Owner());
}

void AnimTestTarget::Hit(float amount) { Note("Hit:" + anim_detail::FormatNumber(amount)); }

void AnimTestTarget::JumpToOther() {
    Note("JumpToOther");
    // Requires a state machine on the same object, whose controller has a state named "Other".
    GetComponent<AnimationStateMachine>()->Play("Other");
}

std::function<void()>& AnimTestTarget::Hook() {
    static std::function<void()> hook;
    return hook;
}

void AnimTestTarget::RunHook() {
    Note("RunHook");
    // An empty hook is allowed: the call is still noted, and nothing more happens.
    if (Hook()) Hook()();
}

// Tracks and events find members through these strings, not through the C++ names. A field missing
// here makes Validate report that the type has no such field.
void AnimTestTarget::Describe(TypeBuilder<AnimTestTarget>& t) {
    t.Field("color", &AnimTestTarget::color)
        .Field("alpha", &AnimTestTarget::alpha)
        .Field("flag", &AnimTestTarget::flag)
        .Field("count", &AnimTestTarget::count)
        .Field("offset", &AnimTestTarget::offset);
    t.Operation("OnCrateLanded", &AnimTestTarget::OnCrateLanded)
        .Operation("PlayDeathEffect", &AnimTestTarget::PlayDeathEffect)
        .Operation("DestroyEnemy", &AnimTestTarget::DestroyEnemy)
        .Operation("Hit", &AnimTestTarget::Hit)
        .Operation("Say", &AnimTestTarget::Say)
        .Operation("Flip", &AnimTestTarget::Flip)
        .Operation("JumpToOther", &AnimTestTarget::JumpToOther)
        .Operation("RunHook", &AnimTestTarget::RunHook);
}

void AnimTestLandingListener::OnCrateLanded() {
    auto* sm = GetTransform().Root()->Owner().GetComponentInChildren<AnimationStateMachine>();
    // Speed 0 still counts as a landing, and so does an event received when no state machine is
    // found. Only a speed below 0 is ignored, as in the crate's "Leave" state, which runs the drop
    // clip at -1.
    if (sm && sm->CurrentStateSpeed() < 0) {
        ++ignored;
        return;
    }
    ++landings;
}

void AnimTestLandingListener::Describe(TypeBuilder<AnimTestLandingListener>& t) {
    t.Operation("OnCrateLanded", &AnimTestLandingListener::OnCrateLanded);
}

using K = AnimationParameterKind;
using T = AnimationTrackTarget;

// "Drop" and "Leave" share one clip, as do "Open" and "Close", so a change to a clip shows in both
// states. Played backwards, the landing event at 0.9 s is passed about 0.1 s after "Leave" begins.
AnimationController& AnimAssets::Crate() {
    AnimationClip& drop = Clip("crate-drop", 1.0f);
    drop.tracks.push_back(Track(T::LocalPosition, "", {Key(0, {0, 5, 0}), Key(1, {0, 0, 0})}));
    drop.events.push_back(EventAt(0.9f, "OnCrateLanded"));
    AnimationClip& open = Clip("crate-open", 0.5f);
    open.tracks.push_back(Track(T::LocalEulerAngles, "Lid", {Key(0, {0, 0, 0}), Key(0.5f, {-110, 0, 0})}));

    // Tests damage this controller by index, so the order of parameters, states and transitions
    // matters. Transition 0 is Drop to Open, 1 is Open to Close and 2 is Close to Leave, and state
    // 0 is where the crate starts.
    AnimationController& c = Controller("crate");
    c.parameters = {Parameter("Open", K::Trigger), Parameter("Close", K::Trigger)};
    c.states = {State("Drop", &drop), State("Open", &open), State("Close", &open, -1),
                State("Leave", &drop, -1)};
    c.transitions = {Transition("Drop", "Open", {When("Open")}, true, 1),
                     Transition("Open", "Close", {When("Close")}), Transition("Close", "Leave", {}, true, 1)};
    return c;
}

AnimationController& AnimAssets::Gate() {
    // A clip of length 0 with a single key holds a pose, here the bar at 0 degrees.
    AnimationClip& closed = Clip("gate-closed", 0);
    closed.tracks.push_back(Track(T::LocalEulerAngles, "Bar", {Key(0, {0, 0, 0})}));
    AnimationClip& open = Clip("gate-open", 1);
    open.tracks.push_back(Track(T::LocalEulerAngles, "Bar", {Key(0, {0, 0, 0}), Key(1, {0, 0, 90})}));

    AnimationController& c = Controller("gate");
    c.parameters = {Parameter("IsOpen", K::Bool)};
    c.states = {State("Closed", &closed), State("Open", &open), State("Closing", &open, -1)};
    // "Closing" has two ways out. Setting IsOpen again takes it back to "Open" without waiting,
    // while "Closed" is reached only once the clip has run through.
    c.transitions = {Transition("Closed", "Open", {When("IsOpen")}),
                     Transition("Open", "Closing", {When("IsOpen", AnimationConditionMode::IsFalse)}),
                     Transition("Closing", "Open", {When("IsOpen")}),
                     Transition("Closing", "Closed", {}, true, 1)};
    return c;
}

// "Closed" is where the panel rests after its first use; no transition leads back to "Hidden".
// That is why "Open" needs a transition from each of the two.
AnimationController& AnimAssets::Panel() {
    AnimationClip& hidden = Clip("panel-hidden", 0);
    hidden.tracks.push_back(FieldTrack("", "AnimTestTarget", "alpha", {Key(0, {0})}));
    AnimationClip& open = Clip("panel-open", 0.4f);
    open.tracks.push_back(FieldTrack("", "AnimTestTarget", "alpha", {Key(0, {0}), Key(0.4f, {1})}));
    open.tracks.push_back(Track(T::LocalScale, "Window", {Key(0, {0.8f, 0.8f, 0.8f}), Key(0.4f, {1, 1, 1})}));

    AnimationController& c = Controller("panel");
    c.parameters = {Parameter("Open", K::Trigger), Parameter("Close", K::Trigger)};
    c.states = {State("Hidden", &hidden), State("Opened", &open), State("Closed", &open, -1)};
    c.transitions = {Transition("Hidden", "Opened", {When("Open")}),
                     Transition("Closed", "Opened", {When("Open")}),
                     Transition("Opened", "Closed", {When("Close")})};
    return c;
}

AnimationController& AnimAssets::Banner() {
    AnimationClip& hidden = Clip("banner-hidden", 0);
    hidden.tracks.push_back(FieldTrack("", "AnimTestTarget", "alpha", {Key(0, {0})}));
    AnimationClip& show = Clip("banner-show", 1.5f);
    // Fades in over 0.25 s, stays at 1 for a full second and fades out over the last 0.25 s, so
    // the clip ends on the value that "Hidden" holds.
    show.tracks.push_back(FieldTrack("", "AnimTestTarget", "alpha",
                                     {Key(0, {0}), Key(0.25f, {1}), Key(1.25f, {1}), Key(1.5f, {0})}));

    AnimationController& c = Controller("banner");
    c.parameters = {Parameter("Show", K::Trigger)};
    c.states = {State("Hidden", &hidden), State("Showing", &show)};
    c.transitions = {Transition("Hidden", "Showing", {When("Show")}),
                     Transition("Showing", "Hidden", {}, true, 1)};
    return c;
}

AnimationController& AnimAssets::Tower() {
    AnimationClip& idle = Clip("tower-idle", 0);
    idle.tracks.push_back(Track(T::LocalScale, "", {Key(0, {1, 1, 1})}));
    AnimationClip& spawn = Clip("tower-spawn", 0.5f);
    spawn.tracks.push_back(Track(T::LocalScale, "", {Key(0, {0, 0, 0}), Key(0.5f, {1, 1, 1})}));
    AnimationClip& shoot = Clip("tower-shoot", 0.2f);
    // The kick back takes 0.05 s and the return the remaining 0.15 s, ending at the start position
    // so that "Idle" needs no barrel track.
    shoot.tracks.push_back(Track(T::LocalPosition, "Barrel",
                                 {Key(0, {0, 0, 0}), Key(0.05f, {0, 0, -0.2f}), Key(0.2f, {0, 0, 0})}));

    AnimationController& c = Controller("tower");
    c.parameters = {Parameter("Spawn", K::Trigger), Parameter("Despawn", K::Trigger),
                    Parameter("shoot", K::Trigger)};
    c.states = {State("Idle", &idle), State("Spawn", &spawn), State("Shoot", &shoot),
                State("Despawn", &spawn, -1)};
    // An empty source means any state, so spawning and despawning can interrupt a shot. "shoot"
    // has a transition from "Idle" only, and "Despawn" has no exit of its own.
    c.transitions = {Transition("", "Despawn", {When("Despawn")}), Transition("", "Spawn", {When("Spawn")}),
                     Transition("Spawn", "Idle", {}, true, 1), Transition("Idle", "Shoot", {When("shoot")}),
                     Transition("Shoot", "Idle", {}, true, 1)};
    return c;
}

AnimationController& AnimAssets::Enemy() {
    AnimationClip& walk = Clip("enemy-walk", 0.5f, true);
    // First and last keys are equal, so the loop has no jump where it wraps.
    walk.tracks.push_back(
        Track(T::LocalPosition, "Body", {Key(0, {0, 0, 0}), Key(0.25f, {0, 0.1f, 0}), Key(0.5f, {0, 0, 0})}));
    AnimationClip& die = Clip("enemy-die", 1);
    die.tracks.push_back(Track(T::LocalEulerAngles, "Body", {Key(0, {0, 0, 0}), Key(0.5f, {0, 0, 90})}));
    // The body has finished falling at 0.5 s, and destruction waits for the end of the clip. An
    // event exactly at the clip's length, 1 here, still counts as inside it.
    die.events = {EventAt(0.1f, "PlayDeathEffect"), EventAt(1, "DestroyEnemy")};

    AnimationController& c = Controller("enemy");
    c.parameters = {Parameter("Die", K::Trigger)};
    c.states = {State("Walk", &walk), State("Die", &die)};
    c.transitions = {Transition("", "Die", {When("Die")})};
    return c;
}

}  // namespace anim_test
