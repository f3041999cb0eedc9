#include "platform/physics/PhysicsWorld.h"

#include <algorithm>
#include <bit>
#include <chrono>
#include <cmath>
#include <cstring>
#include <functional>

#if defined(__x86_64__) || defined(__i386__)
#include <x86intrin.h>
#endif

#include "platform/physics/ShapeTests.h"

namespace engine {
namespace {

btVector3 ToBt(Vec3 v) { return {v.x, v.y, v.z}; }
Vec3 FromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }

Vec3 Abs(Vec3 v) { return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}; }
float MaxComponent(Vec3 v) { return std::max(v.x, std::max(v.y, v.z)); }

bool BoundsOverlap(Vec3 amin, Vec3 amax, Vec3 bmin, Vec3 bmax) {
    return amin.x <= bmax.x && bmin.x <= amax.x && amin.y <= bmax.y && bmin.y <= amax.y && amin.z <= bmax.z &&
           bmin.z <= amax.z;
}

std::uint64_t PairKey(InstanceId lo, InstanceId hi) {
    return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(lo)) << 32) |
           static_cast<std::uint32_t>(hi);
}

double NowMicros() {
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// A cheap counter for the profiling timers around Bullet calls; converted to microseconds
// against the steady clock over the whole step.
std::uint64_t Ticks() {
#if defined(__x86_64__) || defined(__i386__)
    return __rdtsc();
#else
    return static_cast<std::uint64_t>(NowMicros() * 1000.0);
#endif
}

// Columns of the rotation matrix of a unit quaternion: the world directions of local x, y, z.
void Axes(Quat q, Vec3 (&out)[3]) {
    float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
    float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
    float wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
    out[0] = {1 - 2 * (yy + zz), 2 * (xy + wz), 2 * (xz - wy)};
    out[1] = {2 * (xy - wz), 1 - 2 * (xx + zz), 2 * (yz + wx)};
    out[2] = {2 * (xz + wy), 2 * (yz - wx), 1 - 2 * (xx + yy)};
}

}  // namespace

// --- set-up ----------------------------------------------------------------------------------

PhysicsWorld::PhysicsWorld(Engine& engine)
    : m_engine(engine),
      m_config(std::make_unique<btDefaultCollisionConfiguration>()),
      m_dispatcher(std::make_unique<btCollisionDispatcher>(m_config.get())),
      m_broadphase(std::make_unique<btDbvtBroadphase>()),
      m_bullet(std::make_unique<btCollisionWorld>(m_dispatcher.get(), m_broadphase.get(), m_config.get())) {
    // Pairs come from the grid; the tree broadphase only answers ray casts, so it is told to
    // find no pairs at all.
    m_broadphase->getOverlappingPairCache()->setOverlapFilterCallback(&m_noPairs);
    m_broadphase->m_deferedcollide = true;
}

PhysicsWorld::~PhysicsWorld() {
    // Engine shutdown: the colliders outlive the module by a moment and get no hooks; make them
    // forget it.
    for (Proxy& p : m_proxies) {
        if (!p.collider) continue;
        m_bullet->removeCollisionObject(p.object.get());
        p.collider->m_slot = -1;
        p.collider->m_physics = nullptr;
    }
    for (KinematicBody* b : m_bodies) b->m_physics = nullptr;
}

// --- registration ----------------------------------------------------------------------------

void PhysicsWorld::Register(Collider& c) {
    int slot;
    if (!m_freeSlots.empty()) {
        slot = m_freeSlots.back();
        m_freeSlots.pop_back();
    } else {
        slot = static_cast<int>(m_proxies.size());
        m_proxies.emplace_back();
        m_hot.emplace_back();
        m_geometry.emplace_back();
        m_big.push_back(0);
        m_coreBoxes.emplace_back();
        m_serials.push_back(0);
        m_pairCount.push_back(0);
        m_ids.push_back(0);
        m_colliders.push_back(nullptr);
        m_colliderRefs.emplace_back();
        m_targets.emplace_back();
        m_hookCache.emplace_back();
        m_movingPending.mark.push_back(0);
        m_stillPending.mark.push_back(0);
    }
    ++m_liveProxies;
    const auto s = static_cast<std::size_t>(slot);
    m_proxies[s] = Proxy{};
    m_hot[s] = Hot{};
    Proxy& p = m_proxies[s];
    Hot& h = m_hot[s];
    p.collider = &c;
    p.transform = &c.GetTransform();
    p.serial = ++m_nextSerial;
    p.version = p.transform->Version();
    m_ids[s] = c.GetInstanceId();
    m_colliders[s] = &c;
    m_colliderRefs[s] = &c;
    m_targets[s] = {&c, &c.Owner(), nullptr, p.serial};
    m_serials[s] = p.serial;
    m_hookCache[s] = {};
    h.flags = kLive | (c.IsTrigger() ? kTrigger : 0);
    h.layer = LayerOf(c.Owner());
    // Joining in the next step lets whatever a physics or trigger hook creates run its start
    // hooks before it sees a trigger hook.
    p.joinStep = m_engine.GetTime().PhysicsStepCount() + 1;
    m_joining.emplace_back(slot, p.serial);
    c.m_slot = slot;

    ResolveBody(slot);
    BuildShape(slot);
    p.object = std::make_unique<btCollisionObject>();
    p.object->setUserIndex(slot);
    p.object->setCollisionShape(p.shape.get());
    UpdatePose(slot);
    p.still = !p.body;
    if (p.still) {
        h.flags |= kStill;
        m_stillLayers |= LayerBit(h.layer);
    }
    Touch(slot);
    AddToBullet(slot);
    p.dirty = 0;
}

void PhysicsWorld::AddToBullet(int slot) {
    Proxy& p = m_proxies[static_cast<std::size_t>(slot)];
    const Hot& h = m_hot[static_cast<std::size_t>(slot)];
    p.object->setCollisionFlags(btCollisionObject::CF_NO_CONTACT_RESPONSE |
                                btCollisionObject::CF_STATIC_OBJECT);
    p.object->setWorldTransform(shape_tests::WorldTransform(m_geometry[static_cast<std::size_t>(slot)]));
    m_bullet->addCollisionObject(p.object.get());
    m_broadphase->setAabb(p.object->getBroadphaseHandle(), ToBt(h.min), ToBt(h.max), m_dispatcher.get());
}

void PhysicsWorld::FlushBullet() {
    for (int slot : m_bulletStale) {
        const auto s = static_cast<std::size_t>(slot);
        Hot& h = m_hot[s];
        if (!(h.flags & kBulletStale)) continue;  // unregistered since
        h.flags &= static_cast<std::uint8_t>(~kBulletStale);
        Proxy& p = m_proxies[s];
        p.object->setWorldTransform(shape_tests::WorldTransform(m_geometry[s]));
        m_broadphase->setAabb(p.object->getBroadphaseHandle(), ToBt(h.min), ToBt(h.max), m_dispatcher.get());
    }
    m_bulletStale.clear();
}

