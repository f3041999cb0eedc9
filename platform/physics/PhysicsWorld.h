#pragma once
// Internal to the physics module: the Bullet collision world behind Physics, the colliders'
// proxies, the overlap bookkeeping and the trigger events. Include only from platform/physics.
//
// Data, by slot (one per registered collider; free slots are reused):
//   m_proxies   cold state: the collider, its transform and body, its Bullet object and shape
//               (behind pointers, so that Bullet's pointers stay valid when the array grows);
//   m_hot       what the pair loop reads: ids, flags, bounds (small, contiguous);
//   m_geometry  the world-space shape summary the exact tests use.
// m_contacts holds the overlapping pairs after the last step, sorted by pair key (the two
// colliders' instance ids, lower first: their creation order).
//
// A pair is tested again only when one of its colliders changed since the last step (moved,
// reshaped, re-bodied, joined); other pairs keep their state, so static colliders cost nothing
// per step. The broadphase hears of a moving collider only when it leaves the padded bounds it
// was last given; static colliders get no padding.
#include <btBulletCollisionCommon.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "platform/physics/Physics.h"
#include "platform/physics/ShapeTests.h"

namespace engine {

class PhysicsWorld {
public:
    explicit PhysicsWorld(Engine& engine);
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    void Register(Collider& c);
    void Unregister(Collider& c);
    void MarkShapeChanged(Collider& c);
    void RegisterBody(KinematicBody& b);
    void UnregisterBody(KinematicBody& b);
    KinematicBody* BodyOf(const Collider& c) const;

    /// The physics step: moves, updates, detection, trigger hooks.
    void Step();
    /// Brings changed colliders up to date; their pairs are tested again in the next step.
    void Sync();

    std::optional<RayHit> CastRay(const Ray& ray, float maxDistance, LayerMask layers, QueryTriggers triggers);
    void OverlapSphere(Vec3 center, float radius, std::vector<Collider*>& out, LayerMask layers,
                       QueryTriggers triggers);

    int ColliderCount() const { return m_liveProxies; }
    PhysicsStepStats stats;
    bool profiling = false;

private:
    enum Dirty : std::uint8_t { kShapeDirty = 1, kBodyDirty = 2, kReadd = 4 };
    enum HotFlags : std::uint8_t { kLive = 1, kTrigger = 2, kRetest = 4 };

    struct Proxy {
        Collider* collider = nullptr;  // null: free slot
        Transform* transform = nullptr;
        KinematicBody* body = nullptr;
        std::uint32_t serial = 0;    // registration serial: events of an earlier registration are stale
        std::uint32_t version = 0;   // transform version last synced
        std::uint64_t chain = 0;     // hash of the parent chain when the body was resolved
        std::uint8_t dirty = 0;      // Dirty bits
        Vec3 scale;                  // world scale the shape was built for
        Vec3 fatMin, fatMax;         // bounds last given to the broadphase
        // The shape in its own frame, as Bullet holds it.
        Vec3 coreHalf;               // box: core half extents
        float radius = 0;            // sphere and capsule radius; box margin
        float halfSegment = 0;       // capsule: half the distance between the cap centres
        int capsuleAxis = 1;
        std::unique_ptr<btCollisionObject> object;
        std::unique_ptr<btConvexShape> shape;
    };

    struct Hot {
        InstanceId id = 0;           // the collider's creation order
        InstanceId bodyId = 0;       // 0: no body; colliders of one body never pair
        std::uint64_t joinStep = 0;  // first physics step that detects its overlaps
        std::uint8_t flags = 0;      // HotFlags
        Vec3 min, max;               // bounds of the shape
    };

    struct Contact {
        std::uint64_t key = 0;
        int a = -1, b = -1;  // slots; `a` is the collider created first
        std::uint32_t serialA = 0, serialB = 0;
        std::uint8_t announced = 0;  // bit 0: side a had its enter hooks, bit 1: side b
        bool dead = false;           // one side left; its exits were handed out then
    };

    enum class Hook { Enter, Stay, Exit };

    struct OverlapFilter : btOverlapFilterCallback {
        PhysicsWorld* world = nullptr;
        bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override;
    };

    int SlotOf(const btBroadphaseProxy* proxy) const {
        const auto uid = static_cast<std::size_t>(proxy->m_uniqueId);
        return uid < m_uidSlot.size() ? m_uidSlot[uid] : -1;
    }
    bool Live(int slot, std::uint32_t serial) const {
        return slot >= 0 && slot < static_cast<int>(m_proxies.size()) && m_proxies[slot].collider &&
               m_proxies[slot].serial == serial;
    }

    void ResolveBody(int slot);
    static std::uint64_t ChainHash(const Transform& t);
    void BuildShape(int slot);
    void UpdatePose(int slot);
    void GiveBroadphaseBounds(int slot, bool force);
    void AddToBullet(int slot);
    void MarkRetest(int slot);
    void SyncOne(int slot);
    void Refresh(int slot);

    void ApplyBodyMoves();
    void Detect();
    void Dispatch();
    void Deliver(int slot, Collider& other, Hook hook);
    static void CallHooks(SceneObject& object, Collider& other, Hook hook);

    Engine& m_engine;
    std::unique_ptr<btDefaultCollisionConfiguration> m_config;
    std::unique_ptr<btCollisionDispatcher> m_dispatcher;
    std::unique_ptr<btDbvtBroadphase> m_broadphase;
    std::unique_ptr<btCollisionWorld> m_bullet;
    OverlapFilter m_filter;

    std::vector<Proxy> m_proxies;
    std::vector<Hot> m_hot;
    std::vector<shape_tests::Geometry> m_geometry;
    std::vector<int> m_uidSlot;  // Bullet broadphase proxy id -> slot
    std::vector<int> m_freeSlots;
    int m_liveProxies = 0;
    std::uint32_t m_nextSerial = 0;
    std::uint64_t m_step = 0;  // the engine's physics step count during Step()
    bool m_stepping = false;

    std::vector<KinematicBody*> m_bodies;

    std::vector<int> m_changed;  // scratch of Sync
    std::vector<int> m_retest;   // slots with kRetest set
    std::vector<Contact> m_contacts;
    std::vector<Contact> m_previous;  // scratch: the contacts of the step before
    std::vector<Contact> m_tested;    // scratch: pairs found overlapping by exact tests
    std::vector<int> m_enters, m_stays;  // indices into m_contacts
    std::vector<Contact> m_exits;
    std::vector<std::pair<Ref<Collider>, Ref<Collider>>> m_exitColliders;  // beside m_exits
    std::vector<int> m_queryScratch;

    double m_bulletTime = 0;  // accumulated by profiling sections
};

}  // namespace engine
