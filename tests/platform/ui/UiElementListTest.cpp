// The interface keeps each canvas's element list between layouts and walks a canvas's tree again
// only when its shape changed. Each change below must give the draw list a layout from scratch
// gives: a second interface module, fed the same canvases, is the reference.
#include <functional>
#include <string>
#include <vector>

#include "UiTestSupport.h"

using namespace ui_test;

namespace {

// Two canvases in the test's world: A with three images side by side, B with one. Having two lets
// a test tell a walk of the changed canvas alone from a walk of both.
struct Scene {
    explicit Scene(testing_support::TestWorld& w) : world(w.World()) {
        canvasA.referenceResolution = {1280, 720};
        canvasB.referenceResolution = {1280, 720};
        canvasB.sortOrder = 1;
        for (int i = 0; i < 3; ++i) {
            SceneObject& o = world.CreateObject("a" + std::to_string(i), &a.GetTransform());
            UiRect& r = o.AddComponent<UiRect>();
            // With anchors and pivot at zero, `position` is the rectangle's minimum corner: a1
            // covers 100 to 150 across and 10 to 60 up.
            r.SetAnchors({0, 0}, {0, 0});
            r.pivot = {0, 0};
            r.position = {100.0f * static_cast<float>(i), 10};
            r.size = {50, 50};
            o.AddComponent<UiImage>().color = {0.2f * static_cast<float>(i + 1), 0.5f, 0.5f, 1};
            elements.push_back(&o);
        }
        SceneObject& b0 = world.CreateObject("b0", &b.GetTransform());
        b0.AddComponent<UiRect>().size = {30, 30};
        b0.AddComponent<UiImage>().color = {1, 0, 0, 1};
        elements.push_back(&b0);
    }
    // Members are initialised in the order declared, before the constructor's body runs: `world`
    // has to come before the objects created in it, and each object before the canvas added to it.
    World& world;
    SceneObject& a = world.CreateObject("A");
    UiCanvas& canvasA = a.AddComponent<UiCanvas>();
    SceneObject& b = world.CreateObject("B");
    UiCanvas& canvasB = b.AddComponent<UiCanvas>();
    std::vector<SceneObject*> elements;  // a0, a1, a2 under A; b0 under B
};

// Compares exactly, without a tolerance, because both lists are computed from the same inputs. The
// sizes are asserted before the loops so that no index runs past the shorter list; a failed assert
// leaves this helper, not the calling test.
void ExpectSameQuads(const UiDrawList& got, const UiDrawList& want, const std::string& what) {
    ASSERT_EQ(got.batches.size(), want.batches.size()) << what;
    for (std::size_t i = 0; i < got.batches.size(); ++i) {
        EXPECT_EQ(got.batches[i].quadCount, want.batches[i].quadCount) << what << ", batch " << i;
        EXPECT_EQ(got.batches[i].worldSpace, want.batches[i].worldSpace) << what << ", batch " << i;
    }
    ASSERT_EQ(got.quads.size(), want.quads.size()) << what;
    for (std::size_t i = 0; i < got.quads.size(); ++i) {
        EXPECT_EQ(got.quads[i].corners, want.quads[i].corners) << what << ", quad " << i;
        EXPECT_EQ(got.quads[i].color, want.quads[i].color) << what << ", quad " << i;
    }
}

// The silent counterpart of ExpectSameQuads, for a caller that expects a difference. It looks at
// corners and colours and leaves the batches out.
bool SameQuads(const UiDrawList& x, const UiDrawList& y) {
    if (x.quads.size() != y.quads.size()) return false;
    for (std::size_t i = 0; i < x.quads.size(); ++i)
        if (x.quads[i].corners != y.quads[i].corners || x.quads[i].color != y.quads[i].color) return false;
    return true;
}

}  // namespace

TEST(UiElementLists, AStillTreeIsWalkedOnceWhileItsFieldsAndPlacementsStillCount) {
    testing_support::TestWorld w;
    Input::Of(w.engine).SetScreenSize(1280, 720);
    UiSystem& ui = UiSystem::Of(w.engine);
    Scene s(w);
    ui.BuildDrawList();
    const std::uint64_t walks = ui.CanvasWalks();
    EXPECT_EQ(walks, 2u);  // one per canvas

    // Field and placement changes are read every layout, without a walk.
    s.elements[1]->GetComponent<UiRect>()->size = {80, 20};
    s.elements[2]->GetTransform().SetLocalScale({2, 2, 1});
    s.elements[0]->GetComponent<UiImage>()->color = {0, 0, 1, 1};
    const UiDrawList got = ui.BuildDrawList();
    EXPECT_EQ(ui.CanvasWalks(), walks);
    // This module has built no layout yet, so it has no kept lists to reuse. The canvases are
    // handed to it by hand, A before B.
    UiSystem fresh(w.engine);
    fresh.AddCanvas(s.canvasA);
    fresh.AddCanvas(s.canvasB);
    ExpectSameQuads(got, fresh.BuildDrawList(), "fields and scale");
    const std::optional<UiBox> box = ui.ScreenRect(*s.elements[1]);
    ASSERT_TRUE(box.has_value());
    // a1 starts at (100, 10) and is now 80 by 20, so its far corner is (180, 30).
    EXPECT_EQ(*box, (UiBox{{100, 10}, {180, 30}}));
}

