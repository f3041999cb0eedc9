/*
 * Runs tweens, shakes and sequences out of slots in fixed chunks, addressed by handles that pair a
 * slot with a unique id. Advance walks the slots once per frame and moves each top-level entry
 * through AdvanceEntry, which writes values with Apply and ends entries with Finish; sequences
 * drive their own steps and pass leftover time along. Setters, getters and callbacks may create,
 * complete or kill any tween, so the code checks Alive again after calling them. For the same
 * reason, Release only queues a slot while m_callDepth is above zero, and FlushReleased clears it
 * later.
 */
#include "platform/tween/Tweens.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <utility>

#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/core/TypeInfo.h"
#include "platform/core/ValueType.h"

namespace engine {
namespace {

// Frame deltas are floats: 50 frames of 0.02f add up to a hair under 1 s. A tween counts as
// ended within this many seconds of its length, so fixed-step runs end on the expected frame.
constexpr double kEndTolerance = 1e-5;

// Starts at 1 because Resolve treats id 0 as an empty handle. The counter is shared by all modules
// in the process, so a handle kept from one engine cannot match an entry of another.
std::atomic<std::uint64_t> g_nextId{1};

// An even height plus an even angle spreads directions evenly over the sphere; for z = 0.6 the
// circle radius r is 0.8. The max keeps rounding from putting a negative number under the root.
Vec3 RandomUnit(Random& rng) {
    float z = rng.Range(-1.0f, 1.0f);
    float phi = rng.Range(0.0f, 2 * math::kPi);
    float r = std::sqrt(std::max(0.0f, 1 - z * z));
    return {r * std::cos(phi), r * std::sin(phi), z};
}

Vec3 Round(Vec3 v) { return {std::round(v.x), std::round(v.y), std::round(v.z)}; }

}  // namespace

struct Tweens::Shake {
    ShakeSettings settings;
    std::vector<Vec3> points;  // the swing targets; a last segment returns to 0
    Vec3 applied;              // offset currently added to the transform
};

// The work list of a sequence. A Tween step uses slot and id, a Callback step uses callback, and
// an Interval step uses interval and elapsed.
struct Tweens::Steps {
    enum class Kind : std::uint8_t { Tween, Callback, Interval };
    struct Step {
        Kind kind = Kind::Interval;
        std::uint32_t slot = 0;
        std::uint64_t id = 0;
        std::function<void()> callback;
        float interval = 0;
        double elapsed = 0;
    };
    std::vector<Step> steps;
    // Index of the step in progress; those before it are done. The sequence ends when this reaches
    // the size of the list.
    std::size_t current = 0;
};

// --- handles -------------------------------------------------------------------------------

Tweens* Tween::Module() {
    // Looked up on every call rather than stored in the handle, so a handle that outlives the
    // engine or the module finds null and its calls do nothing.
    Engine* e = Engine::TryGet();
    return e ? e->FindModule<Tweens>() : nullptr;
}

bool Tween::IsRunning() const {
    Tweens* m = Module();
    return m && m->IsRunning(*this);
}
void Tween::Complete(bool withCallbacks) const {
    if (Tweens* m = Module()) m->Complete(*this, withCallbacks);
}
void Tween::Kill() const {
    if (Tweens* m = Module()) m->Kill(*this);
}
// Returns the handle even when the tween has ended, so chained settings still compile and run but
// change nothing.
Tween& Tween::SetEase(Ease ease) {
    if (Tweens* m = Module()) m->SetEase(*this, ease);
    return *this;
}
Tween& Tween::SetRealTime(bool realTime) {
    if (Tweens* m = Module()) m->SetRealTime(*this, realTime);
    return *this;
}
Tween& Tween::SetTarget(const Object& target) {
    if (Tweens* m = Module()) m->SetTarget(*this, target);
    return *this;
}
Tween& Tween::OnComplete(std::function<void()> callback) {
    if (Tweens* m = Module()) m->OnComplete(*this, std::move(callback));
    return *this;
}
float Tween::Elapsed() const {
    Tweens* m = Module();
    return m ? m->Elapsed(*this) : 0.0f;
}
float Tween::Duration() const {
    Tweens* m = Module();
    return m ? m->Duration(*this) : 0.0f;
}

Sequence& Sequence::Append(const Tween& tween) {
    if (Tweens* m = Module()) m->Append(*this, tween);
    return *this;
}
Sequence& Sequence::AppendCallback(std::function<void()> callback) {
    if (Tweens* m = Module()) m->AppendCallback(*this, std::move(callback));
    return *this;
}
Sequence& Sequence::AppendInterval(float seconds) {
    if (Tweens* m = Module()) m->AppendInterval(*this, seconds);
    return *this;
}

// --- module --------------------------------------------------------------------------------

Tweens::Tweens(Engine& engine) : m_engine(engine) {}
// Defined here because destroying entries needs the full types Shake and Steps, which exist only
// in this file.
Tweens::~Tweens() = default;

// Adds a chunk only when the last one is full. Existing chunks stay where they are, so an Entry
// reference survives a callback that creates more tweens.
std::uint32_t Tweens::Grow() {
    if (m_size % kChunk == 0) m_chunks.push_back(std::make_unique<Entry[]>(kChunk));
    return static_cast<std::uint32_t>(m_size++);
}

// Slots are reused, so the id must match as well: an old handle whose slot now holds a newer tween
// gives null, as does one whose tween has ended but is not cleared yet.
Tweens::Entry* Tweens::Resolve(const Tween& t) {
    if (t.m_id == 0 || t.m_slot >= m_size) return nullptr;
    Entry& e = At(t.m_slot);
    return e.id == t.m_id && e.running ? &e : nullptr;
}

const Tweens::Entry* Tweens::Resolve(const Tween& t) const { return const_cast<Tweens*>(this)->Resolve(t); }

// The check to repeat after any user function has run, using an id copied beforehand.
bool Tweens::Alive(std::uint32_t slot, std::uint64_t id) const {
    return slot < m_size && At(slot).id == id && At(slot).running;
}

// Takes the most recently freed slot before growing. Release has already reset a freed entry, so
// only the fields that differ from the defaults are set here.
Tween Tweens::Create(Kind kind, float duration) {
    std::uint32_t slot;
    if (!m_free.empty()) {
        slot = m_free.back();
        m_free.pop_back();
    } else {
        slot = Grow();
    }
    Entry& e = At(slot);
    e.id = g_nextId.fetch_add(1, std::memory_order_relaxed);
    e.kind = kind;
    e.running = true;
    e.duration = duration > 0 ? duration : 0.0f;  // also NaN
    // Advance skips entries carrying the current frame number, so a tween created in frame 10 gets
    // its first time step in frame 11.
    e.createdFrame = m_engine.GetTime().FrameCount();
    ++m_running;
    return Tween(slot, e.id);
}

// The getter is not called here. It runs when the tween first advances or is completed, so the
// start value is the one current at that moment.
Tween Tweens::To(std::function<float()> getter, std::function<void(float)> setter, float endValue,
                 float duration) {
    Tween t = Create(Kind::Float, duration);
    Entry& e = At(t.m_slot);
    e.getter = std::move(getter);
    e.setter = std::move(setter);
    e.endValue = endValue;
    return t;
}

Tween Tweens::To(const Object& target, std::function<float()> getter, std::function<void(float)> setter,
                 float endValue, float duration) {
    Tween t = To(std::move(getter), std::move(setter), endValue, duration);
    SetTarget(t, target);
    return t;
}

Tween Tweens::ToField(Object& target, std::string_view field, float endValue, float duration) {
    const TypeInfo& type = target.Type();
    const FieldInfo* info = type.FindField(field);
    if (!info || info->Type().Kind() != ValueKind::Number || info->Type().IsInteger()) {
        log::Warning("Tween: " + type.Name() + " '" + target.GetName() + "' has no float field '" +
                     std::string(field) + "'; nothing is tweened");
        // The empty handle has no entry, so later calls on it are ignored.
        return {};
    }
    // Objects never move in memory and the tween dies with its target, so the field's address
    // stays valid for as long as the setter can be called.
    const TypeInfo* owner = type.FieldOwner(field);
    // The field's address is worked out from the type that declares it, which can be a base at
    // another address than the object itself, hence the cast to the owner first.
    void* base = (owner ? owner : &type)->Cast(static_cast<void*>(&target));
    void* address = info->Address(base);
    const ValueType* value = &info->Type();
    return To(
        target, [address, value] { return static_cast<float>(value->GetNumber(address)); },
        [address, value](float v) { value->SetNumber(address, v); }, endValue, duration);
}

Tween Tweens::Fade(Object& group, float endAlpha, float duration) {
    return ToField(group, "alpha", endAlpha, duration);
}

Tween Tweens::ShakePosition(Transform& transform, const ShakeSettings& settings) {
    return ShakeImpl(Kind::ShakePosition, transform, settings);
}

Tween Tweens::ShakeRotation(Transform& transform, const ShakeSettings& settings) {
    return ShakeImpl(Kind::ShakeRotation, transform, settings);
}

Tween Tweens::ShakeImpl(Kind kind, Transform& transform, const ShakeSettings& settings) {
    // An infinite or NaN duration becomes 0, which also keeps the swing count below finite.
    Tween t = Create(kind, std::isfinite(settings.duration) ? settings.duration : 0.0f);
    Entry& e = At(t.m_slot);
    // The target is the scene object and not the transform, which is what CompleteAll and KillAll
    // look for when given a transform.
    e.target = Ref<Object>(&transform.Owner());
    e.hasTarget = true;
    e.shake = std::make_unique<Shake>();
    Shake& s = *e.shake;
    s.settings = settings;
    s.settings.randomness = math::Clamp(settings.randomness, 0.0f, 180.0f);
    // vibrato counts swings per second: 15 over 0.75 s is 11.25, rounded to 11. The clamp keeps at
    // least one swing for very short shakes and bounds the list at 10000.
    const float swings = static_cast<float>(std::max(0, settings.vibrato)) * e.duration;
    const int n = std::clamp(static_cast<int>(std::lround(swings)), 1, 10000);
    Random& rng = m_engine.GetRandom();
    Vec3 dir = RandomUnit(rng);
    if (dir == Vec3::Zero()) dir = Vec3::Up();
    s.points.reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        if (i > 0) {
            // Swing back the way it came, turned by up to `randomness` degrees.
            Vec3 back = -dir;
            // The axis is perpendicular to the swing, so the turn equals the full angle. A random
            // vector parallel to the swing gives no axis; Right is tried next, and Up serves when
            // the swing lies along Right.
            Vec3 axis = Vec3::Cross(back, RandomUnit(rng)).Normalized();
            if (axis == Vec3::Zero()) axis = Vec3::Cross(back, Vec3::Right()).Normalized();
            if (axis == Vec3::Zero()) axis = Vec3::Up();
            float angle = rng.Range(-s.settings.randomness, s.settings.randomness);
            dir = (Quat::AngleAxis(angle, axis) * back).Normalized();
        }
        // Fades in even steps: with four swings the factors are 1, 0.75, 0.5 and 0.25.
        float fade = settings.fadeOut ? static_cast<float>(n - i) / static_cast<float>(n) : 1.0f;
        s.points.push_back(dir * (settings.strength * fade));
    }
    return t;
}

