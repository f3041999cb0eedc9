/*
 * Checks the quads an image produces: their corners, texture coordinates, colours and order. The
 * fixture places one 100 x 100 image at (100, 100), and tests change its fields and rebuild the
 * draw list. Partial fills are judged by the total area of the quads and by their extent as
 * fractions of the rectangle, so the tests do not depend on how a shape is cut into quads. The
 * last tests cover draw order and when the list is built.
 */
#include <cmath>
#include <limits>

#include "UiTestSupport.h"

using namespace ui_test;

namespace {

class UiImageDrawing : public UiFixture {
protected:
    UiImageDrawing() {
        // A 100 x 100 image at (100, 100): its quads' corners read directly in pixels.
        image = Image("img", {100, 100}, {100, 100}).GetComponent<UiImage>();
    }
    std::vector<UiQuad> Quads() { return ui.BuildDrawList().quads; }
    /// Fractions of the image's rectangle covered, as (min, max) over all corners.
    UiBox Extent() {
        // Starts inside out so that the first corner replaces both limits. If nothing is drawn it
        // stays that way and the comparisons fail.
        UiBox b{{1e9f, 1e9f}, {-1e9f, -1e9f}};
        for (const UiQuad& q : Quads())
            for (const Vec3& c : q.corners) {
                // Undoes the image's position and size: a corner at x = 130 becomes 0.3.
                const Vec2 n{(c.x - 100) / 100, (c.y - 100) / 100};
                b.min = {std::min(b.min.x, n.x), std::min(b.min.y, n.y)};
                b.max = {std::max(b.max.x, n.x), std::max(b.max.y, n.y)};
            }
        return b;
    }
    // Borrowed from the scene object that the constructor creates.
    UiImage* image;
};

}  // namespace

TEST_F(UiImageDrawing, AnUnfilledImageIsOneQuadOverItsRectangle) {
    image->color = {1, 0.5f, 0.25f, 0.8f};
    auto quads = Quads();
    ASSERT_EQ(quads.size(), 1u);
    // Corner 0 is the bottom left and corner 2 the one opposite. The texture coordinates use the
    // same order.
    EXPECT_EQ(quads[0].corners[0], (Vec3{100, 100, 0}));
    EXPECT_EQ(quads[0].corners[2], (Vec3{200, 200, 0}));
    EXPECT_EQ(quads[0].color, (Color{1, 0.5f, 0.25f, 0.8f}));
    EXPECT_EQ(quads[0].texture, nullptr);
    EXPECT_EQ(quads[0].uvs[2], (Vec2{1, 1}));
}

TEST_F(UiImageDrawing, FillAmountIsClampedWhenDrawnAndKeptAsSet) {
    image->fill = UiImageFill::Horizontal;
    struct Case {
        float amount;
        float drawn;
    };
    // Values outside 0..1 are clamped for drawing, and NaN is drawn as 0.
    const Case cases[] = {{-0.5f, 0}, {0, 0},    {0.25f, 0.25f},
                          {1, 1},     {1.7f, 1}, {std::numeric_limits<float>::quiet_NaN(), 0}};
    for (const Case& c : cases) {
        image->SetFillAmount(c.amount);
        EXPECT_EQ(image->DrawnFillAmount(), c.drawn) << c.amount;
        // NaN does not compare equal to itself, so the kept value cannot be checked this way.
        if (!std::isnan(c.amount)) {
            EXPECT_EQ(image->FillAmount(), c.amount);
        }
        const auto quads = Quads();
        // A fill of zero gives no quads at all, not one without area.
        if (c.drawn == 0) {
            EXPECT_TRUE(quads.empty()) << c.amount;
        } else {
            // The full image covers 100 * 100 = 10000, so 0.25 should cover 2500 and 1.7 still
            // 10000.
            EXPECT_NEAR(Area(quads), 10000 * c.drawn, 1e-2f) << c.amount;
        }
    }
}

TEST_F(UiImageDrawing, HorizontalAndVerticalFillsGrowFromTheirOrigin) {
    struct Case {
        UiImageFill fill;
        int origin;
        UiBox extent;
    };
    // Origin 0 starts at the left or bottom and origin 1 at the right or top. A fill of 0.3 from
    // origin 1 therefore covers 0.7 to 1.
    const Case cases[] = {
        {UiImageFill::Horizontal, 0, {{0, 0}, {0.3f, 1}}},
        {UiImageFill::Horizontal, 1, {{0.7f, 0}, {1, 1}}},
        {UiImageFill::Vertical, 0, {{0, 0}, {1, 0.3f}}},
        {UiImageFill::Vertical, 1, {{0, 0.7f}, {1, 1}}},
    };
    image->fillAmount = 0.3f;
    for (const Case& c : cases) {
        image->fill = c.fill;
        image->fillOrigin = c.origin;
        const UiBox e = Extent();
        EXPECT_NEAR(e.min.x, c.extent.min.x, 1e-5f);
        EXPECT_NEAR(e.min.y, c.extent.min.y, 1e-5f);
        EXPECT_NEAR(e.max.x, c.extent.max.x, 1e-5f);
        EXPECT_NEAR(e.max.y, c.extent.max.y, 1e-5f);
    }
}

