#pragma once
// 3D physics: colliders (box, sphere, capsule; solid or trigger), kinematic bodies, trigger
// hooks, ray casts, sphere queries and the tap hook. Collision detection only, no dynamics.
// Bullet provides the shapes (with their margins), GJK for the shape pairs that need it, and
// the collision world that answers ray casts; overlaps and sphere queries search a grid of our
// own, built for many small moving colliders. None of Bullet's headers show here.
// docs/physics.md explains the choices and the measurements behind them.
//
// The physics step (Physics::PhysicsStep, step 4 of the frame, after the physics hooks):
//   1. pending move and rotate requests of kinematic bodies are carried out, bodies in order of
//      creation;
//   2. colliders whose object moved (Transform::Version), whose shape or body changed, or that
//      join now are brought up to date; the others cost nothing;
//   3. overlaps are found for every pair of colliders of which at least one is a trigger and
//      that do not belong to the same body. Two colliders overlap when the distance between
//      their shapes is 0 or less (touching counts); bounding boxes alone never count. Pairs of
//      which neither collider changed keep their state from the previous step;
//   4. trigger hooks: every enter of the step, then every stay, then every exit, each list in
//      order of the pair's colliders' creation. Each hook goes to the enabled components of the
//      collider's own object and, when the collider belongs to a body on another object, to
//      that body's object too; its argument is the other collider. The events are collected
//      first and handed out after detection, so hooks may create, switch off or destroy
//      colliders freely: an event whose collider left in the meantime is dropped.
// A collider that stops taking part (switched off, its object deactivated or destroyed) while
// it overlaps others leaves at once: the other side of each of its overlaps gets its exit hook
// right then, while the leaving collider can still be read. A collider joins overlap
// detection in the first physics step that begins after it starts taking part, so one made by
// a physics or trigger hook meets others in the next step, after its start hooks have run.
//
// Queries (ray casts, sphere overlaps) see every collider that takes part, placed where the
// last physics step, the last SyncTransforms() or its joining left it.
//
// Tap hook (Physics::AfterPhysics, step 5): a pointer press and release on the same collider,
// found by a ray from the main camera through the pointer, calls OnTap() on the enabled
// components of that collider's object. The pointer comes from a settable source (the input
// module by default); a settable predicate can report that the pointer is over the interface, which
// blocks taps.
//
// Everything here runs on the main thread. Same inputs give the same results: the step, the
// order of hooks and the order of query results are deterministic.
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

#include "platform/core/Core.h"
#include "platform/math/Ray.h"
#include "platform/physics/Collider.h"
#include "platform/physics/KinematicBody.h"

namespace engine {

class PhysicsWorld;

/// Bit i selects layer i (the object's layer, 0..31).
using LayerMask = std::uint32_t;
inline constexpr LayerMask kAllLayers = 0xFFFFFFFFu;
constexpr LayerMask LayerBit(int layer) { return layer >= 0 && layer < 32 ? (1u << layer) : 0u; }

/// Whether a query reports trigger colliders.
enum class QueryTriggers { Include, Ignore };

/// First collider along a ray.
struct RayHit {
    Collider* collider = nullptr;  // valid until the end of the frame
    Vec3 point;                    // world point where the ray meets the collider's surface
    Vec3 normal;                   // surface normal there, unit length
    float distance = 0;            // from the ray's origin to `point`, world units
};

/// The pointer as the tap hook needs it, sampled once per frame.
struct TapPointer {
    Vec2 position;          // pixels, origin bottom-left (see Camera.h)
    bool pressed = false;   // the primary button or first touch went down this frame
    bool released = false;  // ... went up this frame
};

/// Figures of the last physics step (the timings only with SetProfiling(true)).
struct PhysicsStepStats {
    double stepMicros = 0;       // the whole of PhysicsStep, hooks included
    double moveMicros = 0;       // carrying out body requests
    double syncMicros = 0;       // bringing changed colliders up to date
    double detectMicros = 0;     // finding the overlapping pairs and the events
    double dispatchMicros = 0;   // handing out the trigger hooks
    double shapeTestMicros = 0;  // exact shape tests within detection
    double bulletMicros = 0;     // the part of those left to Bullet's GJK
    int colliders = 0;           // registered colliders
    int movedColliders = 0;      // colliders brought up to date
    int broadphaseUpdates = 0;   // colliders that moved into other grid cells
    int candidatePairs = 0;      // neighbours looked at by the pair search
    int exactTests = 0;          // pairs given an exact shape test (quick exact accepts included)
    int gjkTests = 0;            // of those, the ones left to Bullet's GJK
    int touchingPairs = 0;       // overlapping pairs after the step
    int events = 0;              // trigger events handed out
};

/// The physics world of one engine, plugged into its frame (Engine::Module<Physics>()).
class Physics final : public EngineModule {
public:
    explicit Physics(Engine& engine);
    ~Physics() override;