// Starts with no steps and no length; each append adds its own. A sequence still empty when it
// first advances finishes at once.
Sequence Tweens::NewSequence() {
    Tween t = Create(Kind::Sequence, 0);
    At(t.m_slot).steps = std::make_unique<Steps>();
    return Sequence(t.m_slot, t.m_id);
}

// --- settings ------------------------------------------------------------------------------

bool Tweens::IsRunning(const Tween& t) const { return Resolve(t) != nullptr; }

// Only float tweens read the ease, in Advance and Apply. A change halfway takes effect at the next
// step, so the value can jump.
void Tweens::SetEase(const Tween& t, Ease ease) {
    if (Entry* e = Resolve(t)) e->ease = ease;
}

// Has no effect on a step inside a sequence, because steps receive time from their sequence, whose
// own setting decides.
void Tweens::SetRealTime(const Tween& t, bool realTime) {
    if (Entry* e = Resolve(t)) e->realTime = realTime;
}

void Tweens::SetTarget(const Tween& t, const Object& target) {
    if (Entry* e = Resolve(t)) {
        e->target = Ref<Object>(const_cast<Object*>(&target));
        e->hasTarget = true;
    }
}

// Empty functions are dropped here because Finish calls each stored one without checking. They run
// in the order they were added.
void Tweens::OnComplete(const Tween& t, std::function<void()> callback) {
    if (!callback) return;
    if (Entry* e = Resolve(t)) e->onComplete.push_back(std::move(callback));
}

