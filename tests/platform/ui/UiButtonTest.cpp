/*
 * Checks which presses become button clicks, and how a button's state tints its image. Tests queue
 * mouse and touch input on a script, step the world so that it is played back, and read the
 * counters that the buttons raise. Both press and release must land on the same usable button,
 * tracked separately for the mouse and each touch. The tint tests read colours from a freshly
 * built draw list.
 */
#include "UiTestSupport.h"

using namespace ui_test;

namespace {

/// Notes in its frame hook how many clicks it has seen.
class ClickFrameWatcher : public Component {
    ENGINE_COMPONENT(ClickFrameWatcher, Component)
public:
    // Borrowed, and has to be set before the first frame is stepped, since OnFrame dereferences
    // it.
    int* clicks = nullptr;
    // Starts at -1 so that a hook that never ran differs from one that saw no clicks.
    int seen = -1;
    void OnFrame() override { seen = *clicks; }
};
ENGINE_DEFINE_TYPE(ClickFrameWatcher)

class UiButtonClicks : public UiFixture {
protected:
    // Declared ahead of the buttons because members are initialised in order and the buttons are
    // handed these counters. The base fixture is complete by then, so its Button helper can be
    // called.
    int clicksA = 0, clicksB = 0;
    // Two buttons side by side: A at x 0..100, B at x 200..300, both y 0..100.
    UiButton& a = Button("A", {0, 0}, {100, 100}, clicksA);
    UiButton& b = Button("B", {200, 0}, {100, 100}, clicksB);
    static constexpr Vec2 kOnA{50, 50}, kOnB{250, 50}, kOutside{150, 50};
};

}  // namespace

TEST_F(UiButtonClicks, OnlyAPressAndReleaseOnTheSameButtonClicksIt) {
    struct Case {
        const char* what;
        Vec2 down, up;
        int a, b;
    };
    const Case cases[] = {
        {"press and release on A", kOnA, kOnA, 1, 0},
        {"slide from A to B", kOnA, kOnB, 0, 0},
        {"press outside, release on A", kOutside, kOnA, 0, 0},
        {"press on A, release outside", kOnA, kOutside, 0, 0},
        {"press and release on B, moved inside it", {210, 10}, {290, 90}, 0, 1},
    };
    for (const Case& c : cases) {
        clicksA = clicksB = 0;
        MouseClick(c.down, c.up);
        EXPECT_EQ(clicksA, c.a) << c.what;
        EXPECT_EQ(clicksB, c.b) << c.what;
    }
}

TEST_F(UiButtonClicks, APressAndReleaseWithinOneFrameClicks) {
    // Press and release are both queued for one frame, so the mouse is already up when the frame
    // ends. The click has to come from the events, not from comparing the state between frames.
    script.SetMousePosition(kOnA).ClickMouse();
    w.Step();
    EXPECT_EQ(clicksA, 1);
}

TEST_F(UiButtonClicks, TheTopmostElementTakesThePress) {
    int clicksTop = 0;
    Button("top", {50, 0}, {100, 100}, clicksTop);  // overlaps A at x 50..100, drawn after it
    // x = 75 lies in both buttons, while x = 25 below lies in A alone.
    MouseClick({75, 50});
    EXPECT_EQ(clicksTop, 1);
    EXPECT_EQ(clicksA, 0);
    MouseClick({25, 50});
    EXPECT_EQ(clicksA, 1);
}

TEST_F(UiButtonClicks, AnElementOverAButtonBlocksItUnlessItLetsThePointerThrough) {
    // The cover has A's exact rectangle and is created after it, so it lies on top and takes the
    // press although it has no click handler.
    UiImage& cover = *Image("cover", {0, 0}, {100, 100}).GetComponent<UiImage>();
    MouseClick(kOnA);
    EXPECT_EQ(clicksA, 0);
    cover.hitTarget = false;
    MouseClick(kOnA);
    EXPECT_EQ(clicksA, 1);
}

TEST_F(UiButtonClicks, ALabelOnAButtonPressesTheButton) {
    SceneObject& label = w.World().CreateObject("label", &a.Owner().GetTransform());
    label.AddComponent<UiRect>().Stretch();
    label.AddComponent<UiText>().text = "Play";
    // The hit is the label itself, not the button. The press then has to pass from the label to
    // the button above it in the tree.
    EXPECT_EQ(ui.HitTest(kOnA), &label);
    MouseClick(kOnA);
    EXPECT_EQ(clicksA, 1);
}

TEST_F(UiButtonClicks, AnUnusableButtonDoesNotClick) {
    struct Case {
        const char* what;
        std::function<void()> spoil, mend;
    };
    // Sits on the canvas object, so it governs A from above.
    UiCanvasGroup& group = canvasObject.AddComponent<UiCanvasGroup>();
    // Each case undoes its own change, so the next one starts from a usable button and a failure
    // points to one cause.
    const Case cases[] = {
        {"not interactable", [&] { a.SetInteractable(false); }, [&] { a.SetInteractable(true); }},
        {"component switched off", [&] { a.SetEnabled(false); }, [&] { a.SetEnabled(true); }},
        {"group not interactable", [&] { group.interactable = false; }, [&] { group.interactable = true; }},
        {"object hidden", [&] { a.Owner().SetActive(false); }, [&] { a.Owner().SetActive(true); }},
    };
    for (const Case& c : cases) {
        clicksA = 0;
        c.spoil();
        EXPECT_FALSE(a.IsUsable()) << c.what;
        MouseClick(kOnA);
        // A click raised from code is refused as well, not just one from the pointer.
        EXPECT_FALSE(a.Click()) << c.what;
        EXPECT_EQ(clicksA, 0) << c.what;
        c.mend();
        EXPECT_TRUE(a.IsUsable()) << c.what;
    }
    MouseClick(kOnA);
    EXPECT_EQ(clicksA, 1);
}

