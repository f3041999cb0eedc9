/*
 * Checks labels through what they produce: the quads of the draw list, the line layout and the
 * preferred size. The fixture tests share one label of font size 20 in a known box, change its
 * text or style, then rebuild the draw list and measure the quads. The last test builds its own
 * world instead, because the asset folder variable has to point elsewhere before that world looks
 * for its font.
 */
#include <cstdlib>

#include "UiTestSupport.h"

using namespace ui_test;

namespace {

// The label's box runs from (100, 100) to (500, 200) in screen pixels; the expected positions
// below follow from it.
class UiTextLabels : public UiFixture {
protected:
    UiTextLabels() {
        SceneObject& o = Box("label", {100, 100}, {400, 100});
        label = &o.AddComponent<UiText>();
        label->fontSize = 20;
    }
    std::vector<UiQuad> Quads() { return ui.BuildDrawList().quads; }
    UiText* label;
};

// Starts from an inverted box that the first corner replaces; with no quads that inverted box is
// returned.
UiBox Bounds(const std::vector<UiQuad>& quads) {
    UiBox b{{1e9f, 1e9f}, {-1e9f, -1e9f}};
    for (const UiQuad& q : quads)
        for (const Vec3& c : q.corners) {
            b.min = {std::min(b.min.x, c.x), std::min(b.min.y, c.y)};
            b.max = {std::max(b.max.x, c.x), std::max(b.max.y, c.y)};
        }
    return b;
}

}  // namespace

TEST_F(UiTextLabels, EachVisibleCharacterIsAQuadOfTheFontAtlas) {
    label->SetText("Hi there!");
    const auto quads = Quads();
    // Nine characters, but the space yields no quad.
    ASSERT_EQ(quads.size(), 8u);
    Font* font = label->ResolvedFont();
    ASSERT_NE(font, nullptr);
    for (const UiQuad& q : quads) {
        EXPECT_EQ(q.texture, &font->Atlas());
        EXPECT_EQ(q.color, Color::White());
    }
    const UiBox b = Bounds(quads);
    EXPECT_GE(b.min.x, 100);
    EXPECT_LE(b.max.y, 200);  // top-left aligned inside the box
    EXPECT_GT(b.max.y, 180);

    label->SetText("Hi");  // the cached layout follows the text
    EXPECT_EQ(Quads().size(), 2u);
}

TEST_F(UiTextLabels, ColourFaceColourTagsAndGroupAlphaCombine) {
    label->SetText("<color=#FF000080>r</color>g");
    label->SetColor({0, 1, 0, 0.5f});
    label->SetFaceColor(Color32(255, 255, 255, 50).ToColor());
    label->Owner().AddComponent<UiCanvasGroup>().alpha = 0.5f;
    const auto quads = Quads();
    ASSERT_EQ(quads.size(), 2u);
    const float face = 50.0f / 255.0f;
    // The tag replaces the label's green but its alpha multiplies in: label 0.5, tag 128/255, face
    // 50/255 and group 0.5 give about 0.0246. The untagged g lacks the tag's factor, so about
    // 0.049.
    EXPECT_FLOAT_EQ(quads[0].color.r, 1);
    EXPECT_FLOAT_EQ(quads[0].color.g, 0);
    EXPECT_NEAR(quads[0].color.a, 0.5f * (128.0f / 255.0f) * face * 0.5f, 1e-6f);
    EXPECT_FLOAT_EQ(quads[1].color.g, 1);
    EXPECT_NEAR(quads[1].color.a, 0.5f * face * 0.5f, 1e-6f);
}

TEST_F(UiTextLabels, ACentredLabelSitsInTheMiddleOfItsBox) {
    label->SetText("Centre");
    label->alignment = UiTextAlignment::Center;
    const UiBox b = Bounds(Quads());
    EXPECT_NEAR((b.min.x + b.max.x) / 2, 300, 3);
    EXPECT_NEAR((b.min.y + b.max.y) / 2, 150, 6);
}

TEST_F(UiTextLabels, ItalicGlyphsLean) {
    label->SetText("<i>l</i>");
    const auto quads = Quads();
    ASSERT_EQ(quads.size(), 1u);
    const UiQuad& q = quads[0];
    // Corners 0 and 3 are the lower and upper end of one side, so their x distance is the lean; an
    // upright glyph would give 0.
    const float height = q.corners[3].y - q.corners[0].y;
    EXPECT_NEAR(q.corners[3].x - q.corners[0].x, height * UiText::kItalicShear, 1e-3f);
}

TEST_F(UiTextLabels, TheLabelWrapsAtItsBoxWidth) {
    label->SetText("one two three four five six seven eight nine ten");
    EXPECT_EQ(label->LayoutIn(2000, 100).lines.size(), 1u);
    label->Owner().GetComponent<UiRect>()->size = {120, 100};
    ui.BuildDrawList();
    EXPECT_GT(label->LayoutIn(120, 100).lines.size(), 3u);
    EXPECT_LE(Bounds(Quads()).max.x, 100 + 120 + 1);
    const Vec2 preferred = label->PreferredSize(120);
    EXPECT_FLOAT_EQ(preferred.y, label->LayoutIn(120, 100).size.y);
    // Without a width the text stays on one line, wider than 400 although the box is now 120.
    EXPECT_GT(label->PreferredSize().x, 400);
}

TEST_F(UiTextLabels, ASizeOfZeroDrawsNothing) {
    label->SetText("text");
    label->fontSize = 0;
    EXPECT_TRUE(Quads().empty());
    EXPECT_EQ(label->PreferredSize(), (Vec2{0, 0}));
}

TEST(UiTextWithoutFont, AMissingShippedFontIsOneErrorAndLabelsDrawNothing) {
    auto standIn = Font::LoadShipped();  // before the shipped folder is pointed elsewhere
    ASSERT_NE(standIn, nullptr);
    const char* previous = std::getenv("TOLLKEEP_ASSETS");
    // Copied because setenv may invalidate the string getenv returned; afterwards `previous` only
    // tells whether the variable was set.
    const std::string saved = previous ? previous : "";
    setenv("TOLLKEEP_ASSETS", "/no/such/assets", 1);
    {
        // The world lives in this inner scope so that it is gone before the variable is restored
        // and before standIn, whose raw pointer it is given, is freed.
        LogCapture log;
        log.SetEcho(false);
        testing_support::TestWorld w;
        SceneObject& canvas = w.World().CreateObject("c");
        canvas.AddComponent<UiCanvas>();
        SceneObject& o = w.World().CreateObject("label", &canvas.GetTransform());
        o.AddComponent<UiRect>();
        UiText& text = o.AddComponent<UiText>();
        text.text = "hello";
        EXPECT_TRUE(UiSystem::Of(w.engine).BuildDrawList().quads.empty());
        // A second build shows that the error is logged once, not for each draw list.
        EXPECT_TRUE(UiSystem::Of(w.engine).BuildDrawList().quads.empty());
        EXPECT_EQ(text.PreferredSize(), (Vec2{0, 0}));
        EXPECT_EQ(log.CountLevel(LogLevel::Error), 1);

        // A font of the game's own can stand in.
        UiSystem::Of(w.engine).SetDefaultFont(standIn.get());
        // One quad per letter of "hello": the earlier failure does not stick to the label.
        EXPECT_EQ(UiSystem::Of(w.engine).BuildDrawList().quads.size(), 5u);
    }
    // A variable that was set but empty is set to empty again, not removed.
    if (previous)
        setenv("TOLLKEEP_ASSETS", saved.c_str(), 1);
    else
        unsetenv("TOLLKEEP_ASSETS");
}