float Tweens::Elapsed(const Tween& t) const {
    const Entry* e = Resolve(t);
    return e ? static_cast<float>(e->elapsed) : 0.0f;
}

float Tweens::Duration(const Tween& t) const {
    const Entry* e = Resolve(t);
    return e ? e->duration : 0.0f;
}

void Tweens::Append(const Sequence& s, const Tween& step) {
    Entry* seq = Resolve(s);
    if (!seq || seq->kind != Kind::Sequence) return;
    Entry* child = Resolve(step);
    if (!child || child == seq || child->inSequence) {
        log::Warning(
            "Tween: a sequence step must be a running tween that is not in a sequence yet; step ignored");
        return;
    }
    // From here Advance and the lookups by target pass over the child; only the sequence moves it.
    child->inSequence = true;
    // The sequence takes over the first live target among its steps, so that completing or killing
    // by target still reaches them through the sequence.
    if (!seq->hasTarget && child->hasTarget && child->target) {
        seq->target = child->target;
        seq->hasTarget = true;
    }
    Steps::Step st;
    st.kind = Steps::Kind::Tween;
    st.slot = step.m_slot;
    st.id = step.m_id;
    seq->steps->steps.push_back(std::move(st));
    // This sum is for Duration(). The end of a sequence is decided by running out of steps, not by
    // this length.
    seq->duration += child->duration;
}