TEST(UiElementLists, EveryChangeOfShapeIsSeenByTheNextLayout) {
    struct Case {
        const char* what;
        std::function<void(Scene&, testing_support::TestWorld&)> change;
        // Moving a0 from A to B alters both trees and costs 2 walks. A canvas switched off costs
        // 0, and the other changes touch one canvas and cost 1.
        int walks;  // canvases walked again
    };
    const Case cases[] = {
        {"an image added", [](Scene& s, auto&) { s.a.AddComponent<UiImage>(); }, 1},
        {"an image removed",
         [](Scene& s, auto& w) {
             w.World().Destroy(*s.elements[1]->GetComponent<UiImage>());
             w.Step();
         },
         1},
        {"an element switched off", [](Scene& s, auto&) { s.elements[0]->SetActive(false); }, 1},
        {"an element destroyed",
         [](Scene& s, auto& w) {
             w.World().Destroy(*s.elements[2]);
             w.Step();
         },
         1},
        {"an element created",
         [](Scene& s, auto& w) {
             SceneObject& o = w.World().CreateObject("new", &s.elements[0]->GetTransform());
             o.AddComponent<UiImage>();
         },
         1},
        {"an element moved to the other canvas",
         [](Scene& s, auto&) { s.elements[0]->GetTransform().SetParent(&s.b.GetTransform(), false); }, 2},
        {"siblings reordered", [](Scene& s, auto&) { s.elements[2]->GetTransform().SetSiblingIndex(0); }, 1},
        {"a portrait rectangle switched on",
         [](Scene& s, auto& w) {
             Input::Of(w.engine).SetScreenSize(720, 1280);
             auto& p = s.elements[1]->AddComponent<UiPortraitRect>();
             // The component is added switched off and a layout is built in that state, so that
             // switching it on is the only change of shape left for the counted layout to find.
             p.SetEnabled(false);
             w.Step();
             UiSystem::Of(w.engine).BuildDrawList();  // seen switched off first
             p.size = {300, 300};
             p.SetEnabled(true);
         },
         1},
        {"a canvas turned to world space", [](Scene& s, auto&) { s.canvasB.mode = UiCanvasMode::WorldSpace; },
         1},
        {"a canvas switched off", [](Scene& s, auto&) { s.canvasA.SetEnabled(false); }, 0},
    };
    for (const Case& c : cases) {
        // Each case gets a new world, so the changes do not pile up from one case to the next.
        testing_support::TestWorld w;
        Input::Of(w.engine).SetScreenSize(1280, 720);
        UiSystem& ui = UiSystem::Of(w.engine);
        Scene s(w);
        // A copy, so the later layout cannot alter it. This first build also fills the kept lists;
        // without it, the next layout would walk both canvases whatever the change was.
        const UiDrawList before = ui.BuildDrawList();
        c.change(s, w);
        // Read after the change, because a change may build a layout itself, as the portrait case
        // does, and those walks must not be counted.
        const std::uint64_t walks = ui.CanvasWalks();
        const UiDrawList& got = ui.BuildDrawList();
        EXPECT_EQ(ui.CanvasWalks() - walks, static_cast<std::uint64_t>(c.walks)) << c.what;
        // Matching the reference proves little if the change had no visible effect, so the quads
        // must also differ from those before it.
        EXPECT_FALSE(SameQuads(got, before)) << c.what << ": the change shows";
        UiSystem fresh(w.engine);
        fresh.AddCanvas(s.canvasA);
        fresh.AddCanvas(s.canvasB);
        ExpectSameQuads(got, fresh.BuildDrawList(), c.what);
    }
}

// Each round builds a tree of the same shape after the last one was destroyed, and a new canvas
// may land at the old one's address. A list kept for the old canvas must not be reused for it.
TEST(UiElementLists, ACanvasInPlaceOfADestroyedOneIsWalked) {
    testing_support::TestWorld w;
    Input::Of(w.engine).SetScreenSize(1280, 720);
    UiSystem& ui = UiSystem::Of(w.engine);
    for (int round = 0; round < 3; ++round) {
        SceneObject& o = w.World().CreateObject("canvas");
        o.AddComponent<UiCanvas>();
        SceneObject& child = w.World().CreateObject("child", &o.GetTransform());
        // The width is 10, 11 and then 12, so a placement left over from an earlier round gives
        // the wrong number below.
        child.AddComponent<UiRect>().size = {10.0f + static_cast<float>(round), 10};
        child.AddComponent<UiImage>();
        ASSERT_EQ(ui.BuildDrawList().quads.size(), 1u);
        const std::optional<UiPlacement> place = ui.Placement(child);
        ASSERT_TRUE(place.has_value());
        EXPECT_EQ(place->width, 10.0f + static_cast<float>(round)) << "round " << round;
        w.World().Destroy(o);
        w.Step();
        // With the canvas gone, nothing of its kept list may still be drawn.
        EXPECT_TRUE(ui.BuildDrawList().quads.empty()) << "round " << round;
    }
}
