// The toolkit's one-call sound player: options, lifetime of the sound objects, end callbacks, the
// list of sources and pitches that follow the time scale.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "support/TestWorld.h"
#include "toolkit/AudioManager.h"

using DorvanTools::AudioManager;
using Options = DorvanTools::AudioManager::AudioPlayOptions;
using engine::AudioSource;

namespace {

// The second argument is the sample rate, so `seconds * 1000` samples last `seconds`: 0.1 s gives
// 100 samples. The caller owns the clip, and a test must hold it for as long as a source should
// play it.
std::unique_ptr<engine::AudioClip> Clip(const char* name, float seconds) {
    return engine::AudioClip::Create(name, 1000, 1,
                                     std::vector<float>(static_cast<std::size_t>(seconds * 1000), 0.1f));
}

// Searches the static list itself and not the filtered getters, so a test can tell whether an
// entry was really taken out.
bool Listed(const AudioSource* source) {
    return std::any_of(AudioManager::audioSources.begin(), AudioManager::audioSources.end(),
                       [&](const engine::Ref<AudioSource>& s) { return s.Get() == source; });
}

// Gives each test its own engine and two clips to play. Members go in reverse order, so the clips
// are destroyed before the engine; sounds still playing at the end of a test lose their clip
// first.
class AudioPlayer : public ::testing::Test {
protected:
    // At 0.05 s a frame the 0.1 s clip spans two frames and the 0.5 s clip ten, which is what the
    // step counts below build on.
    static constexpr float kFrame = 0.05f;
    testing_support::TestWorld w{kFrame};
    std::unique_ptr<engine::AudioClip> beep = Clip("beep", 0.1f);  // two frames
    std::unique_ptr<engine::AudioClip> longer = Clip("longer", 0.5f);
};

}  // namespace

TEST_F(AudioPlayer, DefaultOptionsPlayAFlatSoundAtTheOriginThatGoesAfterTheClipsLength) {
    AudioSource* source = AudioManager::Play(beep.get());
    ASSERT_NE(source, nullptr);
    // The raw pointer dangles once the sound object is destroyed. The Ref reads empty instead, so
    // the checks after stepping go through it.
    engine::Ref<AudioSource> ref = source;
    EXPECT_EQ(source->GetName(), "beep");
    EXPECT_EQ(source->clip.Get(), beep.get());
    EXPECT_EQ(source->GetTransform().Position(), engine::Vec3(0, 0, 0));
    EXPECT_EQ(source->GetTransform().Parent(), nullptr);
    EXPECT_EQ(source->volume, 1);
    EXPECT_EQ(source->pitch, 1);
    EXPECT_EQ(source->priority, 128);
    EXPECT_EQ(source->spatialBlend, 0);
    EXPECT_FALSE(source->loop);
    EXPECT_TRUE(source->IsPlaying());
    EXPECT_TRUE(Listed(source));
    EXPECT_FALSE(AudioManager::instance);  // only a callback needs the manager

    w.Step();
    ASSERT_TRUE(ref);
    EXPECT_GT(ref->PlaybackTime(), 0);  // started at once
    // Together with the step above this makes 0.15 s, one frame past the clip's 0.1 s.
    w.engine.RunFor(0.1f);
    EXPECT_FALSE(ref);  // destroyed after the clip's 0.1 s
}

