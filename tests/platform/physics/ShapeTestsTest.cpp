#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>

#include "PhysicsProbe.h"
#include "platform/core/Random.h"
#include "platform/physics/ShapeTests.h"

using namespace engine;
using namespace engine::shape_tests;
using physics_test::PhysicsFixture;
using physics_test::Probe;

namespace {

// A shape summary with the Bullet shape it stands for, built the way the physics module does.
struct Shape {
    Geometry g;
    ShapeRef bullet;
};

Shape Box(Vec3 center, Vec3 half, Quat rotation = Quat::Identity()) {
    Shape s;
    auto box = std::make_unique<btBoxShape>(btVector3(half.x, half.y, half.z));
    const btVector3 core = box->getHalfExtentsWithoutMargin();
    s.g.kind = Kind::Box;
    s.g.center = center;
    s.g.half = {core.x(), core.y(), core.z()};
    s.g.radius = box->getMargin();
    s.g.axis[0] = rotation * Vec3::Right();
    s.g.axis[1] = rotation * Vec3::Up();
    s.g.axis[2] = rotation * Vec3::Forward();
    s.bullet = std::move(box);
    return s;
}

Shape Sphere(Vec3 center, float radius) {
    Shape s;
    s.g.kind = Kind::Sphere;
    s.g.center = center;
    s.g.a = s.g.b = center;
    s.g.radius = radius;
    s.bullet = std::make_unique<btSphereShape>(radius);
    return s;
}

// A capsule along its local y, between the core ends `a` and `b`.
Shape Capsule(Vec3 a, Vec3 b, float radius) {
    Shape s;
    s.g.kind = Kind::Capsule;
    s.g.a = a;
    s.g.b = b;
    s.g.center = (a + b) * 0.5f;
    s.g.radius = radius;
    const Vec3 up = (b - a).Normalized();
    const Quat turn = Quat::FromToRotation(Vec3::Up(), up);
    s.g.axis[0] = turn * Vec3::Right();
    s.g.axis[1] = turn * Vec3::Up();
    s.g.axis[2] = turn * Vec3::Forward();
    s.bullet = std::make_unique<btCapsuleShape>(radius, (b - a).Length());
    return s;
}

bool QuickAccept(const Shape& round, const Shape& box) {
    CoreBox core;
    if (!PlainCoreBox(box.g, core)) return false;
    return EndInCoreBox(round.g.a, round.g.b, round.g.radius, core);
}

bool Exact(const Shape& round, const Shape& box) { return Overlap(round.g, round.bullet, box.g, box.bullet); }

struct AcceptCase {
    const char* name;
    std::function<Shape()> round, box;
    bool accepted;  // by the quick test; the exact test must agree whenever it is
    bool touching;  // the exact test
};

class QuickAcceptCase : public ::testing::TestWithParam<AcceptCase> {};

TEST_P(QuickAcceptCase, AcceptsOnlyWhatTheExactTestCallsTouching) {
    const AcceptCase& c = GetParam();
    const Shape round = c.round(), box = c.box();
    EXPECT_EQ(QuickAccept(round, box), c.accepted);
    EXPECT_EQ(Exact(round, box), c.touching);
}

// The tile of the benchmark: 4 x 1 x 4, its core 0.04 inside each face.
Shape Tile() { return Box({2, 0.5f, 2}, {2, 0.5f, 2}); }

INSTANTIATE_TEST_SUITE_P(
    ShapeTests, QuickAcceptCase,
    ::testing::Values(AcceptCase{"SphereCentreInTheCore",
                                 [] {
                                     return Sphere({1, 0.3f, 3}, 0.2f);
                                 },
                                 Tile, true, true},
                      AcceptCase{"SphereCentreInTheMarginOnly",
                                 [] {
                                     return Sphere({3.98f, 0.3f, 2}, 0.2f);
                                 },
                                 Tile, false, true},
                      AcceptCase{"SphereOverTheTopFace",
                                 [] {
                                     return Sphere({2, 1.1f, 2}, 0.2f);
                                 },
                                 Tile, false, true},
                      AcceptCase{"SphereClearOfTheBox",
                                 [] {
                                     return Sphere({2, 1.3f, 2}, 0.2f);
                                 },
                                 Tile, false, false},
                      AcceptCase{"CapsuleLowerEndInTheCore",
                                 [] {
                                     return Capsule({1, 0.3f, 1}, {1, 1.3f, 1}, 0.3f);
                                 },
                                 Tile, true, true},
                      AcceptCase{"CapsuleUpperEndInTheCore",
                                 [] {
                                     return Capsule({1, 1.9f, 1}, {1, 0.9f, 1}, 0.3f);
                                 },
                                 Tile, true, true},
                      AcceptCase{"CapsuleThroughTheBoxWithBothEndsOut",
                                 [] {
                                     return Capsule({1, -2, 1}, {1, 3, 1}, 0.3f);
                                 },
                                 Tile, false, true},
                      AcceptCase{"TiltedCapsuleEndInTheCore",
                                 [] {
                                     return Capsule({3.5f, 0.5f, 3.5f}, {5, 2, 6}, 0.1f);
                                 },
                                 Tile, true, true},
                      AcceptCase{"CapsuleBesideTheBox",
                                 [] {
                                     return Capsule({4.5f, 0.3f, 2}, {4.5f, 1.3f, 2}, 0.3f);
                                 },
                                 Tile, false, false},
                      AcceptCase{"RotatedBoxIsLeftToTheExactTest",
                                 [] {
                                     return Sphere({2, 0.5f, 2}, 0.2f);
                                 },
                                 [] {
                                     return Box({2, 0.5f, 2}, {2, 0.5f, 2}, Quat::Euler(0, 30, 0));
                                 },
                                 false, true},
                      AcceptCase{"SphereOfRadiusNaN",
                                 [] {
                                     return Sphere({2, 0.5f, 2}, std::numeric_limits<float>::quiet_NaN());
                                 },
                                 Tile, false, false},
                      AcceptCase{"ThinBoxWithASmallerMargin",
                                 [] {
                                     return Sphere({0.5f, 0.01f, 0.5f}, 0.05f);
                                 },
                                 [] {
                                     return Box({0, 0, 0}, {1, 0.02f, 1});
                                 },
                                 true, true}),
    [](const auto& info) { return std::string(info.param.name); });

// Points within a few floats of the core's faces, where rounding would show: the quick accept
// may say no there, but never yes where the exact test says no.
TEST(QuickAccept, NeverContradictsTheExactTestAtTheCoreFaces) {
    Random random(3);
    int accepted = 0, refused = 0;
    for (int i = 0; i < 20000; ++i) {
        // Far from the origin floats are coarser than a box's margin: rounding would show there.
        const float scale = i % 3 == 0 ? 30.0f : i % 3 == 1 ? 3000.0f : 3.0e6f;
        const Vec3 center{random.Range(-scale, scale), random.Range(-scale, scale),
                          random.Range(-scale, scale)};
        const Vec3 half{random.Range(0.01f, 3.0f), random.Range(0.01f, 3.0f), random.Range(0.01f, 3.0f)};
        const Shape box = Box(center, half);
        // Each coordinate on a face of the core (as the float sum puts it), nudged a few floats
        // either way, or anywhere between the faces.
        auto nearFace = [&](float c, float h) {
            if (random.Range(0.0f, 1.0f) < 0.25f) return random.Range(c - h, c + h);
            float v = random.Range(0.0f, 1.0f) < 0.5f ? c - h : c + h;
            const int steps = static_cast<int>(std::lround(random.Range(-4.0f, 4.0f)));
            const float toward =
                steps > 0 ? std::numeric_limits<float>::infinity() : -std::numeric_limits<float>::infinity();
            for (int s = 0; s < std::abs(steps); ++s) v = std::nextafter(v, toward);
            return v;
        };
        const Vec3 core{box.g.half};
        const Vec3 p{nearFace(center.x, core.x), nearFace(center.y, core.y), nearFace(center.z, core.z)};
        const float radius = random.Range(0.0f, 1.0f) < 0.1f ? 0.0f : random.Range(0.001f, 0.5f);
        Shape round =
            i % 2 == 0
                ? Sphere(p, radius)
                : Capsule(p, p + Vec3{random.Range(-1.0f, 1.0f), 1, random.Range(-1.0f, 1.0f)}, radius);
        if (QuickAccept(round, box)) {
            ++accepted;
            EXPECT_TRUE(Exact(round, box)) << "case " << i;
        } else {
            ++refused;
        }
    }
    // Both answers came up often enough for the borderline cases to have been met.
    EXPECT_GT(accepted, 2000);
    EXPECT_GT(refused, 2000);
}

// The pipeline: a body's sphere and capsule against a still box, with an end in the box's core
// (the quick accept), in its rounded margin only (the exact test), and clear of it.
TEST(QuickAccept, BodiesMeetAPlainBoxExactlyWhenTheyTouch) {
    struct Place {
        const char* name;
        Vec3 at;
        bool touching;
    };
    const Place places[] = {
        {"in the core", {1, 0.3f, 1}, true},
        {"in the margin", {2.1f, 0.3f, 1}, true},  // the sphere's surface 0.1 past the face
        {"clear", {2.3f, 0.3f, 1}, false},
    };
    for (const Place& place : places) {
        for (bool capsule : {false, true}) {
            PhysicsFixture f;
            f.Box("tile", {0, 0.5f, 0}, {4, 1, 4}, true).AddComponent<Probe>();
            SceneObject& walker = f.Object("walker", place.at + Vec3{10, 0, 0});
            walker.AddComponent<KinematicBody>();
            if (capsule) {
                auto& c = walker.AddComponent<CapsuleCollider>();
                c.SetRadius(0.2f);
                c.SetHeight(1.4f);
                c.SetCenter({0, 0.5f, 0});  // its lower end at the walker's height
            } else {
                walker.AddComponent<SphereCollider>().SetRadius(0.2f);
            }
            f.Step();
            walker.GetComponent<KinematicBody>()->MoveTo(place.at);
            f.Step(2);
            const std::vector<std::string> journal = Probe::Take();
            const bool entered = !journal.empty() && journal.front() == "tile:enter:walker";
            EXPECT_EQ(entered, place.touching) << place.name << (capsule ? ", capsule" : ", sphere");
        }
    }
}

}  // namespace
