/*
 * Checks how rectangles resolve to boxes, first on a lone UiRect, then for the canvas scale, and
 * finally through whole trees on screen and in world space. Anchors give fractions of the parent's
 * box, and position, size and pivot place the element relative to them. The canvas scale then
 * converts canvas units to pixels. Layout queries work from the current fields, so tests change a
 * value and ask again without stepping the world.
 */
#include <cmath>

#include "UiTestSupport.h"

using namespace ui_test;

namespace {

void ExpectBox(const std::optional<UiBox>& got, UiBox want, const std::string& what) {
    // Leaves this helper before the empty optional would be dereferenced. The calling test carries
    // on with its next check.
    ASSERT_TRUE(got.has_value()) << what;
    EXPECT_NEAR(got->min.x, want.min.x, 1e-3f) << what;
    EXPECT_NEAR(got->min.y, want.min.y, 1e-3f) << what;
    EXPECT_NEAR(got->max.x, want.max.x, 1e-3f) << what;
    EXPECT_NEAR(got->max.y, want.max.y, 1e-3f) << what;
}

class UiLayout : public UiFixture {};

}  // namespace

TEST(UiRectResolve, AnchorsPivotPositionAndSizeGiveTheBox) {
    const UiBox parent{{0, 0}, {400, 200}};
    struct Case {
        const char* what;
        Vec2 anchorMin, anchorMax, pivot, position, size;
        UiBox expected;
    };
    // Size is added to the span between the anchors, and position moves the pivot from its anchor
    // point. Top-right corner: (400, 200) plus (-10, -20) puts the pivot at (390, 180), and the
    // box extends 100 x 50 down and left to (290, 130). Stretch with margins: the width is 400 -
    // 20 = 380, centred, so x runs from 10 to 390.
    const Case cases[] = {
        {"centred point anchor",
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {0, 0},
         {100, 50},
         {{150, 75}, {250, 125}}},
        {"top-right corner, pivot there",
         {1, 1},
         {1, 1},
         {1, 1},
         {-10, -20},
         {100, 50},
         {{290, 130}, {390, 180}}},
        {"bottom-left pivot moved", {0, 0}, {0, 0}, {0, 0}, {30, 40}, {10, 10}, {{30, 40}, {40, 50}}},
        {"stretch fills", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}, {{0, 0}, {400, 200}}},
        {"stretch with margins", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-20, -40}, {{10, 20}, {390, 180}}},
        {"horizontal stretch, top band", {0, 1}, {1, 1}, {0.5f, 1}, {0, -5}, {0, 30}, {{0, 165}, {400, 195}}},
    };
    for (const Case& c : cases) {
        // A new world for each case, so no field carries over from the one before.
        testing_support::TestWorld w;
        UiRect& r = w.World().CreateObject("r").AddComponent<UiRect>();
        r.anchorMin = c.anchorMin;
        r.anchorMax = c.anchorMax;
        r.pivot = c.pivot;
        r.position = c.position;
        r.size = c.size;
        EXPECT_EQ(r.Resolve(parent), c.expected) << c.what;
    }
}

TEST(UiRectResolve, OffsetsRoundTripAndKeepThePivot) {
    testing_support::TestWorld w;
    UiRect& r = w.World().CreateObject("r").AddComponent<UiRect>();
    r.SetAnchors({0, 0}, {1, 0.5f});
    r.pivot = {0.25f, 0.75f};
    // Offsets are measured from the anchors' corners. In the 200 x 100 parent below the anchors
    // span (0, 0) to (200, 50), so the box is (10, 10) to (190, 50). The uneven pivot would show
    // any mix-up when offsets are turned into position and size.
    r.SetOffsets({10, 10}, {-10, 0});
    EXPECT_EQ(r.OffsetMin(), (Vec2{10, 10}));
    EXPECT_EQ(r.OffsetMax(), (Vec2{-10, 0}));
    EXPECT_EQ(r.Resolve({{0, 0}, {200, 100}}), (UiBox{{10, 10}, {190, 50}}));
    EXPECT_EQ(r.pivot, (Vec2{0.25f, 0.75f}));
}