// Sets every option that shapes the source to a value other than its default, so an option that
// Play ignored would show up.
TEST_F(AudioPlayer, OptionsAreAppliedToTheSourceAndItsObject) {
    engine::SceneObject& parent = w.World().CreateObject("Parent");
    parent.GetTransform().SetPosition({10, 0, 0});
    auto options = std::make_shared<Options>();
    options->position = {1, 2, 3};
    options->priority = 5;
    options->volume = 0.25f;
    options->pitch = 2;
    options->blend = 1;
    options->parent = &parent;
    AudioSource* source = AudioManager::Play(beep.get(), options);
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->GetTransform().Parent(), &parent.GetTransform());
    EXPECT_EQ(source->GetTransform().Position(), engine::Vec3(1, 2, 3));  // world position
    // The parent stands at x = 10, so world x = 1 becomes local x = 1 - 10 = -9. Had the position
    // been taken as local, the world x would read 11.
    EXPECT_EQ(source->GetTransform().LocalPosition(), engine::Vec3(-9, 2, 3));
    EXPECT_EQ(source->priority, 5);
    EXPECT_EQ(source->volume, 0.25f);
    EXPECT_EQ(source->pitch, 2);
    EXPECT_EQ(source->spatialBlend, 1);
}

// The options keep referring to the parent after its destruction, and the step lets that
// destruction complete before Play looks at it. Play must then treat the parent as not given and
// still return a sound.
TEST_F(AudioPlayer, AParentThatIsGoneLeavesTheSoundAtTheRoot) {
    engine::SceneObject& parent = w.World().CreateObject("Parent");
    auto options = std::make_shared<Options>();
    options->parent = &parent;
    w.World().Destroy(parent);
    w.Step();
    AudioSource* source = AudioManager::Play(beep.get(), options);
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->GetTransform().Parent(), nullptr);
}

// Covers both ways of having no clip: a reference that was never set and one whose clip has been
// destroyed. Each must log one error, return null and leave the world, the source list and the
// options as they were.
TEST_F(AudioPlayer, NoClipIsAnErrorAndCreatesNothing) {
    auto gone = Clip("gone", 0.1f);
    engine::Ref<engine::AudioClip> destroyed = gone.get();
    gone.reset();
    for (const engine::Ref<engine::AudioClip>& clip : {engine::Ref<engine::AudioClip>(), destroyed}) {
        engine::LogCapture log;
        const std::size_t objects = w.World().ObjectCount();
        const std::size_t listed = AudioManager::audioSources.size();
        auto options = std::make_shared<Options>();
        options->callback = [] { FAIL() << "no sound, no callback"; };
        EXPECT_EQ(AudioManager::Play(clip, options), nullptr);
        EXPECT_EQ(log.Count(engine::LogLevel::Error, "No Audio Clip Given"), 1);
        EXPECT_EQ(w.World().ObjectCount(), objects);
        EXPECT_EQ(AudioManager::audioSources.size(), listed);
        // Still 0 because Play gives up before it writes the clip's length into the options.
        EXPECT_EQ(options->destroyTime, 0);
    }
    // Ten more frames give a callback that was queued by mistake the time to run and fail the
    // test.
    w.Step(10);
}

