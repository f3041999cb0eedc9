#pragma once
// The interface's engine module: layout, hit tests, pointer presses and clicks, and the draw list.
//
// Layout resolves every canvas's rectangles against the current screen size (from Input). It
// runs whenever an answer needs it, so queries always see the interface as it is now.
//
// Hit tests find the topmost element (the last one drawn) under a screen point that catches the
// pointer: an active image or text label with hitTarget on, in an overlay canvas, with no canvas
// group above it that lets the pointer through.
//
// Pointer events run at step 5 of the frame, beside the tap hooks: for the mouse's primary
// button (not on phones) and for every touch, a press records the button it lands on, and a
// release on that same button, while it is usable, raises its onClick. Clicks are raised after
// every pointer of the frame has been looked at. A cancelled touch clicks nothing.
//
// The draw list is built at step 9 when drawing is on (not in headless engines), or on request.
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/ui/UiDrawList.h"

namespace engine {

class Font;
class SceneObject;
class TypeInfo;
class UiButton;
class UiCanvas;
class UiCanvasGroup;
class UiImage;
class UiPortraitRect;
class UiRect;
class UiText;

class UiSystem final : public EngineModule {
public:
    explicit UiSystem(Engine& engine);
    ~UiSystem() override;

    /// The interface module of `engine`, created on first use.
    static UiSystem& Of(Engine& engine) { return engine.Module<UiSystem>(); }
    static UiSystem& Current() { return Of(Engine::Get()); }

    int Order() const override { return -50; }  // pointer events before the world's tap hooks
    void AfterPhysics() override;
    void Render() override;

    /// Lays out every canvas now. The queries below do it themselves.
    void Layout();

    /// Whether the mouse pointer is over an element that catches the pointer; always false on
    /// a phone, which has no mouse.
    bool IsPointerOverUi();
    /// Whether the touch of finger `fingerId` is over one; false when that finger is not down.
    bool IsPointerOverUi(int fingerId);
    /// The topmost element catching the pointer at `screenPoint` (pixels, origin bottom-left).
    SceneObject* HitTest(Vec2 screenPoint);
    /// The element's rectangle in screen pixels (overlay canvases only).
    std::optional<UiBox> ScreenRect(const SceneObject& element);
    /// Where the element is drawn: screen pixels for overlays, world units for world space.
    std::optional<UiPlacement> Placement(const SceneObject& element);
    /// Whether a pointer pressed `button` and is still down.
    bool IsPressed(const UiButton& button) const;

    /// Lays out and builds the draw list; it stays valid until the next build.
    const UiDrawList& BuildDrawList();
    const UiDrawList& DrawList() const { return m_drawList; }
    /// Builds the draw list at every render step; on by default unless the engine is headless.
    void SetDrawEveryFrame(bool on) { m_drawEveryFrame = on; }

    /// The shipped font, loaded on first use; null (after one error) when it cannot be loaded.
    Font* DefaultFont();
    /// Uses `font` (not owned) for labels without a font; null returns to the shipped font.
    void SetDefaultFont(Font* font);

    /// Called by canvases when they are switched on and off.
    void AddCanvas(UiCanvas& canvas);
    void RemoveCanvas(UiCanvas& canvas);

    /// How many times a canvas's tree has been walked to find its elements: once when it is
    /// first laid out, then only after its tree changed shape (SceneObject::TreeVersion).
    std::uint64_t CanvasWalks() const { return m_canvasWalks; }

private:
    struct Node {
        SceneObject* object = nullptr;
        UiImage* image = nullptr;
        UiText* text = nullptr;
        UiButton* button = nullptr;
        int parent = -1;
        UiBox box;         // canvas units, in the canvas's layout space
        Vec2 frameOrigin;  // overlay: screen = frameOrigin + frameScale * canvas point
        Vec2 frameScale{1, 1};
        UiPlacement place;
        UiBox screenBox;  // overlay only
        float alpha = 1;
        bool interactable = true;
        bool blocks = true;
        bool world = false;
        Color tint = Color::White();
    };
    /// What the walk of a canvas's tree found for one element. Kept between frames while the
    /// canvas's tree version stands still, so that a layout only places the elements.
    struct Element {
        SceneObject* object = nullptr;
        const UiRect* rect = nullptr;
        const UiPortraitRect* portrait = nullptr;  // the first one switched on
        const UiCanvasGroup* group = nullptr;
        const UiCanvas* canvas = nullptr;  // the root's only
        UiImage* image = nullptr;
        UiText* text = nullptr;
        UiButton* button = nullptr;
        int parent = -1;  // index among the canvas's elements
    };
    struct CanvasElements {
        UiCanvas* canvas;
        InstanceId id;  // a later canvas at the same address is another one
        std::uint32_t treeVersion;
        bool world;
        std::size_t first, count;  // in m_elements
    };
    struct CanvasRange {
        UiCanvas* canvas;
        std::size_t first, count;
    };
    struct Press {
        int pointer;  // -1: the mouse
        Ref<UiButton> button;
    };

    enum KindBits : std::uint8_t {
        kRect = 1,
        kImage = 2,
        kText = 4,
        kButton = 8,
        kGroup = 16,
        kCanvas = 32,
        kPortrait = 64
    };
    std::uint8_t KindOf(const TypeInfo& type);
    /// Brings m_elements up to date for the canvases of m_sorted.
    void CollectElements();
    /// Asks for the memory an element's placement reads (its transform and rectangle).
    static void Prefetch(const Element& e);
    void Walk(SceneObject& object, int parent, std::size_t first, std::vector<Element>& out);
    void Place(const Element& e, int parent, bool world);
    int HitNode(Vec2 screenPoint) const;
    UiButton* ButtonFor(int node) const;
    bool UsableAt(int node, const UiButton& button) const;
    int NodeOf(const SceneObject& object) const;
    void ApplyTints();
    void PointerPressed(int pointer, Vec2 position);
    void PointerReleased(int pointer, Vec2 position, std::vector<Ref<UiButton>>& clicks);
    void PointerCanceled(int pointer);

    Engine& m_engine;
    std::vector<std::pair<const TypeInfo*, std::uint8_t>> m_kinds;
    std::vector<Ref<UiCanvas>> m_canvases;
    std::vector<UiCanvas*> m_sorted;
    std::vector<Element> m_elements, m_elementsNext;
    std::vector<CanvasElements> m_canvasElements, m_canvasElementsNext;  // in the order of m_sorted
    std::uint64_t m_canvasWalks = 0;
    std::vector<Node> m_nodes;
    std::vector<CanvasRange> m_ranges;
    std::vector<Press> m_presses;
    std::vector<Ref<UiButton>> m_clicks;
    UiDrawList m_drawList;
    bool m_drawEveryFrame;
    Vec2 m_screen;
    std::unique_ptr<Font> m_shippedFont;
    bool m_shippedFontTried = false;
    Ref<Font> m_defaultFont;
};

}  // namespace engine
