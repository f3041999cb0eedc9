// The CPU half of the renderer: what a frame's draw list holds for a scene.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "platform/render/Render.h"
#include "platform/ui/Ui.h"
#include "support/TestWorld.h"

using namespace engine;
using testing_support::TestWorld;

namespace {

// A camera at the origin looking along +z at a 1280 × 720 screen; objects go at z = 10.
class FrameBuilding : public ::testing::Test {
protected:
    // Google Test builds a new fixture for each test, so a test starts with just this camera in
    // its world. The screen size is set through the class, not through the camera object, and its
    // 16:9 shape decides the view edges that the culling test relies on.
    FrameBuilding() {
        Camera::SetScreenSize({1280, 720});
        SceneObject& cam = w.World().CreateObject("camera");
        camera = &cam.AddComponent<Camera>();
        camera->isMain = true;
    }

    // The mesh name doubles as the object's name, and several objects may share it. The renderer
    // comes back by reference so that a test can still change its transform or colour before
    // calling Build.
    MeshRenderer& Mesh(const char* mesh, Vec3 at, Color color = Color::White()) {
        SceneObject& o = w.World().CreateObject(mesh);
        o.GetTransform().SetPosition(at);
        MeshRenderer& r = o.AddComponent<MeshRenderer>();
        r.mesh = mesh;
        r.color = color;
        return r;
    }
    /// A 100 × 100 texture and a sprite over all of it (1 world unit at 100 pixels per unit).
    Sprite& MakeSprite() {
        // Textures and sprites are held by pointer so that their addresses stay the same while the
        // vectors grow. Sprite renderers keep a raw pointer to the sprite, and the batch test
        // compares texture addresses.
        textures.push_back(std::make_unique<Texture>(100, 100));
        sprites.push_back(Sprite::Create(*textures.back(), {0, 0, 100, 100}));
        return *sprites.back();
    }
    // The renderer only points at the sprite, so the caller must keep it alive until the frame is
    // built. Sprites from MakeSprite are owned by the fixture.
    SpriteRenderer& SpriteAt(Vec3 at, Sprite& sprite, int order = 0) {
        SceneObject& o = w.World().CreateObject("sprite");
        o.GetTransform().SetPosition(at);
        SpriteRenderer& r = o.AddComponent<SpriteRenderer>();
        r.sprite = &sprite;
        r.sortingOrder = order;
        return r;
    }
    SceneObject& Canvas(UiCanvasMode mode) {
        SceneObject& c =
            w.World().CreateObject(mode == UiCanvasMode::WorldSpace ? "world canvas" : "overlay");
        UiCanvas& canvas = c.AddComponent<UiCanvas>();
        canvas.mode = mode;
        // The reference resolution equals the screen size, so one canvas unit is one pixel on an
        // overlay and expected positions need no scaling.
        canvas.referenceResolution = {1280, 720};
        return c;
    }
    // Only the size is set. The rectangle's other values keep their defaults, which centre it on
    // the canvas, and without a sprite the image is a plain coloured quad.
    UiImage& Image(SceneObject& canvas, Vec2 size) {
        SceneObject& o = w.World().CreateObject("image", &canvas.GetTransform());
        o.AddComponent<UiRect>().size = size;
        return o.AddComponent<UiImage>();
    }

    // The list is returned by reference, not copied, so read what you need from one frame before
    // building the next.
    const FrameDrawList& Build() { return Renderer::Of(w.engine).BuildFrame(); }
    static std::size_t Instances(const FrameDrawList& f) { return f.instances.size(); }

