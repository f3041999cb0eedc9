// Animation state machines: one advance of N machines, as in step 8 of a frame.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "bench/Smoke.h"
#include "platform/anim/Anim.h"
#include "platform/core/Core.h"

using namespace engine;

namespace {

AnimationKey Key(float time, std::vector<float> value) {
    AnimationKey k;
    k.time = time;
    k.value = std::move(value);
    return k;
}

AnimationTrack Track(AnimationTrackTarget target, std::string path, std::vector<AnimationKey> keys) {
    AnimationTrack t;
    t.target = target;
    t.path = std::move(path);
    t.keys = std::move(keys);
    return t;
}

// N enemies walking: a looping clip bobbing and swaying a child with four keys per track and
// one event per loop (to a missing operation, warned once per machine before timing starts),
// and an any-state death transition checked every advance.
void BM_Animators(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    Engine engine(EngineConfig{1.0f / 60.0f, 1, true});
    World& world = engine.GetWorld();
    LogCapture quiet;
    quiet.SetEcho(false);

    AnimationClip walk;
    walk.SetName("walk");
    walk.length = 0.8f;
    walk.loop = true;
    walk.tracks.push_back(
        Track(AnimationTrackTarget::LocalPosition, "Body",
              {Key(0, {0, 0, 0}), Key(0.2f, {0, 0.1f, 0}), Key(0.4f, {0, 0, 0}), Key(0.8f, {0, 0, 0})}));
    walk.tracks.push_back(
        Track(AnimationTrackTarget::LocalEulerAngles, "Body",
              {Key(0, {0, 0, -5}), Key(0.2f, {0, 0, 0}), Key(0.4f, {0, 0, 5}), Key(0.8f, {0, 0, -5})}));
    walk.tracks.push_back(Track(AnimationTrackTarget::LocalScale, "",
                                {Key(0, {1, 1, 1}), Key(0.4f, {1, 1.05f, 1}), Key(0.8f, {1, 1, 1})}));
    AnimationEvent step;
    step.time = 0.4f;
    step.operation = "Footstep";
    walk.events.push_back(step);
    AnimationClip die;
    die.SetName("die");

    AnimationController controller;
    controller.SetName("enemy");
    AnimationParameter dieTrigger;
    dieTrigger.name = "Die";
    controller.parameters = {dieTrigger};
    AnimationState walkState, dieState;
    walkState.name = "Walk";
    walkState.clip = &walk;
    dieState.name = "Die";
    dieState.clip = &die;
    controller.states = {walkState, dieState};
    AnimationTransition death;
    death.fromAnyState = true;
    death.to = "Die";
    AnimationCondition onDie;
    onDie.parameter = "Die";
    death.conditions = {onDie};
    controller.transitions = {death};

    SceneObject& tmpl = world.CreateTemplate("Enemy");
    world.CreateObject("Body", &tmpl.GetTransform());
    tmpl.AddComponent<AnimationStateMachine>().controller = &controller;
    for (int i = 0; i < count; ++i) {
        SceneObject& e = world.Clone(tmpl, Vec3{static_cast<float>(i), 0, 0}, Quat::Identity());
        // Spread the phases so that the frame is not one where every machine crosses an event.
        e.GetComponent<AnimationStateMachine>()->Advance(0.8f * static_cast<float>(i) /
                                                         static_cast<float>(count));
    }
    engine.RunFrames(60);  // bound, warned, warmed up
    AnimationModule& module = engine.Module<AnimationModule>();
    for (auto _ : state) module.Advance();
    state.SetItemsProcessed(state.iterations() * count);
}

}  // namespace

BENCHMARK(BM_Animators)->Arg(bench::Size(1000))->Unit(benchmark::kMicrosecond);
