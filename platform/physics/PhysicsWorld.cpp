#include "platform/physics/PhysicsWorld.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>

#include "platform/physics/ShapeTests.h"

namespace engine {
namespace {

// Broadphase groups: a pair is made only when each side's group is in the other's mask, so two
// solid colliders never pair.
constexpr int kSolidGroup = 1;
constexpr int kTriggerGroup = 2;

btVector3 ToBt(Vec3 v) { return {v.x, v.y, v.z}; }
Vec3 FromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
btQuaternion ToBt(Quat q) { return {q.x, q.y, q.z, q.w}; }

Vec3 Abs(Vec3 v) { return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}; }
float MaxComponent(Vec3 v) { return std::max(v.x, std::max(v.y, v.z)); }

bool BoundsOverlap(Vec3 amin, Vec3 amax, Vec3 bmin, Vec3 bmax) {
    return amin.x <= bmax.x && bmin.x <= amax.x && amin.y <= bmax.y && bmin.y <= amax.y && amin.z <= bmax.z &&
           bmin.z <= amax.z;
}

bool Contains(Vec3 outerMin, Vec3 outerMax, Vec3 innerMin, Vec3 innerMax) {
    return outerMin.x <= innerMin.x && outerMin.y <= innerMin.y && outerMin.z <= innerMin.z &&
           innerMax.x <= outerMax.x && innerMax.y <= outerMax.y && innerMax.z <= outerMax.z;
}

std::uint64_t PairKey(InstanceId lo, InstanceId hi) {
    return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(lo)) << 32) | static_cast<std::uint32_t>(hi);
}

double NowMicros() {
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Times a section into an accumulator when profiling is on.
class Section {
public:
    Section(bool on, double& sink) : m_sink(on ? &sink : nullptr), m_start(on ? NowMicros() : 0) {}
    ~Section() {
        if (m_sink) *m_sink += NowMicros() - m_start;
    }
    Section(const Section&) = delete;
    Section& operator=(const Section&) = delete;

private:
    double* m_sink;
    double m_start;
};

}  // namespace

// --- set-up ----------------------------------------------------------------------------------

PhysicsWorld::PhysicsWorld(Engine& engine)
    : m_engine(engine),
      m_config(std::make_unique<btDefaultCollisionConfiguration>()),
      m_dispatcher(std::make_unique<btCollisionDispatcher>(m_config.get())),
      m_broadphase(std::make_unique<btDbvtBroadphase>()),
      m_bullet(std::make_unique<btCollisionWorld>(m_dispatcher.get(), m_broadphase.get(), m_config.get())) {
    m_filter.world = this;
    m_broadphase->getOverlappingPairCache()->setOverlapFilterCallback(&m_filter);
}

PhysicsWorld::~PhysicsWorld() {
    // Engine shutdown: the colliders outlive the module by a moment and get no hooks; make them
    // forget it. Dropping every pair first keeps each proxy's removal from scanning them all.
    btOverlappingPairCache* pairs = m_broadphase->getOverlappingPairCache();
    btBroadphasePairArray& array = pairs->getOverlappingPairArray();
    while (array.size() > 0) {
        btBroadphasePair& p = array[array.size() - 1];
        pairs->removeOverlappingPair(p.m_pProxy0, p.m_pProxy1, m_dispatcher.get());
    }
    for (Proxy& p : m_proxies) {
        if (!p.collider) continue;
        m_bullet->removeCollisionObject(p.object.get());
        p.collider->m_slot = -1;
        p.collider->m_physics = nullptr;
    }
    for (KinematicBody* b : m_bodies) b->m_physics = nullptr;
}

bool PhysicsWorld::OverlapFilter::needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const {
    if (!(p0->m_collisionFilterGroup & p1->m_collisionFilterMask) ||
        !(p1->m_collisionFilterGroup & p0->m_collisionFilterMask))
        return false;
    const Proxy& a = world->m_proxies[static_cast<std::size_t>(world->SlotOf(p0))];
    const Proxy& b = world->m_proxies[static_cast<std::size_t>(world->SlotOf(p1))];
    return a.bodyId == 0 || a.bodyId != b.bodyId;
}