TEST(UiCanvasScale, FollowsWidthHeightOrALogarithmicBlend) {
    struct Case {
        Vec2 screen;
        float match;
        float expected;
    };
    // Match 0 takes the width ratio and 1 the height ratio. The blend is logarithmic, so 0.5 gives
    // the geometric mean: for 1024 x 768 the ratios 0.533 and 0.711 give about 0.616.
    const Case cases[] = {
        {{1280, 720}, 0, 1280.0f / 1920}, {{1024, 768}, 0, 1024.0f / 1920},
        {{1024, 768}, 1, 768.0f / 1080},  {{1024, 768}, 0.5f, std::sqrt((1024.0f / 1920) * (768.0f / 1080))},
        {{3840, 2160}, 0.5f, 2.0f},       {{1024, 768}, 7, 768.0f / 1080},  // match clamped to 1
    };
    testing_support::TestWorld w;
    UiCanvas& c = w.World().CreateObject("c").AddComponent<UiCanvas>();
    c.referenceResolution = {1920, 1080};
    for (const Case& k : cases) {
        c.matchWidthOrHeight = k.match;
        EXPECT_NEAR(c.ScaleFor(k.screen), k.expected, 1e-5f)
            << k.screen.x << "x" << k.screen.y << " match " << k.match;
    }
    c.scaleWithScreen = false;
    // Used as it is once scaling with the screen is off. A negative factor falls back to 1.
    c.scaleFactor = 2;
    EXPECT_EQ(c.ScaleFor({800, 600}), 2.0f);
    c.scaleFactor = -1;
    EXPECT_EQ(c.ScaleFor({800, 600}), 1.0f);
    c.scaleWithScreen = true;
    // A reference width of 0 would mean dividing by zero, so the scale falls back to 1 here too.
    c.referenceResolution = {0, 1080};
    EXPECT_EQ(c.ScaleFor({800, 600}), 1.0f);
}

TEST_F(UiLayout, ElementsFollowTheirAnchorsOnTwoScreenSizes) {
    canvas.referenceResolution = {1920, 1080};
    // Matches the width alone, so the canvas stays 1920 units wide on both screens and just its
    // height changes.
    canvas.matchWidthOrHeight = 0;

    SceneObject& corner = w.World().CreateObject("corner", &canvasObject.GetTransform());
    UiRect& cr = corner.AddComponent<UiRect>();
    cr.SetAnchors({1, 1}, {1, 1});
    cr.pivot = {1, 1};
    cr.position = {-10, -20};
    cr.size = {200, 100};

    SceneObject& band = w.World().CreateObject("band", &canvasObject.GetTransform());
    UiRect& br = band.AddComponent<UiRect>();
    br.SetAnchors({0, 0}, {1, 0.5f});
    br.SetOffsets({10, 10}, {-10, 0});

    SceneObject& inner = w.World().CreateObject("inner", &band.GetTransform());
    UiRect& ir = inner.AddComponent<UiRect>();
    // The anchors keep their defaults, which put the anchor point at the parent's centre. With
    // this pivot the box's bottom left corner lies there.
    ir.pivot = {0, 0};
    ir.size = {50, 50};

    // 1280 x 720: scale 2/3, canvas 1920 x 1080.
    const float s1 = 2.0f / 3.0f;
    // In canvas units the right edge is 1920 - 10 = 1910 and the top 1080 - 20 = 1060. Taking off
    // the 200 x 100 size gives (1710, 960).
    ExpectBox(ui.ScreenRect(corner), {{1710 * s1, 960 * s1}, {1910 * s1, 1060 * s1}}, "corner 1280x720");
    ExpectBox(ui.ScreenRect(band), {{10 * s1, 10 * s1}, {1910 * s1, 540 * s1}}, "band 1280x720");
    // The band spans (10, 10) to (1910, 540), so its centre, where this box starts, is (960, 275).
    ExpectBox(ui.ScreenRect(inner), {{960 * s1, 275 * s1}, {1010 * s1, 325 * s1}}, "inner 1280x720");

    // 1024 x 768 matching the width: scale 1024/1920, canvas 1920 x 1440.
    input.SetScreenSize(1024, 768);
    // The canvas is now 768 / s2 = 1440 units high. The band's top anchor at half height gives
    // 720, and the inner box starts at (10 + 720) / 2 = 365.
    const float s2 = 1024.0f / 1920.0f;
    ExpectBox(ui.ScreenRect(corner), {{1710 * s2, 1320 * s2}, {1910 * s2, 1420 * s2}}, "corner 1024x768");
    ExpectBox(ui.ScreenRect(band), {{10 * s2, 10 * s2}, {1910 * s2, 720 * s2}}, "band 1024x768");
    ExpectBox(ui.ScreenRect(inner), {{960 * s2, 365 * s2}, {1010 * s2, 415 * s2}}, "inner 1024x768");
}