void PhysicsWorld::Unregister(Collider& c) {
    const int slot = c.m_slot;
    if (slot < 0 || slot >= static_cast<int>(m_proxies.size()) || m_proxies[slot].collider != &c) return;

    // The pair records stay in place (a dispatch may be walking them); they are marked dead
    // and dropped by the next step. A pair of this slot that is not dead yet is this
    // registration's, and its other side's registration is the one there now.
    struct PendingExit {
        int slot;
        std::uint32_t serial;
    };
    std::vector<PendingExit> exits;
    // A slot in no pair of the last detection needs no walk: only detection makes pairs.
    if (m_pairCount[static_cast<std::size_t>(slot)]) {
        for (Contact& k : m_contacts) {
            if (k.dead) continue;
            if (k.a == slot) {
                k.dead = true;
                if (k.announced & 2) exits.push_back({k.b, m_serials[static_cast<std::size_t>(k.b)]});
            } else if (k.b == slot) {
                k.dead = true;
                if (k.announced & 1) exits.push_back({k.a, m_serials[static_cast<std::size_t>(k.a)]});
            }
        }
    }

    const auto s = static_cast<std::size_t>(slot);
    Proxy& p = m_proxies[s];
    Touch(slot);
    m_bullet->removeCollisionObject(p.object.get());
    p = Proxy{};
    m_hot[s] = Hot{};
    m_ids[s] = 0;
    m_colliders[s] = nullptr;
    m_colliderRefs[s] = nullptr;
    m_targets[s] = Target{};
    m_serials[s] = 0;
    m_hookCache[s] = {};
    m_freeSlots.push_back(slot);
    --m_liveProxies;
    c.m_slot = -1;

    // The leaving collider is still alive here (its disable hook is running), so the other
    // sides can read it.
    for (const PendingExit& e : exits)
        if (Live(e.slot, e.serial)) Deliver(e.slot, c, Hook::Exit);
}

void PhysicsWorld::MarkShapeChanged(Collider& c) {
    // Applied at once so that queries right after a setter see the new shape.
    if (c.m_slot < 0 || m_proxies[static_cast<std::size_t>(c.m_slot)].collider != &c) return;
    m_proxies[static_cast<std::size_t>(c.m_slot)].dirty |= kShapeDirty;
    SyncOne(c.m_slot);
}

void PhysicsWorld::RegisterBody(KinematicBody& b) {
    auto it = std::lower_bound(m_bodies.begin(), m_bodies.end(), &b,
                               [](const KinematicBody* x, const KinematicBody* y) {
                                   return x->GetInstanceId() < y->GetInstanceId();
                               });
    m_bodies.insert(it, &b);
    // Colliders below may now belong to it (or still to a nearer body: the resolve decides).
    for (Collider* c : b.Owner().GetComponentsInChildren<Collider>(true))
        if (c->m_slot >= 0 && m_proxies[static_cast<std::size_t>(c->m_slot)].collider == c)
            m_proxies[static_cast<std::size_t>(c->m_slot)].dirty |= kBodyDirty;
}

void PhysicsWorld::UnregisterBody(KinematicBody& b) {
    std::erase(m_bodies, &b);
    // The compact records name the body of every collider linked to it (both are set together).
    const InstanceId id = b.GetInstanceId();
    for (std::size_t s = 0; s < m_hot.size(); ++s) {
        if (m_hot[s].bodyId != id) continue;
        Proxy& p = m_proxies[s];
        if (!p.collider || p.body != &b) continue;
        p.body = nullptr;  // no dangling link, even before the next resolve
        p.dirty |= kBodyDirty;
        m_targets[s].bodyOwner = nullptr;
        m_targets[s].bodyVersion = 0;
        m_hookCache[s].at = 0;
        ++m_targetChanges;
    }
}

KinematicBody* PhysicsWorld::BodyOf(const Collider& c) const {
    if (c.m_slot < 0) return nullptr;
    const Proxy& p = m_proxies[static_cast<std::size_t>(c.m_slot)];
    return p.collider == &c ? p.body : nullptr;
}

std::uint64_t PhysicsWorld::ChainHash(const Transform& t) {
    std::uint64_t h = 1469598103934665603ull;
    for (const Transform* x = &t; x; x = x->Parent()) {
        h ^= reinterpret_cast<std::uintptr_t>(x);
        h *= 1099511628211ull;
    }
    return h;
}

void PhysicsWorld::ResolveBody(int slot) {
    Proxy& p = m_proxies[static_cast<std::size_t>(slot)];
    Hot& h = m_hot[static_cast<std::size_t>(slot)];
    KinematicBody* nearest = nullptr;
    for (SceneObject* o = &p.collider->Owner(); o && !nearest; o = o->ParentObject()) {
        for (const auto& comp : o->Components()) {
            auto* b = SceneObject::As<KinematicBody>(comp.get());
            if (b && b->m_physics && b->IsActiveAndEnabled()) {
                nearest = b;
                break;
            }
        }
    }
    p.chain = ChainHash(*p.transform);
    p.body = nearest;
    h.bodyId = nearest ? nearest->GetInstanceId() : 0;
    SceneObject* bodyOwner = nearest ? &nearest->Owner() : nullptr;
    m_targets[static_cast<std::size_t>(slot)].bodyOwner =
        bodyOwner != &p.collider->Owner() ? bodyOwner : nullptr;
    m_targets[static_cast<std::size_t>(slot)].bodyVersion = 0;  // another object: look again
    m_hookCache[static_cast<std::size_t>(slot)].at = 0;
    ++m_targetChanges;
}

// --- shapes and placement --------------------------------------------------------------------

void PhysicsWorld::BuildShape(int slot) {
    Proxy& p = m_proxies[static_cast<std::size_t>(slot)];
    shape_tests::Geometry& g = m_geometry[static_cast<std::size_t>(slot)];
    Vec3 scale = Abs(p.transform->LossyScale());
    p.scale = scale;
    // The shape in its own frame, as Bullet holds it.
    Vec3 coreHalf;     // box: core half extents
    float radius = 0;  // sphere and capsule radius; box margin
    std::unique_ptr<btConvexShape> shape;
    switch (p.collider->ShapeKind()) {
        case Collider::Shape::Box: {
            Vec3 half = Vec3::Scale(Abs(static_cast<BoxCollider*>(p.collider)->Size()), scale) * 0.5f;
            // Bullet keeps the margin inside these half extents (and shrinks it for thin boxes).
            auto box = std::make_unique<btBoxShape>(ToBt(half));
            coreHalf = FromBt(box->getHalfExtentsWithoutMargin());
            radius = box->getMargin();
            g.kind = shape_tests::Kind::Box;
            shape = std::move(box);
            break;
        }
        case Collider::Shape::Sphere: {
            float r = std::fabs(static_cast<SphereCollider*>(p.collider)->Radius()) * MaxComponent(scale);
            shape = std::make_unique<btSphereShape>(r);
            radius = r;
            g.kind = shape_tests::Kind::Sphere;
            break;
        }
        case Collider::Shape::Capsule: {
            auto* cap = static_cast<CapsuleCollider*>(p.collider);
            int axis = static_cast<int>(cap->Axis());
            float axisScale = axis == 0 ? scale.x : axis == 1 ? scale.y : scale.z;
            float sideScale = axis == 0   ? std::max(scale.y, scale.z)
                              : axis == 1 ? std::max(scale.x, scale.z)
                                          : std::max(scale.x, scale.y);
            float r = std::fabs(cap->Radius()) * sideScale;
            float height = std::fabs(cap->Height()) * axisScale;
            float segment = std::max(0.0f, height - 2 * r);  // between the cap centres
            if (axis == 0) {
                shape = std::make_unique<btCapsuleShapeX>(r, segment);
            } else if (axis == 2) {
                shape = std::make_unique<btCapsuleShapeZ>(r, segment);
            } else {
                shape = std::make_unique<btCapsuleShape>(r, segment);
            }
            radius = r;
            p.halfSegment = segment * 0.5f;
            p.capsuleAxis = static_cast<std::uint8_t>(axis);
            g.kind = shape_tests::Kind::Capsule;
            break;
        }
    }
    if (p.object) p.object->setCollisionShape(shape.get());
    p.shape = std::move(shape);
    p.turnValid = false;  // the half axis follows the segment
    // Fixed with the shape: the pose updates leave them (and their cache line) alone.
    g.radius = radius;
    g.half = coreHalf;
}

