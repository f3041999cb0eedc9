// The pair search and sphere queries against brute force, over random scenes of spheres (whose
// exact test a test can repeat with the same floats): still and moving, small, wide and far
// out, triggers and solids, changed between steps in every way a game changes them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <utility>

#include "PhysicsProbe.h"

using namespace engine;
using physics_test::PhysicsFixture;
using physics_test::Probe;

namespace {

// Refs rather than pointers, because objects are destroyed during the run; Get() then gives null,
// by which the test drops the entry.
struct Item {
    Ref<SceneObject> object;
    Ref<SphereCollider> collider;  // null for a body object without a collider of its own
};

// Keeps its own list of what it put in the scene and works out from it, by testing every collider,
// which hooks and query results the engine should give.
class PairSearch : public ::testing::TestWithParam<std::uint64_t>, public PhysicsFixture {
protected:
    // One generator drives scene, changes, moves and queries, so a seed repeats a run exactly;
    // adding or reordering a draw changes everything after it.
    Random random{GetParam()};
    std::vector<Item> items;
    std::vector<Ref<KinematicBody>> bodies;
    // Never reset, so no two objects share a name. The journal identifies objects by name alone,
    // and a repeated one would blur which collider was reported.
    int names = 0;

    Vec3 RandomPoint() {
        if (random.Range(0.0f, 1.0f) < 0.03f) return {random.Range(-9000.0f, 9000.0f), 0, 5000};  // far out
        return {random.Range(-20.0f, 20.0f), random.Range(-1.0f, 1.0f), random.Range(-20.0f, 20.0f)};
    }
    // A roll below 0.05 gives the wide spheres, one up to 0.5 a radius of at most 0.6, and the
    // other half up to 2.5.
    float RandomRadius() {
        const float roll = random.Range(0.0f, 1.0f);
        if (roll < 0.05f) return random.Range(6.0f, 30.0f);  // wider than any cell
        return random.Range(0.05f, roll < 0.5f ? 0.6f : 2.5f);
    }
    SceneObject& AddSphere(Vec3 at, SceneObject* parent) {
        SceneObject& o = Object("o" + std::to_string(names++), at, parent);
        o.AddComponent<Probe>();
        o.SetLayer(random.Range(0, 3));
        auto& c = o.AddComponent<SphereCollider>();
        c.SetRadius(RandomRadius());
        c.SetTrigger(random.Range(0, 2) == 0);
        items.push_back({&o, &c});
        return o;
    }
    void AddSomething() {
        // The upper end of an integer Range is excluded, as its use for indexing items shows, so
        // kind is 0, 1 or 2.
        const int kind = random.Range(0, 3);
        if (kind == 0) {
            AddSphere(RandomPoint(), nullptr);  // still
            return;
        }
        SceneObject& root = Object("o" + std::to_string(names++), RandomPoint());
        // The body's object needs a probe even without a collider, since it hears the hooks of
        // colliders on its children.
        root.AddComponent<Probe>();
        root.SetLayer(random.Range(0, 3));
        bodies.push_back(&root.AddComponent<KinematicBody>());
        if (kind == 1) {  // a collider on the body's object
            auto& c = root.AddComponent<SphereCollider>();
            c.SetRadius(RandomRadius());
            c.SetTrigger(random.Range(0, 2) == 0);
            items.push_back({&root, &c});
        } else {
            items.push_back({&root, nullptr});
        }
        for (int i = random.Range(0, 3); i > 0; --i)  // children
            AddSphere(root.GetTransform().Position() +
                          Vec3{random.Range(-1.0f, 1.0f), 0, random.Range(-1.0f, 1.0f)},
                      &root);
    }

    // Walks up the parents itself instead of asking Collider::Body(), so an outdated answer inside
    // the engine shows up as a mismatch.
    static KinematicBody* BodyOf(const Collider& c) {
        for (SceneObject* o = &c.Owner(); o; o = o->ParentObject())
            if (auto* b = o->GetComponent<KinematicBody>(); b && b->IsActiveAndEnabled()) return b;
        return nullptr;
    }
    static Vec3 CenterOf(const SphereCollider& c) { return c.GetTransform().TransformPoint(c.Center()); }
    static float RadiusOf(const SphereCollider& c) {
        const Vec3 s = c.GetTransform().LossyScale();
        return std::fabs(c.Radius()) * std::max(std::fabs(s.x), std::max(std::fabs(s.y), std::fabs(s.z)));
    }
    // Leaves out destroyed and switched-off colliders, which neither pairs nor queries may report.
    std::vector<SphereCollider*> Registered() {
        std::vector<SphereCollider*> out;
        for (const Item& i : items)
            if (SphereCollider* c = i.collider.Get(); c && c->IsRegistered()) out.push_back(c);
        return out;
    }