TEST_F(UiButtonClicks, AButtonThatBecomesUnusableBeforeTheReleaseDoesNotClick) {
    script.SetMousePosition(kOnA).PressMouse();
    w.Step();
    EXPECT_TRUE(a.IsPressed());
    // Changed between press and release: usability is checked again at the release, and the
    // pressed state is dropped too.
    a.SetInteractable(false);
    script.ReleaseMouse();
    w.Step();
    EXPECT_EQ(clicksA, 0);
    EXPECT_FALSE(a.IsPressed());
}

TEST_F(UiButtonClicks, TouchesClickTheirOwnButtonsAndACancelledTouchClicksNothing) {
    script.BeginTouch(1, kOnA).BeginTouch(2, kOnB);
    // NextFrame puts what follows into the next frame, which is why two steps are needed to play
    // both the touches' start and their end.
    script.NextFrame().EndTouch(1).EndTouch(2);
    w.Step(2);
    EXPECT_EQ(clicksA, 1);
    EXPECT_EQ(clicksB, 1);

    script.BeginTouch(3, kOnA);
    script.NextFrame().CancelTouch(3);
    w.Step(3);
    // Still 1 from the first part: the cancelled touch added nothing.
    EXPECT_EQ(clicksA, 1);
}

TEST_F(UiButtonClicks, TheMouseAndATouchDoNotShareAPress) {
    script.SetMousePosition(kOnA).PressMouse().BeginTouch(5, kOnB);
    // Touch 5 is still holding B when the mouse is released over it. If presses were shared, this
    // release would click B.
    script.NextFrame().SetMousePosition(kOnB).ReleaseMouse();  // the mouse pressed A, not B
    w.Step(2);
    EXPECT_EQ(clicksA, 0);
    EXPECT_EQ(clicksB, 0);
    script.EndTouch(5);
    w.Step();
    EXPECT_EQ(clicksB, 1);
}

TEST_F(UiButtonClicks, AClickIsRaisedBeforeTheFrameHooksOfTheFrameOfTheRelease) {
    ClickFrameWatcher& watcher = w.World().CreateObject("watcher").AddComponent<ClickFrameWatcher>();
    watcher.clicks = &clicksA;
    MouseClick(kOnA);
    // The hook overwrites its value each frame, so 1 means the click had been counted before the
    // hook last ran.
    EXPECT_EQ(watcher.seen, 1);
}

TEST_F(UiButtonClicks, AClickedButtonSwitchedOffByAnEarlierHandlerIsSkipped) {
    // Both releases fall in the same frame and A's click comes first, so B loses its click after
    // its release has already arrived. The handler still uses b after Destroy, which needs the
    // component to outlive that call.
    a.onClick.AddListener([&] {
        w.World().Destroy(b.Owner());
        b.SetEnabled(false);
    });
    script.SetMousePosition(kOnA).PressMouse().BeginTouch(1, kOnB);
    script.NextFrame().ReleaseMouse().EndTouch(1);
    w.Step(3);
    EXPECT_EQ(clicksA, 1);
    EXPECT_EQ(clicksB, 0);
}

TEST_F(UiButtonClicks, ThePressedAndUnusableTintsGoToTheImageWithoutChangingItsColour) {
    UiImage& image = *a.GetComponent<UiImage>();
    image.color = {1, 1, 1, 0.5f};
    a.pressedColor = {0.5f, 0.5f, 0.5f, 1};
    a.disabledColor = {1, 0, 0, 1};
    // Builds the list anew on each call. Quad 0 belongs to A, the first element created.
    const auto drawnColour = [&] { return ui.BuildDrawList().quads.at(0).color; };

    EXPECT_EQ(drawnColour(), (Color{1, 1, 1, 0.5f}));
    script.SetMousePosition(kOnA).PressMouse();
    w.Step();
    // The tint multiplies the image's colour channel by channel: alpha 0.5 * 1 stays 0.5, and the
    // white channels become 0.5.
    EXPECT_EQ(drawnColour(), (Color{0.5f, 0.5f, 0.5f, 0.5f}));
    script.ReleaseMouse();
    w.Step();
    EXPECT_EQ(drawnColour(), (Color{1, 1, 1, 0.5f}));
    a.SetInteractable(false);
    // No step is needed here: the unusable tint shows as soon as the list is rebuilt.
    EXPECT_EQ(drawnColour(), (Color{1, 0, 0, 0.5f}));
    EXPECT_EQ(image.color, (Color{1, 1, 1, 0.5f}));
}

TEST_F(UiButtonClicks, ATargetImageElsewhereTakesTheTint) {
    UiImage& icon = *Image("icon", {400, 0}, {10, 10}).GetComponent<UiImage>();
    a.targetImage = &icon;
    a.disabledColor = {0, 0, 1, 1};
    a.SetInteractable(false);
    const UiDrawList& list = ui.BuildDrawList();
    // Quads follow creation order: A, B, then the icon. Once a target is set, A's own image stays
    // untinted.
    ASSERT_EQ(list.quads.size(), 3u);
    EXPECT_EQ(list.quads[0].color, Color::White());  // A's own image
    EXPECT_EQ(list.quads[2].color, (Color{0, 0, 1, 1}));
}