void PhysicsWorld::UpdatePose(int slot) {
    const auto s = static_cast<std::size_t>(slot);
    Proxy& p = m_proxies[s];
    shape_tests::Geometry& g = m_geometry[s];
    const Transform& t = *p.transform;
    // What follows from the world rotation and scale is made again only after they may have
    // changed: the same floats as making it every time, and a move reads none of it.
    const Vec3 local = p.collider->Center();
    const std::uint32_t turn = t.RotationScaleVersion();
    const bool turned = !p.turnValid || turn != p.turnVersion;
    if (turned) {
        Axes(t.Rotation(), g.axis);
        p.halfAxis = g.axis[p.capsuleAxis] * p.halfSegment;
        p.turnVersion = turn;
        p.turnValid = p.scale == p.scale;  // a scale that is not a number is checked at every update
    }
    if (turned || std::memcmp(&local, &p.center, sizeof(Vec3)) != 0) {
        p.offset = t.Rotation() * Vec3::Scale(t.LossyScale(), local);
        p.center = local;
    }
    // TransformPoint(local), in the same operations.
    g.center = t.Position() + p.offset;
    if (g.kind == shape_tests::Kind::Capsule) {
        g.a = g.center - p.halfAxis;
        g.b = g.center + p.halfAxis;
    } else if (g.kind == shape_tests::Kind::Box) {
        const bool plain = shape_tests::PlainCoreBox(g, m_coreBoxes[s]);
        m_hot[s].flags = static_cast<std::uint8_t>((m_hot[s].flags & ~kPlainBox) | (plain ? kPlainBox : 0));
    }
    g.Bounds(m_hot[s].min, m_hot[s].max);
}

void PhysicsWorld::MarkRetest(int slot) {
    Hot& h = m_hot[static_cast<std::size_t>(slot)];
    if (h.flags & kRetest) return;
    h.flags |= kRetest;
    m_retest.push_back(slot);
}

// --- the step --------------------------------------------------------------------------------

void PhysicsWorld::Sync() {
    // One pass: each changed collider settles its body, then its pose; no update reads another
    // slot, so the order within the pass does not matter.
    int moved = 0;
    const int n = static_cast<int>(m_proxies.size());
    const std::uint32_t parentChanges = Transform::ParentChanges();
    const bool reparented = parentChanges != m_parentChanges;
    for (int i = 0; i < n; ++i) {
        Proxy& p = m_proxies[static_cast<std::size_t>(i)];
        if (!p.collider) continue;
        std::uint32_t v = p.transform->Version();
        if (v == p.version && !p.dirty) continue;
        const bool resolve =
            (p.dirty & kBodyDirty) || (reparented && v != p.version && ChainHash(*p.transform) != p.chain);
        if (resolve) ResolveBody(i);
        p.version = v;
        Refresh(i, resolve);
        ++moved;
    }
    // Every chain that changed since the last pass belongs to a transform whose version moved,
    // and this pass (or a single update before it) looked at each of those.
    m_parentChanges = parentChanges;
    stats.movedColliders += moved;
}

void PhysicsWorld::SyncOne(int slot) {
    Proxy& p = m_proxies[static_cast<std::size_t>(slot)];
    std::uint32_t v = p.transform->Version();
    const bool resolve = (p.dirty & kBodyDirty) || (Transform::ParentChanges() != m_parentChanges &&
                                                    v != p.version && ChainHash(*p.transform) != p.chain);
    if (resolve) ResolveBody(slot);
    p.version = v;
    Refresh(slot, resolve);
}

void PhysicsWorld::Refresh(int slot, bool resolved) {
    const auto s = static_cast<std::size_t>(slot);
    Proxy& p = m_proxies[s];
    Hot& h = m_hot[s];
    // The scale can have changed only with the transform's rotation and scale version.
    if ((p.dirty & kShapeDirty) || !p.turnValid || p.transform->RotationScaleVersion() != p.turnVersion) {
        Vec3 scale = Abs(p.transform->LossyScale());
        if ((p.dirty & kShapeDirty) || !(scale == p.scale)) BuildShape(slot);
        p.turnValid = false;
    }
    UpdatePose(slot);
    // Only a resolve changes the body (a lost body asks for one), and the body sits outside the
    // first cache line of the proxy, which is all that the update reads otherwise.
    const bool still = resolved ? !p.body : p.still;
    if (still != p.still) {  // joined or left a body: over to the other table
        Touch(slot);
        p.still = still;
        if (still) {
            h.flags |= kStill;
            m_stillLayers |= LayerBit(h.layer);
        } else {
            h.flags &= static_cast<std::uint8_t>(~kStill);
        }
        ++stats.broadphaseUpdates;
    }
    Touch(slot);
    if (!(h.flags & kBulletStale)) {
        h.flags |= kBulletStale;
        m_bulletStale.push_back(slot);
    }
    p.dirty = 0;
    MarkRetest(slot);
}

void PhysicsWorld::ApplyBodyMoves() {
    for (KinematicBody* b : m_bodies) {
        if (!b->m_position && !b->m_rotation) continue;
        Transform& t = b->Owner().GetTransform();
        if (b->m_position && b->m_rotation) {
            t.SetPositionAndRotation(*b->m_position, *b->m_rotation);
        } else if (b->m_position) {
            t.SetPosition(*b->m_position);
        } else {
            t.SetRotation(*b->m_rotation);
        }
        b->m_position.reset();
        b->m_rotation.reset();
    }
}

void PhysicsWorld::Step() {
    if (m_stepping) return;  // a hook running a frame of its own
    m_stepping = true;
    const double stepStart = profiling ? NowMicros() : 0;
    const std::uint64_t tickStart = profiling ? Ticks() : 0;
    stats = PhysicsStepStats{};
    m_shapeTicks = 0;
    m_gjkTicks = 0;
    shape_tests::GjkCounter& gjk = shape_tests::Gjk();
    const std::uint64_t gjkCalls = gjk.calls;
    gjk.ticks = profiling ? &m_gjkTicks : nullptr;
    gjk.clock = &Ticks;
    m_step = m_engine.GetTime().PhysicsStepCount();

    double mark = stepStart;
    auto lap = [&](double& into) {
        if (!profiling) return;
        double now = NowMicros();
        into = now - mark;
        mark = now;
    };
    ApplyBodyMoves();
    lap(stats.moveMicros);
    Sync();
    lap(stats.syncMicros);
    Detect();
    lap(stats.detectMicros);
    if (profiling) {
        double micros = NowMicros() - stepStart;
        double ticks = static_cast<double>(Ticks() - tickStart);
        const double perTick = ticks > 0 ? micros / ticks : 0;
        stats.shapeTestMicros = static_cast<double>(m_shapeTicks) * perTick;
        stats.bulletMicros = static_cast<double>(m_gjkTicks) * perTick;
    }
    stats.gjkTests = static_cast<int>(gjk.calls - gjkCalls);
    gjk.ticks = nullptr;
    Dispatch();
    lap(stats.dispatchMicros);
    stats.colliders = m_liveProxies;
    stats.touchingPairs = static_cast<int>(m_contacts.size());
    if (profiling) stats.stepMicros = NowMicros() - stepStart;
    m_stepping = false;
}