void Tweens::AppendCallback(const Sequence& s, std::function<void()> callback) {
    Entry* seq = Resolve(s);
    if (!seq || seq->kind != Kind::Sequence || !callback) return;
    Steps::Step st;
    st.kind = Steps::Kind::Callback;
    st.callback = std::move(callback);
    seq->steps->steps.push_back(std::move(st));
}

void Tweens::AppendInterval(const Sequence& s, float seconds) {
    Entry* seq = Resolve(s);
    if (!seq || seq->kind != Kind::Sequence) return;
    Steps::Step st;
    st.kind = Steps::Kind::Interval;
    // Negative and NaN waits become 0, since the comparison is false for both.
    st.interval = seconds > 0 ? seconds : 0.0f;
    seq->steps->steps.push_back(std::move(st));
    seq->duration += st.interval;
}

// --- advancing -----------------------------------------------------------------------------

void Tweens::Advance() {
    CallScope scope(*this);
    const Time& time = m_engine.GetTime();
    const std::uint64_t frame = time.FrameCount();
    const double scaled = time.Delta();
    const double real = time.RealDelta();
    // Tweens created while this runs (in slots beyond n, or in freed slots) carry this frame's
    // number and wait for the next frame.
    const std::size_t n = m_size;
    for (std::size_t base = 0; base < n; base += kChunk) {
        Entry* chunk = m_chunks[base / kChunk].get();
        const std::size_t count = std::min(kChunk, n - base);
        for (std::size_t j = 0; j < count; ++j) {
            Entry& e = chunk[j];
            // Steps are skipped because their sequence advances them; moving them here too would
            // count the time twice.
            if (!e.running || e.inSequence || e.createdFrame == frame) continue;
            const double dt = e.realTime ? real : scaled;
            // The common case inline: a started float tween without a target, not ending now.
            // Its setter may end it; the entry's storage outlives this walk either way.
            if (e.kind == Kind::Float && e.started && !e.hasTarget &&
                e.elapsed + dt < static_cast<double>(e.duration) - kEndTolerance) {
                e.elapsed += dt;
                if (e.setter) {
                    // Halfway from 0 to 10 with OutQuad, p is 0.75 and the setter gets 7.5.
                    float p = Evaluate(e.ease, static_cast<float>(e.elapsed / e.duration));
                    e.setter(e.startValue + (e.endValue - e.startValue) * p);
                }
                continue;
            }
            AdvanceEntry(static_cast<std::uint32_t>(base + j), dt);
        }
    }
}