    using Pair = std::pair<InstanceId, InstanceId>;
    // Two colliders form a pair when at least one is a trigger, they do not share a body, and
    // their spheres touch. Layers play no part. Exact contact counts: radii 0.5 and 1 with centres
    // 1.5 apart give 2.25 <= 2.25.
    std::set<Pair> Touching() {
        std::set<Pair> out;
        const std::vector<SphereCollider*> all = Registered();
        for (std::size_t i = 0; i < all.size(); ++i)
            for (std::size_t j = i + 1; j < all.size(); ++j) {
                SphereCollider &a = *all[i], &b = *all[j];
                if (!a.IsTrigger() && !b.IsTrigger()) continue;
                KinematicBody* ba = BodyOf(a);
                // The null check matters: two colliders that both lack a body are not on the same
                // body and may still pair.
                if (ba && ba == BodyOf(b)) continue;
                const float r = RadiusOf(a) + RadiusOf(b);
                // The smaller id goes first, so a pair has the same key in every step and can be
                // looked up in the earlier set.
                if ((CenterOf(a) - CenterOf(b)).SqrLength() <= r * r)
                    out.insert(std::minmax(a.GetInstanceId(), b.GetInstanceId()));
            }
        return out;
    }

    // The enter and stay hooks a step hands out for these pairs: both colliders' objects and
    // their bodies' objects hear of the other side.
    std::vector<std::string> Expected(const std::set<Pair>& now, const std::set<Pair>& before) {
        std::vector<std::string> out;
        std::vector<SphereCollider*> all = Registered();
        // Dereferences the result unchecked, so the pairs in now must come from Touching() with no
        // collider leaving in between.
        auto find = [&](InstanceId id) {
            return *std::find_if(all.begin(), all.end(),
                                 [&](SphereCollider* c) { return c->GetInstanceId() == id; });
        };
        for (const Pair& p : now) {
            const char* hook = before.count(p) ? "stay" : "enter";
            SphereCollider *a = find(p.first), *b = find(p.second);
            for (auto [self, other] : {std::pair{a, b}, std::pair{b, a}}) {
                out.push_back(self->Owner().GetName() + ":" + hook + ":" + other->Owner().GetName());
                if (KinematicBody* body = BodyOf(*self); body && &body->Owner() != &self->Owner())
                    out.push_back(body->Owner().GetName() + ":" + hook + ":" + other->Owner().GetName());
            }
        }
        // Sorted because the order within a step is not compared, but repeats are kept: a body
        // with two child colliders on the same object's sphere hears of it twice.
        std::sort(out.begin(), out.end());
        return out;
    }

    void CheckQueries(const std::string& when) {
        for (int q = 0; q < 6; ++q) {
            const Vec3 center = RandomPoint();
            const float radius = random.Range(0.0f, 1.0f) < 0.1f ? 200.0f : random.Range(0.2f, 8.0f);
            const LayerMask layers = random.Range(0, 2) ? kAllLayers : LayerBit(random.Range(0, 3));
            const QueryTriggers triggers =
                random.Range(0, 2) ? QueryTriggers::Include : QueryTriggers::Ignore;
            std::vector<Collider*> expected;
            for (SphereCollider* c : Registered()) {
                if (!(layers & LayerBit(c->Owner().Layer()))) continue;
                if (c->IsTrigger() && triggers == QueryTriggers::Ignore) continue;
                const float r = radius + RadiusOf(*c);
                if ((center - CenterOf(*c)).SqrLength() <= r * r) expected.push_back(c);
            }
            // The comparison below includes order, so the engine must list its hits by rising
            // instance id.
            std::sort(expected.begin(), expected.end(),
                      [](Collider* x, Collider* y) { return x->GetInstanceId() < y->GetInstanceId(); });
            ASSERT_EQ(Physics().OverlapSphere(center, radius, layers, triggers), expected)
                << when << " query " << q;
        }
    }

