/*
 * Runs particle systems in frames of 0.1 s and checks how many particles live, where they are and
 * what state the system reports after a given number of frames. Make builds a system from a
 * template so that its settings are in force when it starts playing. Expected counts come from
 * rate × time, plus bursts, less the particles whose lifetime has run out. Many tests pick a long
 * lifetime so that the count equals everything emitted so far.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/render/Effects.h"
#include "support/TestWorld.h"

using namespace engine;
using testing_support::TestWorld;

namespace {

class Particles : public ::testing::Test {
protected:
    // Ten steps make one second, so a rate of 10 yields one particle per frame.
    TestWorld w{0.1f};

    /// A system made between frames, with the given settings applied before it is enabled.
    ParticleSystem& Make(void (*setup)(ParticleSystem&), const char* name = "fx") {
        // The settings go on the template and reach the live system through the clone. Added
        // straight to a live object, the component would start playing with its defaults before
        // setup could run. Since setup is a plain function pointer, the lambdas passed in cannot
        // capture anything.
        SceneObject& t = w.World().CreateTemplate(name);
        setup(t.AddComponent<ParticleSystem>());
        return *w.World().Clone(t).GetComponent<ParticleSystem>();
    }
};

}  // namespace

TEST_F(Particles, NonLoopingSystemEmitsForItsDurationThenStops) {
    ParticleSystem& ps = Make([](ParticleSystem& p) {
        p.looping = false;
        p.duration = 1;
        p.emissionRate = 10;
        p.startLifetime = 5;
    });
    EXPECT_TRUE(ps.IsEmitting()) << "plays on awake";
    w.Step(9);
    EXPECT_EQ(ps.ParticleCount(), 9);
    EXPECT_TRUE(ps.IsEmitting());
    w.Step();
    EXPECT_EQ(ps.ParticleCount(), 10) << "exactly rate × duration";
    EXPECT_FALSE(ps.IsEmitting());
    // IsEmitting ends with the duration, while IsPlaying holds on until the last particle has
    // died. At a lifetime of 5 s, none has died by the end of this test.
    EXPECT_TRUE(ps.IsPlaying()) << "its particles still live";
    w.Step(10);
    EXPECT_EQ(ps.ParticleCount(), 10);
}

TEST_F(Particles, LoopingSystemKeepsEmittingWithABurstEveryCycle) {
    ParticleSystem& ps = Make([](ParticleSystem& p) {
        p.duration = 0.5f;
        p.emissionRate = 0;
        p.burstCount = 3;
        p.startLifetime = 100;
    });
    EXPECT_EQ(ps.ParticleCount(), 3) << "the first burst comes with Play";
    // Five frames are one cycle of 0.5 s, so each such step adds one burst of 3.
    w.Step(5);
    EXPECT_EQ(ps.ParticleCount(), 6);
    w.Step(5);
    EXPECT_EQ(ps.ParticleCount(), 9);
    EXPECT_TRUE(ps.IsEmitting());
}

TEST_F(Particles, ParticlesLiveForTheirLifetimeAndMoveAlongForward) {
    ParticleSystem& ps = Make([](ParticleSystem& p) {
        p.looping = false;
        p.duration = 0;
        p.emissionRate = 0;
        p.burstCount = 1;
        p.startLifetime = 1;
        p.startSpeed = 2;
        p.spreadAngle = 0;
        p.startSize = 1;
        p.endSize = 3;
        p.startColor = Color(1, 1, 1, 1);
        p.endColor = Color(1, 0, 0, 0);
        p.GetTransform().SetPositionAndRotation({1, 0, 0}, Quat::Euler(0, 90, 0));  // forward is +x
    });
    w.Step(5);
    ASSERT_EQ(ps.ParticleCount(), 1);
    const Particle& p = ps.Particles()[0];
    // After 0.5 s at speed 2 the particle has gone 1 unit from its start at x = 1. It is halfway
    // through its life, so size is midway between 1 and 3, and alpha and green are midway between
    // 1 and 0.
    EXPECT_NEAR(p.position.x, 2.0f, 1e-4f);
    EXPECT_NEAR(p.position.z, 0.0f, 1e-4f);
    EXPECT_NEAR(p.size, 2.0f, 1e-4f);
    EXPECT_NEAR(p.color.a, 0.5f, 1e-4f);
    EXPECT_NEAR(p.color.g, 0.5f, 1e-4f);
    // At 0.9 s the particle still lives; the next frame brings it to its lifetime of 1 s and
    // removes it. With emission over as well, the system is no longer playing.
    w.Step(4);
    EXPECT_EQ(ps.ParticleCount(), 1);
    w.Step();
    EXPECT_EQ(ps.ParticleCount(), 0);
    EXPECT_FALSE(ps.IsPlaying());
}

TEST_F(Particles, EmissionStaysInsideTheSpreadCone) {
    ParticleSystem& ps = Make([](ParticleSystem& p) {
        p.emissionRate = 0;
        p.burstCount = 200;
        p.spreadAngle = 30;
        p.startLifetime = 10;
    });
    // No frame is stepped: the burst is already there when Make returns. The spread is measured
    // from forward to the cone's edge, and the small margin allows for rounding.
    float widest = 0;
    for (const Particle& p : ps.Particles())
        widest = std::max(widest, Vec3::Angle(Vec3::Forward(), p.velocity));
    EXPECT_LE(widest, 30.0f + 1e-3f);
    EXPECT_GT(widest, 20.0f) << "and fills it";
}

TEST_F(Particles, MaximumCountCapsTheLivingParticles) {
    ParticleSystem& ps = Make([](ParticleSystem& p) {
        p.emissionRate = 100;
        p.startLifetime = 10;
        p.maxParticles = 25;
    });
    w.Step(10);
    // One second at this rate would give 100 particles, and none dies in that time to make room
    // for another.
    EXPECT_EQ(ps.ParticleCount(), 25);
}

TEST_F(Particles, GravityPullsParticlesDown) {
    ParticleSystem& ps = Make([](ParticleSystem& p) {
        p.emissionRate = 0;
        p.burstCount = 1;
        p.startSpeed = 0;
        p.gravity = 10;
        p.startLifetime = 10;
    });
    w.Step(10);
    ASSERT_EQ(ps.ParticleCount(), 1);
    // The exact fall is ½ × 10 × 1² = 5. Stepping in tenths gives 4.5 or 5.5 depending on whether
    // position or velocity is updated first, and the limit of -4 accepts either.
    EXPECT_LT(ps.Particles()[0].position.y, -4.0f);
}

TEST_F(Particles, StopEndsEmissionAndStopWithClearEndsTheParticlesToo) {
    ParticleSystem& ps = Make([](ParticleSystem& p) {
        p.emissionRate = 10;
        p.startLifetime = 10;
    });
    w.Step(3);
    ps.Stop();
    w.Step(3);
    // Still the 3 from before Stop, which leaves living particles to run out their time.
    EXPECT_EQ(ps.ParticleCount(), 3);
    EXPECT_TRUE(ps.IsPlaying());
    ps.Stop(true);
    EXPECT_EQ(ps.ParticleCount(), 0);
    EXPECT_FALSE(ps.IsPlaying());
    ps.Play();
    w.Step();
    EXPECT_EQ(ps.ParticleCount(), 1) << "played between frames: emits in the next one";
}

TEST_F(Particles, SystemWithDestroyActionRemovesItsObjectWhenItsLastParticleIsGone) {
    ParticleSystem& ps = Make([](ParticleSystem& p) {
        p.looping = false;
        p.duration = 0.5f;
        p.emissionRate = 10;
        p.startLifetime = 0.3f;
        p.stopAction = ParticleStopAction::Destroy;
    });
    // The reference tests false once the object is destroyed, so the checks go through it and
    // leave ps alone after that point.
    Ref<SceneObject> obj(&ps.Owner());
    w.Step(5);  // the last particle is born at 0.5 s
    EXPECT_TRUE(obj);
    w.Step(2);
    EXPECT_TRUE(obj);
    w.Step();  // and is gone at 0.8 s
    EXPECT_FALSE(obj);
}

TEST_F(Particles, TrailThatStopsLoopingEndsAfterItsCycleAndRemovesItself) {
    ParticleSystem& ps = Make([](ParticleSystem& p) {
        p.looping = true;
        p.duration = 1;
        p.emissionRate = 10;
        p.startLifetime = 0.5f;
        p.stopAction = ParticleStopAction::Destroy;
    });
    Ref<SceneObject> obj(&ps.Owner());
    // 1.3 s lies inside the second cycle, so clearing looping lets emission run on to 2 s.
    // Particles born at the end of it live 0.5 s more, which the last five frames cover.
    w.Step(13);
    ps.looping = false;  // the projectile carrying it is gone: let it fade out
    ps.Owner().GetTransform().SetParent(nullptr, true);
    w.Step(7);  // the current cycle ends at 2 s
    EXPECT_FALSE(ps.IsEmitting());
    EXPECT_TRUE(obj);
    w.Step(5);
    EXPECT_FALSE(obj);
}

TEST_F(Particles, DisableActionSwitchesTheObjectOffAndPlaysAgainWhenSwitchedOn) {
    ParticleSystem& ps = Make([](ParticleSystem& p) {
        p.looping = false;
        p.duration = 0;
        p.emissionRate = 0;
        p.burstCount = 2;
        p.startLifetime = 0.2f;
        p.stopAction = ParticleStopAction::Disable;
    });
    w.Step(3);
    EXPECT_FALSE(ps.Owner().ActiveSelf());
    ps.Owner().SetActive(true);
    // Switching the object on plays the system at once, so the burst is there before any frame is
    // stepped.
    EXPECT_EQ(ps.ParticleCount(), 2) << "played on being switched on";
    w.Step(3);
    EXPECT_FALSE(ps.Owner().ActiveSelf());
}

TEST_F(Particles, SystemThatDoesNotPlayOnAwakeWaitsForPlayAndNeverRunsItsStopAction) {
    ParticleSystem& ps = Make([](ParticleSystem& p) {
        p.playOnAwake = false;
        p.stopAction = ParticleStopAction::Destroy;
    });
    Ref<SceneObject> obj(&ps.Owner());
    w.Step(5);
    EXPECT_FALSE(ps.IsPlaying());
    // A system that was never played has not finished either, so being idle does not trigger the
    // destroy action.
    EXPECT_TRUE(obj);
}

TEST_F(Particles, SimulationFollowsScaledTime) {
    ParticleSystem& ps = Make([](ParticleSystem& p) {
        p.emissionRate = 10;
        p.startLifetime = 10;
    });
    w.Time().SetTimeScale(0);
    w.Step(5);
    EXPECT_EQ(ps.ParticleCount(), 0);
    w.Time().SetTimeScale(2);
    // Five frames of 0.1 s at double speed are one second of simulated time, hence 10 particles.
    w.Step(5);
    EXPECT_EQ(ps.ParticleCount(), 10);
}

TEST_F(Particles, SameSeedGivesTheSameParticles) {
    auto run = [](std::uint64_t seed) {
        // Hides the fixture's world: each run needs a fresh one so that its random sequence starts
        // from the given seed.
        TestWorld w{0.1f, seed};
        SceneObject& o = w.World().CreateObject("fx");
        o.AddComponent<ParticleSystem>();
        w.Step(10);
        std::vector<Vec3> out;
        for (const Particle& p : o.GetComponent<ParticleSystem>()->Particles()) out.push_back(p.position);
        return out;
    };
    EXPECT_EQ(run(3), run(3));
    EXPECT_NE(run(3), run(4));
}

TEST_F(Particles, ZeroDurationLoopingSystemDoesNotStallTheFrame) {
    ParticleSystem& ps = Make([](ParticleSystem& p) {
        p.duration = 0;
        p.emissionRate = 0;
        p.burstCount = 1;
        p.startLifetime = 0.05f;
        p.maxParticles = 50;
    });
    // A cycle of zero length uses up no time, so catching up on cycles within a frame needs a
    // bound. That these steps return at all is part of the check.
    w.Step(3);
    EXPECT_LE(ps.ParticleCount(), 50);
    EXPECT_TRUE(ps.IsEmitting());
}