void PhysicsWorld::Join() {
    std::size_t kept = 0;
    for (const auto& [slot, serial] : m_joining) {
        if (!Live(slot, serial)) continue;
        if (m_proxies[static_cast<std::size_t>(slot)].joinStep <= m_step) {
            m_hot[static_cast<std::size_t>(slot)].flags |= kJoined;
            Touch(slot);
            MarkRetest(slot);
        } else {
            m_joining[kept++] = {slot, serial};
        }
    }
    m_joining.resize(kept);
}

void PhysicsWorld::SortByKey(std::vector<Contact>& list) {
    // For short lists a comparison sort is cheaper.
    if (list.size() < 64) {
        std::sort(list.begin(), list.end(), [](const Contact& x, const Contact& y) { return x.key < y.key; });
        return;
    }
    // Each key's two ids, less their smallest values, and the record's index go into one word;
    // those words are sorted (no two keys are equal), and the records are gathered in their
    // order.
    std::uint32_t minLo = ~0u, maxLo = 0, minHi = ~0u, maxHi = 0;
    for (const Contact& k : list) {
        const auto lo = static_cast<std::uint32_t>(k.key >> 32), hi = static_cast<std::uint32_t>(k.key);
        minLo = std::min(minLo, lo);
        maxLo = std::max(maxLo, lo);
        minHi = std::min(minHi, hi);
        maxHi = std::max(maxHi, hi);
    }
    const int hiBits = std::bit_width(maxHi - minHi), loBits = std::bit_width(maxLo - minLo);
    const int indexBits = std::bit_width(list.size() - 1);
    if (hiBits + loBits + indexBits > 64) {  // ids too far apart to pack: sort the records
        std::sort(list.begin(), list.end(), [](const Contact& x, const Contact& y) { return x.key < y.key; });
        return;
    }
    m_packed.resize(list.size());
    for (std::size_t i = 0; i < list.size(); ++i) {
        const Contact& k = list[i];
        const std::uint64_t lo = static_cast<std::uint32_t>(k.key >> 32) - minLo;
        const std::uint64_t hi = static_cast<std::uint32_t>(k.key) - minHi;
        m_packed[i] = (((lo << hiBits) | hi) << indexBits) | i;
    }
    // A few hundred words (the enters of a step) are sorted as they are: cheaper than the passes
    // over the buckets of a radix sort.
    if (list.size() < 1024) {
        std::sort(m_packed.begin(), m_packed.end());
    } else {
        RadixSort(indexBits, indexBits + hiBits + loBits);
    }
    const std::uint64_t indexMask = indexBits == 0 ? 0 : ~0ull >> (64 - indexBits);
    m_sorted.resize(list.size());
    for (std::size_t i = 0; i < list.size(); ++i) m_sorted[i] = list[m_packed[i] & indexMask];
    list.swap(m_sorted);
}

void PhysicsWorld::RadixSort(int from, int to) {
    // 11 bits at a time, over the id bits only.
    constexpr int kDigit = 11;
    constexpr std::size_t kBuckets = std::size_t{1} << kDigit;
    m_packedScratch.resize(m_packed.size());
    for (int shift = from; shift < to; shift += kDigit) {
        std::size_t count[kBuckets + 1] = {};
        for (std::uint64_t w : m_packed) ++count[((w >> shift) & (kBuckets - 1)) + 1];
        for (std::size_t i = 0; i < kBuckets; ++i) count[i + 1] += count[i];
        for (std::uint64_t w : m_packed) m_packedScratch[count[(w >> shift) & (kBuckets - 1)]++] = w;
        m_packed.swap(m_packedScratch);
    }
}

void PhysicsWorld::IndexPrevious() {
    // Every live pair of the step before either keeps its state (neither side changed) or waits
    // for its exact test to confirm it; the latter are listed by one changed side (the first
    // one, if it changed), so that a touching pair finds its record among a few. A changed slot
    // has room for all of its pairs (the merge counted them), an unchanged one for none, so
    // one pass over the pairs lists them. The loops work on local pointers: their stores would
    // otherwise make the compiler reload every vector's bounds after each one.
    const std::size_t n = m_previous.size(), slots = m_proxies.size();
    m_previousState.resize(n);
    m_listedRange.resize(slots);
    const std::uint8_t* changed = m_changedNow.data();
    const int* pairCount = m_pairCount.data();
    ListedRange* range = m_listedRange.data();
    int room = 0;
    for (std::size_t s = 0; s < slots; ++s) {
        range[s] = {room, room};
        if (changed[s]) room += pairCount[s];
    }
    m_previousBySlot.resize(static_cast<std::size_t>(room));
    const Contact* previous = m_previous.data();
    std::uint8_t* state = m_previousState.data();
    Listed* listed = m_previousBySlot.data();
    for (std::size_t i = 0; i < n; ++i) {
        const Contact& k = previous[i];
        const bool changedA = changed[k.a] != 0;
        if (k.dead) {
            state[i] = kGone;
        } else if (!changedA && !changed[k.b]) {
            state[i] = kKept;
        } else {
            state[i] = kUnconfirmed;
            // Each listed with its key, so that a look-up reads only the list.
            listed[range[changedA ? k.a : k.b].end++] = {k.key, static_cast<int>(i)};
        }
    }
}

void PhysicsWorld::Found(int sa, int sb) {
    // In key order: the side created first is `a`.
    const InstanceId ida = m_ids[static_cast<std::size_t>(sa)], idb = m_ids[static_cast<std::size_t>(sb)];
    if (idb < ida) std::swap(sa, sb);
    const std::uint64_t key = ida < idb ? PairKey(ida, idb) : PairKey(idb, ida);
    // A pair touching in the step before stays; any other is new. It is listed by its first
    // side if that changed, else by the other.
    const auto s = static_cast<std::size_t>(Changed(sa) ? sa : sb);
    const Listed* listed = m_previousBySlot.data();
    const ListedRange range = m_listedRange[s];
    for (int at = range.begin; at < range.end; ++at) {
        if (listed[at].key == key) {
            m_previousState[static_cast<std::size_t>(listed[at].index)] = kKept;
            return;
        }
    }
    FoundNew(key, sa, sb);
}

[[gnu::noinline]] void PhysicsWorld::FoundNew(std::uint64_t key, int sa, int sb) {
    m_tested.push_back({key, sa, sb});
}