    // Between steps: what a game does to colliders and bodies. Colliders that leave (and may
    // come back) end their pairs.
    void Change(std::set<InstanceId>& left) {
        auto someItem = [&]() -> Item& {
            return items[static_cast<std::size_t>(random.Range(0, static_cast<int>(items.size())))];
        };
        // Makes up to three changes. The check for an empty list also protects someItem, which
        // would otherwise index into nothing.
        for (int n = random.Range(0, 4); n > 0 && !items.empty(); --n) {
            Item& it = someItem();
            SceneObject* o = it.object.Get();
            if (!o) continue;
            SphereCollider* c = it.collider.Get();
            switch (random.Range(0, 9)) {
                case 0:  // teleported by hand
                    o->GetTransform().SetPosition(RandomPoint());
                    break;
                case 1:
                    if (c) {
                        // Noted before the change, while IsRegistered() still tells whether the
                        // collider had pairs to lose; after switching off it would say no.
                        if (c->IsRegistered()) left.insert(c->GetInstanceId());
                        c->SetTrigger(!c->IsTrigger());
                    }
                    break;
                case 2: o->SetLayer(random.Range(0, 3)); break;
                case 3:
                    if (c) {
                        if (c->IsRegistered()) left.insert(c->GetInstanceId());
                        c->SetEnabled(!c->IsEnabled());
                    }
                    break;
                case 4:
                    // A root made with a body had it listed before its children existed, so
                    // parents precede children in bodies. The test applies pending positions in
                    // that order; the other way round, moving the parent would drag a child off
                    // its target.
                    if (!o->GetComponent<KinematicBody>())
                        bodies.push_back(&o->AddComponent<KinematicBody>());
                    break;
                case 5:
                    if (auto* b = o->GetComponent<KinematicBody>()) b->SetEnabled(!b->IsEnabled());
                    break;
                case 6:  // destroyed at the end of the next frame: it takes part in that step
                    World().Destroy(*o);
                    break;
                case 7:
                    if (c) c->SetRadius(RandomRadius());
                    break;
                // AddSomething may reallocate items and leave the reference it dangling, so
                // nothing after this may use it.
                default: AddSomething(); break;
            }
        }
    }
};

TEST_P(PairSearch, HooksAndQueriesMatchBruteForceOverManySteps) {
    for (int i = 0; i < 50; ++i) AddSomething();
    Step();
    Probe::Take();
    // Nothing has moved since the step, so this equals the pairs the engine now remembers, and the
    // next step can tell stay from enter.
    std::set<Pair> before = Touching();
    for (int step = 0; step < 120; ++step) {
        std::set<InstanceId> left;
        if (step % 3 == 0) {
            Change(left);
            // Moved transforms reach queries only after a step or this call; without it
            // CheckQueries would compare new positions with old bounds.
            Physics().SyncTransforms();
            CheckQueries("after changes before step " + std::to_string(step));
        }
        for (Ref<KinematicBody>& b : bodies) {
            KinematicBody* body = b.Get();
            if (!body || !body->IsActiveAndEnabled()) continue;
            const float far = random.Range(0.0f, 1.0f);
            body->MoveTo(far < 0.02f ? RandomPoint()
                                     : body->Position() +
                                           Vec3{random.Range(-0.3f, 0.3f), 0, random.Range(-0.3f, 0.3f)});
        }
        // A collider that left and returned starts afresh: if its trigger flag was flipped and it
        // still touches its neighbour, the step must say enter, not stay.
        std::erase_if(before, [&](const Pair& p) { return left.count(p.first) || left.count(p.second); });
        Probe::Take();  // exits of the colliders that left
        // The pairs as the step sees them: the moves are carried out first.
        for (Ref<KinematicBody>& b : bodies)
            if (KinematicBody* body = b.Get(); body && body->PendingPosition())
                body->GetTransform().SetPosition(*body->PendingPosition());
        // Must be taken after the positions are applied and before Step, while objects marked for
        // destruction still exist, because they take part in this step.
        const std::set<Pair> now = Touching();
        const std::vector<std::string> expected = Expected(now, before);
        Step();
        std::vector<std::string> journal = Probe::Take();
        // Enters come before stays; exits are left out (a destroyed object's come at the end of
        // the frame).
        std::vector<std::string> got;
        bool staySeen = false;
        for (const std::string& e : journal) {
            if (e.find(":exit:") != std::string::npos) continue;
            const bool stay = e.find(":stay:") != std::string::npos;
            // Enters and stays are checked for order here, since the sort below throws it away.
            ASSERT_FALSE(staySeen && !stay) << "an enter after a stay in step " << step;
            staySeen = staySeen || stay;
            got.push_back(e);
        }
        std::sort(got.begin(), got.end());
        ASSERT_EQ(got, expected) << "step " << step;
        before = now;
        std::erase_if(items, [](const Item& i) { return !i.object.Get(); });
        std::erase_if(bodies, [](const Ref<KinematicBody>& b) { return !b.Get(); });
        // Pairs of destroyed colliders are gone with them.
        std::set<InstanceId> alive;
        for (SphereCollider* c : Registered()) alive.insert(c->GetInstanceId());
        // The set was taken before the step, so it may still name colliders destroyed at its end.
        std::erase_if(before, [&](const Pair& p) { return !alive.count(p.first) || !alive.count(p.second); });
        CheckQueries("after step " + std::to_string(step));
    }
}

// Between steps, queries use the tables of the last step beside the colliders changed since;
// past a few dozen of those the tables are built again. Either way a query sees every change.
TEST_P(PairSearch, QueriesBetweenStepsSeeEveryChangeAtOnce) {
    for (int i = 0; i < 50; ++i) AddSomething();
    Step();
    // No step follows, so the changes pile up against the tables of the first one, and objects
    // marked for destruction stay in the scene and in the expected results. The odd rounds alone
    // make 120 additions.
    for (int round = 0; round < 80; ++round) {
        // Change needs the set, but it goes unread here: this test follows queries, not pairs.
        std::set<InstanceId> left;
        Change(left);
        if (round % 2)
            for (int i = 0; i < 3; ++i) AddSomething();
        Physics().SyncTransforms();
        CheckQueries("round " + std::to_string(round));
    }
}

// Both tests run once per seed. The number ending a test's name is the index, so 0 means seed 1.
INSTANTIATE_TEST_SUITE_P(Seeds, PairSearch, ::testing::Values(1u, 2u, 3u, 4u));

}  // namespace
