/*
 * Scripted mouse and touch input is placed over a canvas, and the tests check whether the
 * interface reports the pointer as being over it. Input takes effect with a world step, while
 * changes to elements, canvas or screen size show in the next query without one. The cases cover
 * which elements catch the pointer, fingers asked for by number, canvas modes and scaling,
 * destruction, and a phone, where the mouse is ignored.
 */
#include "UiTestSupport.h"

using namespace ui_test;

namespace {
class PointerOverUi : public UiFixture {};
}  // namespace

TEST_F(PointerOverUi, TheMouseIsOverAnElementThatCatchesThePointer) {
    // Position first, then size: the image covers x from 100 to 200 and y from 100 to 150.
    SceneObject& image = Image("image", {100, 100}, {100, 50});
    SceneObject& label = Box("label", {300, 100}, {100, 50});
    label.AddComponent<UiText>().text = "Coins";
    SceneObject& decoration = Image("decoration", {500, 100}, {100, 50});
    // Still an image on the canvas, but no longer one that catches the pointer.
    decoration.GetComponent<UiImage>()->hitTarget = false;
    Box("empty", {700, 100}, {100, 50});  // a rectangle alone catches nothing

    struct Case {
        Vec2 mouse;
        bool over;
    };
    const Case cases[] = {
        {{150, 125}, true}, {{100, 100}, true}, {{200, 150}, true},  // edges count
        {{99, 125}, false}, {{350, 125}, true}, {{550, 125}, false}, {{750, 125}, false}, {{150, 400}, false},
    };
    for (const Case& c : cases) {
        script.SetMousePosition(c.mouse);
        // The scripted position reaches the input with the step, so the query has to follow it.
        w.Step();
        EXPECT_EQ(ui.IsPointerOverUi(), c.over) << c.mouse.x << "," << c.mouse.y;
    }
    script.SetMousePosition({150, 125});
    w.Step();
    // No step follows: the query looks at the elements as they are now, not at a result stored
    // during the last frame.
    image.SetActive(false);
    EXPECT_FALSE(ui.IsPointerOverUi());
}

TEST_F(PointerOverUi, ATouchIsAskedForByItsFinger) {
    Image("image", {0, 0}, {100, 100});
    script.BeginTouch(0, {50, 50}).BeginTouch(1, {500, 500});
    w.Step();
    EXPECT_TRUE(ui.IsPointerOverUi(0));
    EXPECT_FALSE(ui.IsPointerOverUi(1));
    EXPECT_FALSE(ui.IsPointerOverUi(2));  // no such finger
    // In one frame, finger 1 moves onto the image and finger 0 lifts off it.
    script.MoveTouch(1, {10, 10}).EndTouch(0);
    w.Step();
    EXPECT_TRUE(ui.IsPointerOverUi(0));  // still reported in the frame it ends
    EXPECT_TRUE(ui.IsPointerOverUi(1));
    w.Step();
    EXPECT_FALSE(ui.IsPointerOverUi(0));
}

TEST_F(PointerOverUi, WorldSpaceAndSwitchedOffCanvasesDoNotCatchThePointer) {
    Image("image", {0, 0}, {100, 100});
    script.SetMousePosition({50, 50});
    w.Step();
    ASSERT_TRUE(ui.IsPointerOverUi());
    // The image and the mouse stay where they are, so only the canvas settings change the answers
    // below.
    canvas.mode = UiCanvasMode::WorldSpace;
    EXPECT_FALSE(ui.IsPointerOverUi());
    canvas.mode = UiCanvasMode::ScreenOverlay;
    canvas.SetEnabled(false);
    EXPECT_FALSE(ui.IsPointerOverUi());
    canvas.SetEnabled(true);
    EXPECT_TRUE(ui.IsPointerOverUi());
}

TEST_F(PointerOverUi, TheAnswerFollowsTheScreenSize) {
    canvas.referenceResolution = {1920, 1080};  // 1280 x 720 shows it at 2/3
    // At 2/3 scale, 1500 becomes 1000 and the far edge, 1600, about 1066, so the mouse at 1030 is
    // inside.
    Image("image", {1500, 0}, {100, 100});      // 1000..1066 on screen
    script.SetMousePosition({1030, 30});
    w.Step();
    EXPECT_TRUE(ui.IsPointerOverUi());
    // At full scale the image starts at 1500, which leaves the unmoved mouse at 1030 outside.
    input.SetScreenSize(1920, 1080);  // now 1500..1600
    EXPECT_FALSE(ui.IsPointerOverUi());
}

TEST_F(PointerOverUi, ADestroyedCanvasIsForgotten) {
    Image("image", {0, 0}, {100, 100});
    script.SetMousePosition({50, 50});
    w.Step();
    w.World().Destroy(canvasObject);
    // The step lets the destruction take effect before the interface is asked again.
    w.Step();
    EXPECT_FALSE(ui.IsPointerOverUi());
    EXPECT_TRUE(ui.BuildDrawList().quads.empty());
}

TEST_F(PointerOverUi, APhoneHasNoMouseSoOnlyTouchesCount) {
    int clicks = 0;
    Button("corner", {0, 0}, {100, 100}, clicks);  // where a phone's idle mouse position lies
    // Set before the mouse is placed, so the position on the button's corner is already judged by
    // the phone's rules.
    OverridePlatform(PlatformKind::Android);
    script.SetMousePosition({0, 0});
    w.Step();
    EXPECT_FALSE(ui.IsPointerOverUi());
    // This click lands in the middle of the button and still does not count. The touch at the same
    // spot does.
    MouseClick({50, 50});
    EXPECT_EQ(clicks, 0);

    script.BeginTouch(0, {50, 50});
    w.Step();
    EXPECT_TRUE(ui.IsPointerOverUi(0));
    // The click is counted once the finger has lifted over the button.
    script.EndTouch(0);
    w.Step();
    EXPECT_EQ(clicks, 1);
}