void PhysicsWorld::Detect() {
    Join();
    m_changedNow.assign(m_hot.size(), 0);
    for (int slot : m_retest)
        if ((m_hot[static_cast<std::size_t>(slot)].flags & (kRetest | kJoined)) == (kRetest | kJoined))
            m_changedNow[static_cast<std::size_t>(slot)] = 1;
    m_previous.swap(m_contacts);
    IndexPrevious();

    m_tested.clear();
    m_testTicks = 0;
    if (!m_retest.empty()) SearchPairs();
    m_shapeTicks += m_testTicks;
    SortByKey(m_tested);
    BuildContacts();

    for (int slot : m_retest)
        m_hot[static_cast<std::size_t>(slot)].flags &= static_cast<std::uint8_t>(~(kRetest | kSearched));
    m_retest.clear();
}

void PhysicsWorld::EnsureTables(bool forQuery) {
    auto stale = [&](const Pending& p) {
        return p.full || (!p.slots.empty() && (!forQuery || p.slots.size() > kMaxPending));
    };
    const bool moving = stale(m_movingPending), still = stale(m_stillPending);
    if (moving) {
        for (const TableEntry& e : m_moving.Big()) m_big[static_cast<std::size_t>(e.slot)] = 0;
        m_moving.Build(m_hot, {m_geometry.data(), m_ids.data(), m_colliders.data()}, kLive | kStill, kLive,
                       kTrigger);
        m_movingPending.Reset();
    } else {
        // Kept for a query: the listed slots' old entries are hidden from the lanes.
        Pending& p = m_movingPending;
        for (; p.hidden < p.slots.size(); ++p.hidden) m_moving.Hide(p.slots[p.hidden]);
    }
    if (still) {
        for (const TableEntry& e : m_still.Big()) m_big[static_cast<std::size_t>(e.slot)] = 0;
        m_items.clear();
        for (std::size_t s = 0; s < m_hot.size(); ++s) {
            const Hot& h = m_hot[s];
            if ((h.flags & (kLive | kStill)) == (kLive | kStill))
                m_items.push_back(EntryOf(static_cast<int>(s)));
        }
        m_still.Build(m_items, kTrigger);
        m_stillPending.Reset();
        ++m_stillBuilds;
    }
    if (!moving && !still) return;
    for (const TableEntry& e : m_moving.Big()) m_big[static_cast<std::size_t>(e.slot)] = 1;
    for (const TableEntry& e : m_still.Big()) m_big[static_cast<std::size_t>(e.slot)] = 1;
}

void PhysicsWorld::TestPair(int sa, int sb) {
    ++stats.exactTests;
    const auto a = static_cast<std::size_t>(sa), b = static_cast<std::size_t>(sb);
    const std::uint64_t t0 = profiling ? Ticks() : 0;
    const bool touching =
        shape_tests::Overlap(m_geometry[a], m_proxies[a].shape, m_geometry[b], m_proxies[b].shape);
    if (profiling) m_testTicks += Ticks() - t0;
    if (touching) Found(sa, sb);
}

int PhysicsWorld::RoundPair(const QueryShape& a, const QueryShape& b) {
    // shape_tests::Overlap's sphere-sphere and sphere-capsule cases, whose results do not
    // depend on the order of the two shapes.
    if (a.kind == QueryShape::Sphere) {
        if (b.kind == QueryShape::Sphere)
            return shape_tests::SphereOverlapsSphere(a.a, a.radius, b.a, b.radius);
        if (b.kind == QueryShape::Capsule)
            return shape_tests::SphereOverlapsCapsule(a.a, a.radius, b.a, b.b, b.radius);
    } else if (a.kind == QueryShape::Capsule && b.kind == QueryShape::Sphere) {
        return shape_tests::SphereOverlapsCapsule(b.a, b.radius, a.a, a.b, a.radius);
    }
    return -1;
}

void PhysicsWorld::FindLoneStill() {
    // A still collider is lone when no other still collider's bounds reach into its own in x
    // and z (faces may touch). A moving collider whose bounds lie strictly within a lone one's
    // in x and z can overlap no other still collider's bounds.
    m_loneFor = m_stillBuilds;
    m_stillHint.assign(m_hot.size(), -1);
    m_lone.assign(m_hot.size(), LoneBounds{});
    auto enters = [](const Hot& t, const TableEntry& u) {
        return u.min.x < t.max.x && u.max.x > t.min.x && u.min.z < t.max.z && u.max.z > t.min.z;
    };
    for (std::size_t s = 0; s < m_hot.size(); ++s) {
        const Hot& t = m_hot[s];
        if (!(t.flags & kLive) || !(t.flags & kStill) || m_big[s]) continue;
        bool lone = true;
        m_still.ForRange(t.min, t.max, true, true, [&](const TableEntry& u) {
            if (static_cast<std::size_t>(u.slot) != s && enters(t, u)) lone = false;
        });
        for (const TableEntry& u : m_still.Big())
            if (enters(t, u)) lone = false;
        if (lone) m_lone[s] = {t.min.x, t.max.x, t.min.z, t.max.z};
    }
}