    /// The physics module of the current engine, created on first use.
    static Physics& Get();

    void PhysicsStep() override;
    void AfterPhysics() override;

    /// First collider hit by `ray` within `maxDistance` (none: no limit) on the layers in
    /// `layers`. A ray that starts inside a collider does not hit that collider.
    std::optional<RayHit> CastRay(const Ray& ray, float maxDistance = std::numeric_limits<float>::infinity(),
                                  LayerMask layers = kAllLayers,
                                  QueryTriggers triggers = QueryTriggers::Include);
    /// Every collider overlapping the sphere (touching counts) on the layers in `layers`, in
    /// the order the colliders were created.
    std::vector<Collider*> OverlapSphere(Vec3 center, float radius, LayerMask layers = kAllLayers,
                                         QueryTriggers triggers = QueryTriggers::Include);
    /// Same, into `out` (cleared first) so that a caller can reuse its storage.
    void OverlapSphere(Vec3 center, float radius, std::vector<Collider*>& out, LayerMask layers = kAllLayers,
                       QueryTriggers triggers = QueryTriggers::Include);
    /// Brings every collider whose object moved since the last step up to date for queries.
    void SyncTransforms();

    // The tap hook's inputs. Physics knows neither the input, the interface nor the camera; the
    // application wires them (app/TapWiring.h). Until it does there are no taps.
    /// Pointer for the tap hook, sampled once per frame after the physics steps.
    void SetPointerSource(std::function<TapPointer()> source) { m_pointerSource = std::move(source); }
    /// Reports that the pointer is over an interface element; such presses and releases never
    /// tap. Unset: never over the interface.
    void SetPointerOverInterface(std::function<bool()> predicate) { m_overInterface = std::move(predicate); }
    /// The world ray through a screen point (pixels, origin bottom-left), or none when there is
    /// nothing to look through (no main camera): then nothing is tapped.
    void SetScreenRay(std::function<std::optional<Ray>(Vec2)> screenRay) {
        m_screenRay = std::move(screenRay);
    }
    /// Layers the tap ray can hit (default: all).
    void SetTapLayers(LayerMask layers) { m_tapLayers = layers; }

    const PhysicsStepStats& LastStepStats() const;
    /// Times the step's parts into LastStepStats (benchmarks).
    void SetProfiling(bool on);
    int ColliderCount() const;

private:
    friend class Collider;
    friend class KinematicBody;

    void Register(Collider& c);
    void Unregister(Collider& c);
    void Changed(Collider& c);
    void RegisterBody(KinematicBody& b);
    void UnregisterBody(KinematicBody& b);
    KinematicBody* BodyOf(const Collider& c) const;
    Collider* TapTarget(Vec2 pointer);

    std::unique_ptr<PhysicsWorld> m_world;
    std::function<TapPointer()> m_pointerSource;
    std::function<bool()> m_overInterface;
    std::function<std::optional<Ray>(Vec2)> m_screenRay;
    LayerMask m_tapLayers = kAllLayers;
    Ref<Collider> m_pressed;  // collider under the pointer when it went down
};

}  // namespace engine