    TestWorld w;
    Camera* camera = nullptr;
    std::vector<std::unique_ptr<Texture>> textures;
    std::vector<std::unique_ptr<Sprite>> sprites;
};

TEST_F(FrameBuilding, TheSameMeshIsOneInstancedBatchWhateverItsCount) {
    // The capsules form a grid with x from -2 to 2 and z from 10 to 19, because i / 5 is an
    // integer division. The whole grid is in view, so culling can't change the count.
    for (int i = 0; i < 50; ++i)
        Mesh("capsule", {static_cast<float>(i % 5) - 2, 0, 10 + static_cast<float>(i / 5)});
    // Three cubes at the very same place still count as three instances.
    for (int i = 0; i < 3; ++i) Mesh("cube", {0, 1, 12});
    Mesh("sphere", {0, 0, 10});
    const FrameDrawList& f = Build();

    ASSERT_EQ(f.meshBatches.size(), 3u);
    EXPECT_EQ(f.DrawCalls(), 6u) << "each batch once more into the shadow map";
    std::size_t total = 0;
    // The order of the batches is left open: the expected count is looked up by mesh. The running
    // total proves that the ranges follow one another without gaps or overlaps.
    for (const MeshBatch& b : f.meshBatches) {
        EXPECT_FALSE(b.transparent);
        EXPECT_EQ(b.firstInstance, total) << "batches are consecutive ranges";
        total += b.instanceCount;
        const std::size_t expected = b.mesh == PrimitiveMesh::Capsule ? 50u
                                     : b.mesh == PrimitiveMesh::Cube  ? 3u
                                                                      : 1u;
        EXPECT_EQ(b.instanceCount, expected) << ToString(b.mesh);
    }
    EXPECT_EQ(total, Instances(f));
    EXPECT_EQ(f.counts.meshRenderers, 54);
}

TEST_F(FrameBuilding, InstancesCarryThePlacementAndColourOfTheirObjects) {
    MeshRenderer& r = Mesh("cube", {1, 2, 10}, Color{0.2f, 0.4f, 0.6f, 1});
    r.GetTransform().SetRotation(Quat::Euler(0, 90, 0));
    r.GetTransform().SetLocalScale({2, 3, 4});
    const FrameDrawList& f = Build();
    ASSERT_EQ(Instances(f), 1u);
    const MeshInstance& i = f.instances[0];
    EXPECT_EQ(i.position, (Vec3{1, 2, 10}));
    EXPECT_EQ(i.scale, (Vec3{2, 3, 4}));
    EXPECT_EQ(i.color, (Color{0.2f, 0.4f, 0.6f, 1}));
    // Turning an axis tests what the rotation does. Comparing quaternion components could fail for
    // an equal rotation, since q and -q turn a vector alike.
    const Vec3 x = i.rotation * Vec3::Right();
    EXPECT_NEAR(x.z, -1, 1e-5f) << "yaw 90 turns +x to -z";
}

TEST_F(FrameBuilding, TranslucentMeshesGoInTheirOwnBatchBackToFrontAfterTheOpaqueOnes) {
    // The depths 12, 30, 20 are in neither rising nor falling order, so the result can't come from
    // keeping or reversing the creation order. The opaque cube is created after them and must
    // still land in the first batch.
    Mesh("cube", {0, 0, 12}, Color{1, 0, 0, 0.5f});
    Mesh("cube", {0, 0, 30}, Color{0, 1, 0, 0.5f});
    Mesh("cube", {0, 0, 20}, Color{0, 0, 1, 0.5f});
    Mesh("cube", {0, 0, 15});
    Mesh("cube", {0, 0, 16}, Color{1, 1, 1, 0});  // invisible: not drawn at all
    const FrameDrawList& f = Build();

    ASSERT_EQ(f.meshBatches.size(), 2u);
    EXPECT_FALSE(f.meshBatches[0].transparent);
    EXPECT_EQ(f.meshBatches[0].instanceCount, 1u);
    const MeshBatch& t = f.meshBatches[1];
    ASSERT_TRUE(t.transparent);
    ASSERT_EQ(t.instanceCount, 3u);
    // Blending mixes a surface with what is already drawn behind it, so the farthest instance has
    // to come first. The three colours differ but share a batch, because colour is stored per
    // instance.
    EXPECT_EQ(f.instances[t.firstInstance + 0].position.z, 30);
    EXPECT_EQ(f.instances[t.firstInstance + 1].position.z, 20);
    EXPECT_EQ(f.instances[t.firstInstance + 2].position.z, 12);
}

TEST_F(FrameBuilding, MeshesOutsideTheViewAreCulledButOnesOverlappingItsEdgeAreKept) {
    Mesh("cube", {0, 0, -5});    // behind the camera
    Mesh("cube", {0, 0, 2000});  // beyond the far plane
    Mesh("cube", {40, 0, 10});   // far to the right
    Mesh("cube", {0, 0, 10});    // in view
    // The view's right edge at z = 10 is at x = tan(30°) · 16/9 · 10 ≈ 10.26: a unit cube centred
    // just beyond it still shows a sliver; a plane (10 × 10) far off to the side is culled.
    Mesh("cube", {10.5f, 0, 10});
    // The plane spans x from 35 to 45, so even its near edge is well outside. With the cubes
    // behind, too far and at x = 40 it makes four culled. The cube at 10.5 starts at x = 10,
    // inside the 10.26 edge, and stays.
    Mesh("plane", {40, 0, 10});
    const FrameDrawList& f = Build();
    EXPECT_EQ(Instances(f), 2u);
    EXPECT_EQ(f.counts.meshesCulled, 4);
}

TEST_F(FrameBuilding, AnUnknownMeshNameDrawsNothing) {
    Mesh("teapot", {0, 0, 10});
    EXPECT_EQ(Instances(Build()), 0u);
}

TEST_F(FrameBuilding, WithoutACameraOnlyTheOverlayIsBuilt) {
    // The camera component still exists, but its object is inactive, so the frame has no camera.
    // The cube would otherwise be in view; the overlay is laid out in screen pixels and needs no
    // camera.
    camera->Owner().SetActive(false);
    Mesh("cube", {0, 0, 10});
    SceneObject& overlay = Canvas(UiCanvasMode::ScreenOverlay);
    Image(overlay, {100, 50});
    const FrameDrawList& f = Build();
    EXPECT_FALSE(f.hasCamera);
    EXPECT_TRUE(f.meshBatches.empty());
    ASSERT_EQ(f.quadBatches.size(), 1u);
    EXPECT_EQ(f.quadBatches[0].pass, QuadPass::Overlay);
    EXPECT_EQ(f.clearColor, FrameBuilder::kDefaultClearColor);
}

TEST_F(FrameBuilding, TheCamerasBackgroundClearsTheScreen) {
    camera->backgroundColor = {0.1f, 0.2f, 0.3f, 1};
    EXPECT_EQ(Build().clearColor, (Color{0.1f, 0.2f, 0.3f, 1}));
}

TEST_F(FrameBuilding, OverlayQuadsAreInScreenPixelsAndComeAfterWorldQuads) {
    // The overlay is created before the world canvas, yet its batch must come second: the pass
    // decides the order, not creation.
    SceneObject& overlay = Canvas(UiCanvasMode::ScreenOverlay);
    UiImage& img = Image(overlay, {200, 100});  // centred on the 1280 × 720 screen
    img.color = Color{1, 0, 0, 0.5f};
    SceneObject& world = Canvas(UiCanvasMode::WorldSpace);
    world.GetTransform().SetPosition({0, 0, 10});
    // At this scale the image's 100 units become 1 world unit, which gives the x range from -0.5
    // to 0.5 checked below.
    world.GetTransform().SetLocalScale({0.01f, 0.01f, 0.01f});
    Image(world, {100, 20});
    const FrameDrawList& f = Build();

    ASSERT_EQ(f.quadBatches.size(), 2u);
    EXPECT_EQ(f.quadBatches[0].pass, QuadPass::World);
    EXPECT_EQ(f.quadBatches[1].pass, QuadPass::Overlay);
    EXPECT_EQ(f.counts.worldUiQuads, 1);
    EXPECT_EQ(f.counts.overlayQuads, 1);

    // firstQuad counts quads, and a quad has four vertices, hence the factor of 4. Vertex 0 is the
    // corner with the smallest x and y, vertex 2 the one opposite.
    const QuadVertex* o = &f.quadVertices[f.quadBatches[1].firstQuad * 4];
    // The screen centre is (640, 360) and half the image is (100, 50), so the corners are (540,
    // 310) and (740, 410).
    EXPECT_EQ(o[0].position, (Vec3{540, 310, 0}));
    EXPECT_EQ(o[2].position, (Vec3{740, 410, 0}));
    // An alpha of 0.5 is 127.5 on the byte scale and rounds up to 128.
    EXPECT_EQ(o[0].color, (Color32{255, 0, 0, 128}));
    EXPECT_EQ(o[0].slot, 0) << "a plain image needs no texture";

    const QuadVertex* wq = &f.quadVertices[f.quadBatches[0].firstQuad * 4];
    EXPECT_NEAR(wq[0].position.x, -0.5f, 1e-5f);
    EXPECT_NEAR(wq[2].position.x, 0.5f, 1e-5f);
    EXPECT_NEAR(wq[0].position.z, 10, 1e-5f);
}

TEST_F(FrameBuilding, QuadsShareABatchUntilItRunsOutOfTextureSlots) {
    SceneObject& overlay = Canvas(UiCanvasMode::ScreenOverlay);
    // Plain images between textured ones never break a batch; the fifth texture does.
    for (int i = 0; i < 5; ++i) {
        // A new sprite is made in each round, with a texture of its own, so the loop brings five
        // different textures.
        Image(overlay, {10, 10}).sprite = &MakeSprite();
        Image(overlay, {10, 10});
    }
    Image(overlay, {10, 10}).sprite = sprites[0].get();  // slot 1 of the second batch is not it
    const FrameDrawList& f = Build();

    ASSERT_EQ(f.quadBatches.size(), 2u);
    // The first batch takes four textured and four plain images. The fifth texture opens the
    // second batch, which also takes the last plain image and the repeated first texture: three
    // quads, two textures.
    EXPECT_EQ(f.quadBatches[0].textureCount, kQuadTextureSlots);
    EXPECT_EQ(f.quadBatches[0].quadCount, 8u);
    EXPECT_EQ(f.quadBatches[1].textureCount, 2);
    EXPECT_EQ(f.quadBatches[1].quadCount, 3u);
    // The texture array counts from 0 while vertex slots count from 1, since slot 0 means no
    // texture. Entry i is therefore what a vertex with slot i + 1 samples.
    for (int i = 0; i < kQuadTextureSlots; ++i)
        EXPECT_EQ(f.quadBatches[0].textures[static_cast<std::size_t>(i)],
                  textures[static_cast<std::size_t>(i)].get());
    EXPECT_EQ(f.quadVertices[0].slot, 1);
    EXPECT_EQ(f.quadVertices[4].slot, 0);
    // Quads alternate between textured and plain, so quad 6 is the fourth textured one and uses
    // the last slot. Quad 10 is the repeated texture, which gets a slot by its place in the second
    // batch.
    EXPECT_EQ(f.quadVertices[6 * 4].slot, 4);
    EXPECT_EQ(f.quadVertices[10 * 4].slot, 2) << "the first texture again, in the second batch";
}

TEST_F(FrameBuilding, SpritesSortByOrderThenBackToFrontAndShareOneDraw) {
    Sprite& s = MakeSprite();
    SpriteAt({0, 0, 10}, s, 1);
    SpriteAt({0, 0, 20}, s, 1);
    SpriteAt({0, 0, 15}, s, 0);
    const FrameDrawList& f = Build();
    ASSERT_EQ(f.quadBatches.size(), 1u);
    ASSERT_EQ(f.QuadCount(), 3u);
    EXPECT_EQ(f.quadVertices[0].position.z, 15);  // order 0 first
    EXPECT_EQ(f.quadVertices[4].position.z, 20);  // then order 1, the far one first
    EXPECT_EQ(f.quadVertices[8].position.z, 10);
    EXPECT_EQ(f.counts.sprites, 3);
}

TEST_F(FrameBuilding, WorldQuadsSortAsAStableSortByOrderThenDepthWouldWithTiesInListOrder) {
    // Orders at both ends of their range and depths that tie: the draw order must be the one a
    // stable comparison sort gives, ties keeping the order the sprites were listed in.
    Sprite& s = MakeSprite();
    // The extreme orders catch a sort key that subtracts or shifts orders and overflows. The lists
    // have 7 and 8 entries, so orders and depths pair up differently as the loop runs, and the
    // repeated values produce ties.
    const int orders[] = {0, std::numeric_limits<int>::min(), 5, -3, std::numeric_limits<int>::max(), 0, -3};
    const float depths[] = {10, 12.5f, 12.5f, 20, 10, 12.5f, 30, 11};
    struct Listed {
        int order;
        float depth, x;
    };
    std::vector<Listed> listed;
    for (int i = 0; i < 32; ++i) {
        // Each sprite has its own x, which tells tied sprites apart. Sprites 0, 12 and 28, for
        // example, all have order 0 and depth 10 and must come out in that sequence, at x = -8, -2
        // and 6.
        const Listed l{orders[i % 7], depths[i % 8], -8.0f + 0.5f * static_cast<float>(i)};
        SpriteAt({l.x, 0, l.depth}, s, l.order);
        listed.push_back(l);
    }
    std::vector<Listed> expected = listed;
    // This reference must stay a stable sort: a plain std::sort may swap ties and would make the
    // expected list arbitrary.
    std::stable_sort(expected.begin(), expected.end(), [](const Listed& a, const Listed& b) {
        return a.order != b.order ? a.order < b.order : a.depth > b.depth;
    });
    const FrameDrawList& f = Build();
    ASSERT_EQ(f.QuadCount(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const QuadVertex& v = f.quadVertices[4 * i];
        EXPECT_EQ(v.position.z, expected[i].depth) << "quad " << i;
        EXPECT_FLOAT_EQ(v.position.x, expected[i].x - 0.5f) << "quad " << i;  // centred pivot
    }
}

TEST_F(FrameBuilding, SpriteQuadsFollowPivotScaleFlipAndTheSpritesRectangle) {
    Sprite& s = MakeSprite();
    // The rectangle is 50 pixels wide and starts at pixel 50 of 100, so u runs from 0.5 to 1 and
    // the unscaled quad is 0.5 × 1 world units.
    s.rect = {50, 0, 50, 100};  // the right half
    s.pivot = {0, 0};
    SpriteRenderer& r = SpriteAt({1, 2, 10}, s);
    r.GetTransform().SetLocalScale({2, 1, 1});
    r.color = {1, 1, 1, 0.5f};
    const FrameDrawList& f = Build();
    ASSERT_EQ(f.QuadCount(), 1u);
    const QuadVertex* q = f.quadVertices.data();
    EXPECT_EQ(q[0].position, (Vec3{1, 2, 10}));  // bottom-left at the pivot
    EXPECT_EQ(q[2].position, (Vec3{2, 3, 10}));  // 0.5 × 2 wide, 1 tall
    EXPECT_EQ(q[0].uv, (Vec2{0.5f, 1}));         // bottom of the picture: last row up
    EXPECT_EQ(q[2].uv, (Vec2{1, 0}));
    EXPECT_EQ(q[0].color.a, 128);
    EXPECT_EQ(q[0].slot, 1);

    // Flipping swaps the left and right u values and leaves v alone, so the picture is mirrored
    // without being turned upside down.
    r.flipX = true;
    const FrameDrawList& flipped = Build();
    EXPECT_EQ(flipped.quadVertices[0].uv, (Vec2{1, 1}));
    EXPECT_EQ(flipped.quadVertices[2].uv, (Vec2{0.5f, 0}));
}

TEST_F(FrameBuilding, BillboardsFaceTheCameraWhateverTheirRotation) {
    camera->GetTransform().SetRotation(Quat::Euler(30, 20, 0));
    // The sprite sits 10 units along the turned camera's own view direction, so it stays in the
    // middle of the view and isn't culled.
    const Vec3 ahead = camera->GetTransform().Forward() * 10;
    SpriteRenderer& r = SpriteAt(ahead, MakeSprite());
    r.GetTransform().SetRotation(Quat::Euler(0, 75, 40));
    r.billboard = true;
    const FrameDrawList& f = Build();
    ASSERT_EQ(f.QuadCount(), 1u);
    // Vertex 1 is next to vertex 0 along the quad's width and vertex 3 along its height, so these
    // differences are the two edges.
    const Vec3 ux = f.quadVertices[1].position - f.quadVertices[0].position;
    const Vec3 uy = f.quadVertices[3].position - f.quadVertices[0].position;
    EXPECT_NEAR(Vec3::Dot(ux, camera->GetTransform().Forward()), 0, 1e-5f);
    EXPECT_NEAR(Vec3::Dot(uy, camera->GetTransform().Forward()), 0, 1e-5f);
    // The edge is 1 unit long, so a dot product of 1 means it is exactly parallel to the camera's
    // right. This also rules out any roll left over from the sprite's own 40 degrees.
    EXPECT_NEAR(Vec3::Dot(ux, camera->GetTransform().Right()), 1, 1e-5f);
}

TEST_F(FrameBuilding, LivingParticlesBecomeCameraFacingQuadsWithTheirColour) {
    SceneObject& o = w.World().CreateTemplate("fx");
    ParticleSystem& tmpl = o.AddComponent<ParticleSystem>();
    // One burst and no steady emission make the count exact. No speed, and equal start and end
    // sizes and colours, keep the expected values independent of a particle's age.
    tmpl.burstCount = 7;
    tmpl.emissionRate = 0;
    tmpl.startSpeed = 0;
    tmpl.startSize = 0.5f;
    tmpl.endSize = 0.5f;
    tmpl.startColor = tmpl.endColor = Color{0, 1, 0, 1};
    SceneObject& fx = w.World().Clone(o, Vec3{0, 0, 10}, Quat::Identity());
    // The burst needs simulated frames before there are particles to draw. A count of 7, not 14,
    // also shows that the template itself adds none.
    w.Step(2);
    ASSERT_EQ(fx.GetComponent<ParticleSystem>()->ParticleCount(), 7);
    const FrameDrawList& f = Build();
    EXPECT_EQ(f.counts.particles, 7);
    ASSERT_EQ(f.quadBatches.size(), 1u);
    ASSERT_EQ(f.quadBatches[0].textureCount, 1);
    EXPECT_EQ(f.quadBatches[0].textures[0]->Width(), 64) << "the renderer's particle picture";
    const QuadVertex* q = f.quadVertices.data();
    EXPECT_NEAR((q[2].position - q[0].position).x, 0.5f, 1e-5f);
    EXPECT_EQ(q[0].color, (Color32{0, 255, 0, 255}));
    EXPECT_EQ(q[0].slot, 1);
}

TEST_F(FrameBuilding, TheSceneLightOrADefaultOneLightsTheMeshes) {
    // This frame has to be built and checked before the light below exists, or the default would
    // not be used.
    const FrameDrawList& unlit = Build();
    EXPECT_GT(unlit.toLight.y, 0) << "the default light comes from above";

    SceneObject& sun = w.World().CreateObject("sun");
    // A pitch of 90 degrees turns the forward axis from +z to -y. toLight points the opposite way,
    // back to the light, so its y is 1.
    sun.GetTransform().SetRotation(Quat::Euler(90, 0, 0));  // shining straight down
    Light& light = sun.AddComponent<Light>();
    light.color = {1, 0.5f, 0.25f, 1};
    light.intensity = 2;
    light.ambientColor = {0.1f, 0.1f, 0.1f, 1};
    const FrameDrawList& f = Build();
    EXPECT_NEAR(f.toLight.y, 1, 1e-5f);
    // Intensity scales red, green and blue, so (1, 0.5, 0.25) at 2 gives (2, 1, 0.5), while alpha
    // stays 1.
    EXPECT_EQ(f.lightColor, (Color{2, 1, 0.5f, 1}));
    EXPECT_EQ(f.ambientColor, (Color{0.1f, 0.1f, 0.1f, 1}));
}

TEST_F(FrameBuilding, OpaqueMeshesCastShadowsFromAMapFittedAroundThem) {
    SceneObject& sun = w.World().CreateObject("sun");
    sun.GetTransform().SetRotation(Quat::Euler(60, -30, 0));
    Light& light = sun.AddComponent<Light>();
    light.shadowStrength = 0.8f;
    Mesh("plane", {0, -1, 12});
    Mesh("cube", {-3, 0, 10});
    Mesh("capsule", {4, 1, 20});
    Mesh("sphere", {0, 0, 15}, Color{1, 1, 1, 0.5f});  // translucent: lit and shadowed, casts nothing
    const FrameDrawList& f = Build();
    ASSERT_TRUE(f.shadows);
    EXPECT_EQ(f.shadowStrength, 0.8f);
    // Plane, cube and capsule make one shadow draw each; the translucent sphere adds none.
    EXPECT_EQ(f.ShadowDrawCalls(), 3u);
    for (const MeshInstance& i : f.instances) {
        if (i.scale.y < 0.1f) continue;  // (none here is flat; a flat one may reach past the sides)
        // Dividing by the fourth component gives clip coordinates, where the map covers -1 to 1 on
        // each axis. An instance centre outside that range would have no place in the map.
        const auto c = f.lightViewProjection.Transform(i.position);
        for (int axis = 0; axis < 3; ++axis) {
            EXPECT_GT(c[static_cast<std::size_t>(axis)] / c[3], -1.0f) << "instance at z " << i.position.z;
            EXPECT_LT(c[static_cast<std::size_t>(axis)] / c[3], 1.0f) << "instance at z " << i.position.z;
        }
    }
    // Nearer the light means smaller depth in the map: the top of the cube beats its bottom.
    const auto top = f.lightViewProjection.Transform({-3, 0.5f, 10});
    const auto bottom = f.lightViewProjection.Transform({-3, -0.5f, 10});
    EXPECT_LT(top[2], bottom[2]);

    // The ground's far corner is outside the caster-fitted sides but within the map's depth.
    const auto ground = f.lightViewProjection.Transform({0, -1, 12});
    EXPECT_GT(ground[2] / ground[3], -1.0f);
    EXPECT_LT(ground[2] / ground[3], 1.0f);

    light.shadows = false;
    EXPECT_FALSE(Build().shadows);
    // Shadows go back on so that the last result can only come from the missing casters. The loop
    // switches off the opaque meshes by their alpha of 1 and leaves the sphere active.
    light.shadows = true;
    for (MeshRenderer* m : w.engine.Module<RenderWorld>().MeshRenderers())
        if (m->color.a == 1) m->Owner().SetActive(false);
    EXPECT_FALSE(Build().shadows) << "no opaque caster";
}

TEST(Renderer, HeadlessEnginesBuildNothingUnlessTheBackendAsksForIt) {
    TestWorld w;
    // The camera isn't marked as main. As the only one in the world it is used all the same, or
    // the box would not be drawn below.
    w.World().CreateObject("camera").AddComponent<Camera>();
    w.World().CreateObject("box").AddComponent<MeshRenderer>().GetTransform().SetPosition({0, 0, 5});
    Renderer& r = Renderer::Of(w.engine);
    w.Step(3);
    EXPECT_EQ(r.LastStats().frames, 0u);

    auto backend = std::make_unique<NullRenderBackend>(true);
    // The raw pointer is taken before the move, because the renderer owns the backend afterwards
    // and the test still needs its frame count.
    NullRenderBackend* null = backend.get();
    r.SetBackend(std::move(backend));
    w.Step(3);
    EXPECT_EQ(null->Frames(), 3);
    EXPECT_EQ(r.LastStats().drawCalls, 2) << "the box and its shadow";
    EXPECT_EQ(r.LastStats().meshInstances, 1);
}

}  // namespace
