#pragma once
// Internal to the physics module: the Bullet collision world behind Physics, the colliders'
// proxies, the overlap bookkeeping and the trigger events. Include only from platform/physics.
//
// Data, by slot (one per registered collider; free slots are reused):
//   m_proxies   cold state: the collider, its transform and body, its Bullet object and shape
//               (behind pointers, so that Bullet's pointers stay valid when the array grows);
//   m_hot       what the pair search reads of every neighbour: bounds, body, flags (32 bytes);
//   m_geometry  the world-space shape summary the exact tests use;
//   m_ids       the colliders' instance ids; m_targets where their hooks go.
// m_contacts holds the overlapping pairs after the last step, sorted by pair key (the two
// colliders' instance ids, lower first: their creation order).
//
// The overlap pass works from the colliders that changed since the last step (moved,
// reshaped, re-bodied, joined): each looks for partners in its grid cells, and pairs of which
// neither side changed keep their state. Static colliders therefore cost nothing per step.
// Bullet's collision world holds every collider for ray casts; a changed collider's Bullet
// object is brought up to date only when the next ray cast needs it.
#include <btBulletCollisionCommon.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "platform/physics/Physics.h"
#include "platform/physics/ShapeTests.h"
#include "platform/physics/SpatialGrid.h"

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

    std::optional<RayHit> CastRay(const Ray& ray, float maxDistance, LayerMask layers,
                                  QueryTriggers triggers);
    void OverlapSphere(Vec3 center, float radius, std::vector<Collider*>& out, LayerMask layers,
                       QueryTriggers triggers);

    int ColliderCount() const { return m_liveProxies; }
    PhysicsStepStats stats;
    bool profiling = false;