TEST_F(UiLayout, LocalScaleScalesAnElementAndItsChildrenAboutItsPivot) {
    SceneObject& panel = Box("panel", {100, 100}, {200, 100});
    panel.GetComponent<UiRect>()->pivot = {0.5f, 0.5f};
    // Moving the pivot to the centre would shift the box, so the position moves with it: (200,
    // 150) is the middle of (100, 100) to (300, 200).
    panel.GetComponent<UiRect>()->position = {200, 150};  // centre of the same box
    panel.GetTransform().SetLocalScale({2, 0.5f, 1});
    SceneObject& child = w.World().CreateObject("child", &panel.GetTransform());
    child.AddComponent<UiRect>().Stretch();

    // Scaled about (200, 150): the half width 100 * 2 = 200 gives x from 0 to 400, and the half
    // height 50 * 0.5 = 25 gives y from 125 to 175. The stretched child has no scale of its own
    // and matches its parent.
    ExpectBox(ui.ScreenRect(panel), {{0, 125}, {400, 175}}, "panel");
    ExpectBox(ui.ScreenRect(child), {{0, 125}, {400, 175}}, "child");
}

TEST_F(UiLayout, AnElementWithoutARectangleFillsItsParent) {
    SceneObject& panel = Box("panel", {100, 50}, {300, 200});
    SceneObject& plain = w.World().CreateObject("plain", &panel.GetTransform());
    ExpectBox(ui.ScreenRect(plain), {{100, 50}, {400, 250}}, "plain");
}

TEST_F(UiLayout, InactiveElementsAndSwitchedOffCanvasesAreNotLaidOut) {
    SceneObject& a = Box("a", {0, 0}, {10, 10});
    SceneObject& b = Box("b", {0, 0}, {10, 10}, &a);
    a.SetActive(false);
    EXPECT_FALSE(ui.ScreenRect(a).has_value());
    EXPECT_FALSE(ui.ScreenRect(b).has_value());
    // Back on before the canvas is switched off, so that the last check depends on the canvas
    // alone.
    a.SetActive(true);
    EXPECT_TRUE(ui.ScreenRect(b).has_value());
    canvas.SetEnabled(false);
    EXPECT_FALSE(ui.ScreenRect(b).has_value());
}

TEST_F(UiLayout, WorldSpaceElementsArePlacedByTheirTransformsAndSizedByTheirRectangles) {
    SceneObject& worldCanvas = w.World().CreateObject("EnemyHealthCanvas");
    UiCanvas& c = worldCanvas.AddComponent<UiCanvas>();
    c.mode = UiCanvasMode::WorldSpace;
    worldCanvas.AddComponent<UiRect>().size = {1000, 1000};
    // Makes one canvas unit 0.01 world units, so the 100 x 20 bar measures 1 x 0.2 in the world.
    worldCanvas.GetTransform().SetLocalScale({0.01f, 0.01f, 0.01f});

    SceneObject& bar = w.World().CreateObject("bar", &worldCanvas.GetTransform());
    bar.AddComponent<UiRect>().size = {100, 20};  // centred pivot
    // The transform places the bar's pivot, which is its centre; the rectangle supplies just the
    // size.
    bar.GetTransform().SetPosition({5, 2, 3});
    SceneObject& fill = w.World().CreateObject("fill", &bar.GetTransform());
    fill.AddComponent<UiRect>().Stretch();

    EXPECT_FALSE(ui.ScreenRect(bar).has_value());  // not on the screen's plane
    auto place = ui.Placement(fill);
    ASSERT_TRUE(place.has_value());
    // Width and height stay in the rectangle's own units. The scale shows up in the corner points
    // instead.
    EXPECT_NEAR(place->width, 100, 1e-4f);
    EXPECT_NEAR(place->height, 20, 1e-4f);
    // The fill takes the bar's whole rectangle, centred on (5, 2, 3): x is 5 ± 0.5 and y is 2 ±
    // 0.1.
    const Vec3 bottomLeft = place->AtNormalized(0, 0), topRight = place->AtNormalized(1, 1);
    EXPECT_NEAR(bottomLeft.x, 4.5f, 1e-4f);
    EXPECT_NEAR(bottomLeft.y, 1.9f, 1e-4f);
    EXPECT_NEAR(topRight.x, 5.5f, 1e-4f);
    EXPECT_NEAR(topRight.y, 2.1f, 1e-4f);
    EXPECT_NEAR(topRight.z, 3.0f, 1e-4f);
}