TEST_F(UiImageDrawing, RadialFillSweepsTheShareOfTheTurnFromItsOrigin) {
    image->fill = UiImageFill::Radial;
    // At multiples of 1/8 the swept area of a square is exactly that share of it.
    for (float amount : {0.125f, 0.25f, 0.5f, 0.625f, 0.875f, 1.0f}) {
        image->fillAmount = amount;
        // An eighth of a turn runs from the middle of an edge to a corner. It sweeps a triangle
        // with two sides of 50, whose area of 1250 is an eighth of 10000.
        EXPECT_NEAR(Area(Quads()), 10000 * amount, 0.05f) << amount;
    }
    struct Case {
        int origin;
        bool clockwise;
        UiBox quarter;  // a quarter turn covers this quadrant
    };
    // Origins count 0 bottom, 1 right, 2 top, 3 left. The sweep starts at the middle of that edge,
    // so a quarter turn fills exactly one quadrant, and the direction decides which.
    const Case cases[] = {
        {0, true, {{0, 0}, {0.5f, 0.5f}}},   // from the bottom towards the left
        {0, false, {{0.5f, 0}, {1, 0.5f}}},  // from the bottom towards the right
        {2, true, {{0.5f, 0.5f}, {1, 1}}},   // from the top towards the right
        {3, true, {{0, 0.5f}, {0.5f, 1}}},   // from the left towards the top
        {1, false, {{0.5f, 0.5f}, {1, 1}}},  // from the right towards the top
    };
    image->fillAmount = 0.25f;
    for (const Case& c : cases) {
        image->fillOrigin = c.origin;
        image->fillClockwise = c.clockwise;
        const UiBox e = Extent();
        EXPECT_NEAR(e.min.x, c.quarter.min.x, 1e-4f) << c.origin << c.clockwise;
        EXPECT_NEAR(e.min.y, c.quarter.min.y, 1e-4f) << c.origin << c.clockwise;
        EXPECT_NEAR(e.max.x, c.quarter.max.x, 1e-4f) << c.origin << c.clockwise;
        EXPECT_NEAR(e.max.y, c.quarter.max.y, 1e-4f) << c.origin << c.clockwise;
    }
}

TEST_F(UiImageDrawing, ASpriteGivesItsTextureAndRectangleAsUvs) {
    Texture texture(200, 100);
    // In the 200 x 100 texture this rectangle spans u from 50 / 200 = 0.25 to 150 / 200 = 0.75 and
    // v from 0 to 0.5. The half fill below cuts the texture along with the shape, so u ends at 0.5
    // instead of 0.75.
    auto sprite = Sprite::Create(texture, {50, 0, 100, 50});
    image->SetSprite(sprite.get());
    image->fill = UiImageFill::Horizontal;
    image->fillAmount = 0.5f;
    auto quads = Quads();
    ASSERT_EQ(quads.size(), 1u);
    EXPECT_EQ(quads[0].texture, &texture);
    EXPECT_EQ(quads[0].uvs[0], (Vec2{0.25f, 0}));
    EXPECT_EQ(quads[0].uvs[2], (Vec2{0.5f, 0.5f}));

    // The test owns the sprite and the image was given a plain pointer, so the image has to cope
    // with the sprite going away without being told here.
    sprite.reset();  // a sprite that is gone draws a plain rectangle
    quads = Quads();
    ASSERT_EQ(quads.size(), 1u);
    EXPECT_EQ(quads[0].texture, nullptr);
}

TEST_F(UiImageDrawing, SwitchedOffOrTransparentImagesAreNotDrawn) {
    image->SetEnabled(false);
    EXPECT_TRUE(Quads().empty());
    // Switched back on so that the next check depends on the alpha alone.
    image->SetEnabled(true);
    image->color.a = 0;
    EXPECT_TRUE(Quads().empty());
}

TEST_F(UiImageDrawing, LaterSiblingsAndHigherCanvasesDrawOnTop) {
    image->color = Color::Red();
    Image("second", {0, 0}, {10, 10}).GetComponent<UiImage>()->color = Color::Green();
    SceneObject& topCanvas = w.World().CreateObject("top");
    topCanvas.AddComponent<UiCanvas>().sortOrder = 5;
    SceneObject& topImage = w.World().CreateObject("topImage", &topCanvas.GetTransform());
    topImage.AddComponent<UiImage>().color = Color::Blue();
    canvas.sortOrder = 1;

    const UiDrawList& list = ui.BuildDrawList();
    // One batch for each canvas, ordered by sortOrder. Within the first, the quads keep the order
    // in which the siblings were created.
    ASSERT_EQ(list.batches.size(), 2u);
    EXPECT_EQ(list.batches[0].sortOrder, 1);
    EXPECT_EQ(list.batches[1].sortOrder, 5);
    ASSERT_EQ(list.quads.size(), 3u);
    EXPECT_EQ(list.quads[0].color, Color::Red());
    EXPECT_EQ(list.quads[1].color, Color::Green());
    EXPECT_EQ(list.quads[2].color, Color::Blue());
}

TEST_F(UiImageDrawing, TheDrawListIsBuiltEveryFrameOnlyWhenDrawingIsOn) {
    w.Step();
    // DrawList returns the list that stepping left behind, unlike BuildDrawList, which makes one
    // on request. It is empty here although the image is visible.
    EXPECT_TRUE(ui.DrawList().quads.empty());  // headless
    ui.SetDrawEveryFrame(true);
    w.Step();
    EXPECT_EQ(ui.DrawList().quads.size(), 1u);
}
