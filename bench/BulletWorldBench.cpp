// The anchor of BM_PhysicsStep: BM_PhysicsStepBulletWorld/N runs the same scene (PhysicsScene.h:
// tiles, enemies with their capsules and sensors, the same motions, 200 turrets with their
// sphere queries) through Bullet's own collision world: its tree broadphase, its pair cache and
// its dispatcher with the default collision algorithms. The ratio of the two step_us figures,
// measured in the same run, is the one docs/physics.md quotes.
//
// Bullet is given the same pair rules as our step: no pair between two solid colliders and
// none within one enemy; tiles never move and sleep, so its broadphase leaves them alone. It
// does less than our step: no enter, stay and exit lists and no hooks; only the touching pairs
// are counted (touching: a manifold with at least one contact point).
#include <benchmark/benchmark.h>
#include <btBulletCollisionCommon.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include "bench/PhysicsScene.h"
#include "bench/Smoke.h"

using namespace bench::physics_scene;
using engine::Vec3;

namespace {

btVector3 ToBt(Vec3 v) { return {v.x, v.y, v.z}; }

// Collision groups: which kinds of collider may pair (at least one side a trigger).
constexpr int kTileGroup = 1, kCapsuleGroup = 2, kSensorGroup = 4;
constexpr int kTileMask = kCapsuleGroup | kSensorGroup;
constexpr int kCapsuleMask = kTileGroup | kSensorGroup;
constexpr int kSensorMask = kTileGroup | kCapsuleGroup | kSensorGroup;

// The groups' test, and no pair within one enemy (user index: the enemy, -1 for tiles).
struct PairRules : btOverlapFilterCallback {
    bool needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const override {
        if (!(a->m_collisionFilterGroup & b->m_collisionFilterMask) ||
            !(b->m_collisionFilterGroup & a->m_collisionFilterMask))
            return false;
        const int ea = static_cast<const btCollisionObject*>(a->m_clientObject)->getUserIndex();
        const int eb = static_cast<const btCollisionObject*>(b->m_clientObject)->getUserIndex();
        return ea < 0 || ea != eb;
    }
};

// Every enemy capsule touching the query sphere; the turret takes the first one in enemy order.
struct QueryHits : btCollisionWorld::ContactResultCallback {
    int first = -1;
    btScalar addSingleResult(btManifoldPoint&, const btCollisionObjectWrapper*, int, int,
                             const btCollisionObjectWrapper* other, int, int) override {
        const btCollisionObject* o = other->getCollisionObject();
        if (o->getBroadphaseHandle()->m_collisionFilterGroup == kCapsuleGroup) {
            const int e = o->getUserIndex();
            if (first < 0 || e < first) first = e;
        }
        return 0;
    }
};

struct BulletScene {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btCollisionWorld world{&dispatcher, &broadphase, &config};
    PairRules rules;
    btBoxShape tileShape{btVector3(kTile / 2, 0.5f, kTile / 2)};
    btCapsuleShape capsuleShape{kCapsuleRadius, kCapsuleHeight - 2 * kCapsuleRadius};
    btSphereShape sensorShape{kSensorRadius};
    btSphereShape queryShape{kQueryRadius};
    std::vector<std::unique_ptr<btCollisionObject>> tiles, capsules, sensors;
    std::vector<Walker> walkers;
    std::vector<Vec3> turrets;
    std::vector<int> targets;

    explicit BulletScene(int enemies) {
        broadphase.getOverlappingPairCache()->setOverlapFilterCallback(&rules);
        world.setForceUpdateAllAabbs(false);
        for (int x = 0; x < kTilesX; ++x)
            for (int z = 0; z < kTilesZ; ++z) {
                auto o =
                    Object(tileShape, -1,
                           btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_NO_CONTACT_RESPONSE);
                o->getWorldTransform().setOrigin(ToBt(TileCenter(x, z)));
                o->setActivationState(ISLAND_SLEEPING);
                world.addCollisionObject(o.get(), kTileGroup, kTileMask);
                tiles.push_back(std::move(o));
            }
        Layout layout = MakeLayout(enemies);
        walkers = layout.enemies;
        turrets = layout.turrets;
        targets.assign(turrets.size(), -1);
        for (int i = 0; i < enemies; ++i) {
            auto c = Object(capsuleShape, i, btCollisionObject::CF_KINEMATIC_OBJECT);
            auto s =
                Object(sensorShape, i,
                       btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_NO_CONTACT_RESPONSE);
            c->setActivationState(DISABLE_DEACTIVATION);
            s->setActivationState(DISABLE_DEACTIVATION);
            world.addCollisionObject(c.get(), kCapsuleGroup, kCapsuleMask);
            world.addCollisionObject(s.get(), kSensorGroup, kSensorMask);
            capsules.push_back(std::move(c));
            sensors.push_back(std::move(s));
        }
        Place();
    }

    std::unique_ptr<btCollisionObject> Object(btCollisionShape& shape, int enemy, int flags) {
        auto o = std::make_unique<btCollisionObject>();
        o->setCollisionShape(&shape);
        o->setUserIndex(enemy);
        o->setCollisionFlags(flags);
        return o;
    }

    void Place() {
        for (std::size_t i = 0; i < walkers.size(); ++i) {
            const Vec3 p = walkers[i].position;
            capsules[i]->getWorldTransform().setOrigin(ToBt(p + Vec3{0, kCapsuleCenterY, 0}));
            sensors[i]->getWorldTransform().setOrigin(ToBt(p + Vec3{0, kSensorY, 0}));
        }
    }

    /// One step: the walkers move, the world finds its pairs and their contacts, the turrets query.
    void Step(double& queryMicros) {
        for (Walker& w : walkers) {
            Bounce(w.position, w.velocity);
            w.position += w.velocity * kStep;
        }
        Place();
        world.performDiscreteCollisionDetection();
        const double q0 = NowMicros();
        btCollisionObject probe;
        probe.setCollisionShape(&queryShape);
        for (std::size_t t = 0; t < turrets.size(); ++t) {
            probe.getWorldTransform().setOrigin(ToBt(turrets[t]));
            QueryHits hits;
            hits.m_collisionFilterGroup = kTileGroup;  // a probe that pairs with enemies only
            hits.m_collisionFilterMask = kCapsuleGroup | kSensorGroup;
            world.contactTest(&probe, hits);
            targets[t] = hits.first;
        }
        queryMicros = NowMicros() - q0;
    }

    int TouchingPairs() const {
        int touching = 0;
        const int n = dispatcher.getNumManifolds();
        for (int i = 0; i < n; ++i)
            if (dispatcher.getManifoldByIndexInternal(i)->getNumContacts() > 0) ++touching;
        return touching;
    }
};

void BM_PhysicsStepBulletWorld(benchmark::State& state) {
    BulletScene scene(static_cast<int>(state.range(0)));
    double queryMicros = 0;
    for (int i = 0; i < 50; ++i) scene.Step(queryMicros);  // as BM_PhysicsStep: a settled start
    std::vector<double> steps, queries;
    for (auto _ : state) {
        const double t0 = NowMicros();
        scene.Step(queryMicros);
        steps.push_back(NowMicros() - t0);
        queries.push_back(queryMicros);
    }
    state.counters["step_us"] = Median(steps);
    state.counters["queries_us"] = Median(queries);
    state.counters["touching"] = scene.TouchingPairs();
    state.counters["pairs"] = scene.broadphase.getOverlappingPairCache()->getNumOverlappingPairs();
}
BENCHMARK(BM_PhysicsStepBulletWorld)->Arg(bench::Size(2000))->Unit(benchmark::kMicrosecond);

}  // namespace
