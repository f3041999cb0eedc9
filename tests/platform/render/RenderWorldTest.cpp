/*
 * Checks the lists that RenderWorld keeps of mesh renderers, sprite renderers and particle
 * systems. Components enter a list when enabled and leave it when they or their object are
 * switched off or destroyed. The tests compare pointers, so both membership and order count.
 * Others cover what renderers carry over to a clone, how an unknown mesh name is reported and
 * which field names are registered.
 */
#include <gtest/gtest.h>

#include "platform/render/Effects.h"
#include "support/TestWorld.h"

using namespace engine;
using testing_support::TestWorld;

namespace {

class RenderWorldList : public ::testing::Test {
protected:
    TestWorld w{0.1f};
    // Taken from the engine inside w, so w has to be declared first.
    RenderWorld& rw = w.engine.Module<RenderWorld>();
};

}  // namespace

TEST_F(RenderWorldList, ListsEnabledRenderersAndSystemsInOrderOfEnabling) {
    SceneObject& a = w.World().CreateObject("a");
    MeshRenderer& m1 = a.AddComponent<MeshRenderer>();
    SpriteRenderer& s1 = a.AddComponent<SpriteRenderer>();
    SceneObject& b = w.World().CreateObject("b");
    MeshRenderer& m2 = b.AddComponent<MeshRenderer>();
    ParticleSystem& p = b.AddComponent<ParticleSystem>();
    EXPECT_EQ(rw.MeshRenderers(), (std::vector<MeshRenderer*>{&m1, &m2}));
    EXPECT_EQ(rw.SpriteRenderers(), (std::vector<SpriteRenderer*>{&s1}));
    EXPECT_EQ(rw.ParticleSystems(), (std::vector<ParticleSystem*>{&p}));

    // Two ways out of the list: m1 is disabled itself, while m2 and p go because their object is
    // switched off. Enabling m1 again brings back m1 alone, as b stays inactive.
    m1.SetEnabled(false);
    b.SetActive(false);
    EXPECT_EQ(rw.MeshRenderers().size(), 0u);
    EXPECT_EQ(rw.ParticleSystems().size(), 0u);
    m1.SetEnabled(true);
    EXPECT_EQ(rw.MeshRenderers(), (std::vector<MeshRenderer*>{&m1}));
}

TEST_F(RenderWorldList, DestroyedAndTemplateComponentsAreNotListed) {
    SceneObject& t = w.World().CreateTemplate("tmpl");
    t.AddComponent<SpriteRenderer>();
    SceneObject& a = w.World().CreateObject("a");
    a.AddComponent<SpriteRenderer>();
    // The one entry belongs to a; the template's renderer does not count.
    EXPECT_EQ(rw.SpriteRenderers().size(), 1u);
    w.World().Destroy(a);
    w.Step();
    EXPECT_TRUE(rw.SpriteRenderers().empty());
}

TEST_F(RenderWorldList, SystemsThatRemoveThemselvesDuringTheWalkLeaveTheOthersRunning) {
    std::vector<ParticleSystem*> systems;
    for (int i = 0; i < 6; ++i) {
        SceneObject& o = w.World().CreateObject("fx" + std::to_string(i));
        ParticleSystem& p = o.AddComponent<ParticleSystem>();
        p.looping = false;
        p.duration = 0;
        p.emissionRate = 0;
        p.burstCount = 0;
        p.stopAction = i % 2 ? ParticleStopAction::Disable : ParticleStopAction::None;
        // The system began playing with default settings when it was added. Stopping and playing
        // again starts it afresh with the values set above.
        p.Stop();
        p.Play();
        systems.push_back(&p);
    }
    w.Step();
    // With no duration and no burst, all six finish in the first frame. Those with odd numbers
    // disable their objects and so leave the list while it is being walked; the even ones have
    // finished too but stay enabled, and so stay listed.
    EXPECT_EQ(rw.ParticleSystems(), (std::vector<ParticleSystem*>{systems[0], systems[2], systems[4]}));
}

TEST_F(RenderWorldList, RenderersCloneTheirAuthoredFields) {
    Texture tex(4, 4);
    auto sprite = Sprite::Create(tex, {0, 0, 4, 4});
    SceneObject& t = w.World().CreateTemplate("marker");
    auto& sr = t.AddComponent<SpriteRenderer>();
    sr.sprite = sprite.get();
    sr.color = Color(1, 0, 0, 0.5f);
    sr.sortingOrder = 3;
    auto& mr = t.AddComponent<MeshRenderer>();
    mr.mesh = "sphere";
    mr.color = Color::Green();
    SceneObject& c = w.World().Clone(t);
    auto* csr = c.GetComponent<SpriteRenderer>();
    auto* cmr = c.GetComponent<MeshRenderer>();
    // The clone points to the same sprite instead of owning a copy, so the sprite must outlive
    // both.
    EXPECT_EQ(csr->sprite.Get(), sprite.get());
    EXPECT_EQ(csr->color, Color(1, 0, 0, 0.5f));
    EXPECT_EQ(csr->sortingOrder, 3);
    EXPECT_EQ(cmr->mesh, "sphere");
    EXPECT_EQ(cmr->color, Color::Green());
    // The name resolves to the shared primitive data, hence the comparison by address.
    EXPECT_EQ(cmr->Mesh(), &GetPrimitiveMesh(PrimitiveMesh::Sphere));
}

TEST_F(RenderWorldList, UnknownMeshNameWarnsWithTheObjectPathAndDrawsNothing) {
    LogCapture log;
    log.SetEcho(false);
    SceneObject& parent = w.World().CreateObject("tower");
    SceneObject& child = w.World().CreateObject("barrel", &parent.GetTransform());
    SceneObject& t = w.World().CreateTemplate("bad");
    t.AddComponent<MeshRenderer>().mesh = "pyramid";
    // Placing the clone under barrel gives it a path of three parts, which shows that the warning
    // names the whole path and not just the object.
    SceneObject& c = w.World().Clone(t, ClonePlacement{{}, {}, &child.GetTransform(), false});
    EXPECT_EQ(c.GetComponent<MeshRenderer>()->Mesh(), nullptr);
    ASSERT_EQ(log.CountLevel(LogLevel::Warning), 1);
    EXPECT_TRUE(log.Contains("tower/barrel/bad-clone"));
    EXPECT_TRUE(log.Contains("'pyramid'"));
    c.SetActive(false);
    c.SetActive(true);
    EXPECT_EQ(log.CountLevel(LogLevel::Warning), 1) << "once per name, not per enabling";
}

TEST_F(RenderWorldList, FieldsAreRegisteredUnderTheirNames) {
    for (const char* f : {"sprite", "color", "flipX", "flipY", "sortingOrder"})
        EXPECT_NE(SpriteRenderer::StaticType().FindField(f), nullptr) << f;
    for (const char* f : {"mesh", "color"}) EXPECT_NE(MeshRenderer::StaticType().FindField(f), nullptr) << f;
    for (const char* f : {"looping", "duration", "emissionRate", "startLifetime", "startSpeed", "startSize",
                          "endSize", "startColor", "endColor", "maxParticles", "stopAction"})
        EXPECT_NE(ParticleSystem::StaticType().FindField(f), nullptr) << f;
}
