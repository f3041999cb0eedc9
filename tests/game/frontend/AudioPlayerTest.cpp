/*
 * Tests watch an object with an AudioPlayer that is destroyed three seconds after it is first seen
 * without a parent. Carrier builds the parent and child, and the tests detach the child, run
 * frames and see whether it still exists.
 */
#include <gtest/gtest.h>

#include "game/frontend/AudioPlayer.h"
#include "platform/audio/Audio.h"
#include "support/TestWorld.h"

using game::AudioPlayer;

namespace {

struct Carrier {
    explicit Carrier(testing_support::TestWorld& w, bool parented) {
        parent = &w.World().CreateObject("Projectile");
        object = &w.World().CreateObject("Trail", parented ? &parent->GetTransform() : nullptr);
        object->AddComponent<engine::AudioSource>();
        player = &object->AddComponent<AudioPlayer>();
    }
    // These references turn false once their object is destroyed, so tests can ask about it
    // afterwards.
    engine::Ref<engine::SceneObject> parent, object;
    engine::Ref<AudioPlayer> player;
};

}  // namespace

TEST(AudioPlayer, AnObjectThatStaysParentedIsNeverDestroyed) {
    testing_support::TestWorld w;
    Carrier c(w, true);
    w.Step(600);
    EXPECT_TRUE(c.object);
    EXPECT_FALSE(c.player->HasCalledDestroy());
}

TEST(AudioPlayer, ADetachedObjectGoesThreeSecondsLaterAndIsScheduledOnce) {
    testing_support::TestWorld w;
    Carrier c(w, true);
    w.Step(10);
    c.object->GetTransform().SetParent(nullptr);
    w.Step();
    EXPECT_TRUE(c.player->HasCalledDestroy());
    w.Step(60);
    // Attaching and detaching again schedules nothing further (and does not save it).
    c.object->GetTransform().SetParent(&c.parent->GetTransform());
    w.Step(30);
    c.object->GetTransform().SetParent(nullptr);
    // Since the frame that scheduled the destruction, 60 + 30 + 88 = 178 frames have run, two
    // short of three seconds. A timer restarted by the second detach would keep the object alive
    // well past the next two.
    w.Step(88);
    EXPECT_TRUE(c.object);
    w.Step(2);
    EXPECT_FALSE(c.object);
}

TEST(AudioPlayer, AnObjectCreatedWithoutAParentHasThreeSecondsFromItsFirstFrame) {
    testing_support::TestWorld w;
    Carrier c(w, false);
    w.Step(180);
    EXPECT_TRUE(c.object);
    w.Step(2);
    EXPECT_FALSE(c.object);
}