private:
    enum Dirty : std::uint8_t { kShapeDirty = 1, kBodyDirty = 2 };
    enum HotFlags : std::uint8_t {
        kLive = 1,
        kTrigger = 2,
        kRetest = 4,
        kBulletStale = 8,
        kSearched = 16,
        kJoined = 32,
        kStill = 64,     // no body: in the still table
        kPlainBox = 128  // a box with the world's axes: its core box is in m_coreBoxes
    };

    // The first cache line holds what the update of a collider that only moved reads.
    struct alignas(64) Proxy {
        Collider* collider = nullptr;  // null: free slot
        Transform* transform = nullptr;
        std::uint32_t version = 0;      // transform version last synced
        std::uint32_t turnVersion = 0;  // the transform's RotationScaleVersion() the values below follow
        std::uint8_t dirty = 0;         // Dirty bits
        bool still = true;              // no body: in the still table (kStill mirrors it)
        bool turnValid = false;         // false: axes, scale check, offset and half axis to be made again
        std::uint8_t capsuleAxis = 1;
        Vec3 center;    // the collider's centre the offset was made from (compared bit for bit)
        Vec3 offset;    // world rotation * (world scale * centre): the shape's centre less the position
        Vec3 halfAxis;  // capsule: the world axis times half the segment
        // The rest.
        std::uint64_t chain = 0;  // hash of the parent chain when the body was resolved
        Vec3 scale;               // world scale the shape was built for
        float halfSegment = 0;    // capsule: half the distance between the cap centres
        KinematicBody* body = nullptr;
        std::uint32_t serial = 0;    // registration serial: events of an earlier registration are stale
        std::uint64_t joinStep = 0;  // first physics step that detects its overlaps
        std::unique_ptr<btCollisionObject> object;
        std::unique_ptr<btConvexShape> shape;
    };

    // What the pair search and the queries read for every neighbour: 32 bytes.
    // Flags are HotFlags; the layer is the object's as of m_layerChanges.
    using Hot = SlotRecord;
    static constexpr std::uint8_t kNoLayer = 0xFF;
    static std::uint8_t LayerOf(const SceneObject& o) {
        return o.Layer() >= 0 && o.Layer() < 32 ? static_cast<std::uint8_t>(o.Layer()) : kNoLayer;
    }
    /// Takes the objects' layers again when any layer changed since they were cached.
    void RefreshLayers();

    // 24 bytes. A pair that is not dead belongs to its sides' registrations as they are now:
    // unregistering marks every pair of the leaving one dead.
    struct Contact {
        std::uint64_t key = 0;
        int a = -1, b = -1;          // slots; `a` is the collider created first
        std::uint8_t announced = 0;  // bit 0: side a had its enter hooks, bit 1: side b
        bool dead = false;           // one side left; its exits were handed out then
        bool entered = false;        // new in this step: it has no stay
    };
    // A pair that ended in this step, with the sides' registrations and references its exits
    // need.
    struct Ended {
        int a = -1, b = -1;
        std::uint32_t serialA = 0, serialB = 0;
        std::uint8_t announced = 0;
        Ref<Collider> colliderA, colliderB;
    };

    enum class Hook { Enter, Stay, Exit };

    // Bullet's broadphase serves ray casts only: it never makes pairs.
    struct NoPairs : btOverlapFilterCallback {
        bool needBroadphaseCollision(btBroadphaseProxy*, btBroadphaseProxy*) const override { return false; }
    };
    /// The slot still holds the registration `serial` named.
    bool Live(int slot, std::uint32_t serial) const {
        return slot >= 0 && slot < static_cast<int>(m_targets.size()) && m_targets[slot].collider &&
               m_targets[slot].serial == serial;
    }

    void ResolveBody(int slot);
    static std::uint64_t ChainHash(const Transform& t);
    void BuildShape(int slot);
    void UpdatePose(int slot);
    void AddToBullet(int slot);
    void FlushBullet();
    void MarkRetest(int slot);
    void SyncOne(int slot);
    /// Brings a slot's shape, pose and lists up to date; `resolved`: its body was just resolved.
    void Refresh(int slot, bool resolved);

    // The slots whose entries in a table are stale or missing since it was built (registered,
    // moved, reshaped, unregistered). Queries between steps skip those entries and test the
    // listed slots' current records instead, so that a projectile fired between two turrets'
    // queries does not cost a rebuild of the whole table.
    struct Pending {
        std::vector<int> slots;          // each once
        std::vector<std::uint8_t> mark;  // per slot: listed
        bool full = true;                // rebuild whatever is listed (first build, layers changed)
        std::size_t hidden = 0;          // moving table: the first `hidden` slots' lanes are hidden
        void Note(int slot) {
            std::uint8_t& m = mark[static_cast<std::size_t>(slot)];
            if (m) return;
            m = 1;
            slots.push_back(slot);
        }
        void Reset() {
            for (int s : slots) mark[static_cast<std::size_t>(s)] = 0;
            slots.clear();
            full = false;
            hidden = 0;
        }
    };
    /// A query tests at most this many listed slots of a table one by one; more, and the table
    /// is built again first.
    static constexpr std::size_t kMaxPending = 64;

    /// A slot's compact record as a table entry.
    TableEntry EntryOf(int slot) const {
        const Hot& h = m_hot[static_cast<std::size_t>(slot)];
        return {h.min, h.max, h.bodyId, slot, h.flags, h.layer};
    }
    /// Notes that a slot's compact record changed in the table that holds it.
    void Touch(int slot) {
        (m_hot[static_cast<std::size_t>(slot)].flags & kStill ? m_stillPending : m_movingPending).Note(slot);
    }
    /// Builds the tables whose colliders changed since they were built. For a query, a table
    /// with only a few listed slots is kept as it is (see Pending).
    void EnsureTables(bool forQuery = false);
    void SearchPairs();
    /// The exact test of two moving colliders from their query shapes when it is a sphere's
    /// against a sphere or a capsule: 1 touching, 0 not; -1 when the shape summaries decide.
    static int RoundPair(const QueryShape& a, const QueryShape& b);
    /// Marks the lone still colliders (m_lone) for the still table as built; forgets the hints.
    void FindLoneStill();
    // A lone still collider's bounds in x and z (NaN: not lone, so nothing is inside).
    struct LoneBounds {
        float x0 = kNaN, x1 = kNaN, z0 = kNaN, z1 = kNaN;
    };
    static constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
    static bool Inside(const TableEntry& a, const LoneBounds& b) {
        return a.min.x > b.x0 && a.max.x < b.x1 && a.min.z > b.z0 && a.max.z < b.z1;
    }
    void TestPair(int sa, int sb);
    /// Notes a pair found touching in this step, in either order of its sides: it stays if it
    /// touched in the step before, else it is new.
    void Found(int sa, int sb);
    /// Found's rarer end, a call of its own so that the look-up saves no registers.
    void FoundNew(std::uint64_t key, int sa, int sb);
    void ApplyBodyMoves();
    void Join();
    void Detect();
    /// Changed since the last detection and joined; valid during Detect (m_changedNow is filled
    /// at its start): a byte per slot, which stays in the first-level cache.
    bool Changed(int slot) const { return m_changedNow[static_cast<std::size_t>(slot)] != 0; }
    void IndexPrevious();
    void BuildContacts();
    /// The merge's rarer end, a call of its own so that the merge keeps its pointers in registers.
    void Ends(const Contact& pair);
    void SortByKey(std::vector<Contact>& list);
    /// Sorts m_packed by its bits [from, to), least significant digit first (stable).
    void RadixSort(int from, int to);
    void Dispatch();
    void Deliver(int slot, Collider& other, Hook hook);
    /// True when at least one hook ran.
    static bool CallHooks(SceneObject& object, Collider& other, Hook hook);

    Engine& m_engine;
    std::unique_ptr<btDefaultCollisionConfiguration> m_config;
    std::unique_ptr<btCollisionDispatcher> m_dispatcher;
    std::unique_ptr<btDbvtBroadphase> m_broadphase;
    std::unique_ptr<btCollisionWorld> m_bullet;
    NoPairs m_noPairs;
    MovingTable m_moving;
    StillTable m_still;
    Pending m_movingPending, m_stillPending;
    std::uint64_t m_stillBuilds = 0;                // how many times the still table was built
    std::vector<TableEntry> m_items;                // scratch of the still table's build
    std::vector<std::uint8_t> m_changedNow;         // per slot, during Detect: see Changed()
    std::vector<std::uint32_t> m_serials;           // per slot: the registration serial (0: free), compact
    std::vector<std::uint8_t> m_big;                // per slot: in one of the tables' big lists
    std::vector<shape_tests::CoreBox> m_coreBoxes;  // per slot, kept by UpdatePose for kPlainBox
    // Per slot, for the still table built at m_loneFor: lone still colliders' bounds, and for a
    // moving collider the lone still collider it was last found inside (-1: none).
    std::vector<LoneBounds> m_lone;
    std::vector<int> m_stillHint;
    std::vector<int> m_near;  // scratch of the pair search: a trigger's moving neighbours
    std::uint64_t m_loneFor = 0;
    std::uint32_t m_parentChanges = Transform::ParentChanges();  // as of the last Sync

    std::vector<Proxy> m_proxies;
    std::vector<Hot> m_hot;
    std::vector<shape_tests::Geometry> m_geometry;
    std::vector<InstanceId> m_ids;       // the colliders' instance ids: their creation order
    std::vector<Collider*> m_colliders;  // the colliders (null: free slot), compact for the table build
    // References to them, made at registration (the same as made later while they live), so
    // that an exit's record does not read both colliders and the handle table.
    std::vector<Ref<Collider>> m_colliderRefs;
    // Where a slot's hooks go: its object, and its body's object when that is another one.
    struct Target {
        Collider* collider = nullptr;  // null: free slot
        SceneObject* owner = nullptr;
        SceneObject* bodyOwner = nullptr;
        std::uint32_t serial = 0;
        // Which trigger hooks the two objects' components have, cached by component version.
        std::uint32_t ownerVersion = 0, bodyVersion = 0;
        std::uint32_t ownerHooks = 0, bodyHooks = 0;
    };
    /// Trigger-hook bits (kHookTriggerEnter/Stay/Exit) of the objects a collider slot reports to.
    std::uint32_t ListenedHooks(int slot) {
        // No component came or went anywhere since the last look: neither object needs reading.
        const HookCache& c = m_hookCache[static_cast<std::size_t>(slot)];
        if (c.at == SceneObject::ComponentChanges()) return c.hooks;
        return LookUpHooks(slot);
    }
    // Per slot, apart from the targets so that the stay hand-out reads 8 bytes a side: the
    // hooks of both objects and SceneObject::ComponentChanges() when they were checked (0: not).
    struct HookCache {
        std::uint32_t at = 0, hooks = 0;
    };
    std::vector<HookCache> m_hookCache;
    std::uint32_t LookUpHooks(int slot);
    /// True when the objects of some registered collider listen to stays. Looked up over every
    /// slot again only after a component came or went or a collider's hook targets changed.
    bool AnyStayListener();
    struct StayCheck {
        std::uint32_t changes = 0;  // SceneObject::ComponentChanges()
        std::uint64_t targets = 0;  // m_targetChanges
        bool checked = false, any = false;
    };
    StayCheck m_stayCheck;
    // Counts changes of the objects a slot's hooks go to: every body resolution (a registration
    // makes one) and every body lost.
    std::uint64_t m_targetChanges = 0;
    std::vector<Target> m_targets;
    std::vector<int> m_freeSlots;
    int m_liveProxies = 0;
    std::uint32_t m_nextSerial = 0;
    std::uint64_t m_step = 0;  // the engine's physics step count during Step()
    bool m_stepping = false;

    std::vector<KinematicBody*> m_bodies;

    std::vector<int> m_retest;                             // slots with kRetest set
    std::vector<int> m_bulletStale;                        // slots with kBulletStale set
    std::vector<std::pair<int, std::uint32_t>> m_joining;  // (slot, serial) not yet joined
    std::vector<Contact> m_contacts;
    // Per slot: in how many pairs of m_contacts it is a side (counting those that died since).
    std::vector<int> m_pairCount;
    std::vector<Contact> m_previous;  // scratch: the contacts of the step before
    std::vector<Contact> m_tested;    // scratch: pairs found touching that were not before
    // Scratch of the step: what became of each pair of the step before, and the ones waiting
    // for their exact test by the slot they are listed by (m_listedRange[s] in
    // m_previousBySlot).
    enum PreviousState : std::uint8_t { kGone, kKept, kUnconfirmed };
    std::vector<std::uint8_t> m_previousState;
    struct Listed {
        std::uint64_t key;
        int index;  // into m_previous
    };
    struct ListedRange {
        int begin, end;
    };
    std::vector<ListedRange> m_listedRange;
    std::vector<Listed> m_previousBySlot;
    std::vector<Contact> m_sorted;                         // scratch of the sort
    std::vector<std::uint64_t> m_packed, m_packedScratch;  // scratch of the sort: keys and indices
    std::vector<int> m_enters;                             // indices into m_contacts
    std::vector<Ended> m_exits;
    std::vector<Collider*> m_queryHits;      // scratch of a query: hits in the order found
    std::vector<std::uint64_t> m_queryKeys;  // beside them: (id, index), sorted
    RankedHits m_rankedHits;                 // scratch of a query: moving hits by rank, empty between queries
    std::uint32_t m_layerChanges = 0;        // SceneObject::LayerChanges() cached
    // Layer bits of every still collider (a superset while layers are unchanged): a query
    // masked to none of them walks only the moving part of the grid's cells.
    LayerMask m_stillLayers = 0;

    std::uint64_t m_shapeTicks = 0;  // profiling: exact tests of this step
    std::uint64_t m_testTicks = 0;   // profiling: exact tests of this detection
    std::uint64_t m_gjkTicks = 0;    // profiling: the GJK part of them
};

}  // namespace engine