int PhysicsWorld::SlotOf(const btBroadphaseProxy* proxy) const {
    return static_cast<const btCollisionObject*>(proxy->m_clientObject)->getUserIndex();
}

bool PhysicsWorld::Pairable(const Proxy& a, const Proxy& b) const {
    return (a.trigger || b.trigger) && (a.bodyId == 0 || a.bodyId != b.bodyId);
}

double PhysicsWorld::BulletClock() const { return profiling ? NowMicros() : 0; }

// --- registration ----------------------------------------------------------------------------

void PhysicsWorld::Register(Collider& c) {
    int slot;
    if (!m_freeSlots.empty()) {
        slot = m_freeSlots.back();
        m_freeSlots.pop_back();
    } else {
        slot = static_cast<int>(m_proxies.size());
        m_proxies.emplace_back();
    }
    ++m_liveProxies;
    Proxy& p = m_proxies[static_cast<std::size_t>(slot)];
    p = Proxy{};
    p.collider = &c;
    p.transform = &c.GetTransform();
    p.id = c.GetInstanceId();
    p.serial = ++m_nextSerial;
    p.version = p.transform->Version();
    p.trigger = c.IsTrigger();
    // Joining in the next step lets whatever a physics or trigger hook creates run its start
    // hooks before it sees a trigger hook.
    p.joinStep = m_engine.GetTime().PhysicsStepCount() + 1;
    c.m_slot = slot;

    ResolveBody(p);
    BuildShape(p);
    p.object = std::make_unique<btCollisionObject>();
    p.object->setUserIndex(slot);
    p.object->setCollisionShape(p.shape.get());
    UpdatePose(p);
    AddToBullet(p);
    p.dirty = 0;
}

void PhysicsWorld::AddToBullet(Proxy& p) {
    int group = p.trigger ? kTriggerGroup : kSolidGroup;
    int mask = p.trigger ? (kSolidGroup | kTriggerGroup) : kTriggerGroup;
    int flags = btCollisionObject::CF_NO_CONTACT_RESPONSE;
    if (!p.body) flags |= btCollisionObject::CF_STATIC_OBJECT;
    p.object->setCollisionFlags(flags);
    m_bullet->addCollisionObject(p.object.get(), group, mask);
    GiveBroadphaseBounds(p, p.object->getUserIndex(), true);
}

void PhysicsWorld::Unregister(Collider& c) {
    const int slot = c.m_slot;
    if (slot < 0 || slot >= static_cast<int>(m_proxies.size()) || m_proxies[slot].collider != &c) return;
    const std::uint32_t serial = m_proxies[slot].serial;

    // The pair records stay in place (a dispatch may be walking them); they are marked dead
    // and dropped by the next step.
    struct PendingExit {
        int slot;
        std::uint32_t serial;
    };
    std::vector<PendingExit> exits;
    for (Contact& k : m_contacts) {
        if (k.dead) continue;
        if (k.a == slot && k.serialA == serial) {
            k.dead = true;
            if (k.announced & 2) exits.push_back({k.b, k.serialB});
        } else if (k.b == slot && k.serialB == serial) {
            k.dead = true;
            if (k.announced & 1) exits.push_back({k.a, k.serialA});
        }
    }

    Proxy& p = m_proxies[static_cast<std::size_t>(slot)];
    m_bullet->removeCollisionObject(p.object.get());
    p.object.reset();
    p.shape.reset();
    p.collider = nullptr;
    p.transform = nullptr;
    p.body = nullptr;
    p.retest = false;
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
    Proxy& p = m_proxies[static_cast<std::size_t>(c.m_slot)];
    p.dirty |= kShapeDirty;
    SyncOne(c.m_slot);
}