void PhysicsWorld::SearchPairs() {
    // Every pair with a changed side and at least one trigger is found exactly once:
    //   moving with moving   from a trigger side; two triggers by the one first in the table;
    //   moving with still    from the moving side, in the first cell the two share;
    //   still with still     from a changed side (both changed: the lower slot), likewise;
    //   with a big one       from the big side, over every collider (two big: the lower slot).
    EnsureTables();
    if (m_loneFor != m_stillBuilds) FindLoneStill();
    m_near.resize(m_moving.Entries().size() + 1);
    m_stillHint.resize(m_hot.size(), -1);
    // Counted locally: a store through `this` in the loops would make the compiler reload the
    // tables' pointers after each one.
    int candidates = 0, accepted = 0;
    bool stillChanged = false;
    for (int slot : m_retest)
        if (Changed(slot) && (m_hot[static_cast<std::size_t>(slot)].flags & kStill)) stillChanged = true;
    auto sameBody = [](const TableEntry& a, const TableEntry& b) {
        return a.bodyId != 0 && a.bodyId == b.bodyId;
    };

    const std::vector<TableEntry>& moving = m_moving.Entries();
    for (std::size_t i = 0; i < moving.size(); ++i) {
        const TableEntry& a = moving[i];
        if (!(a.flags & kJoined)) continue;
        const bool aChanged = Changed(a.slot);
        const bool trigger = (a.flags & kTrigger) != 0;
        const QueryShape& shape = m_moving.ShapeAt(static_cast<int>(i));
        if (trigger) {
            const int self = static_cast<int>(i);
            // The bounds first, on data the walk just read: the neighbours whose bounds meet
            // are noted without a branch (which of them do is hard to predict), then looked at.
            int meeting = 0;
            int* near = m_near.data();
            // The filters that read only the entry are part of the same sum: every walk meets the
            // trigger itself and the other colliders of its body, so that most walks keep none.
            const unsigned noBody = a.bodyId == 0;
#if defined(__SSE2__)
            // The six bounds comparisons as two of four lanes: each corner loaded with the next
            // field in its fourth lane, which is left out.
            const __m128 aMin = _mm_loadu_ps(&a.min.x), aMax = _mm_loadu_ps(&a.max.x);
#endif
            m_moving.ForRange(a.min, a.max, [&](const TableEntry& b, int j) {
                near[meeting] = j;
#if defined(__SSE2__)
                const __m128 meets = _mm_and_ps(_mm_cmple_ps(aMin, _mm_loadu_ps(&b.max.x)),
                                                _mm_cmple_ps(_mm_loadu_ps(&b.min.x), aMax));
                const unsigned bounds = (_mm_movemask_ps(meets) & 7) == 7;
#else
                const unsigned bounds = (a.min.x <= b.max.x) & (b.min.x <= a.max.x) & (a.min.z <= b.max.z) &
                                        (b.min.z <= a.max.z) & (a.min.y <= b.max.y) & (b.min.y <= a.max.y);
#endif
                const unsigned keep = bounds & (((b.flags & kTrigger) == 0) | (j > self)) &
                                      ((b.flags & kJoined) != 0) & (noBody | (a.bodyId != b.bodyId));
                meeting += static_cast<int>(keep);
                ++candidates;
            });
            for (int k = 0; k < meeting; ++k) {
                const int j = near[k];
                const TableEntry& b = moving[static_cast<std::size_t>(j)];
                if (!aChanged && !Changed(b.slot)) continue;
                // Spheres and capsules are tested on the copies beside the entries: the same
                // closed forms on the same floats as the shape summaries, which are not read.
                if (const int touching = RoundPair(shape, m_moving.ShapeAt(j)); touching >= 0) {
                    ++accepted;
                    if (touching) Found(a.slot, b.slot);
                    continue;
                }
                TestPair(a.slot, b.slot);
            }
        }
        if (!aChanged && !stillChanged) continue;
        // A sphere or capsule with an end inside a plain box's core touches it: settled from
        // the shape beside the entry (a sphere's two ends are its centre) and the box's core,
        // without either shape summary.
        const bool round = shape.kind != QueryShape::Other;
        const auto aSlot = static_cast<std::size_t>(a.slot);
        // A still neighbour whose bounds meet the moving collider's.
        auto settle = [&](const TableEntry& b) {
            if (!(b.flags & kJoined) || sameBody(a, b)) return;
            if (!aChanged && !Changed(b.slot)) return;
            if (round && (b.flags & kPlainBox) &&
                shape_tests::EndInCoreBox(shape.a, shape.b, shape.radius,
                                          m_coreBoxes[static_cast<std::size_t>(b.slot)])) {
                ++accepted;
                Found(a.slot, b.slot);
                return;
            }
            // The other pairs of a sphere or capsule with a box: the moving side's shape from
            // beside the entry, as for the pairs of two moving ones.
            if (round) {
                const shape_tests::Geometry& box = m_geometry[static_cast<std::size_t>(b.slot)];
                if (box.kind == shape_tests::Kind::Box) {
                    const int touching =
                        shape.kind == QueryShape::Sphere
                            ? shape_tests::OverlapSphere(shape.a, shape.radius, box)
                            : shape_tests::CapsuleOverlapsBox(shape.a, shape.b, shape.radius, box);
                    if (touching >= 0) {
                        ++accepted;
                        if (touching) Found(a.slot, b.slot);
                        return;
                    }
                }
            }
            TestPair(a.slot, b.slot);
        };
        auto still = [&](const TableEntry& b) {
            ++candidates;
            if (!BoundsOverlap(a.min, a.max, b.min, b.max)) return;
            if (Inside(a, m_lone[static_cast<std::size_t>(b.slot)])) m_stillHint[aSlot] = b.slot;
            settle(b);
        };
        // Still inside the lone still collider it was inside in an earlier step: that one is
        // the only candidate the walk could find. Being inside it in x and z, the bounds meet
        // there; only y is left to compare.
        if (const int hint = m_stillHint[aSlot];
            hint >= 0 && Inside(a, m_lone[static_cast<std::size_t>(hint)])) {
            const Hot& h = m_hot[static_cast<std::size_t>(hint)];
            if (trigger || (h.flags & kTrigger)) {
                ++candidates;
                if (a.min.y <= h.max.y && h.min.y <= a.max.y) settle(EntryOf(hint));
            }
            continue;
        }
        m_still.ForRange(a.min, a.max, true, trigger, still);
    }

    // Still colliders that changed look for still partners: none changed in most steps.
    for (std::size_t k = 0; stillChanged && k < m_retest.size(); ++k) {
        const int sa = m_retest[k];
        Hot& h = m_hot[static_cast<std::size_t>(sa)];
        // A slot freed and taken again can be listed twice.
        if (!Changed(sa) || (h.flags & kSearched)) continue;
        h.flags |= kSearched;
        if (!(h.flags & kStill) || m_big[static_cast<std::size_t>(sa)]) continue;
        const TableEntry a = EntryOf(sa);
        m_still.ForRange(a.min, a.max, true, (a.flags & kTrigger) != 0, [&](const TableEntry& b) {
            if (b.slot == sa || !(b.flags & kJoined) || sameBody(a, b)) return;
            if (Changed(b.slot) && b.slot < sa) return;
            ++candidates;
            if (BoundsOverlap(a.min, a.max, b.min, b.max)) TestPair(a.slot, b.slot);
        });
    }

    auto bigSearch = [&](const TableEntry& a) {
        if (!(a.flags & kJoined)) return;
        const bool aChanged = Changed(a.slot);
        for (std::size_t s = 0; s < m_hot.size(); ++s) {
            const Hot& b = m_hot[s];
            const int sb = static_cast<int>(s);
            if (sb == a.slot || !(b.flags & kLive) || !(b.flags & kJoined)) continue;
            if (m_big[s] && sb < a.slot) continue;
            if (!aChanged && !Changed(sb)) continue;
            if (!((a.flags | b.flags) & kTrigger) || (a.bodyId != 0 && a.bodyId == b.bodyId)) continue;
            ++candidates;
            if (BoundsOverlap(a.min, a.max, b.min, b.max)) TestPair(a.slot, sb);
        }
    };
    for (const TableEntry& a : m_moving.Big()) bigSearch(a);
    for (const TableEntry& a : m_still.Big()) bigSearch(a);
    stats.candidatePairs += candidates;
    stats.exactTests += accepted;
}

void PhysicsWorld::BuildContacts() {
    // The pairs kept from the step before (in key order already) merged with the new ones
    // (sorted): enter, stay, exit, each in key order. Written through local pointers into lists
    // sized for the most there can be, then cut to what was written.
    const std::size_t np = m_previous.size(), nt = m_tested.size();
    m_contacts.resize(np + nt);
    m_enters.resize(nt);
    m_exits.clear();
    m_pairCount.assign(m_proxies.size(), 0);
    const Contact* previous = m_previous.data();
    const Contact* tested = m_tested.data();
    const std::uint8_t* state = m_previousState.data();
    Contact* out = m_contacts.data();
    int* enters = m_enters.data();
    int* pairCount = m_pairCount.data();
    std::size_t j = 0, at = 0;
    // The sides from the source: read back from the copy just stored, they could wait for the
    // copy's stores (a load that spans two of them is not forwarded).
    auto place = [&](const Contact& k) {
        out[at] = k;
        ++pairCount[k.a];
        ++pairCount[k.b];
    };
    // The key of the next new pair, in a register: most kept pairs only compare with it.
    constexpr std::uint64_t kNone = ~std::uint64_t{0};
    std::uint64_t nextNew = nt ? tested[0].key : kNone;
    auto enterBefore = [&](std::uint64_t key) {
        for (; j < nt && tested[j].key < key; ++j, ++at) {
            place(tested[j]);
            out[at].entered = true;
            enters[j] = static_cast<int>(at);
        }
        nextNew = j < nt ? tested[j].key : kNone;
    };
    for (std::size_t i = 0; i < np; ++i) {
        if (state[i] != kKept) {
            if (state[i] == kUnconfirmed) Ends(previous[i]);
            continue;
        }
        const Contact& k = previous[i];
        if (nextNew < k.key) enterBefore(k.key);
        place(k);
        out[at++].entered = false;
    }
    enterBefore(kNone);
    m_contacts.resize(at);
}