// A destroy time of 0 means the clip's length for a one-shot sound and no limit for a loop. Any
// other value is taken as it is, whether longer or shorter than the clip.
TEST_F(AudioPlayer, DestroyTimeDecidesWhenTheSoundObjectGoes) {
    struct Case {
        const char* name;
        bool loop;
        float destroyTime;
        float writtenDestroyTime;  // what the options hold after Play
        float alive;               // still there after this many seconds
        float gone;                // gone after this many (0: never, within 5 s)
    };
    // The two times lie one 0.025 s frame before and after the expected end. For an end at 0.1 s
    // the object must exist at 0.075 s and be gone at 0.125 s; the frame at 0.1 s itself is left
    // open, so rounding can't decide the result.
    const Case cases[] = {
        {"one shot", false, 0, 0.1f, 0.075f, 0.125f},
        {"one shot, longer", false, 0.3f, 0.3f, 0.275f, 0.325f},
        {"one shot, shorter", false, 0.05f, 0.05f, 0.025f, 0.075f},
        {"loop", true, 0, 0, 5, 0},
        {"loop, limited", true, 0.2f, 0.2f, 0.175f, 0.225f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Play takes no engine argument. The sound has to land in this inner world, since the
        // fixture's world is not stepped here.
        testing_support::TestWorld world(0.025f);
        auto options = std::make_shared<Options>();
        options->loop = c.loop;
        options->destroyTime = c.destroyTime;
        engine::Ref<AudioSource> source = AudioManager::Play(beep.get(), options);
        // Play writes the time it settled on back into the caller's options; a loop without a
        // limit keeps its 0.
        EXPECT_FLOAT_EQ(options->destroyTime, c.writtenDestroyTime);
        world.engine.RunFor(c.alive);
        EXPECT_TRUE(source);
        if (c.gone > 0) {
            // Runs only the rest of the time: 0.125 - 0.075 = 0.05 s, two frames, in the first
            // case.
            world.engine.RunFor(c.gone - c.alive);
            EXPECT_FALSE(source);
        } else {
            EXPECT_TRUE(source->IsPlaying());
        }
    }
}

// The first Play replaces the 0 in the shared options with 0.1. The second finds a value that is
// no longer 0 and takes it for the caller's wish, so options meant for clips of different lengths
// need a fresh object or a reset of `destroyTime`.
TEST_F(AudioPlayer, ReusedOptionsKeepTheFirstClipsLength) {
    auto options = std::make_shared<Options>();
    engine::Ref<AudioSource> first = AudioManager::Play(beep.get(), options);
    EXPECT_FLOAT_EQ(options->destroyTime, 0.1f);
    engine::Ref<AudioSource> second = AudioManager::Play(longer.get(), options);
    EXPECT_FLOAT_EQ(options->destroyTime, 0.1f);
    w.engine.RunFor(0.15f);
    EXPECT_FALSE(first);
    EXPECT_FALSE(second);  // cut off after the first clip's length, though its clip lasts 0.5 s
}

// A delay of 0.2 s is four frames, so nothing has played after one frame, but playback is under
// way after 0.05 + 0.25 = 0.3 s. A negative start time behaves like 0.
TEST_F(AudioPlayer, StartTimeDelaysPlayback) {
    struct Case {
        float startTime;
        bool startedAfterAFrame;
    };
    for (Case c : {Case{0.2f, false}, Case{0, true}, Case{-1, true}}) {
        SCOPED_TRACE(c.startTime);
        auto options = std::make_shared<Options>();
        options->startTime = c.startTime;
        // Looping keeps the object from being destroyed at the clip's length. The 0.5 s clip also
        // outlasts the 0.3 s of the test, so the playback time has not wrapped round to the start
        // when it is read.
        options->loop = true;
        engine::Ref<AudioSource> source = AudioManager::Play(longer.get(), options);
        EXPECT_TRUE(source->IsPlaying());  // a delayed play reads as playing while it waits
        w.Step();
        EXPECT_EQ(source->PlaybackTime() > 0, c.startedAfterAFrame);
        w.engine.RunFor(0.25f);
        EXPECT_GT(source->PlaybackTime(), 0);
        // A loop without a destroy time does not go by itself, so each case removes its own sound.
        w.World().Destroy(source->Owner());
    }
    w.Step();
}

// The callback reads `source` by reference. That works because Play returns, and the variable is
// set, before the callback can run.
TEST_F(AudioPlayer, CallbackRunsOnceAfterTheSoundHasEndedAndUnlistsTheSource) {
    int calls = 0;
    bool playingAtCall = true;
    engine::Ref<AudioSource> source;
    auto options = std::make_shared<Options>();
    options->destroyTime = 1;  // the object outlives the sound
    options->callback = [&] {
        ++calls;
        playingAtCall = source->IsPlaying();
    };
    source = AudioManager::Play(beep.get(), options);
    EXPECT_TRUE(Listed(source.Get()));
    ASSERT_TRUE(AudioManager::instance);  // made for the callback
    // Waits at most 20 frames, which is 1 s, and stops at the first call so that the checks below
    // see the state right after it.
    for (int frame = 0; frame < 20 && calls == 0; ++frame) w.Step();
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(playingAtCall);
    ASSERT_TRUE(source);
    EXPECT_FALSE(Listed(source.Get()));
    // Runs past the destruction of the object at 1 s, which must not trigger the callback a second
    // time.
    w.engine.RunFor(1.5f);
    EXPECT_EQ(calls, 1);
}

// Even a sound that is over from the start must not call back from inside Play, since the caller
// may not have stored the returned source yet.
TEST_F(AudioPlayer, CallbackComesNoEarlierThanTheEndOfTheFrameOfThePlay) {
    // A source that cannot play (its parent is inactive) has ended at once.
    engine::SceneObject& inactive = w.World().CreateObject("Inactive");
    inactive.SetActive(false);
    std::vector<std::uint64_t> callFrames;
    auto options = std::make_shared<Options>();
    options->parent = &inactive;
    options->callback = [&] { callFrames.push_back(w.Time().FrameCount()); };
    engine::LogCapture log;
    log.SetEcho(false);
    AudioManager::Play(beep.get(), options);
    EXPECT_TRUE(callFrames.empty());
    const std::uint64_t playFrame = w.Time().FrameCount();
    w.Step(3);
    ASSERT_EQ(callFrames.size(), 1u);
    // The call belongs to a later frame than the play, and the three steps above produce just one.
    EXPECT_GT(callFrames[0], playFrame);
}

// The loop can't end by itself, so the three quiet frames show that the destruction is what brings
// the callback. Code that waits for the callback is therefore not left hanging when its sound is
// removed.
TEST_F(AudioPlayer, CallbackStillRunsWhenTheSoundObjectIsDestroyedFirst) {
    int calls = 0;
    auto options = std::make_shared<Options>();
    options->loop = true;  // never ends by itself
    options->callback = [&] { ++calls; };
    AudioSource* source = AudioManager::Play(beep.get(), options);
    w.Step(3);
    EXPECT_EQ(calls, 0);
    w.World().Destroy(source->Owner());
    w.Step(2);
    EXPECT_EQ(calls, 1);
    for (const auto& s : AudioManager::audioSources) EXPECT_TRUE(s);  // no dead entry left behind
}

// Both getters return live sources in the order they were started, split by their loop flag.
// Destroyed sources must drop out although no callback, and so no manager, is there to unlist
// them.
TEST_F(AudioPlayer, SourceListsSkipSoundsThatAreGone) {
    auto loop = std::make_shared<Options>();
    loop->loop = true;
    AudioSource* loopA = AudioManager::Play(beep.get(), loop);
    AudioSource* shotA = AudioManager::Play(longer.get());
    AudioSource* loopB = AudioManager::Play(longer.get(), loop);
    AudioSource* shotB = AudioManager::Play(longer.get());
    EXPECT_EQ(AudioManager::GetLoopAudioSources(), (std::vector<AudioSource*>{loopA, loopB}));
    EXPECT_EQ(AudioManager::GetNoneLoopAudioSources(), (std::vector<AudioSource*>{shotA, shotB}));
    w.World().Destroy(loopA->Owner());
    w.World().Destroy(shotB->Owner());
    w.Step();
    // The raw pointers of destroyed sources are not used from here on; only the survivors are
    // compared.
    EXPECT_EQ(AudioManager::GetLoopAudioSources(), (std::vector<AudioSource*>{loopB}));
    EXPECT_EQ(AudioManager::GetNoneLoopAudioSources(), (std::vector<AudioSource*>{shotA}));
    w.engine.RunFor(1);  // shotA's clip ran out and its object went
    EXPECT_EQ(AudioManager::GetNoneLoopAudioSources(), (std::vector<AudioSource*>{}));
}

// Only a play with a callback creates the manager, and the manager is what carries the time scale
// over to the pitches. Sounds started before it existed are included from then on.
TEST_F(AudioPlayer, PitchesFollowTheTimeScaleAtThePhysicsStepOnceTheManagerExists) {
    auto loop = std::make_shared<Options>();
    loop->loop = true;
    loop->pitch = 1.5f;
    AudioSource* plain = AudioManager::Play(beep.get(), loop);
    w.Time().SetTimeScale(0.5f);
    w.Step(3);
    EXPECT_EQ(plain->pitch, 1.5f);  // no manager yet: nothing follows the time scale

    // The copy takes over the loop flag and the pitch of 1.5, so both sources start out alike and
    // differ only in the callback.
    auto withCallback = std::make_shared<Options>(*loop);
    withCallback->callback = [] {};
    AudioSource* called = AudioManager::Play(beep.get(), withCallback);
    ASSERT_TRUE(AudioManager::instance);
    // The manager starts from 1 although the scale is already 0.5, so its first physics step sees
    // a change and applies it.
    EXPECT_EQ(AudioManager::instance->lastTimeScale, 1);
    w.Step();
    // The scale replaces the pitch and does not multiply it: 1.5 becomes 0.5, not 0.75. A pitch
    // set through the options is lost at the first change.
    EXPECT_EQ(plain->pitch, 0.5f);
    EXPECT_EQ(called->pitch, 0.5f);
    EXPECT_EQ(AudioManager::instance->lastTimeScale, 0.5f);

    // Only a change of the scale touches the pitches.
    plain->pitch = 3;
    w.Step(2);
    EXPECT_EQ(plain->pitch, 3);
    w.Time().SetTimeScale(2);
    w.Step();
    // The hand-set 3 is overwritten with the scale of 2 as well.
    EXPECT_EQ(plain->pitch, 2);
    EXPECT_EQ(called->pitch, 2);
}

// Later plays with a callback reuse the manager, and a scene load must not remove it, or callbacks
// still waiting would be lost.
TEST_F(AudioPlayer, ManagerIsANamelessObjectMadeOnceAndKeptAcrossSceneLoads) {
    auto options = std::make_shared<Options>();
    options->callback = [] {};
    AudioManager::Play(beep.get(), options);
    ASSERT_TRUE(AudioManager::instance);
    AudioManager* manager = AudioManager::instance.Get();
    EXPECT_EQ(manager->GetName(), "");
    const auto& kept = w.World().KeptRoots();
    EXPECT_NE(std::find(kept.begin(), kept.end(), &manager->Owner()), kept.end());
    AudioManager::Play(beep.get(), options);
    EXPECT_EQ(AudioManager::instance.Get(), manager);

    // An empty scene is enough here: only the change of scene matters. The two steps let the load
    // take effect.
    w.engine.GetScenes().Register("Next", [](engine::Engine&) {});
    ASSERT_TRUE(w.engine.GetScenes().Load("Next"));
    w.Step(2);
    EXPECT_EQ(AudioManager::instance.Get(), manager);
}

// Uses no fixture, because the fixture's own engine would still be alive when the inner world
// ends. The clip is declared outside so that it outlives both worlds.
TEST(AudioPlayerSlot, ReadsEmptyOnceTheEngineIsGone) {
    auto clip = Clip("beep", 0.1f);
    {
        testing_support::TestWorld w;
        auto options = std::make_shared<Options>();
        options->callback = [] {};
        AudioManager::Play(clip.get(), options);
        ASSERT_TRUE(AudioManager::instance);
    }
    EXPECT_FALSE(AudioManager::instance);
    // Entries may stay in the static list after their engine, but they must read empty.
    for (const auto& s : AudioManager::audioSources) EXPECT_FALSE(s);
    testing_support::TestWorld w;
    EXPECT_NE(AudioManager::Play(clip.get()), nullptr);
    // Counts only the new sound, not the one left from the first engine.
    EXPECT_EQ(AudioManager::GetNoneLoopAudioSources().size(), 1u);
}
