/*
 * Plays a controller's states on a scene object and writes the animated values to its transforms
 * and component fields. The animation module calls Advance once a frame: it binds the controller
 * if needed, tries transitions, moves playback on while collecting events, applies the pose and
 * calls the events last. Names and paths are resolved to indices and object references at binding,
 * so the frame works on indices. During a cross-fade m_source is the state being left and
 * m_current the one being entered. The parameter and state calls go through the same EnsureReady
 * as Advance, so they also work before the first frame.
 */
#include "platform/anim/AnimationStateMachine.h"

#include <algorithm>
#include <cmath>

#include "platform/anim/AnimFormat.h"
#include "platform/anim/AnimationModule.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/core/World.h"
#include "platform/math/Math.h"

namespace engine {

ENGINE_DEFINE_TYPE(AnimationStateMachine)

namespace {

// Tolerance in normalised time. Event and exit-time windows are shifted by the same amount,
// so a point that float rounding leaves a hair short of a frame's end still falls in exactly
// one frame, and an exit time and an event at the same point are met in the same frame.
constexpr double kEpsilon = 1e-6;
// A looping clip much shorter than a frame could pass thousands of loops in one step; events
// of the most recent loops only are called.
constexpr double kMaxLoopsPerStep = 64;

const char* KindName(AnimationParameterKind k) {
    return DescribeEnum(k).NameOf(static_cast<int>(k))->c_str();
}

// The words are chosen to fit the mismatch warning in DispatchEvents, as in "takes a float
// argument, the event gives an int".
const char* ArgumentName(ArgumentKind k) {
    switch (k) {
        case ArgumentKind::None: return "no";
        case ArgumentKind::Bool: return "a bool";
        case ArgumentKind::Int: return "an int";
        case ArgumentKind::Float: return "a float";
        case ArgumentKind::String: return "a string";
        case ArgumentKind::Object: return "an object";
    }
    return "an unknown";
}

const std::string& EmptyName() {
    // CurrentStateName returns a reference, so the empty result has to outlive the call.
    static const std::string empty;
    return empty;
}

}  // namespace

const EnumInfo& DescribeEnum(AnimationUpdateMode) {
    static const EnumInfo info{"AnimationUpdateMode",
                               {{"ScaledTime", static_cast<int>(AnimationUpdateMode::ScaledTime)},
                                {"UnscaledTime", static_cast<int>(AnimationUpdateMode::UnscaledTime)}}};
    return info;
}

void AnimationStateMachine::Describe(TypeBuilder<AnimationStateMachine>& t) {
    using Self = AnimationStateMachine;
    t.Field("controller", &Self::controller)
        .Field("updateMode", &Self::updateMode)
        .Field("keepStateOnDisable", &Self::keepStateOnDisable);
    // So that editor-bindable events (a button's click) can drive a state machine from data.
    t.Operation("SetTrigger", &Self::SetTrigger)
        .Operation("ResetTrigger", &Self::ResetTrigger)
        .Operation("Play", static_cast<void (Self::*)(std::string_view)>(&Self::Play));
}

AnimationStateMachine::AnimationStateMachine() = default;

AnimationStateMachine::~AnimationStateMachine() {
    // Normally the disable hook has already unregistered it; this covers any other way out.
    if (m_wasEnabled && IsCreated())
        if (AnimationModule* m = Owner().GetWorld().GetEngine().FindModule<AnimationModule>())
            m->Remove(*this);
}

void AnimationStateMachine::OnEnable() {
    // Read before m_wasEnabled is set, so the first enable asks for no restart; binding enters the
    // default state anyway. The restart itself waits for EnsureReady and re-enters the default
    // state only: parameters keep their values.
    m_restartPending = m_wasEnabled && !keepStateOnDisable;
    m_wasEnabled = true;
    Owner().GetWorld().GetEngine().Module<AnimationModule>().Add(*this);
}

void AnimationStateMachine::OnDisable() {
    if (AnimationModule* m = Owner().GetWorld().GetEngine().FindModule<AnimationModule>()) m->Remove(*this);
}

std::string AnimationStateMachine::Where() const {
    return "AnimationStateMachine on '" + Owner().GetName() + "'";
}

// Keys are kept per machine and start with a prefix such as "state:" or "parameter:", so that a
// state and a parameter with the same name do not silence each other.
bool AnimationStateMachine::FirstWarning(const std::string& key) {
    if (std::find(m_warned.begin(), m_warned.end(), key) != m_warned.end()) return false;
    m_warned.push_back(key);
    return true;
}

void AnimationStateMachine::WarnOnce(const std::string& key, const std::string& text) {
    if (FirstWarning(key)) log::Warning(text);
}

// --- set-up ----------------------------------------------------------------------------------

bool AnimationStateMachine::EnsureReady() {
    AnimationController* c = controller.Get();
    if (!c) {
        // The controller is gone: drop the binding and the playback, so that later calls see a
        // null m_bound instead of using the old pointer.
        if (m_bound) {
            m_bound = nullptr;
            m_boundId = 0;
            m_current = {};
            m_blending = false;
        }
        return false;
    }
    // The id is compared as well as the address, because a new controller may be created where a
    // destroyed one used to be.
    if (c != m_bound || c->GetInstanceId() != m_boundId) {
        Initialise(c);
    } else if (m_restartPending && !c->states.empty()) {
        // FindState gives -1 for an unknown default, which max turns into 0, so a misspelt name
        // falls back to the first state.
        int d = c->defaultState.empty() ? 0 : std::max(c->FindState(c->defaultState), 0);
        m_blending = false;
        Enter(d, 0, 0);
    }
    m_restartPending = false;
    // The state list may have been edited since binding, so the index is checked against its
    // present size. Callers index states with it without a further test.
    return m_current.state >= 0 && static_cast<std::size_t>(m_current.state) < c->states.size();
}

void AnimationStateMachine::Initialise(AnimationController* c) {
    // Set first, because ClipOf, which BindAll relies on, looks clips up through m_bound.
    m_bound = c;
    m_boundId = c->GetInstanceId();
    // The flag lives on the controller, so many machines that share one log its problems once.
    if (!c->m_problemsLogged) {
        c->m_problemsLogged = true;
        for (const std::string& p : c->Validate()) log::Warning(p);
    }
    // Rebuilt in the controller's order, so that an index from its FindParameter also fits
    // m_parameters. Only a Bool takes defaultBool; a trigger starts cleared whatever that field
    // holds.
    m_parameters.clear();
    for (const AnimationParameter& p : c->parameters)
        m_parameters.push_back(
            {p.kind, p.kind == AnimationParameterKind::Bool && p.defaultBool, p.defaultFloat});
    Compile(*c);
    m_current = {};
    m_source = {};
    m_blending = false;
    if (c->states.empty()) return;
    BindAll();
    int d = c->defaultState.empty() ? 0 : std::max(c->FindState(c->defaultState), 0);
    Enter(d, 0, 0);
}

void AnimationStateMachine::Compile(const AnimationController& c) {
    // Turns authored transitions into indices and drops those that could not work. Later edits to
    // the controller's transitions have no effect until it is bound again.
    m_transitions.clear();
    // Any-state transitions first, then the others; both keep their authored order.
    for (int pass = 0; pass < 2; ++pass) {
        for (const AnimationTransition& t : c.transitions) {
            if (t.fromAnyState != (pass == 0)) continue;
            Transition out;
            // A source of -1 means any state from here on. A named source that is not found also
            // gives -1, so it has to be dropped below or it would fire from everywhere.
            out.from = t.fromAnyState ? -1 : c.FindState(t.from);
            out.to = c.FindState(t.to);
            if ((!t.fromAnyState && out.from < 0) || out.to < 0) continue;  // reported by Validate
            if (t.conditions.empty() && !t.hasExitTime) continue;           // would fire every frame
            out.toSelf = t.toSelf;
            out.hasExitTime = t.hasExitTime;
            out.exitTime = t.exitTime;
            // Negative and NaN durations become 0, an immediate switch.
            out.duration = t.duration > 0 ? t.duration : 0;
            bool usable = true;
            for (const AnimationCondition& cond : t.conditions) {
                int p = c.FindParameter(cond.parameter);
                // Dropping the whole transition lets ConditionsHold and TryTransitions index
                // m_parameters without a range check.
                if (p < 0) usable = false;  // can never hold
                out.conditions.push_back({p, cond.mode, cond.threshold});
            }
            if (usable) m_transitions.push_back(std::move(out));
        }
    }
}

const AnimationClip* AnimationStateMachine::ClipOf(int state) const {
    if (!m_bound || state < 0 || static_cast<std::size_t>(state) >= m_bound->states.size()) return nullptr;
    return m_bound->states[static_cast<std::size_t>(state)].clip.Get();
}

void AnimationStateMachine::Rebind() {
    // Resolves paths, components and fields again without touching playback or parameters. If
    // another controller has been assigned, nothing is done here, as the next EnsureReady binds it
    // in full.
    if (m_bound && controller.Get() == m_bound) BindAll();
}

void AnimationStateMachine::BindAll() {
    // One binding stands for one animated property, shared by the states that drive it. The A
    // arrays hold the source state's samples and the B arrays the current state's, both indexed by
    // binding. A stamp of 0 means no sample, since m_stamp is at least 1 whenever ApplyPose
    // samples.
    m_bindings.clear();
    m_stateTracks.assign(m_bound->states.size(), {});
    for (std::size_t s = 0; s < m_stateTracks.size(); ++s) BindState(s);
    m_valuesA.assign(m_bindings.size(), {});
    m_valuesB.assign(m_bindings.size(), {});
    m_stampA.assign(m_bindings.size(), 0);
    m_stampB.assign(m_bindings.size(), 0);
}

void AnimationStateMachine::BindState(std::size_t state) {
    StateTracks& st = m_stateTracks[state];
    const AnimationClip* clip = ClipOf(static_cast<int>(state));
    // The id and the track count are what ApplyPose later compares to notice a changed clip.
    st.clipId = clip ? clip->GetInstanceId() : 0;
    st.trackCount = clip ? clip->tracks.size() : 0;
    // Holds one entry per track in track order. Tracks that could not be bound keep a -1, so that
    // entry i still belongs to clip->tracks[i].
    st.bindings.clear();
    for (std::size_t i = 0; i < st.trackCount; ++i)
        st.bindings.push_back(BindTrack(clip->tracks[i], *clip, i));
}

int AnimationStateMachine::BindTrack(const AnimationTrack& track, const AnimationClip& clip,
                                     std::size_t trackIndex) {
    // A property that is already bound gets its existing index back. If 'Walk' and 'Run' both
    // rotate the child 'Arm', they share one index, which is how ApplyPose knows which two values
    // to blend. When two tracks of one clip share a binding, the later one overwrites the earlier
    // sample.
    const bool isField = track.target == AnimationTrackTarget::Field;
    for (std::size_t i = 0; i < m_bindings.size(); ++i) {
        const Binding& b = m_bindings[i];
        if (b.target == track.target && b.path == track.path &&
            (!isField || (b.componentName == track.component && b.fieldName == track.field)))
            return static_cast<int>(i);
    }
    const std::string where = "AnimationClip '" + clip.GetName() + "' track " + std::to_string(trackIndex) +
                              " on '" + Owner().GetName() + "'";
    // Failed tracks are not stored and so are tried again at each binding; the key of clip id and
    // track index keeps the warning to one.
    const std::string key = "bind:" + std::to_string(clip.GetInstanceId()) + ":" + std::to_string(trackIndex);
    // An empty path means the machine's own object.
    SceneObject* object = &Owner();
    if (!track.path.empty()) {
        Transform* t = Owner().GetTransform().Find(track.path);
        if (!t) {
            WarnOnce(key, where + ": no child '" + track.path + "'");
            return -1;
        }
        object = &t->Owner();
    }
    Binding b;
    b.target = track.target;
    b.object = object;
    b.path = track.path;
    b.width = track.TransformWidth();
    if (isField) {
        std::string error;
        if (!anim_detail::ResolveFieldTarget(track, b.field, error)) {
            WarnOnce(key, where + ": " + error);
            return -1;
        }
        Component* component = object->GetComponent(*b.field.componentType);
        if (!component) {
            WarnOnce(key, where + ": no " + track.component + " on '" + object->GetName() + "'");
            return -1;
        }
        b.component = component;
        b.width = b.field.width;
        b.componentName = track.component;
        b.fieldName = track.field;
    }
    m_bindings.push_back(std::move(b));
    return static_cast<int>(m_bindings.size() - 1);
}

// --- parameters --------------------------------------------------------------------------------

AnimationStateMachine::ParameterValue* AnimationStateMachine::FindParameter(std::string_view name,
                                                                            AnimationParameterKind expected,
                                                                            bool triggerAsBool) {
    // The result is ignored on purpose: a controller without states still has parameters, so only
    // m_bound matters here.
    EnsureReady();
    if (!m_bound) {
        WarnOnce("controller", Where() + " has no controller");
        return nullptr;
    }
    int i = m_bound->FindParameter(name);
    // The controller may have gained parameters since binding, for which there is no value yet.
    if (i < 0 || static_cast<std::size_t>(i) >= m_parameters.size()) {
        WarnOnce("parameter:" + std::string(name), Where() + ": no parameter '" + std::string(name) + "'");
        return nullptr;
    }
    ParameterValue& p = m_parameters[static_cast<std::size_t>(i)];
    // GetBool passes triggerAsBool, so a trigger can be read as a boolean; the setters insist on
    // the exact kind.
    if (p.kind != expected && !(triggerAsBool && p.kind == AnimationParameterKind::Trigger)) {
        WarnOnce("kind:" + std::string(name), Where() + ": parameter '" + std::string(name) + "' is a " +
                                                  KindName(p.kind) + ", not a " + KindName(expected));
        return nullptr;
    }
    // Points into m_parameters and holds only until the controller is bound again.
    return &p;
}

void AnimationStateMachine::SetTrigger(std::string_view name) {
    // A trigger is a flag, not a counter: setting it twice before a transition consumes it has the
    // effect of setting it once.
    if (ParameterValue* p = FindParameter(name, AnimationParameterKind::Trigger, false)) p->on = true;
}

void AnimationStateMachine::ResetTrigger(std::string_view name) {
    if (ParameterValue* p = FindParameter(name, AnimationParameterKind::Trigger, false)) p->on = false;
}

void AnimationStateMachine::SetBool(std::string_view name, bool value) {
    if (ParameterValue* p = FindParameter(name, AnimationParameterKind::Bool, false)) p->on = value;
}

bool AnimationStateMachine::GetBool(std::string_view name) {
    ParameterValue* p = FindParameter(name, AnimationParameterKind::Bool, true);
    return p && p->on;
}

void AnimationStateMachine::SetFloat(std::string_view name, float value) {
    if (ParameterValue* p = FindParameter(name, AnimationParameterKind::Float, false)) p->number = value;
}

float AnimationStateMachine::GetFloat(std::string_view name) {
    ParameterValue* p = FindParameter(name, AnimationParameterKind::Float, false);
    return p ? p->number : 0.0f;
}

// --- states ------------------------------------------------------------------------------------

const std::string& AnimationStateMachine::CurrentStateName() {
    if (!EnsureReady()) return EmptyName();
    // During a cross-fade this is the state being entered. The reference points into the
    // controller's own list.
    return m_bound->states[static_cast<std::size_t>(m_current.state)].name;
}

float AnimationStateMachine::CurrentStateSpeed() {
    if (!EnsureReady()) return 0;
    return m_bound->states[static_cast<std::size_t>(m_current.state)].speed;
}

float AnimationStateMachine::NormalizedTime() {
    if (!EnsureReady()) return 0;
    // Whole loops are counted too: 2.25 is a quarter of the way through the third play. The value
    // also grows in states that play backwards.
    return static_cast<float>(m_current.progress);
}

void AnimationStateMachine::Play(std::string_view state, float normalizedTime) {
    // Comes first so that a pending binding or restart happens now; left for the next frame, it
    // would replace the requested state with the default one.
    EnsureReady();
    if (!m_bound) {
        WarnOnce("controller", Where() + " has no controller");
        return;
    }
    int s = m_bound->FindState(state);
    if (s < 0) {
        WarnOnce("state:" + std::string(state), Where() + ": no state '" + std::string(state) + "'");
        return;
    }
    m_blending = false;
    // Switches without a cross-fade. Negative and NaN times start at 0.
    Enter(s, 0, normalizedTime > 0 ? normalizedTime : 0);
}

void AnimationStateMachine::Enter(int state, float duration, double progress) {
    // The playback being left is copied before it is overwritten and keeps moving during the fade.
    // Only one source is kept, which is why Advance tries no transition while blending.
    if (duration > 0 && m_current.state >= 0) {
        m_source = m_current;
        m_blending = true;
        m_blendElapsed = 0;
        m_blendDuration = duration;
    } else {
        m_blending = false;
    }
    // previous equals progress, so no exit point counts as passed yet, and the fresh mark lets the
    // first step include events at the starting point.
    m_current = {state, progress, progress, true};
    // Changes even when the same state is entered again, so DispatchEvents can tell a restart from
    // undisturbed playback.
    ++m_stateSerial;
}

bool AnimationStateMachine::ConditionsHold(const Transition& t) const {
    for (const Condition& c : t.conditions) {
        const ParameterValue& p = m_parameters[static_cast<std::size_t>(c.parameter)];
        // Triggers and booleans are read as 1 or 0, which lets the four modes share one number. An
        // empty list of conditions holds, as an exit time alone needs.
        const float value = p.kind == AnimationParameterKind::Float ? p.number : (p.on ? 1.0f : 0.0f);
        bool holds = false;
        switch (c.mode) {
            case AnimationConditionMode::IsTrue: holds = value != 0; break;
            case AnimationConditionMode::IsFalse: holds = value == 0; break;
            case AnimationConditionMode::Greater: holds = value > c.threshold; break;
            case AnimationConditionMode::Less: holds = value < c.threshold; break;
        }
        if (!holds) return false;
    }
    return true;
}

bool AnimationStateMachine::ExitTimeReached(const Transition& t) const {
    if (!t.hasExitTime) return true;
    const AnimationClip* clip = ClipOf(m_current.state);
    const bool looping = clip && clip->loop && clip->length > 0;
    // Works on the window left by the last step, as transitions are tried before the next one. An
    // exit time that is not met once per loop stays met after it is reached, so conditions may
    // come true later. One below 1 in a looping state must coincide with them.
    const double e = t.exitTime;
    if (looping && e < 1) {
        // Met when the last step passed k + e for some loop k >= 0.
        double now = std::floor(m_current.progress + kEpsilon - e);
        // With an exit time of 0.75, a step from 0.7 to 0.8 gives before = -1 and now = 0: met.
        // The next step to 0.9 gives 0 and 0: not met. It is met again on passing 1.75.
        double before = std::floor(m_current.previous + kEpsilon - e);
        return now >= 0 && now > before;
    }
    return m_current.progress + kEpsilon >= e;
}

bool AnimationStateMachine::TryTransitions() {
    // The first transition that fits wins, so the order set by Compile is the priority, and at
    // most one is taken per call.
    for (const Transition& t : m_transitions) {
        if (t.from >= 0 && t.from != m_current.state) continue;
        // Without this, an any-state transition on a boolean that stays true would restart its
        // target again and again.
        if (t.from < 0 && t.to == m_current.state && !t.toSelf) continue;
        if (!ConditionsHold(t) || !ExitTimeReached(t)) continue;
        // Done only once the transition is certain to be taken: a trigger whose exit time is still
        // to come must stay set.
        for (const Condition& c : t.conditions) {
            ParameterValue& p = m_parameters[static_cast<std::size_t>(c.parameter)];
            if (p.kind == AnimationParameterKind::Trigger) p.on = false;  // consumed
        }
        Enter(t.to, t.duration, 0);
        return true;
    }
    return false;
}

// --- playing -----------------------------------------------------------------------------------

void AnimationStateMachine::Step(Playback& p, double seconds, std::vector<PendingEvent>& events) {
    const AnimationState& state = m_bound->states[static_cast<std::size_t>(p.state)];
    const AnimationClip* clip = state.clip.Get();
    // A state without a clip counts as one second long, so exit times work there too.
    const double length = clip ? clip->length : 1.0;
    const bool loop = clip && clip->loop && length > 0;
    // An infinite or NaN speed holds the state still instead of spoiling progress for good.
    const double speed = std::isfinite(state.speed) ? state.speed : 0.0;

    p.previous = p.progress;
    if (length > 0) {
        // The sign of the speed is left to the sampling, so progress only grows: 0.1 s at speed -2
        // in a clip of 4 s adds 0.1 * 2 / 4 = 0.05.
        p.progress += seconds * std::fabs(speed) / length;
    } else if (speed != 0) {
        // A clip with no length is over as soon as it plays, which also meets an exit time of 1.
        p.progress = std::max(p.progress, 1.0);
    }

    if (clip && !clip->events.empty()) {
        // Each event sits at one point of normalised time per loop; a point is called in the step
        // whose window (previous, progress] holds it. The first step after entry also takes the
        // point it starts on, so an event at the very start (or, backwards, at the end) is called.
        const double lo = p.previous + (p.fresh ? -kEpsilon : kEpsilon);
        const double hi = p.progress + kEpsilon;
        const std::size_t first = events.size();
        const Ref<AnimationClip> clipRef(const_cast<AnimationClip*>(clip));
        for (std::size_t i = 0; i < clip->events.size(); ++i) {
            // Event times past the end are clamped to it. Played backwards, an event at a quarter
            // of the clip is met at 0.75.
            double f = length > 0 ? math::Clamp01(clip->events[i].time / static_cast<float>(length)) : 0.0;
            if (speed < 0) f = 1.0 - f;
            if (!loop) {
                if (f > lo && f <= hi) events.push_back({clipRef, i, f});
                continue;
            }
            // Finds the loops k for which k + f lies in the window. With f = 0.25 and a window
            // from 0.9 to 2.3, k runs from 1 to 2, giving 1.25 and 2.25. The floor of 0 stops an
            // event at the clip's end from being called on entry as if a loop had come before.
            double kmin = std::max(std::floor(lo - f) + 1, 0.0);
            double kmax = std::floor(hi - f);
            // Keeps the latest loops: if kmax is 1000, k starts at 937 at the earliest.
            kmin = std::max(kmin, kmax - kMaxLoopsPerStep + 1);
            for (double k = kmin; k <= kmax; k += 1) events.push_back({clipRef, i, k + f});
        }
        // Sorts only what this step added, leaving the source state's events ahead of the current
        // state's. The sort is stable, so events at one point keep their authored order.
        std::stable_sort(events.begin() + static_cast<std::ptrdiff_t>(first), events.end(),
                         [](const PendingEvent& a, const PendingEvent& b) { return a.point < b.point; });
    }
    p.fresh = false;
}

void AnimationStateMachine::SamplePose(const Playback& p, std::vector<Value>& values,
                                       std::vector<std::uint32_t>& stamps) {
    const AnimationClip* clip = ClipOf(p.state);
    if (!clip) return;
    const StateTracks& st = m_stateTracks[static_cast<std::size_t>(p.state)];
    const AnimationState& state = m_bound->states[static_cast<std::size_t>(p.state)];
    const double length = clip->length;
    double phase = 1.0;
    // A looping clip uses the fraction of progress, so 2.0 is its start again; any other clip
    // holds its last pose after 1.
    if (length > 0) phase = clip->loop ? p.progress - std::floor(p.progress) : std::min(p.progress, 1.0);
    // Mirrors time for backward play: at progress 0.25 in a clip of 2 s the phase is 0.75 and the
    // sample is taken at 1.5 s.
    if (state.speed < 0) phase = 1.0 - phase;
    const float time = length > 0 ? static_cast<float>(phase * length) : 0.0f;
    for (std::size_t i = 0; i < st.bindings.size(); ++i) {
        int b = st.bindings[i];
        if (b < 0) continue;
        const Binding& binding = m_bindings[static_cast<std::size_t>(b)];
        const bool rotation = binding.target == AnimationTrackTarget::LocalRotation;
        const bool step = binding.target == AnimationTrackTarget::Field && binding.field.step;
        // The stamp is set only if the track gave a value; otherwise the slot's old contents stay
        // and are ignored.
        if (clip->tracks[i].Sample(time, binding.width, step, rotation,
                                   values[static_cast<std::size_t>(b)].data()))
            stamps[static_cast<std::size_t>(b)] = m_stamp;
    }
}

void AnimationStateMachine::ApplyPose() {
    // A clip edited or swapped since binding: bind again rather than read past its tracks.
    auto stale = [this](const Playback& p) {
        if (p.state < 0) return false;
        const StateTracks& st = m_stateTracks[static_cast<std::size_t>(p.state)];
        const AnimationClip* clip = ClipOf(p.state);
        // Only the clip's identity and its number of tracks are compared, so tracks retargeted in
        // place need a call to Rebind.
        return st.clipId != (clip ? clip->GetInstanceId() : 0) ||
               st.trackCount != (clip ? clip->tracks.size() : 0);
    };
    // The count is tested first because stale indexes m_stateTracks by state.
    if (m_stateTracks.size() != m_bound->states.size() || stale(m_current) || (m_blending && stale(m_source)))
        BindAll();

    // A new stamp makes older samples invalid without clearing the arrays. When the counter wraps
    // to 0, the stamps are reset so that very old ones cannot match again.
    if (++m_stamp == 0) {
        std::fill(m_stampA.begin(), m_stampA.end(), 0);
        std::fill(m_stampB.begin(), m_stampB.end(), 0);
        m_stamp = 1;
    }
    SamplePose(m_current, m_valuesB, m_stampB);
    if (!m_blending) {
        for (std::size_t b = 0; b < m_bindings.size(); ++b)
            if (m_stampB[b] == m_stamp) Write(m_bindings[b], m_valuesB[b].data());
        return;
    }
    SamplePose(m_source, m_valuesA, m_stampA);
    // Weight of the state being entered: 0.05 s into a fade of 0.2 s gives 0.25. The elapsed time
    // already includes this frame.
    const float w =
        m_blendDuration > 0 ? math::Clamp01(static_cast<float>(m_blendElapsed / m_blendDuration)) : 1.0f;
    for (std::size_t b = 0; b < m_bindings.size(); ++b) {
        const bool hasA = m_stampA[b] == m_stamp, hasB = m_stampB[b] == m_stamp;
        Binding& binding = m_bindings[b];
        if (hasA && hasB) {
            Value mixed{};
            const Value& a = m_valuesA[b];
            const Value& v = m_valuesB[b];
            if (binding.target == AnimationTrackTarget::LocalRotation) {
                Quat q = Quat::Slerp({a[0], a[1], a[2], a[3]}, {v[0], v[1], v[2], v[3]}, w);
                mixed = {q.x, q.y, q.z, q.w};
            } else if (binding.target == AnimationTrackTarget::Field && binding.field.step) {
                // Stepped fields have no values in between, so they change over halfway through
                // the fade.
                mixed = w < 0.5f ? a : v;
            } else {
                // Euler angles are blended here number by number: 350 and 10 meet at 180 halfway
                // and do not take the short way round as Slerp does.
                for (int i = 0; i < binding.width; ++i)
                    mixed[static_cast<std::size_t>(i)] = math::LerpUnclamped(a[i], v[i], w);
            }
            Write(binding, mixed.data());
        } else if (hasB) {
            // A property that only one of the two states animates is written at full strength,
            // without fading. If only the source has it, it keeps its last value when the fade
            // ends.
            Write(binding, m_valuesB[b].data());
        } else if (hasA) {
            Write(binding, m_valuesA[b].data());
        }
    }
}

void AnimationStateMachine::Write(Binding& b, const float* v) {
    if (b.target == AnimationTrackTarget::Field) {
        // Targets destroyed since binding give null here and are passed over.
        if (Component* c = b.component.Get()) anim_detail::WriteField(b.field, *c, v);
        return;
    }
    SceneObject* o = b.object.Get();
    if (!o) return;
    Transform& t = o->GetTransform();
    switch (b.target) {
        case AnimationTrackTarget::LocalPosition: t.SetLocalPosition({v[0], v[1], v[2]}); break;
        case AnimationTrackTarget::LocalRotation:
            t.SetLocalRotation(Quat{v[0], v[1], v[2], v[3]}.Normalized());
            break;
        // An Euler track and a LocalRotation track on one object are separate bindings that set
        // the same rotation; the one bound later is written last and wins.
        case AnimationTrackTarget::LocalEulerAngles: t.SetLocalRotation(Quat::Euler(v[0], v[1], v[2])); break;
        case AnimationTrackTarget::LocalScale: t.SetLocalScale({v[0], v[1], v[2]}); break;
        case AnimationTrackTarget::Field: break;
    }
}

void AnimationStateMachine::DispatchEvents() {
    if (m_events.empty()) return;
    // Taken out first: an operation may advance this machine again.
    std::vector<PendingEvent> events;
    events.swap(m_events);
    const std::uint32_t serial = m_stateSerial;
    // An operation may destroy this component, so self is tested before any member is read in the
    // next round.
    Ref<AnimationStateMachine> self(this);
    for (const PendingEvent& pending : events) {
        // Play() or a switch-off from an earlier operation ends this pass: the rest belonged to a
        // state that is no longer playing.
        if (!self || m_stateSerial != serial || !IsActiveAndEnabled()) break;
        const AnimationClip* clip = pending.clip.Get();
        // An earlier operation may have destroyed the clip or shortened its event list.
        if (!clip || pending.index >= clip->events.size()) continue;
        const AnimationEvent event = clip->events[pending.index];  // the call may edit the clip

        Component* target = nullptr;
        const OperationInfo* op = nullptr;
        // The first component in the object's order that has the operation receives the call;
        // others with the same operation do not.
        for (const auto& c : Owner().Components()) {
            if ((op = c->Type().FindOperation(event.operation))) {
                target = c.get();
                break;
            }
        }
        // A lambda, so the text is put together only when a warning is really logged.
        auto where = [&] {
            return "Animation event '" + event.operation + "' of clip '" + clip->GetName() + "' at " +
                   anim_detail::FormatNumber(event.time) + " s on '" + Owner().GetName() + "'";
        };
        if (!op) {
            if (FirstWarning("event:" + event.operation))
                log::Warning(where() + ": no component of the object has that operation");
            continue;
        }
        // Kinds are compared only when both sides have one: an event without an argument may call
        // an operation that takes one, and the other way round.
        if (event.argument.kind != ArgumentKind::None && op->argument != ArgumentKind::None &&
            event.argument.kind != op->argument) {
            if (FirstWarning("argument:" + event.operation))
                log::Warning(where() + ": " + target->Type().Name() + "." + event.operation + " takes " +
                             ArgumentName(op->argument) + " argument, the event gives " +
                             ArgumentName(event.argument.kind));
            continue;
        }
        op->call(*target, event.argument);
    }
}

void AnimationStateMachine::Advance(float seconds) {
    if (!(seconds >= 0)) seconds = 0;  // also NaN
    if (!EnsureReady()) return;
    // Transitions come before the step, so a newly entered state already receives this frame's
    // time.
    if (!m_blending) TryTransitions();
    m_events.clear();
    // The state being left keeps playing and calling its events until the fade is over.
    if (m_blending) Step(m_source, seconds, m_events);
    Step(m_current, seconds, m_events);
    if (m_blending) m_blendElapsed += seconds;
    ApplyPose();
    // Cleared after the pose is applied, so the last frame of the fade is still written at weight
    // 1.
    if (m_blending && m_blendElapsed >= m_blendDuration) m_blending = false;
    // Has to stay last: operations then see the finished pose, and one of them may restart or
    // destroy this machine.
    DispatchEvents();
}

}  // namespace engine