// Writes the value for a given elapsed time but never ends the entry; callers do that after
// checking that the setter has not already done so.
void Tweens::Apply(Entry& e, double elapsed) {
    // An ended tween gets endValue itself, free of rounding. A zero-length tween counts as ended
    // at elapsed 0, so the divisions by its duration are not reached.
    const bool ended = elapsed >= static_cast<double>(e.duration) - kEndTolerance;
    switch (e.kind) {
        case Kind::Float: {
            if (!e.setter) return;
            float value = e.endValue;
            if (!ended) {
                float p = Evaluate(e.ease, static_cast<float>(elapsed / e.duration));
                value = e.startValue + (e.endValue - e.startValue) * p;
            }
            CallScope scope(*this);
            e.setter(value);
            return;
        }
        case Kind::ShakePosition:
        case Kind::ShakeRotation: {
            auto* owner = static_cast<SceneObject*>(e.target.Get());
            if (!owner) return;
            Shake& s = *e.shake;
            Vec3 offset;
            if (!ended) {
                const std::size_t n = s.points.size();
                // There is one segment more than there are points, for the way back to zero. With
                // 3 points over 1 s a segment is 0.25 s; at 0.6 s k is 2 and f is 0.4, between
                // points[1] and points[2].
                const double segment = e.duration / static_cast<double>(n + 1);
                std::size_t k = std::min(n, static_cast<std::size_t>(elapsed / segment));
                float f = static_cast<float>((elapsed - static_cast<double>(k) * segment) / segment);
                Vec3 from = k == 0 ? Vec3::Zero() : s.points[k - 1];
                Vec3 to = k < n ? s.points[k] : Vec3::Zero();
                offset = Vec3::Lerp(from, to, f);
                if (s.settings.snapping) offset = Round(offset);
            }
            Transform& tr = owner->GetTransform();
            if (e.kind == Kind::ShakePosition) {
                // Swaps the previous offset for the new one instead of restoring a saved position,
                // so movement by other code during the shake is kept. At 10.3 with 0.3 applied, a
                // new offset of -0.2 gives 9.8.
                tr.SetLocalPosition(tr.LocalPosition() - s.applied + offset);
            } else {
                // Same exchange for rotation: the old offset was multiplied on the right, so its
                // inverse goes there first. Normalizing stops rounding errors from building up
                // over many frames.
                Quat undo = Quat::Inverse(Quat::Euler(s.applied));
                tr.SetLocalRotation((tr.LocalRotation() * undo * Quat::Euler(offset)).Normalized());
            }
            s.applied = offset;
            return;
        }
        case Kind::Sequence: return;
    }
}