[[gnu::noinline]] void PhysicsWorld::Ends(const Contact& pair) {
    const auto a = static_cast<std::size_t>(pair.a), b = static_cast<std::size_t>(pair.b);
    m_exits.push_back(
        {pair.a, pair.b, m_serials[a], m_serials[b], pair.announced, m_colliderRefs[a], m_colliderRefs[b]});
}

// --- trigger hooks ---------------------------------------------------------------------------

void PhysicsWorld::Dispatch() {
    const std::size_t stayCount = m_contacts.size() - m_enters.size();
    stats.events = static_cast<int>(m_contacts.size() + m_exits.size());
    // Indices, not references: hooks may register colliders (the slot arrays grow) and
    // unregister them (records are only marked dead, never moved, until the next step).
    auto pairHook = [&](int index, Hook hook) {
        const auto at = static_cast<std::size_t>(index);
        if (m_contacts[at].dead) return;
        const Contact k = m_contacts[at];
        Collider* a = m_targets[static_cast<std::size_t>(k.a)].collider;
        Collider* b = m_targets[static_cast<std::size_t>(k.b)].collider;
        m_contacts[at].announced |= 1;
        Deliver(k.a, *b, hook);
        if (m_contacts[at].dead) return;
        m_contacts[at].announced |= 2;
        Deliver(k.b, *a, hook);
    };
    for (std::size_t i = 0; i < m_enters.size(); ++i) pairHook(m_enters[i], Hook::Enter);
    // Most pairs stay in touch for many steps and nobody listens to their stays (tiles, sensors
    // that only want enters): skip those pairs without walking any component, and all of them
    // when no collider's objects listen to stays. The stays are the pairs that did not enter.
    const bool stays = stayCount > 0 && AnyStayListener();
    for (std::size_t i = 0; stays && i < m_contacts.size(); ++i) {
        const Contact& k = m_contacts[i];
        if (k.entered || !((ListenedHooks(k.a) | ListenedHooks(k.b)) & kHookTriggerStay)) continue;
        pairHook(static_cast<int>(i), Hook::Stay);
    }
    for (std::size_t i = 0; i < m_exits.size(); ++i) {
        const Ended k = m_exits[i];
        // Each side that still takes part hears of it. A side that left during this dispatch
        // is still alive as an object (destruction waits for the end of the frame), so it can
        // be the argument; its exits for pairs still overlapping went out when it left.
        const Ref<Collider> a = k.colliderA, b = k.colliderB;
        if ((k.announced & 1) && Live(k.a, k.serialA) && b) Deliver(k.a, *b, Hook::Exit);
        if ((k.announced & 2) && Live(k.b, k.serialB) && a) Deliver(k.b, *a, Hook::Exit);
    }
}

namespace {
std::uint32_t TriggerHooksOf(const SceneObject& o) {
    std::uint32_t mask = 0;
    for (const auto& c : o.Components()) mask |= c->Type().HookMask();
    return mask & (kHookTriggerEnter | kHookTriggerStay | kHookTriggerExit);
}
}  // namespace

bool PhysicsWorld::AnyStayListener() {
    const std::uint32_t changes = SceneObject::ComponentChanges();
    StayCheck& c = m_stayCheck;
    if (c.checked && c.changes == changes && c.targets == m_targetChanges) return c.any;
    c = {changes, m_targetChanges, true, false};
    for (std::size_t s = 0; s < m_targets.size() && !c.any; ++s)
        c.any = m_targets[s].collider && (ListenedHooks(static_cast<int>(s)) & kHookTriggerStay);
    return c.any;
}

std::uint32_t PhysicsWorld::LookUpHooks(int slot) {
    Target& t = m_targets[static_cast<std::size_t>(slot)];
    if (!t.owner) return 0;
    const std::uint32_t changes = SceneObject::ComponentChanges();
    HookCache& cache = m_hookCache[static_cast<std::size_t>(slot)];
    if (cache.at == changes) return cache.hooks;
    cache.at = changes;
    if (t.ownerVersion != t.owner->ComponentsVersion()) {
        t.ownerVersion = t.owner->ComponentsVersion();
        t.ownerHooks = TriggerHooksOf(*t.owner);
    }
    std::uint32_t hooks = t.ownerHooks;
    if (t.bodyOwner) {
        if (t.bodyVersion != t.bodyOwner->ComponentsVersion()) {
            t.bodyVersion = t.bodyOwner->ComponentsVersion();
            t.bodyHooks = TriggerHooksOf(*t.bodyOwner);
        }
        hooks |= t.bodyHooks;
    } else {
        t.bodyHooks = 0;
    }
    cache.hooks = hooks;
    return hooks;
}

void PhysicsWorld::Deliver(int slot, Collider& other, Hook hook) {
    // An object none of whose components has a trigger hook is not walked: the cached hooks
    // are those of the components it has now (ListenedHooks checks them again after any change).
    const auto s = static_cast<std::size_t>(slot);
    if (!ListenedHooks(slot)) return;
    const Target t = m_targets[s];
    // Only a hook can change what comes next; without one there is nothing to check again.
    if (t.ownerHooks && CallHooks(*t.owner, other, hook) && !Live(slot, t.serial)) return;
    if (SceneObject* body = m_targets[s].bodyOwner) {
        ListenedHooks(slot);  // the owner's hooks may have added or removed components
        if (m_targets[s].bodyHooks) CallHooks(*body, other, hook);
    }
}

bool PhysicsWorld::CallHooks(SceneObject& object, Collider& other, Hook hook) {
    const auto& components = object.Components();
    // Components added by a hook wait for the next event.
    const std::size_t count = components.size();
    bool called = false;
    for (std::size_t i = 0; i < count && i < components.size(); ++i) {
        Component* c = components[i].get();
        if (!(c->Type().HookMask() & kHookTrigger) || !c->IsActiveAndEnabled()) continue;
        called = true;
        switch (hook) {
            case Hook::Enter: c->OnVolumeEnter(other); break;
            case Hook::Stay: c->OnVolumeStay(other); break;
            case Hook::Exit: c->OnVolumeExit(other); break;
        }
    }
    return called;
}

// --- queries ---------------------------------------------------------------------------------

namespace {

struct ClosestRay final : btCollisionWorld::RayResultCallback {
    std::function<bool(const btCollisionObject&)> accept;
    btVector3 normal{0, 0, 0};

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return accept(*static_cast<const btCollisionObject*>(proxy->m_clientObject));
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        m_closestHitFraction = r.m_hitFraction;
        m_collisionObject = r.m_collisionObject;
        normal = normalInWorldSpace
                     ? r.m_hitNormalLocal
                     : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        return r.m_hitFraction;
    }
};

}  // namespace

