/*
 * Lays out the active root canvases as one flat list of nodes, and from it answers hit tests,
 * turns pointer input into clicks and builds the quads to draw. Layout sorts the canvases,
 * CollectElements reuses or rewalks their trees, and Place makes one node per element, parents
 * before children. Node order is drawing order, so drawing reads the list forwards and hit tests
 * read it backwards. HitNode, ButtonFor and ApplyTints take the nodes as they stand, so Layout
 * must have run first. Presses last from frame to frame, while nodes are remade by every layout.
 */
#include "platform/ui/UiSystem.h"

#include <algorithm>

#include "platform/core/SceneObject.h"
#include "platform/input/Input.h"
#include "platform/ui/Font.h"
#include "platform/ui/UiButton.h"
#include "platform/ui/UiCanvas.h"
#include "platform/ui/UiCanvasGroup.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiPortraitRect.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiText.h"

namespace engine {
namespace {

// Gives null when the component is not a T. The exact type is compared first, which spares the
// walk of the base chain when it matches.
template <class T>
T* As(Component* c) {
    const TypeInfo& t = c->Type();
    return &t == &T::StaticType() || t.IsA(T::StaticType()) ? static_cast<T*>(c) : nullptr;
}

// Orders two opposite corners into a box. A negative scale swaps them, and UiBox::Contains rejects
// an inverted box: corners (50, 0) and (10, 20) become (10, 0) to (50, 20).
UiBox Normalized(Vec2 a, Vec2 b) {
    return {{std::min(a.x, b.x), std::min(a.y, b.y)}, {std::max(a.x, b.x), std::max(a.y, b.y)}};
}

/// The canvas is a root unless a switched-on canvas above it takes it in.
bool IsRootCanvas(const UiCanvas& canvas) {
    // The search starts at the parent, so the canvas never counts as its own container. A canvas
    // above that is switched off does not count either, and the one below it is then laid out as a
    // root.
    for (const SceneObject* o = canvas.Owner().ParentObject(); o; o = o->ParentObject())
        for (const auto& c : o->Components())
            if (auto* other = As<UiCanvas>(c.get()); other && other->IsActiveAndEnabled()) return false;
    return true;
}

}  // namespace

UiSystem::UiSystem(Engine& engine) : m_engine(engine), m_drawEveryFrame(!engine.IsHeadless()) {}
UiSystem::~UiSystem() = default;

void UiSystem::AddCanvas(UiCanvas& canvas) {
    // Removing first keeps each canvas listed once and moves one that is added again to the end,
    // which decides its place among canvases of equal sort order.
    RemoveCanvas(canvas);
    m_canvases.emplace_back(canvas);
}

void UiSystem::RemoveCanvas(UiCanvas& canvas) {
    // References whose canvas no longer exists are dropped in the same pass.
    std::erase_if(m_canvases, [&](const Ref<UiCanvas>& r) { return r.Get() == &canvas || !r; });
}

Font* UiSystem::DefaultFont() {
    if (Font* f = m_defaultFont.Get()) return f;
    // The flag is set before loading, so a failed load is not tried again on later calls.
    if (!m_shippedFontTried) {
        m_shippedFontTried = true;
        m_shippedFont = Font::LoadShipped();
    }
    return m_shippedFont.get();
}

void UiSystem::SetDefaultFont(Font* font) { m_defaultFont = font; }

// --- layout ---------------------------------------------------------------------------------

void UiSystem::Layout() {
    // The size is read once per layout, so every canvas scale and portrait choice in it rests on
    // the same screen.
    m_screen = Input::Of(m_engine).ScreenSize();
    m_nodes.clear();
    m_ranges.clear();

    m_sorted.clear();
    for (const Ref<UiCanvas>& r : m_canvases)
        if (UiCanvas* c = r.Get(); c && c->IsActiveAndEnabled() && IsRootCanvas(*c)) m_sorted.push_back(c);
    // World-space canvases go with the scene, under every overlay; then by sort order.
    auto before = [](const UiCanvas* a, const UiCanvas* b) {
        const bool aw = a->mode == UiCanvasMode::WorldSpace, bw = b->mode == UiCanvasMode::WorldSpace;
        if (aw != bw) return aw;
        // Equal canvases compare false both ways, so the stable sort leaves them in list order and
        // the one added later is drawn on top.
        return a->sortOrder < b->sortOrder;
    };
    // Mostly in order already (canvases come in the order they were switched on): then the
    // stable sort, and its buffer, are skipped.
    if (!std::is_sorted(m_sorted.begin(), m_sorted.end(), before))
        std::stable_sort(m_sorted.begin(), m_sorted.end(), before);

    // Needs the final order of m_sorted, since the element lists are matched to it and come out in
    // the same order.
    CollectElements();
    // The elements' objects and rectangles lie all over the heap, and a frame touches them first
    // here: they are asked for a few elements ahead.
    constexpr std::size_t kAhead = 6;
    const std::size_t elements = m_elements.size();
    for (std::size_t i = 0; i < std::min(kAhead, elements); ++i) Prefetch(m_elements[i]);
    for (const CanvasElements& c : m_canvasElements) {
        const int first = static_cast<int>(m_nodes.size());
        for (std::size_t i = c.first; i < c.first + c.count; ++i) {
            if (i + kAhead < elements) Prefetch(m_elements[i + kAhead]);
            const Element& e = m_elements[i];
            // Element parents count from the canvas's own start, node parents from the start of
            // m_nodes. For a canvas whose nodes start at 10, parent 2 becomes node 12, which is
            // already placed because a parent precedes its children.
            Place(e, e.parent < 0 ? -1 : first + e.parent, c.world);
        }
        m_ranges.push_back({c.canvas, static_cast<std::size_t>(first), c.count});
    }
}

void UiSystem::Prefetch(const Element& e) {
    const char* t = reinterpret_cast<const char*>(&e.object->GetTransform());
    // One request for every 64 bytes of the transform. A prefetch is only a hint, so it changes no
    // results.
    for (std::size_t at = 0; at < sizeof(Transform); at += 64) __builtin_prefetch(t + at);
    if (e.rect) {
        __builtin_prefetch(e.rect);
        __builtin_prefetch(reinterpret_cast<const char*>(e.rect) + 64);  // its fields follow the base's
    }
}

void UiSystem::CollectElements() {
    // A kept list holds raw pointers, so it is reused only for the same canvas instance with an
    // unchanged tree. The mode is compared too, because Layout hands the stored world flag to
    // Place.
    auto fresh = [](const CanvasElements& c, const UiCanvas& canvas) {
        return c.canvas == &canvas && c.id == canvas.GetInstanceId() &&
               c.treeVersion == canvas.Owner().TreeVersion() &&
               c.world == (canvas.mode == UiCanvasMode::WorldSpace);
    };
    if (m_canvasElements.size() == m_sorted.size()) {
        bool all = true;
        for (std::size_t i = 0; i < m_sorted.size() && all; ++i)
            all = fresh(m_canvasElements[i], *m_sorted[i]);
        if (all) return;  // the usual frame: nothing changed shape
    }
    // Canvases keep their order from frame to frame, save those that come and go: the previous
    // list is searched onwards from the last one found, then from its start.
    m_elementsNext.clear();
    // The new lists are built beside the old ones, because kept ranges are copied out of
    // m_elements. The swap at the end also lets both buffers keep their capacity for later frames.
    m_canvasElementsNext.clear();
    std::size_t cursor = 0;
    const std::size_t listed = m_canvasElements.size();
    for (UiCanvas* canvas : m_sorted) {
        const CanvasElements* kept = nullptr;
        for (std::size_t k = 0; k < listed; ++k) {
            // With A B C D listed and A C D wanted, A leaves the cursor at 1, C is found one step
            // on and D at once. The remainder wraps a cursor that has passed the end; with nothing
            // listed the loop does not run, so it never divides by zero.
            const std::size_t j = (cursor + k) % listed;
            if (m_canvasElements[j].canvas != canvas) continue;
            // A stale entry still moves the cursor but leaves kept null, so the canvas is walked
            // again.
            if (fresh(m_canvasElements[j], *canvas)) kept = &m_canvasElements[j];
            cursor = j + 1;
            break;
        }
        CanvasElements next{canvas,
                            canvas->GetInstanceId(),
                            canvas->Owner().TreeVersion(),
                            canvas->mode == UiCanvasMode::WorldSpace,
                            m_elementsNext.size(),
                            0};
        if (kept) {
            // The range can be copied to another offset unchanged, because parent indices inside
            // it are relative to the canvas.
            m_elementsNext.insert(
                m_elementsNext.end(), m_elements.begin() + static_cast<std::ptrdiff_t>(kept->first),
                m_elements.begin() + static_cast<std::ptrdiff_t>(kept->first + kept->count));
        } else {
            ++m_canvasWalks;
            Walk(canvas->Owner(), -1, next.first, m_elementsNext);
        }
        next.count = m_elementsNext.size() - next.first;
        m_canvasElementsNext.push_back(next);
    }
    m_elements.swap(m_elementsNext);
    m_canvasElements.swap(m_canvasElementsNext);
}

// Appends the object and then its children, depth first, so a later sibling covers an earlier one
// with its whole subtree. An inactive object ends the walk there and hides everything below it.
void UiSystem::Walk(SceneObject& object, int parent, std::size_t first, std::vector<Element>& out) {
    if (!object.ActiveInHierarchy()) return;
    Element e;
    e.object = &object;
    e.parent = parent;
    for (const auto& c : object.Components()) {
        Component* comp = c.get();
        const std::uint8_t kind = KindOf(comp->Type());
        if (kind == 0) continue;
        // The first component of each kind wins. Except for the portrait rectangle, it is taken
        // even when switched off, and the code that uses it checks its state where that matters.
        if ((kind & kRect) && !e.rect) e.rect = static_cast<UiRect*>(comp);
        if ((kind & kPortrait) && !e.portrait && comp->IsEnabled())
            e.portrait = static_cast<UiPortraitRect*>(comp);
        if ((kind & kImage) && !e.image) e.image = static_cast<UiImage*>(comp);
        if ((kind & kText) && !e.text) e.text = static_cast<UiText*>(comp);
        if ((kind & kButton) && !e.button) e.button = static_cast<UiButton*>(comp);
        if ((kind & kGroup) && !e.group) e.group = static_cast<UiCanvasGroup*>(comp);
        // Only the root's canvas is kept; an object with a nested canvas is placed like any other
        // element.
        if ((kind & kCanvas) && !e.canvas && parent < 0) e.canvas = static_cast<UiCanvas*>(comp);
    }
    // Taken before the push, so it is the index this element is about to get, counted from the
    // canvas's first one.
    const int index = static_cast<int>(out.size() - first);
    out.push_back(e);
    for (Transform* child : object.GetTransform().Children()) Walk(child->Owner(), index, first, out);
}

// Resolves the element's box against its parent's node, derives its drawing placement, then
// applies its canvas group. The parent's node must already be in m_nodes.
void UiSystem::Place(const Element& e, int parent, bool world) {
    SceneObject& object = *e.object;
    const UiRect* rect = e.rect;
    const UiPortraitRect* portrait = e.portrait;
    const UiCanvasGroup* group = e.group;
    const UiCanvas* canvas = e.canvas;
    // Made on the stack and copied in: value-initialising a node inside the vector clears it with
    // a string store, which costs more than the copy of its registers.
    Node n;
    n.object = &object;
    n.image = e.image;
    n.text = e.text;
    n.button = e.button;
    n.parent = parent;
    n.world = world;

    Vec2 pivot;  // in the layout space, where the element's own transform is anchored
    if (parent < 0) {
        if (!world) {
            const float s = canvas ? canvas->ScaleFor(m_screen) : 1.0f;
            // The root box is the screen in canvas units: 1920 x 1080 pixels at scale 2 give 960 x
            // 540, and frameScale turns them back into pixels.
            n.box = {{0, 0}, m_screen / s};
            n.frameScale = {s, s};
        } else {
            // The canvas object's origin is its rectangle's pivot.
            const Vec2 size = rect ? rect->size : (canvas ? canvas->referenceResolution : Vec2{});
            const Vec2 pv = rect ? rect->pivot : Vec2{0.5f, 0.5f};
            // Size (200, 100) with pivot (0.5, 0) gives a box from (-100, 0) to (100, 100), so the
            // pivot lies at (0, 0).
            n.box.min = {-size.x * pv.x, -size.y * pv.y};
            n.box.max = n.box.min + size;
        }
    } else {
        // This reference must not be used after the push_back at the end, which may move the
        // nodes.
        const Node& p = m_nodes[static_cast<std::size_t>(parent)];
        std::optional<UiRectValues> values;
        // The portrait values replace the UiRect's as a whole. With neither component the element
        // takes its parent's box and pivots about its centre.
        if (portrait && !world && UiPortraitRect::IsPortrait(m_screen))
            values = portrait->Values();
        else if (rect)
            values = rect->Values();
        n.box = values ? values->Resolve(p.box) : p.box;
        pivot = values ? values->PivotPoint(p.box) : n.box.Center();
        n.alpha = p.alpha;
        n.interactable = p.interactable;
        n.blocks = p.blocks;
        if (!world) {
            // The local scale scales the element and its children about its pivot.
            const Vec3 ls = object.GetTransform().LocalScale();
            n.frameScale = {p.frameScale.x * ls.x, p.frameScale.y * ls.y};
            // Shifts the origin so that the pivot keeps its screen position. With a parent frame
            // at origin 0 and scale 1, a pivot at 100 and local scale 0.5, the origin becomes 50,
            // and 50 + 0.5 * 100 is still 100.
            n.frameOrigin = p.frameOrigin + Vec2{p.frameScale.x * pivot.x * (1 - ls.x),
                                                 p.frameScale.y * pivot.y * (1 - ls.y)};
        }
    }

    n.place.width = n.box.Width();
    n.place.height = n.box.Height();
    if (!world) {
        const Vec2 o = n.frameOrigin + Vec2{n.frameScale.x * n.box.min.x, n.frameScale.y * n.box.min.y};
        n.place.origin = {o.x, o.y, 0};
        n.place.ux = {n.frameScale.x, 0, 0};
        n.place.uy = {0, n.frameScale.y, 0};
        n.screenBox =
            Normalized(o, o + Vec2{n.frameScale.x * n.place.width, n.frameScale.y * n.place.height});
    } else {
        const Transform& t = object.GetTransform();
        // The transform's origin stands for the pivot, so the corner is measured from there. A
        // root's box is already relative to its pivot.
        const Vec2 m = n.box.min - pivot;
        n.place.origin = t.TransformPoint({m.x, m.y, 0});
        // The difference between two transformed points one canvas unit apart gives an axis that
        // carries the transform's rotation and scale.
        n.place.ux = t.TransformPoint({m.x + 1, m.y, 0}) - n.place.origin;
        n.place.uy = t.TransformPoint({m.x, m.y + 1, 0}) - n.place.origin;
    }

    if (group && group->IsActiveAndEnabled()) {
        // The reset comes before the group's own values, so it discards what was inherited and
        // still applies this group's settings.
        if (group->ignoreParentGroups) {
            n.alpha = 1;
            n.interactable = true;
            n.blocks = true;
        }
        // Alphas multiply down the tree: 0.5 inside 0.5 gives 0.25. NaN counts as 0 and hides the
        // element.
        n.alpha *= std::isnan(group->alpha) ? 0.0f : math::Clamp01(group->alpha);
        n.interactable = n.interactable && group->interactable;
        n.blocks = n.blocks && group->blocksPointer;
    }
    m_nodes.push_back(n);
}

std::uint8_t UiSystem::KindOf(const TypeInfo& type) {
    // Type tests walk the base chain; a frame asks them for every component of every element,
    // so each type's answer is kept (a handful of types ever reach here).
    for (const auto& [t, kind] : m_kinds)
        if (t == &type) return kind;
    std::uint8_t kind = 0;
    if (type.IsA(UiRect::StaticType())) kind |= kRect;
    if (type.IsA(UiImage::StaticType())) kind |= kImage;
    if (type.IsA(UiText::StaticType())) kind |= kText;
    if (type.IsA(UiButton::StaticType())) kind |= kButton;
    if (type.IsA(UiCanvasGroup::StaticType())) kind |= kGroup;
    if (type.IsA(UiCanvas::StaticType())) kind |= kCanvas;
    if (type.IsA(UiPortraitRect::StaticType())) kind |= kPortrait;
    // Types with no interface kind are stored as 0 too, so they are not tested again either.
    m_kinds.emplace_back(&type, kind);
    return kind;
}

int UiSystem::NodeOf(const SceneObject& object) const {
    for (std::size_t i = 0; i < m_nodes.size(); ++i)
        if (m_nodes[i].object == &object) return static_cast<int>(i);
    // Objects that are inactive or outside the laid-out canvases have no node and end here.
    return -1;
}

std::optional<UiBox> UiSystem::ScreenRect(const SceneObject& element) {
    Layout();
    const int i = NodeOf(element);
    // World-space nodes never have their screenBox filled in, so there is no rectangle to give.
    if (i < 0 || m_nodes[static_cast<std::size_t>(i)].world) return std::nullopt;
    return m_nodes[static_cast<std::size_t>(i)].screenBox;
}

std::optional<UiPlacement> UiSystem::Placement(const SceneObject& element) {
    Layout();
    const int i = NodeOf(element);
    if (i < 0) return std::nullopt;
    return m_nodes[static_cast<std::size_t>(i)].place;
}

// --- hit tests and pointer events --------------------------------------------------------------

int UiSystem::HitNode(Vec2 point) const {
    // Later nodes are drawn over earlier ones, so the topmost is found first walking backwards.
    for (std::size_t i = m_nodes.size(); i-- > 0;) {
        const Node& n = m_nodes[i];
        if (n.world || !n.blocks) continue;
        // Alpha plays no part here: a fully transparent image with hitTarget on still catches the
        // pointer.
        const bool catches = (n.image && n.image->hitTarget && n.image->IsActiveAndEnabled()) ||
                             (n.text && n.text->hitTarget && n.text->IsActiveAndEnabled());
        if (catches && n.screenBox.Contains(point)) return static_cast<int>(i);
    }
    return -1;
}

UiButton* UiSystem::ButtonFor(int node) const {
    // Climbs from the hit element to the nearest active button, so a label inside a button presses
    // that button. Switched-off buttons are passed over.
    for (int i = node; i >= 0; i = m_nodes[static_cast<std::size_t>(i)].parent)
        if (UiButton* b = m_nodes[static_cast<std::size_t>(i)].button; b && b->IsActiveAndEnabled()) return b;
    return nullptr;
}

SceneObject* UiSystem::HitTest(Vec2 screenPoint) {
    Layout();
    const int i = HitNode(screenPoint);
    return i < 0 ? nullptr : m_nodes[static_cast<std::size_t>(i)].object;
}

bool UiSystem::IsPointerOverUi() {
    const Input& in = Input::Of(m_engine);
    return in.MousePresent() && HitTest(in.MousePosition()) != nullptr;
}

bool UiSystem::IsPointerOverUi(int fingerId) {
    const Touch* t = Input::Of(m_engine).FindTouch(fingerId);
    return t && HitTest(t->position) != nullptr;
}

bool UiSystem::IsPressed(const UiButton& button) const {
    // A press stays recorded when the pointer slides off the button, until that pointer is
    // released, cancelled or pressed again.
    return std::any_of(m_presses.begin(), m_presses.end(),
                       [&](const Press& p) { return p.button.Get() == &button; });
}

void UiSystem::PointerPressed(int pointer, Vec2 position) {
    std::erase_if(m_presses, [&](const Press& p) { return p.pointer == pointer; });  // a release we never saw
    const int hit = HitNode(position);
    UiButton* b = hit < 0 ? nullptr : ButtonFor(hit);
    // Nothing is recorded for a miss or an unusable button, so a button that becomes usable before
    // the release is not clicked.
    if (b && b->IsUsable()) m_presses.push_back({pointer, b});
}

void UiSystem::PointerReleased(int pointer, Vec2 position, std::vector<Ref<UiButton>>& clicks) {
    auto it = std::find_if(m_presses.begin(), m_presses.end(),
                           [&](const Press& p) { return p.pointer == pointer; });
    if (it == m_presses.end()) return;
    // Read before the erase, which invalidates the iterator. It is null when the button was
    // destroyed while held.
    UiButton* pressed = it->button.Get();
    m_presses.erase(it);
    if (!pressed) return;
    const int hit = HitNode(position);
    // Only the release point counts: sliding off the button and back on before letting go still
    // clicks.
    if (hit >= 0 && ButtonFor(hit) == pressed && pressed->IsUsable()) clicks.emplace_back(pressed);
}

void UiSystem::PointerCanceled(int pointer) {
    std::erase_if(m_presses, [&](const Press& p) { return p.pointer == pointer; });
}

void UiSystem::AfterPhysics() {
    const Input& in = Input::Of(m_engine);
    const bool mouse = in.MousePresent();
    const bool mouseDown = mouse && in.GetMouseButtonDown(0);
    const bool mouseUp = mouse && in.GetMouseButtonUp(0);
    bool events = mouseDown || mouseUp;
    for (const Touch& t : in.Touches())
        events = events || t.phase == TouchPhase::Began || t.phase == TouchPhase::Ended ||
                 t.phase == TouchPhase::Canceled;
    // Frames without a press, release or cancellation skip the layout.
    if (!events) return;

    Layout();
    m_clicks.clear();
    // The press is handled before the release, so a button pressed and released within one frame
    // is still clicked.
    if (mouseDown) PointerPressed(-1, in.MousePosition());
    if (mouseUp) PointerReleased(-1, in.MousePosition(), m_clicks);
    for (const Touch& t : in.Touches()) {
        switch (t.phase) {
            case TouchPhase::Began: PointerPressed(t.fingerId, t.position); break;
            case TouchPhase::Ended: PointerReleased(t.fingerId, t.position, m_clicks); break;
            case TouchPhase::Canceled: PointerCanceled(t.fingerId); break;
            default: break;
        }
    }
    // Raised last, so that what a click changes cannot alter the other pointers' answers. A
    // handler may switch another clicked button off or destroy it: that one is skipped.
    const std::vector<Ref<UiButton>> clicks = std::move(m_clicks);
    m_clicks.clear();
    for (const Ref<UiButton>& r : clicks)
        if (UiButton* b = r.Get(); b && b->IsUsable()) b->onClick.Invoke();
}

// --- drawing ----------------------------------------------------------------------------------

void UiSystem::ApplyTints() {
    // Nodes start white: every layout makes them afresh.
    for (Node& n : m_nodes) {
        UiButton* b = n.button;
        if (!b || !b->IsActiveAndEnabled()) continue;
        UiImage* target = b->TargetImage();
        if (!target) continue;
        // Disabled wins over pressed, so a button that becomes unusable while held shows its
        // disabled colour.
        const Color tint = !b->IsUsable()  ? b->disabledColor
                           : IsPressed(*b) ? b->pressedColor
                                           : b->normalColor;
        if (n.image == target) {
            n.tint = tint;
            continue;
        }
        for (Node& other : m_nodes)  // a button tinting an image elsewhere: rare, so searched
            if (other.image == target) other.tint = tint;
    }
}

const UiDrawList& UiSystem::BuildDrawList() {
    Layout();
    // Must follow Layout, which resets the tints, and come before the quads, which take their
    // colours from them.
    ApplyTints();
    m_drawList.Clear();
    std::vector<UiQuad>& quads = m_drawList.quads;
    for (const CanvasRange& r : m_ranges) {
        UiDrawBatch batch;
        batch.worldSpace = r.canvas->mode == UiCanvasMode::WorldSpace;
        batch.sortOrder = r.canvas->sortOrder;
        batch.firstQuad = quads.size();
        for (std::size_t i = r.first; i < r.first + r.count; ++i) {
            const Node& n = m_nodes[i];
            // Written as a negated comparison so that a NaN alpha is skipped as well.
            if (!(n.alpha > 0)) continue;
            if (n.image && n.image->IsActiveAndEnabled()) {
                Color c = n.image->color * n.tint;
                // An image alpha of 0.8 under a white tint and a group alpha of 0.5 is drawn at
                // 0.4.
                c.a *= n.alpha;
                if (c.a > 0) n.image->AppendQuads(n.place, c, quads);
            }
            // Text comes after the image of the same element and so covers it. It receives the
            // group alpha but not the button's tint.
            if (n.text && n.text->IsActiveAndEnabled()) n.text->AppendQuads(n.place, n.alpha, quads);
        }
        batch.quadCount = quads.size() - batch.firstQuad;
        // A canvas that produced no quads still gets its batch, with a count of 0.
        m_drawList.batches.push_back(batch);
    }
    return m_drawList;
}

void UiSystem::Render() {
    if (m_drawEveryFrame) BuildDrawList();
}

}  // namespace engine