void PhysicsWorld::RegisterBody(KinematicBody& b) {
    auto it = std::lower_bound(m_bodies.begin(), m_bodies.end(), &b, [](const KinematicBody* x, const KinematicBody* y) {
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
    for (Proxy& p : m_proxies) {
        if (p.collider && p.body == &b) {
            p.body = nullptr;  // no dangling link, even before the next resolve
            p.dirty |= kBodyDirty;
        }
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

void PhysicsWorld::ResolveBody(Proxy& p) {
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
    InstanceId id = nearest ? nearest->GetInstanceId() : 0;
    if (id != p.bodyId && p.object) p.dirty |= kReadd;  // the broadphase filter must see the change
    p.body = nearest;
    p.bodyId = id;
}

// --- shapes and placement --------------------------------------------------------------------

void PhysicsWorld::BuildShape(Proxy& p) {
    Vec3 scale = Abs(p.transform->LossyScale());
    p.scale = scale;
    std::unique_ptr<btConvexShape> shape;
    switch (p.collider->ShapeKind()) {
        case Collider::Shape::Box: {
            Vec3 half = Vec3::Scale(Abs(static_cast<BoxCollider*>(p.collider)->Size()), scale) * 0.5f;
            // Bullet keeps the margin inside these half extents (and shrinks it for thin boxes).
            shape = std::make_unique<btBoxShape>(ToBt(half));
            break;
        }
        case Collider::Shape::Sphere: {
            float r = std::fabs(static_cast<SphereCollider*>(p.collider)->Radius()) * MaxComponent(scale);
            shape = std::make_unique<btSphereShape>(r);
            break;
        }
        case Collider::Shape::Capsule: {
            auto* cap = static_cast<CapsuleCollider*>(p.collider);
            int axis = static_cast<int>(cap->Axis());
            float axisScale = axis == 0 ? scale.x : axis == 1 ? scale.y : scale.z;
            float sideScale = axis == 0 ? std::max(scale.y, scale.z)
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
            break;
        }
    }
    if (p.object) p.object->setCollisionShape(shape.get());
    p.shape = std::move(shape);
}

void PhysicsWorld::UpdatePose(Proxy& p) {
    btTransform xf(ToBt(p.transform->Rotation()), ToBt(p.transform->TransformPoint(p.collider->Center())));
    if (p.object) p.object->setWorldTransform(xf);
    btVector3 mn, mx;
    p.shape->getAabb(xf, mn, mx);
    p.min = FromBt(mn);
    p.max = FromBt(mx);
}

void PhysicsWorld::GiveBroadphaseBounds(Proxy& p, int slot, bool force) {
    (void)slot;
    if (!force && Contains(p.fatMin, p.fatMax, p.min, p.max)) return;
    // Padding lets a moving collider cross a few steps' worth of ground before the broadphase
    // has to hear about it again.
    float pad = std::clamp(0.25f * MaxComponent(p.max - p.min), 0.05f, 1.0f);
    Vec3 v{pad, pad, pad};
    p.fatMin = p.min - v;
    p.fatMax = p.max + v;
    ++stats.broadphaseUpdates;
    double t0 = BulletClock();
    m_broadphase->setAabb(p.object->getBroadphaseHandle(), ToBt(p.fatMin), ToBt(p.fatMax), m_dispatcher.get());
    if (profiling) m_bulletTime += NowMicros() - t0;
}

void PhysicsWorld::MarkRetest(int slot) {
    Proxy& p = m_proxies[static_cast<std::size_t>(slot)];
    if (p.retest) return;
    p.retest = true;
    m_retest.push_back(slot);
}

// --- the step --------------------------------------------------------------------------------

void PhysicsWorld::Sync() {
    // Pass 1 finds what changed and settles the bodies first, so that the broadphase filter
    // sees final body links when pass 2 moves bounds and makes pairs.
    m_changed.clear();
    const int n = static_cast<int>(m_proxies.size());
    for (int i = 0; i < n; ++i) {
        Proxy& p = m_proxies[static_cast<std::size_t>(i)];
        if (!p.collider) continue;
        std::uint32_t v = p.transform->Version();
        if (v == p.version && !p.dirty) continue;
        if ((p.dirty & kBodyDirty) || (v != p.version && ChainHash(*p.transform) != p.chain)) ResolveBody(p);
        p.version = v;
        m_changed.push_back(i);
    }
    for (int i : m_changed) Refresh(i);
    stats.movedColliders += static_cast<int>(m_changed.size());
}

void PhysicsWorld::SyncOne(int slot) {
    Proxy& p = m_proxies[static_cast<std::size_t>(slot)];
    std::uint32_t v = p.transform->Version();
    if ((p.dirty & kBodyDirty) || (v != p.version && ChainHash(*p.transform) != p.chain)) ResolveBody(p);
    p.version = v;
    Refresh(slot);
}

void PhysicsWorld::Refresh(int slot) {
    Proxy& p = m_proxies[static_cast<std::size_t>(slot)];
    Vec3 scale = Abs(p.transform->LossyScale());
    if ((p.dirty & kShapeDirty) || !(scale == p.scale)) BuildShape(p);
    UpdatePose(p);
    if (p.dirty & kReadd) {
        double t0 = BulletClock();
        m_bullet->removeCollisionObject(p.object.get());
        if (profiling) m_bulletTime += NowMicros() - t0;
        AddToBullet(p);
    } else {
        GiveBroadphaseBounds(p, slot, false);
    }
    p.dirty = 0;
    MarkRetest(slot);
}

void PhysicsWorld::ApplyBodyMoves() {
    for (KinematicBody* b : m_bodies) {
        if (!b->m_position && !b->m_rotation) continue;
        Transform& t = b->GetTransform();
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
    stats = PhysicsStepStats{};
    m_bulletTime = 0;
    m_step = m_engine.GetTime().PhysicsStepCount();

    ApplyBodyMoves();
    Sync();
    Detect();
    stats.detectMicros = profiling ? NowMicros() - stepStart : 0;
    stats.bulletMicros = m_bulletTime;
    Dispatch();
    stats.colliders = m_liveProxies;
    stats.touchingPairs = static_cast<int>(m_contacts.size());
    if (profiling) stats.stepMicros = NowMicros() - stepStart;
    m_stepping = false;
}

void PhysicsWorld::Detect() {
    {
        double t0 = BulletClock();
        m_broadphase->calculateOverlappingPairs(m_dispatcher.get());
        if (profiling) m_bulletTime += NowMicros() - t0;
    }
    auto changed = [&](const Proxy& p) { return p.retest || p.joinStep == m_step; };
    auto joined = [&](const Proxy& p) { return p.joinStep <= m_step; };

    m_previous.swap(m_contacts);
    m_contacts.clear();

    // Pairs of which neither side changed keep their state (already in key order).
    std::vector<Contact>& carried = m_contacts;
    for (const Contact& k : m_previous) {
        if (k.dead) continue;
        const Proxy& a = m_proxies[static_cast<std::size_t>(k.a)];
        const Proxy& b = m_proxies[static_cast<std::size_t>(k.b)];
        if (!changed(a) && !changed(b)) carried.push_back(k);
    }

    // Pairs with a changed side get an exact test.
    m_tested.clear();
    btBroadphasePairArray& pairs = m_broadphase->getOverlappingPairCache()->getOverlappingPairArray();
    stats.candidatePairs = pairs.size();
    double bulletTests = 0;
    for (int i = 0; i < pairs.size(); ++i) {
        const btBroadphasePair& bp = pairs[i];
        int sa = SlotOf(bp.m_pProxy0), sb = SlotOf(bp.m_pProxy1);
        const Proxy& a = m_proxies[static_cast<std::size_t>(sa)];
        const Proxy& b = m_proxies[static_cast<std::size_t>(sb)];
        if (!changed(a) && !changed(b)) continue;
        if (!joined(a) || !joined(b) || !Pairable(a, b)) continue;
        if (!BoundsOverlap(a.min, a.max, b.min, b.max)) continue;
        ++stats.exactTests;
        double t0 = BulletClock();
        bool touching = shape_tests::Overlap(*a.object, *b.object);
        if (profiling) bulletTests += NowMicros() - t0;
        if (!touching) continue;
        Contact k;
        if (a.id < b.id) {
            k = {PairKey(a.id, b.id), sa, sb, a.serial, b.serial, 0, false};
        } else {
            k = {PairKey(b.id, a.id), sb, sa, b.serial, a.serial, 0, false};
        }
        m_tested.push_back(k);
    }
    m_bulletTime += bulletTests;
    std::sort(m_tested.begin(), m_tested.end(), [](const Contact& x, const Contact& y) { return x.key < y.key; });

    // Merge the carried and the tested pairs (disjoint sets) into the new contact list.
    std::size_t carriedCount = carried.size();
    carried.insert(carried.end(), m_tested.begin(), m_tested.end());
    std::inplace_merge(carried.begin(), carried.begin() + static_cast<std::ptrdiff_t>(carriedCount), carried.end(),
                       [](const Contact& x, const Contact& y) { return x.key < y.key; });

    // Compare with the step before: enter, stay, exit.
    m_enters.clear();
    m_stays.clear();
    m_exits.clear();
    m_exitColliders.clear();
    std::size_t i = 0, j = 0;
    while (i < m_previous.size() || j < m_contacts.size()) {
        if (i < m_previous.size() && m_previous[i].dead) {
            ++i;
            continue;
        }
        if (j >= m_contacts.size() || (i < m_previous.size() && m_previous[i].key < m_contacts[j].key)) {
            const Contact& k = m_previous[i++];
            m_exits.push_back(k);
            m_exitColliders.emplace_back(m_proxies[static_cast<std::size_t>(k.a)].collider,
                                         m_proxies[static_cast<std::size_t>(k.b)].collider);
        } else if (i >= m_previous.size() || m_contacts[j].key < m_previous[i].key) {
            m_contacts[j].announced = 0;
            m_enters.push_back(static_cast<int>(j++));
        } else {
            m_contacts[j].announced = m_previous[i].announced;
            m_stays.push_back(static_cast<int>(j));
            ++i;
            ++j;
        }
    }

    for (int s : m_retest) m_proxies[static_cast<std::size_t>(s)].retest = false;
    m_retest.clear();
}

// --- trigger hooks ---------------------------------------------------------------------------

void PhysicsWorld::Dispatch() {
    stats.events = static_cast<int>(m_enters.size() + m_stays.size() + m_exits.size());
    // Indices, not references: hooks may register colliders (m_proxies grows) and unregister
    // them (records are only marked dead, never moved, until the next step).
    auto pairHook = [&](int index, Hook hook) {
        if (m_contacts[static_cast<std::size_t>(index)].dead) return;
        const Contact k = m_contacts[static_cast<std::size_t>(index)];
        Collider* a = m_proxies[static_cast<std::size_t>(k.a)].collider;
        Collider* b = m_proxies[static_cast<std::size_t>(k.b)].collider;
        m_contacts[static_cast<std::size_t>(index)].announced |= 1;
        Deliver(k.a, *b, hook);
        if (m_contacts[static_cast<std::size_t>(index)].dead) return;
        m_contacts[static_cast<std::size_t>(index)].announced |= 2;
        Deliver(k.b, *a, hook);
    };
    for (std::size_t i = 0; i < m_enters.size(); ++i) pairHook(m_enters[i], Hook::Enter);
    for (std::size_t i = 0; i < m_stays.size(); ++i) pairHook(m_stays[i], Hook::Stay);
    for (std::size_t i = 0; i < m_exits.size(); ++i) {
        const Contact k = m_exits[i];
        // Each side that still takes part hears of it. A side that left during this dispatch
        // is still alive as an object (destruction waits for the end of the frame), so it can
        // be the argument; its own exits for pairs still overlapping went out when it left.
        Ref<Collider> a = m_exitColliders[i].first, b = m_exitColliders[i].second;
        if ((k.announced & 1) && Live(k.a, k.serialA) && b) Deliver(k.a, *b, Hook::Exit);
        if ((k.announced & 2) && Live(k.b, k.serialB) && a) Deliver(k.b, *a, Hook::Exit);
    }
}

void PhysicsWorld::Deliver(int slot, Collider& other, Hook hook) {
    Collider* self = m_proxies[static_cast<std::size_t>(slot)].collider;
    const std::uint32_t serial = m_proxies[static_cast<std::size_t>(slot)].serial;
    SceneObject& own = self->Owner();
    CallHooks(own, other, hook);
    if (!Live(slot, serial)) return;
    KinematicBody* body = m_proxies[static_cast<std::size_t>(slot)].body;
    if (body && &body->Owner() != &own) CallHooks(body->Owner(), other, hook);
}

void PhysicsWorld::CallHooks(SceneObject& object, Collider& other, Hook hook) {
    const auto& components = object.Components();
    // Components added by a hook wait for the next event.
    const std::size_t count = components.size();
    for (std::size_t i = 0; i < count && i < components.size(); ++i) {
        Component* c = components[i].get();
        if (!(c->Type().HookMask() & kHookTrigger) || !c->IsActiveAndEnabled()) continue;
        switch (hook) {
            case Hook::Enter: c->OnTriggerEnter(other); break;
            case Hook::Stay: c->OnTriggerStay(other); break;
            case Hook::Exit: c->OnTriggerExit(other); break;
        }
    }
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
        normal = normalInWorldSpace ? r.m_hitNormalLocal
                                    : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        return r.m_hitFraction;
    }
};

struct CollectSlots final : btBroadphaseAabbCallback {
    std::vector<int>* out = nullptr;
    bool process(const btBroadphaseProxy* proxy) override {
        out->push_back(static_cast<const btCollisionObject*>(proxy->m_clientObject)->getUserIndex());
        return true;
    }
};

}  // namespace

std::optional<RayHit> PhysicsWorld::CastRay(const Ray& ray, float maxDistance, LayerMask layers,
                                            QueryTriggers triggers) {
    Vec3 dir = ray.direction.Normalized();
    if (dir == Vec3{} || !(maxDistance >= 0) || m_liveProxies == 0) return std::nullopt;
    // Without a limit the ray ends just beyond the farthest corner of everything there is.
    btVector3 wmin, wmax;
    m_broadphase->getBroadphaseAabb(wmin, wmax);
    float reach = 0;
    for (int c = 0; c < 8; ++c) {
        Vec3 corner{(c & 1) ? wmax.x() : wmin.x(), (c & 2) ? wmax.y() : wmin.y(), (c & 4) ? wmax.z() : wmin.z()};
        reach = std::max(reach, (corner - ray.origin).Length());
    }
    float length = std::min(maxDistance, reach + 1.0f);
    if (!(length > 0)) return std::nullopt;

    ClosestRay cb;
    cb.accept = [&](const btCollisionObject& o) {
        const Proxy& p = m_proxies[static_cast<std::size_t>(o.getUserIndex())];
        if (p.trigger && triggers == QueryTriggers::Ignore) return false;
        return (layers & LayerBit(p.collider->Owner().Layer())) != 0;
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

void PhysicsWorld::OverlapSphere(Vec3 center, float radius, std::vector<Collider*>& out, LayerMask layers,
                                 QueryTriggers triggers) {
    out.clear();
    if (!(radius >= 0)) return;
    m_queryScratch.clear();
    CollectSlots cb;
    cb.out = &m_queryScratch;
    Vec3 r{radius, radius, radius};
    m_broadphase->aabbTest(ToBt(center - r), ToBt(center + r), cb);
    // Creation order: stable, so that choices made from the list are deterministic.
    std::sort(m_queryScratch.begin(), m_queryScratch.end(), [&](int x, int y) {
        return m_proxies[static_cast<std::size_t>(x)].id < m_proxies[static_cast<std::size_t>(y)].id;
    });
    const btVector3 c = ToBt(center);
    for (int slot : m_queryScratch) {
        const Proxy& p = m_proxies[static_cast<std::size_t>(slot)];
        if (p.trigger && triggers == QueryTriggers::Ignore) continue;
        if (!(layers & LayerBit(p.collider->Owner().Layer()))) continue;
        if (!BoundsOverlap(p.min, p.max, center - r, center + r)) continue;
        if (shape_tests::OverlapSphere(c, radius, *p.object)) out.push_back(p.collider);
    }
}

}  // namespace engine
