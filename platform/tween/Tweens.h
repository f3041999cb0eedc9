#pragma once
// The tween engine module: every running tween of one engine, advanced at step 8 of the frame.
//
// Timing. A tween advances once per frame by the frame's scaled delta (the default) or by its
// real delta (SetRealTime). It does not advance in the frame it was created in: a tween made in
// a frame hook of frame N first moves at frame N + 1, so a 1 s tween reaches its end exactly
// 1 s of (scaled or real) time after it was made. A zero-length tween ends at the next advance,
// even while the time scale is 0.
//
// Handles. Tween and Sequence are small values (slot + unique id). Once a tween has finished,
// been completed or killed, every handle to it reads dead, and a later tween that reuses the
// slot is never reached through an old handle. Operations on a dead handle do nothing.
//
// Targets. A tween may carry a target object (shakes and fades set it themselves). When the
// target has been destroyed the tween dies quietly at its next advance or completion: no setter,
// no callback, no log line.
//
// Callbacks (setters, completion callbacks, sequence callbacks) may create, complete or kill
// tweens, their own included; storage is only released when no callback is running.
// Main thread only.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/tween/Easing.h"

namespace engine {

class Tweens;

/// Settings of a position or rotation shake.
struct ShakeSettings {
    float duration = 1;     // seconds
    float strength = 1;     // largest offset: world units (position) or degrees (rotation)
    int vibrato = 10;       // direction changes per second
    float randomness = 90;  // degrees [0, 180] by which each swing may deviate from straight back
    bool snapping = false;  // offsets rounded to whole units (or whole degrees)
    bool fadeOut = true;    // swings shrink linearly to 0 over the duration
};

/// Handle of a tween or sequence. Default-constructed handles are dead.
class Tween {
public:
    Tween() = default;

    /// True from creation until the tween finishes, is completed or is killed.
    bool IsRunning() const;
    /// Jumps to the end value and applies it; `withCallbacks` also runs the completion callbacks
    /// (and, for a sequence, its appended callbacks). The handle reads dead afterwards.
    void Complete(bool withCallbacks = true) const;
    /// Stops without applying anything more; no callbacks run.
    void Kill() const;

    /// Curve of a float tween or fade (default: kDefaultEase). Shakes and sequences ignore it.
    Tween& SetEase(Ease ease);
    /// Runs on unscaled (real) time instead of scaled time.
    Tween& SetRealTime(bool realTime = true);
    /// The object the tween works on: it dies quietly once that object is destroyed, and
    /// CompleteAll/KillAll of the object reach it.
    Tween& SetTarget(const Object& target);
    /// Adds a callback run once when the tween finishes or is completed with callbacks.
    Tween& OnComplete(std::function<void()> callback);

    /// Seconds of (scaled or real) time advanced so far; 0 for a dead handle.
    float Elapsed() const;
    /// Total length in seconds (a sequence: the sum of its steps); 0 for a dead handle.
    float Duration() const;

    bool operator==(const Tween& o) const { return m_slot == o.m_slot && m_id == o.m_id; }

protected:
    friend class Tweens;
    Tween(std::uint32_t slot, std::uint64_t id) : m_slot(slot), m_id(id) {}
    static Tweens* Module();

    std::uint32_t m_slot = 0;
    std::uint64_t m_id = 0;  // 0: no tween; ids are unique for the process run
};

/// Handle of a sequence: steps that run one after another. A tween step starts (reads its
/// getter) when the sequence reaches it; time left over when a step ends carries into the next.
class Sequence : public Tween {
public:
    Sequence() = default;

    /// Appends a running tween, which from now on advances only as a step of this sequence.
    /// Dead handles, the sequence itself and tweens already in a sequence are refused (logged).
    Sequence& Append(const Tween& tween);
    /// Appends a callback, run when the sequence reaches it.
    Sequence& AppendCallback(std::function<void()> callback);
    /// Appends a pause of `seconds`.
    Sequence& AppendInterval(float seconds);

private:
    friend class Tweens;
    using Tween::Tween;
};

class Tweens final : public EngineModule {
public:
    explicit Tweens(Engine& engine);
    ~Tweens() override;

    int Order() const override { return -10; }  // before animation state machines in step 8
    void Advance() override;

    /// A float tween: at its first advance it reads `getter` (none: 0) as its start value, then
    /// passes start + (end - start) × ease(progress) to `setter` every frame, and exactly
    /// `endValue` when it ends. `duration` in seconds; negative values are taken as 0.
    Tween To(std::function<float()> getter, std::function<void(float)> setter, float endValue,
             float duration);
    /// The same with a target (see SetTarget).
    Tween To(const Object& target, std::function<float()> getter, std::function<void(float)> setter,
             float endValue, float duration);
    /// Tweens a float field of `target`, found by its registered name in the field registry.
    /// A missing or non-float field logs a warning and gives a dead handle.
    Tween ToField(Object& target, std::string_view field, float endValue, float duration);
    /// Fades the registered float field "alpha" of `group` (a canvas group, or any component
    /// with such a field) to `endAlpha`.
    Tween Fade(Object& group, float endAlpha, float duration);