// Returns the unused seconds (0 or more) when the entry has ended, -1 while it still runs, and -2
// when its target was gone. Sequences rely on these values to decide whether to go on to the next
// step.
double Tweens::AdvanceEntry(std::uint32_t slot, double dt) {
    Entry& e = At(slot);
    const std::uint64_t id = e.id;
    if (TargetDead(e)) {
        KillEntry(slot);
        return -2;  // died quietly
    }
    e.elapsed += dt;
    if (e.kind != Kind::Sequence) {
        // Reading the start value this late lets a step in a sequence begin from whatever the
        // steps before it left behind.
        if (e.kind == Kind::Float && !e.started) {
            e.started = true;
            if (e.getter) {
                CallScope scope(*this);
                float start = e.getter();
                if (!Alive(slot, id)) return 0;
                e.startValue = start;
            }
        }
        Apply(e, e.elapsed);
        if (!Alive(slot, id)) return 0;  // its setter completed or killed it
        if (e.elapsed < static_cast<double>(e.duration) - kEndTolerance) return -1;
        // A 0.5 s tween at 0.52 s hands 0.02 s to the next step, so sequences do not lose time at
        // step borders. The max covers ending slightly early within the tolerance.
        double left = std::max(0.0, e.elapsed - e.duration);
        Finish(slot, true);
        return left;
    }

    double remaining = dt;
    // One call can pass through several steps, as long as time remains or the next steps take
    // none.
    for (;;) {
        if (!Alive(slot, id)) return 0;
        Steps& st = *At(slot).steps;
        if (st.current >= st.steps.size()) {
            Finish(slot, true);
            return remaining;
        }
        Steps::Step& step = st.steps[st.current];
        switch (step.kind) {
            case Steps::Kind::Tween: {
                // Copied because user code run by the child may append to this sequence, which can
                // move the step list and leave step dangling.
                const std::uint32_t childSlot = step.slot;
                const std::uint64_t childId = step.id;
                if (!Alive(childSlot, childId)) {  // completed or killed on its own
                    ++st.current;
                    continue;
                }
                double r = AdvanceEntry(childSlot, remaining);
                if (!Alive(slot, id)) return 0;
                // Comparing doubles exactly works here, as -1 and -2 are returned as literals and
                // leftover time is not negative.
                if (r == -1) return -1;
                if (r == -2) {  // the step's target is gone: so is the rest of the sequence
                    KillEntry(slot);
                    return -2;
                }
                remaining = r;
                ++At(slot).steps->current;
                continue;
            }
            case Steps::Kind::Callback: {
                // The copy stays valid if the callback appends steps or ends the sequence. Moving
                // current first means that completing the sequence from inside the callback does
                // not run it a second time.
                std::function<void()> cb = step.callback;
                ++st.current;
                CallScope scope(*this);
                cb();
                continue;
            }
            case Steps::Kind::Interval: {
                // Waiting time adds up over frames: a 0.1 s interval at 0.09 s that receives 0.02
                // s ends with 0.01 s left for the next step.
                step.elapsed += remaining;
                if (step.elapsed < static_cast<double>(step.interval) - kEndTolerance) return -1;
                remaining = std::max(0.0, step.elapsed - step.interval);
                ++st.current;
                continue;
            }
        }
    }
}

// --- ending --------------------------------------------------------------------------------

void Tweens::Finish(std::uint32_t slot, bool withCallbacks) {
    Entry& e = At(slot);
    if (!e.running) return;
    // Cleared before the callbacks run, so they already see this tween as ended, and completing or
    // killing it from there does nothing.
    e.running = false;
    --m_running;
    // Moved out so that the list no longer depends on the entry, which is released before the
    // callbacks are called.
    std::vector<std::function<void()>> callbacks = std::move(e.onComplete);
    e.onComplete.clear();
    CallScope scope(*this);
    Release(slot);
    if (withCallbacks)
        for (auto& cb : callbacks) cb();
}

void Tweens::Complete(const Tween& t, bool withCallbacks) {
    if (Resolve(t)) CompleteEntry(t.m_slot, withCallbacks);
}

void Tweens::CompleteEntry(std::uint32_t slot, bool withCallbacks) {
    Entry& e = At(slot);
    const std::uint64_t id = e.id;
    if (!e.running || e.completing) return;  // a callback completing its own tween again
    if (TargetDead(e)) {
        KillEntry(slot);
        return;
    }
    // Blocks re-entry while the setter or a step's callback runs; without it, a callback
    // completing its own sequence would recurse.
    e.completing = true;
    CallScope scope(*this);
    if (e.kind != Kind::Sequence) {
        if (e.kind == Kind::Float && !e.started) {
            e.started = true;
            if (e.getter) {
                float start = e.getter();
                if (!Alive(slot, id)) return;
                e.startValue = start;
            }
        }
        e.elapsed = e.duration;
        // Writes the end value, or for a shake removes the offset still applied. The setter runs
        // even when callbacks are turned off.
        Apply(e, e.duration);
        if (!Alive(slot, id)) return;
        Finish(slot, withCallbacks);
        return;
    }
    for (;;) {
        if (!Alive(slot, id)) return;
        Steps& st = *At(slot).steps;
        if (st.current >= st.steps.size()) break;
        // Works on a copy with current already moved on, since a callback may append steps. Steps
        // added that way are completed too, because the loop reads the size again each time.
        Steps::Step step = st.steps[st.current];
        ++st.current;
        switch (step.kind) {
            case Steps::Kind::Tween:
                if (Alive(step.slot, step.id)) {
                    // As in AdvanceEntry, a step whose target is gone takes the rest of the
                    // sequence with it, and no completion callbacks of the sequence run.
                    if (TargetDead(At(step.slot))) {
                        KillEntry(slot);
                        return;
                    }
                    CompleteEntry(step.slot, withCallbacks);
                }
                break;
            case Steps::Kind::Callback:
                // Without callbacks the sequence's own callbacks are skipped too: completing a
                // fade-out quietly must not also run what it was meant to do at its end.
                if (withCallbacks) step.callback();
                break;
            case Steps::Kind::Interval: break;
        }
    }
    Finish(slot, withCallbacks);
}

