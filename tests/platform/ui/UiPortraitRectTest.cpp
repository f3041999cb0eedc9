// An element with a portrait rectangle takes it on a screen taller than wide and its UiRect on
// every other screen; the choice follows the screen at once, also for hits.
#include "UiTestSupport.h"

using namespace ui_test;

namespace {

// Gives one element two rectangles far apart: a 200 x 60 box at the bottom right from its UiRect
// and a strip 100 units high along the top from its UiPortraitRect. They do not overlap on the
// screens used here, so a hit or a corner tells which one was taken.
class UiPortrait : public UiFixture {
protected:
    UiPortrait() {
        canvas.matchWidthOrHeight = 0.5f;
        UiRect& r = element.AddComponent<UiRect>();
        r.SetAnchors({1, 0}, {1, 0});
        r.pivot = {1, 0};
        r.position = {-20, 10};
        r.size = {200, 60};
        element.AddComponent<UiImage>();
        UiPortraitRect& p = element.AddComponent<UiPortraitRect>();
        p.anchorMin = {0, 1};
        p.anchorMax = {1, 1};
        p.pivot = {0.5f, 1};
        p.position = {0, -5};
        // The anchors span the parent's width, so -40 is added to that width: 720 - 40 = 680
        // units, centred by the pivot from 20 to 700.
        p.size = {-40, 100};
        portrait = &p;
    }
    void Screen(int width, int height) {
        script.SetScreenSize(width, height);
        w.Step();
    }

    SceneObject& element = w.World().CreateObject("Element", &canvasObject.GetTransform());
    UiPortraitRect* portrait = nullptr;
};

}  // namespace

// At 1080 x 1920 the scale is sqrt(2.25) = 1.5, so the strip's top is 1920 - 5 * 1.5 = 1912.5 and
// its bottom lies 150 pixels lower.
TEST_F(UiPortrait, EachScreenShapeTakesItsRectangle) {
    struct Case {
        const char* what;
        int width, height;
        UiBox expected;  // screen pixels
    };
    // The canvas keeps 1280 x 720 units' area (log blend 0.5): scale sqrt(w h / (1280 720)).
    const Case cases[] = {
        {"landscape at the reference", 1280, 720, {{1060, 10}, {1260, 70}}},
        {"landscape scaled by 1.5", 1920, 1080, {{1590, 15}, {1890, 105}}},
        {"square counts as landscape", 960, 960, {{740, 10}, {940, 70}}},
        {"portrait", 720, 1280, {{20, 1175}, {700, 1275}}},
        {"tall portrait scaled by 1.5", 1080, 1920, {{30, 1762.5f}, {1050, 1912.5f}}},
    };
    for (const Case& c : cases) {
        Screen(c.width, c.height);
        const std::optional<UiBox> box = ui.ScreenRect(element);
        ASSERT_TRUE(box.has_value()) << c.what;
        EXPECT_NEAR(box->min.x, c.expected.min.x, 0.01f) << c.what;
        EXPECT_NEAR(box->min.y, c.expected.min.y, 0.01f) << c.what;
        EXPECT_NEAR(box->max.x, c.expected.max.x, 0.01f) << c.what;
        EXPECT_NEAR(box->max.y, c.expected.max.y, 0.01f) << c.what;
    }
}

TEST_F(UiPortrait, ATurnedScreenMovesHitsAtOnceAndASwitchedOffPortraitRectIsIgnored) {
    Screen(1280, 720);
    EXPECT_EQ(ui.HitTest({1200, 40}), &element);
    // The strip would cover y 615 to 715 here, so this miss shows it is not in use.
    EXPECT_EQ(ui.HitTest({640, 700}), nullptr);
    // Turned: the next query answers for the new shape, before any frame runs.
    input.SetScreenSize(720, 1280);
    EXPECT_EQ(ui.HitTest({360, 1250}), &element);
    EXPECT_EQ(ui.HitTest({690, 40}), nullptr);
    // The UiRect now applies on the tall screen too, from (500, 10) to (700, 70), which holds the
    // point just missed.
    portrait->SetEnabled(false);
    EXPECT_EQ(ui.HitTest({690, 40}), &element);
}

TEST_F(UiPortrait, ChildrenLayOutInsideTheRectangleTheirParentTook) {
    SceneObject& child = Box("Child", {10, 10}, {20, 20}, &element);
    Screen(720, 1280);
    const std::optional<UiBox> box = ui.ScreenRect(child);
    ASSERT_TRUE(box.has_value());
    // The strip's corner (20, 1175) plus the child's offset of 10; from the UiRect, x would be
    // 510.
    EXPECT_NEAR(box->min.x, 30, 0.01f);
    EXPECT_NEAR(box->min.y, 1185, 0.01f);
}

TEST_F(UiPortrait, AWorldSpaceCanvasKeepsItsRectangles) {
    canvas.mode = UiCanvasMode::WorldSpace;
    Screen(720, 1280);
    const std::optional<UiPlacement> place = ui.Placement(element);
    ASSERT_TRUE(place.has_value());
    EXPECT_FLOAT_EQ(place->width, 200);
    // The portrait height would be 100.
    EXPECT_FLOAT_EQ(place->height, 60);
}
