/*
 * Checks that UI components can be reached by field name through the type registry, and that
 * cloning a template carries over its fields, its children and its bound click. A click bound as
 * data names a target component and an operation, so the target type must register that operation.
 * Templates themselves stay outside drawing and hit testing; a clone placed under a canvas takes
 * part in both.
 */
#include "UiTestSupport.h"

using namespace ui_test;

namespace {

class UiFields : public UiFixture {};

/// Records how often it was called, as an editor-bound click target.
class ClickTarget : public Component {
    ENGINE_COMPONENT(ClickTarget, Component)
public:
    int calls = 0;
    void Hit() { ++calls; }
    // Registers Hit under the name that the bound click uses to find it. The two strings must
    // agree.
    static void Describe(TypeBuilder<ClickTarget>& t) { t.Operation("Hit", &ClickTarget::Hit); }
};
ENGINE_DEFINE_TYPE(ClickTarget)

ValueKind KindOf(const TypeInfo& type, const char* field) {
    const FieldInfo* f = type.FindField(field);
    // A non-fatal check, because GoogleTest's fatal assertions cannot be used in a function that
    // returns a value. The Bool returned for a missing field is a filler; the test has already
    // failed by then.
    EXPECT_NE(f, nullptr) << type.Name() << "." << field;
    return f ? f->Type().Kind() : ValueKind::Bool;
}

}  // namespace

TEST(UiFieldRegistry, AnimatableAndBindableFieldsHaveTheirNames) {
    // Fields are looked up by string, so renaming one compiles but fails here.
    EXPECT_EQ(KindOf(UiImage::StaticType(), "color"), ValueKind::Colour);
    EXPECT_EQ(KindOf(UiImage::StaticType(), "fillAmount"), ValueKind::Number);
    EXPECT_EQ(KindOf(UiImage::StaticType(), "sprite"), ValueKind::Reference);
    EXPECT_EQ(KindOf(UiText::StaticType(), "color"), ValueKind::Colour);
    EXPECT_EQ(KindOf(UiText::StaticType(), "faceColor"), ValueKind::Colour);
    EXPECT_EQ(KindOf(UiText::StaticType(), "text"), ValueKind::String);
    EXPECT_EQ(KindOf(UiCanvasGroup::StaticType(), "alpha"), ValueKind::Number);
    EXPECT_EQ(KindOf(UiButton::StaticType(), "interactable"), ValueKind::Bool);
    EXPECT_EQ(KindOf(UiButton::StaticType(), "onClick"), ValueKind::Record);
    EXPECT_EQ(KindOf(UiRect::StaticType(), "anchorMin"), ValueKind::Vector);
    EXPECT_EQ(KindOf(UiCanvas::StaticType(), "mode"), ValueKind::Enum);
    EXPECT_NE(TypeRegistry::Find("UiButton"), nullptr);
}

TEST_F(UiFields, AClonedTemplateKeepsItsInterfaceFieldsAndItsBoundClick) {
    SceneObject& target = w.World().CreateObject("target");
    ClickTarget& hits = target.AddComponent<ClickTarget>();

    SceneObject& tpl = w.World().CreateTemplate("Entry");
    UiRect& r = tpl.AddComponent<UiRect>();
    // With anchors, pivot and position at the origin, the clone covers (0, 0) to (100, 40) on the
    // canvas, which contains the clicks at (50, 20).
    r.SetAnchors({0, 0}, {0, 0});
    r.pivot = {0, 0};
    r.size = {100, 40};
    UiImage& img = tpl.AddComponent<UiImage>();
    img.color = {0.1f, 0.2f, 0.3f, 0.4f};
    img.fill = UiImageFill::Radial;
    img.fillAmount = 0.5f;
    UiButton& btn = tpl.AddComponent<UiButton>();
    // Differs from a usable button on purpose: the clone's first click must do nothing, which
    // shows that the flag was copied.
    btn.interactable = false;
    // The target lives outside the template, so the clone has to keep pointing at this same
    // component rather than at a copy.
    btn.onClick.persistent.push_back({&hits, "Hit", {}});
    tpl.AddComponent<UiCanvasGroup>().alpha = 0.25f;
    // A child of the template, to check that cloning copies the tree and not just the root's
    // components.
    SceneObject& caption = w.World().CreateObject("Caption", &tpl.GetTransform());
    UiText& t = caption.AddComponent<UiText>();
    t.text = "<b>Buy</b>";
    t.faceColor = {1, 1, 1, 0.2f};
    t.alignment = UiTextAlignment::BottomRight;

    // Parented to the canvas, which brings the copy into the UI and within reach of the pointer.
    SceneObject& clone = w.World().Clone(tpl, ClonePlacement{{}, {}, &canvasObject.GetTransform(), false});
    EXPECT_EQ(clone.GetComponent<UiRect>()->size, (Vec2{100, 40}));
    EXPECT_EQ(clone.GetComponent<UiImage>()->color, (Color{0.1f, 0.2f, 0.3f, 0.4f}));
    EXPECT_EQ(clone.GetComponent<UiImage>()->fill, UiImageFill::Radial);
    EXPECT_EQ(clone.GetComponent<UiCanvasGroup>()->alpha, 0.25f);
    const UiText* ct = clone.GetTransform().GetChild(0)->Owner().GetComponent<UiText>();
    ASSERT_NE(ct, nullptr);
    EXPECT_EQ(ct->text, "<b>Buy</b>");
    EXPECT_EQ(ct->faceColor, (Color{1, 1, 1, 0.2f}));
    EXPECT_EQ(ct->alignment, UiTextAlignment::BottomRight);

    UiButton& cb = *clone.GetComponent<UiButton>();
    EXPECT_FALSE(cb.interactable);
    MouseClick({50, 20});
    EXPECT_EQ(hits.calls, 0);
    cb.SetInteractable(true);
    MouseClick({50, 20});
    EXPECT_EQ(hits.calls, 1);
    // The entry bound as data counts as a listener. Still one, so neither cloning nor clicking the
    // clone changed the template's event.
    EXPECT_EQ(btn.onClick.ListenerCount(), 1u);  // the template is untouched
}

TEST_F(UiFields, TemplatesAreNeitherDrawnNorHit) {
    SceneObject& tpl = w.World().CreateTemplate("Panel");
    // The template has a canvas of its own, so a missing canvas cannot be the reason that nothing
    // is drawn.
    tpl.AddComponent<UiCanvas>();
    tpl.AddComponent<UiImage>();
    EXPECT_TRUE(ui.BuildDrawList().quads.empty());
    EXPECT_EQ(ui.HitTest({10, 10}), nullptr);
}