void Tweens::Kill(const Tween& t) {
    if (Resolve(t)) KillEntry(t.m_slot);
}

// Stops without writing a value or running callbacks: a float stays where it was, and a shake
// leaves its current offset on the transform. Unfinished steps are killed along with their
// sequence.
void Tweens::KillEntry(std::uint32_t slot) {
    Entry& e = At(slot);
    if (!e.running) return;
    e.running = false;
    --m_running;
    if (e.kind == Kind::Sequence)
        for (const Steps::Step& st : e.steps->steps)
            if (st.kind == Steps::Kind::Tween && Alive(st.slot, st.id)) KillEntry(st.slot);
    Release(slot);
}

void Tweens::Release(std::uint32_t slot) {
    // Resetting the entry destroys its functions, one of which may be executing right now, so the
    // reset waits until no such call is in progress.
    if (m_callDepth > 0) {
        m_released.push_back(slot);
        return;
    }
    At(slot) = Entry{};
    m_free.push_back(slot);
}

void Tweens::FlushReleased() {
    // The list is taken out first because destroying captured objects may end further tweens and
    // add to m_released during the loop.
    std::vector<std::uint32_t> slots;
    slots.swap(m_released);
    for (std::uint32_t slot : slots) {
        At(slot) = Entry{};
        m_free.push_back(slot);
    }
}

// --- by target -----------------------------------------------------------------------------

bool Tweens::Matches(const Entry& e, const Object* target) const {
    // Steps are left out, so a sequence is handled as a whole rather than having its parts ended
    // separately.
    return e.running && !e.inSequence && e.hasTarget && e.target.Get() == target;
}

int Tweens::ForTarget(const Object* target, bool complete, bool withCallbacks) {
    if (!target) return 0;
    // Collected before anything is ended, so tweens that callbacks create for the same target are
    // left running.
    std::vector<std::pair<std::uint64_t, std::uint32_t>> found;
    for (std::size_t i = 0; i < m_size; ++i)
        if (Matches(At(i), target)) found.emplace_back(At(i).id, static_cast<std::uint32_t>(i));
    // Slot order is not creation order once slots are reused: id 31 may sit in slot 2 and id 20 in
    // slot 5. Sorting by id ends the older one first.
    std::sort(found.begin(), found.end());  // ids grow with creation
    CallScope scope(*this);
    int count = 0;
    for (const auto& [id, slot] : found) {
        if (!Alive(slot, id)) continue;  // ended by an earlier one's callbacks
        ++count;
        if (complete) {
            CompleteEntry(slot, withCallbacks);
        } else {
            KillEntry(slot);
        }
    }
    return count;
}

int Tweens::CompleteAll(const Object& target, bool withCallbacks) {
    return ForTarget(&target, true, withCallbacks);
}
int Tweens::CompleteAll(const Transform& transform, bool withCallbacks) {
    return ForTarget(&transform.Owner(), true, withCallbacks);
}
int Tweens::KillAll(const Object& target) { return ForTarget(&target, false, false); }
int Tweens::KillAll(const Transform& transform) { return ForTarget(&transform.Owner(), false, false); }

// Returns the number of top-level entries killed in the first pass; steps are not counted.
int Tweens::KillAll() {
    CallScope scope(*this);
    int count = 0;
    for (std::size_t i = 0; i < m_size; ++i) {
        if (At(i).running && !At(i).inSequence) {
            KillEntry(static_cast<std::uint32_t>(i));
            ++count;
        }
    }
    // Steps of sequences went with their sequences; anything left was orphaned.
    for (std::size_t i = 0; i < m_size; ++i)
        if (At(i).running) KillEntry(static_cast<std::uint32_t>(i));
    return count;
}

// Counts steps individually: a sequence of two running tweens adds three.
std::size_t Tweens::RunningCount() const { return m_running; }

}  // namespace engine