std::optional<RayHit> PhysicsWorld::CastRay(const Ray& ray, float maxDistance, LayerMask layers,
                                            QueryTriggers triggers) {
    Vec3 dir = ray.direction.Normalized();
    if (dir == Vec3{} || !(maxDistance >= 0) || m_liveProxies == 0) return std::nullopt;
    FlushBullet();
    // Without a limit the ray ends just beyond the farthest corner of everything there is.
    btVector3 wmin, wmax;
    m_broadphase->getBroadphaseAabb(wmin, wmax);
    float reach = 0;
    for (int c = 0; c < 8; ++c) {
        Vec3 corner{(c & 1) ? wmax.x() : wmin.x(), (c & 2) ? wmax.y() : wmin.y(),
                    (c & 4) ? wmax.z() : wmin.z()};
        reach = std::max(reach, (corner - ray.origin).Length());
    }
    float length = std::min(maxDistance, reach + 1.0f);
    if (!(length > 0)) return std::nullopt;

    RefreshLayers();
    ClosestRay cb;
    cb.accept = [&](const btCollisionObject& o) {
        const Hot& h = m_hot[static_cast<std::size_t>(o.getUserIndex())];
        if ((h.flags & kTrigger) && triggers == QueryTriggers::Ignore) return false;
        return (layers & LayerBit(h.layer)) != 0;
    };
    btVector3 from = ToBt(ray.origin), to = ToBt(ray.origin + dir * length);
    m_bullet->rayTest(from, to, cb);
    if (!cb.hasHit()) return std::nullopt;
    btScalar distance = cb.m_closestHitFraction * length;
    btVector3 normal = cb.normal;
    shape_tests::RefineRayHit(*cb.m_collisionObject, from, ToBt(dir), distance, normal);
    if (distance > length) return std::nullopt;
    RayHit hit;
    hit.collider = m_proxies[static_cast<std::size_t>(cb.m_collisionObject->getUserIndex())].collider;
    hit.distance = distance;
    hit.point = ray.origin + dir * distance;
    hit.normal = FromBt(normal).Normalized();
    return hit;
}

void PhysicsWorld::RefreshLayers() {
    const std::uint32_t changes = SceneObject::LayerChanges();
    if (changes == m_layerChanges) return;
    m_layerChanges = changes;
    m_movingPending.full = true;
    m_stillPending.full = true;
    m_stillLayers = 0;
    for (std::size_t s = 0; s < m_targets.size(); ++s) {
        if (!m_targets[s].owner) continue;
        m_hot[s].layer = LayerOf(*m_targets[s].owner);
        if (m_proxies[s].still) m_stillLayers |= LayerBit(m_hot[s].layer);
    }
}

void PhysicsWorld::OverlapSphere(Vec3 center, float radius, std::vector<Collider*>& out, LayerMask layers,
                                 QueryTriggers triggers) {
    out.clear();
    if (!(radius >= 0)) return;
    RefreshLayers();
    EnsureTables(true);
    m_queryHits.clear();
    m_queryKeys.clear();
    // Each hit's key: its instance id (order kept for negative ones too) above its index.
    auto hit = [&](InstanceId id, Collider* c) {
        const std::uint32_t order = static_cast<std::uint32_t>(id) ^ 0x80000000u;
        m_queryKeys.push_back((static_cast<std::uint64_t>(order) << 32) | m_queryHits.size());
        m_queryHits.push_back(c);
    };
    const Vec3 r{radius, radius, radius};
    const Vec3 qmin = center - r, qmax = center + r;
    auto passes = [&](const TableEntry& e) {
        if (layers != kAllLayers && !(layers & LayerBit(e.layer))) return false;
        if ((e.flags & kTrigger) && triggers == QueryTriggers::Ignore) return false;
        return BoundsOverlap(e.min, e.max, qmin, qmax);
    };
    auto consider = [&](const TableEntry& e) {
        const auto s = static_cast<std::size_t>(e.slot);
        if (passes(e) && shape_tests::OverlapSphere(center, radius, m_geometry[s]))
            hit(m_ids[s], m_targets[s].collider);
    };
    // The moving table keeps spheres and capsules in lanes of its own: no other reads for them.
    // The lanes of slots changed since the table was built are hidden (EnsureTables), and so
    // are stale entries of the other lists: their slots' current records are tested after them.
    const std::uint8_t* movingStale = m_movingPending.slots.empty() ? nullptr : m_movingPending.mark.data();
    const std::uint8_t* stillStale = m_stillPending.slots.empty() ? nullptr : m_stillPending.mark.data();
    auto fresh = [](const std::uint8_t* stale, const TableEntry& e) {
        return !stale || !stale[static_cast<std::size_t>(e.slot)];
    };
    auto considerListed = [&](const Pending& pending, bool still) {
        for (int slot : pending.slots) {
            const Hot& h = m_hot[static_cast<std::size_t>(slot)];
            if (!(h.flags & kLive) || ((h.flags & kStill) != 0) != still) continue;
            consider(EntryOf(slot));
        }
    };
    m_rankedHits.Reserve(m_moving.Entries().size());
    m_moving.SphereHits({center, radius, layers, triggers == QueryTriggers::Ignore}, m_rankedHits);
    if (m_moving.HasOthers())  // boxes with a body: one at a time, ordered with the still ones
        m_moving.ForRange(qmin, qmax, [&](const TableEntry& e, int i) {
            if (m_moving.IsOther(i)) consider(e);
        });
    for (const TableEntry& e : m_moving.Big())
        if (fresh(movingStale, e)) consider(e);
    considerListed(m_movingPending, false);
    // A query masked to layers that no still collider is on leaves the still table out.
    if (layers == kAllLayers || (layers & m_stillLayers)) {
        m_still.ForRange(qmin, qmax, triggers == QueryTriggers::Include, true, [&](const TableEntry& e) {
            if (fresh(stillStale, e)) consider(e);
        });
        for (const TableEntry& e : m_still.Big())
            if (fresh(stillStale, e)) consider(e);
        considerListed(m_stillPending, true);
    }
    // The order of creation: stable, so that choices made from the list are deterministic.
    if (m_queryKeys.empty()) {  // moving ones only: already in order
        const auto count = static_cast<std::size_t>(m_rankedHits.Count());
        out.resize(count + 1);
        m_rankedHits.TakeInto(out.data(), m_moving.CollidersByRank());
        out.resize(count);
        return;
    }
    Collider* const* byRank = m_moving.CollidersByRank();
    m_rankedHits.Take([&](int rank) { hit(m_moving.IdByRank(rank), byRank[rank]); });
    if (m_queryKeys.size() <= 64) {  // a few dozen hits: insertion sort
        for (std::size_t i = 1; i < m_queryKeys.size(); ++i) {
            const std::uint64_t key = m_queryKeys[i];
            std::size_t j = i;
            for (; j > 0 && key < m_queryKeys[j - 1]; --j) m_queryKeys[j] = m_queryKeys[j - 1];
            m_queryKeys[j] = key;
        }
    } else {
        std::sort(m_queryKeys.begin(), m_queryKeys.end());
    }
    out.resize(m_queryKeys.size());
    for (std::size_t i = 0; i < m_queryKeys.size(); ++i) out[i] = m_queryHits[m_queryKeys[i] & 0xFFFFFFFFu];
}

}  // namespace engine