    /// Shakes the transform's local position around where it is, adding offsets that swing in
    /// seeded random directions and return to 0 at the end; other movement keeps working.
    /// The target is the transform's scene object.
    Tween ShakePosition(Transform& transform, const ShakeSettings& settings);
    /// Shakes the local rotation by Euler-angle offsets in degrees, in the same way.
    Tween ShakeRotation(Transform& transform, const ShakeSettings& settings);

    /// A new, empty sequence (it ends at its first advance unless steps are appended).
    Sequence NewSequence();

    /// Completes every running tween whose target is `target` (sequences: whose own target is),
    /// in order of creation. Returns how many.
    int CompleteAll(const Object& target, bool withCallbacks = true);
    int CompleteAll(const Transform& transform, bool withCallbacks = true);
    /// Kills every running tween whose target is `target`. Returns how many.
    int KillAll(const Object& target);
    int KillAll(const Transform& transform);
    /// Kills every tween of this engine.
    int KillAll();
    /// Tweens and sequences currently running (steps inside sequences included).
    std::size_t RunningCount() const;

    // Handle operations (also reached through Tween's members).
    bool IsRunning(const Tween& t) const;
    void Complete(const Tween& t, bool withCallbacks);
    void Kill(const Tween& t);
    void SetEase(const Tween& t, Ease ease);
    void SetRealTime(const Tween& t, bool realTime);
    void SetTarget(const Tween& t, const Object& target);
    void OnComplete(const Tween& t, std::function<void()> callback);
    float Elapsed(const Tween& t) const;
    float Duration(const Tween& t) const;
    void Append(const Sequence& s, const Tween& step);
    void AppendCallback(const Sequence& s, std::function<void()> callback);
    void AppendInterval(const Sequence& s, float seconds);

private:
    enum class Kind : std::uint8_t { Float, ShakePosition, ShakeRotation, Sequence };
    struct Shake;
    struct Steps;
    struct Entry {
        std::uint64_t id = 0;  // 0: free slot
        Kind kind = Kind::Float;
        bool running = false;
        bool started = false;  // start value read
        bool realTime = false;
        bool hasTarget = false;
        bool inSequence = false;  // advanced by its sequence only
        bool completing = false;
        Ease ease = kDefaultEase;
        float duration = 0;
        double elapsed = 0;
        std::uint64_t createdFrame = 0;
        float startValue = 0;
        float endValue = 0;
        Ref<Object> target;
        std::function<float()> getter;
        std::function<void(float)> setter;
        std::vector<std::function<void()>> onComplete;
        std::unique_ptr<Shake> shake;
        std::unique_ptr<Steps> steps;
    };

    Entry* Resolve(const Tween& t);
    const Entry* Resolve(const Tween& t) const;
    Tween Create(Kind kind, float duration);
    Tween ShakeImpl(Kind kind, Transform& transform, const ShakeSettings& settings);
    bool TargetDead(const Entry& e) const { return e.hasTarget && !e.target; }
    /// Advances by `dt`; returns the time left over once it has ended (-1 while it runs).
    /// The entry may be finished or killed by the callbacks it runs.
    double AdvanceEntry(std::uint32_t slot, double dt);
    bool Alive(std::uint32_t slot, std::uint64_t id) const;
    void Apply(Entry& e, double elapsed);
    void Finish(std::uint32_t slot, bool withCallbacks);
    void CompleteEntry(std::uint32_t slot, bool withCallbacks);
    void KillEntry(std::uint32_t slot);
    void Release(std::uint32_t slot);
    void FlushReleased();
    bool Matches(const Entry& e, const Object* target) const;
    int ForTarget(const Object* target, bool complete, bool withCallbacks);

    // While user code runs, released slots wait in m_released, so that no function object is
    // destroyed while it executes.
    struct CallScope {
        explicit CallScope(Tweens& t) : tweens(t) { ++tweens.m_callDepth; }
        ~CallScope() {
            if (--tweens.m_callDepth == 0) tweens.FlushReleased();
        }
        Tweens& tweens;
    };

    // Entries live in fixed chunks, so references stay valid while callbacks add tweens.
    static constexpr std::size_t kChunk = 256;
    Entry& At(std::size_t slot) { return m_chunks[slot / kChunk][slot % kChunk]; }
    const Entry& At(std::size_t slot) const { return m_chunks[slot / kChunk][slot % kChunk]; }
    std::uint32_t Grow();

    Engine& m_engine;
    std::vector<std::unique_ptr<Entry[]>> m_chunks;
    std::size_t m_size = 0;  // slots in use or free
    std::vector<std::uint32_t> m_free;
    std::vector<std::uint32_t> m_released;
    std::size_t m_running = 0;
    int m_callDepth = 0;
};

}  // namespace engine
