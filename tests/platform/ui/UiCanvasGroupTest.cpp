/*
 * Checks how a canvas group affects the elements below it: the alpha they are drawn with, whether
 * they catch the pointer and whether their buttons can be used. The three effects are independent,
 * so a group can be invisible yet block the pointer, or block it while its buttons are dead. Tests
 * change a group's fields and then ask the UI for a new draw list or hit, which reflects the
 * change at once.
 */
#include "UiTestSupport.h"

using namespace ui_test;

namespace {

class UiCanvasGroups : public UiFixture {
protected:
    /// Alpha of the first quad drawn; -1 when nothing is drawn.
    float DrawnAlpha() {
        // Looks at the first quad alone, so a test should draw a single image. -1 cannot be
        // mistaken for an alpha that was drawn.
        const auto& quads = ui.BuildDrawList().quads;
        return quads.empty() ? -1.0f : quads[0].color.a;
    }
};

}  // namespace

TEST_F(UiCanvasGroups, AlphaMultipliesDownTheTreeAndAGroupCanStartAfresh) {
    SceneObject& outer = Box("outer", {0, 0}, {100, 100});
    outer.AddComponent<UiCanvasGroup>().alpha = 0.5f;
    SceneObject& inner = Box("inner", {0, 0}, {100, 100}, &outer);
    UiCanvasGroup& innerGroup = inner.AddComponent<UiCanvasGroup>();
    innerGroup.alpha = 0.5f;
    UiImage& image = *Image("image", {0, 0}, {10, 10}, &inner).GetComponent<UiImage>();
    image.color.a = 0.8f;

    // Both groups and the image multiply: 0.5 * 0.5 * 0.8 = 0.2. Ignoring the outer group leaves
    // 0.5 * 0.8 = 0.4.
    EXPECT_FLOAT_EQ(DrawnAlpha(), 0.2f);
    innerGroup.ignoreParentGroups = true;
    EXPECT_FLOAT_EQ(DrawnAlpha(), 0.4f);
    innerGroup.ignoreParentGroups = false;
    // Counts as 1, giving 0.5 * 1 * 0.8 = 0.4. Unclamped it would give 1.2.
    innerGroup.alpha = 3;  // clamped
    EXPECT_FLOAT_EQ(DrawnAlpha(), 0.4f);
    innerGroup.SetEnabled(false);  // a switched-off group has no effect
    EXPECT_FLOAT_EQ(DrawnAlpha(), 0.4f);
}

TEST_F(UiCanvasGroups, AGroupAtZeroAlphaDrawsNothingBelowIt) {
    SceneObject& panel = Image("panel", {0, 0}, {100, 100});
    Image("child", {0, 0}, {10, 10}, &panel);
    // The group sits on the panel itself, so it hides the panel's own image as well as the child.
    panel.AddComponent<UiCanvasGroup>().SetAlpha(0);
    EXPECT_TRUE(ui.BuildDrawList().quads.empty());
}

TEST_F(UiCanvasGroups, AGroupThatDoesNotBlockLetsThePointerThroughToWhatLiesBelow) {
    SceneObject& below = Image("below", {0, 0}, {100, 100});
    SceneObject& panel = Image("panel", {0, 0}, {100, 100});
    SceneObject& child = Image("child", {0, 0}, {50, 50}, &panel);
    UiCanvasGroup& group = panel.AddComponent<UiCanvasGroup>();

    EXPECT_EQ(ui.HitTest({25, 25}), &child);
    // (75, 75) is outside the 50 x 50 child, so the panel behind it is hit.
    EXPECT_EQ(ui.HitTest({75, 75}), &panel);
    group.blocksPointer = false;
    EXPECT_EQ(ui.HitTest({25, 25}), &below);
    EXPECT_EQ(ui.HitTest({75, 75}), &below);
    below.SetActive(false);
    EXPECT_EQ(ui.HitTest({25, 25}), nullptr);
}

TEST_F(UiCanvasGroups, AnInvisibleGroupStillCatchesThePointerWhileItBlocks) {
    SceneObject& panel = Image("panel", {0, 0}, {100, 100});
    UiCanvasGroup& group = panel.AddComponent<UiCanvasGroup>();
    group.alpha = 0;
    script.SetMousePosition({50, 50});
    w.Step();
    EXPECT_TRUE(ui.IsPointerOverUi());
    group.blocksPointer = false;
    // Answers for the group's current state, without another step.
    EXPECT_FALSE(ui.IsPointerOverUi());
}

TEST_F(UiCanvasGroups, AGroupThatIsNotInteractableMakesItsButtonsUnusableButStillBlocks) {
    SceneObject& panel = Box("panel", {0, 0}, {300, 300});
    UiCanvasGroup& group = panel.AddComponent<UiCanvasGroup>();
    int clicks = 0;
    UiButton& button = Button("button", {0, 0}, {100, 100}, clicks, &panel);
    button.disabledColor = {0, 0, 0, 1};
    group.interactable = false;

    EXPECT_FALSE(button.IsUsable());
    MouseClick({50, 50});
    EXPECT_EQ(clicks, 0);
    EXPECT_TRUE(ui.IsPointerOverUi());
    // The button's own flag was not touched: the group alone is enough to bring in the disabled
    // tint.
    EXPECT_EQ(ui.BuildDrawList().quads.at(0).color, (Color{0, 0, 0, 1}));

    // A nested group that ignores its parents restores interaction.
    SceneObject& island = Box("island", {0, 0}, {300, 300}, &panel);
    island.AddComponent<UiCanvasGroup>().ignoreParentGroups = true;
    int islandClicks = 0;
    Button("islandButton", {200, 200}, {50, 50}, islandClicks, &island);
    // The island is still inside the panel whose group is not interactable, so this click proves
    // that the nested group cuts that off.
    MouseClick({225, 225});
    EXPECT_EQ(islandClicks, 1);
}
