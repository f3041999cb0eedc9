/*
 * Owns the objects of the scene graph and takes their components from creation to deferred
 * destruction. Components wait on the activation queue until the outermost batch closes; the flush
 * then gives them their create and enable hooks and notes them for a start. RunPendingStarts runs
 * the start hooks and enters the components into the sorted frame and physics lists, which
 * RunFrameHooks and RunPhysicsHooks walk. Destroy only records a request, and FlushDestruction
 * carries it out. The queues and hook lists hold raw pointers, so outside the destructor a
 * component is taken out of them before it is freed; a new path that frees components must do the
 * same.
 */
#include "platform/core/World.h"

#include <algorithm>
#include <limits>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"

namespace engine {
namespace {

// Lower execution order goes first and the lower sequence number breaks ties: (order 0, seq 9)
// comes before (order 5, seq 2), which comes before (order 5, seq 7).
bool HookLess(const Component* a, const Component* b, int orderA, int orderB, std::uint64_t seqA,
              std::uint64_t seqB) {
    (void)a;
    (void)b;
    return orderA != orderB ? orderA < orderB : seqA < seqB;
}

// Sorts one batch of activations or starts. Ties go by instance id here, while the long-lived hook
// lists break them by m_sequence. Entries must not be null.
void SortByHookOrder(std::vector<Component*>& list) {
    std::stable_sort(list.begin(), list.end(), [](const Component* a, const Component* b) {
        int oa = a->Type().ExecutionOrder(), ob = b->Type().ExecutionOrder();
        return oa != ob ? oa < ob : a->GetInstanceId() < b->GetInstanceId();
    });
}

// Removes the first match and keeps the order of the rest; a value that is not in the list changes
// nothing.
void EraseValue(std::vector<SceneObject*>& list, SceneObject* value) {
    auto it = std::find(list.begin(), list.end(), value);
    if (it != list.end()) list.erase(it);
}

}  // namespace

World::World(Engine& engine) : m_engine(engine) {}

// Every component is marked destroyed before the first object is freed, so the mark is in place
// whatever order the objects go in.
World::~World() {
    // Engine shutdown: no hooks, just free everything. Children go with their roots.
    for (auto& o : m_objects)
        for (auto& c : o->m_components) c->m_destroyed = true;
    m_objects.clear();
}

// Takes ownership of the object. The index is read before the append, so it equals the slot the
// object lands in; FreeObject relies on it to remove the object without a search.
void World::Register(SceneObject& object) {
    object.m_storeIndex = m_objects.size();
    m_objects.emplace_back(&object);
    ++m_objectCount;
}

// A child of a template becomes a template itself, which is what makes FlushActivation pass over
// its components. The reference returned stays valid until the object is freed, because m_objects
// owns it through a pointer that may move while the object does not.
SceneObject& World::CreateObject(std::string name, Transform* parent) {
    bool isTemplate = parent && parent->Owner().IsTemplate();
    auto* o = new SceneObject(*this, std::move(name), isTemplate);
    Register(*o);
    o->m_transform.m_parent = parent;
    o->m_transform.m_dirty = Transform::kAllDirty;  // world values come from the parent, not the defaults
    o->AttachToParentList();
    o->m_inWorld = true;
    BeginBatch();
    o->RecomputeActive();
    EndBatch();
    return *o;
}

SceneObject& World::CreateTemplate(std::string name) {
    auto* o = new SceneObject(*this, std::move(name), true);
    Register(*o);
    o->AttachToParentList();
    o->m_inWorld = true;
    o->RecomputeActive();
    return *o;
}

// --- activation and hooks ------------------------------------------------------------------

void World::BeginBatch() { ++m_batchDepth; }

// Only the outermost close flushes: going from depth 2 to 1 does nothing, going from 1 to 0 runs
// the hooks. The flush itself runs at depth 0, so a hook that clones an object gets a nested
// flush, and the new object's creation hooks have run before Clone returns to it.
void World::EndBatch() {
    if (--m_batchDepth == 0) FlushActivation();
}

void World::QueueComponent(Component& c) { m_activationQueue.push_back(&c); }

// Queues the components of this one object; its children are not visited here.
void World::QueueActivation(SceneObject& root) {
    for (const auto& c : root.m_components) QueueComponent(*c);
}

void World::FlushActivation() {
    while (!m_activationQueue.empty()) {
        std::vector<Component*> batch;
        // The queue is emptied into a local batch before any hook runs, because hooks can queue
        // more components. Those land in the member queue and are taken by a nested flush or by
        // the next turn of the loop.
        batch.swap(m_activationQueue);
        SortByHookOrder(batch);
        for (Component* c : batch) {
            // Tested when the component's turn comes, not when it was queued, since an earlier
            // hook in the batch may have deactivated its object. A component skipped here is
            // dropped from the queue.
            if (c->m_destroyed || !c->m_owner->m_activeInHierarchy || c->m_owner->m_isTemplate) continue;
            if (!c->m_created) {
                // Set before the hook, so a nested flush that meets the same component cannot
                // create it twice.
                c->m_created = true;
                c->OnCreate();
            }
            // The create hook may have disabled the component or deactivated its object, so both
            // are checked again.
            if (c->m_enabled && c->m_owner->m_activeInHierarchy) NotifyEnable(*c);
        }
    }
}

// m_enableNotified keeps enable and disable hooks in pairs: repeated calls do nothing until
// NotifyDisable clears it. The flag changes before the hook runs, so a call from inside the hook
// is covered too.
void World::NotifyEnable(Component& c) {
    if (c.m_enableNotified || c.m_destroyed) return;
    c.m_enableNotified = true;
    c.OnEnable();
    // Checked after OnEnable, which may have changed these flags. m_pendingStart keeps a component
    // from being listed twice, and m_started limits it to one start in its life.
    if (!c.m_started && !c.m_pendingStart && !c.m_destroyed) {
        c.m_pendingStart = true;
        m_pendingStart.push_back(&c);
    }
}

// A component that was never told it is enabled gets no disable hook, for example one that was
// created while disabled.
void World::NotifyDisable(Component& c) {
    if (!c.m_enableNotified) return;
    c.m_enableNotified = false;
    c.OnDisable();
}

void World::Deactivate(SceneObject& root) {
    for (const auto& c : root.m_components) NotifyDisable(*c);
}

void World::RunPendingStarts() {
    // Start hooks may create components that start in this same pass; the bound only stops a
    // runaway chain of objects creating objects.
    for (int round = 0; round < 64 && !m_pendingStart.empty(); ++round) {
        std::vector<Component*> batch;
        batch.swap(m_pendingStart);
        SortByHookOrder(batch);
        // Cleared for the whole batch before the first start hook. If a hook disables a later
        // component and enables it again, NotifyEnable can then list it anew instead of taking it
        // for still pending; the m_started test below drops the extra entry if it has started
        // meanwhile.
        for (Component* c : batch) c->m_pendingStart = false;
        for (std::size_t i = 0; i < batch.size(); ++i) {
            Component* c = batch[i];
            if (c->m_destroyed || c->m_started) continue;
            // Nothing is lost by skipping: its pending flag is already cleared, so the next
            // NotifyEnable lists it again.
            if (!c->m_enableNotified) continue;  // starts when it is next enabled
            c->m_started = true;
            c->OnStart();
            // Joins the lists only after OnStart, so a component's frame and physics hooks never
            // run before its start hook.
            AddToHookLists(*c);
        }
    }
}

namespace {
struct HookSlot {
    int order;
    std::uint64_t seq;
};
HookSlot SlotOf(const Component& c, std::uint64_t seq) { return {c.Type().ExecutionOrder(), seq}; }
}  // namespace

void World::AddToHookLists(Component& c) {
    std::uint32_t mask = c.Type().HookMask();
    // Finds the place by binary search, so the list stays sorted without a full sort. With (order,
    // seq) entries (0,3), (5,1), (5,8), a component with (5,4) goes in at index 2, before (5,8).
    auto insert = [&](std::vector<Component*>& list) {
        HookSlot key = SlotOf(c, c.m_sequence);
        auto it =
            std::upper_bound(list.begin(), list.end(), key, [](const HookSlot& k, const Component* other) {
                if (!other) return false;
                HookSlot o = SlotOf(*other, other->m_sequence);
                return HookLess(nullptr, nullptr, k.order, o.order, k.seq, o.seq);
            });
        list.insert(it, &c);
    };
    // Emptied slots have no order to compare, so they are removed before the binary search, which
    // needs a sorted list.
    if (m_hookListsDirty) {
        std::erase(m_frameHooks, nullptr);
        std::erase(m_physicsHooks, nullptr);
        m_hookListsDirty = false;
    }
    if (mask & kHookFrame) insert(m_frameHooks);
    if (mask & kHookPhysics) insert(m_physicsHooks);
}

void World::RemoveFromHookLists(Component& c) {
    // Components enter the hook lists only when they start, so the search can be skipped for the
    // others.
    if (!c.m_started) return;
    std::uint32_t mask = c.Type().HookMask();
    // From the back: the components that go most often (projectiles, effects) started last.
    auto remove = [&](std::vector<Component*>& list) {
        auto it = std::find(list.rbegin(), list.rend(), &c);
        // The slot is emptied, not erased, so that the indices of a hook walk in progress do not
        // shift. The dirty flag has the empty slots removed later in one pass.
        if (it != list.rend()) {
            *it = nullptr;
            m_hookListsDirty = true;
        }
    };
    if (mask & kHookFrame) remove(m_frameHooks);
    if (mask & kHookPhysics) remove(m_physicsHooks);
}

void World::RunFrameHooks() {
    // The list only grows in start passes and only shrinks at destruction, so indices are stable.
    const std::size_t n = m_frameHooks.size();
    // Each slot is read when its turn comes, because an earlier hook in the same walk may have
    // emptied it or disabled its component.
    for (std::size_t i = 0; i < n; ++i) {
        Component* c = m_frameHooks[i];
        // A disabled component keeps its slot and is only passed over, so enabling it again needs
        // no new insertion and keeps its place in the order.
        if (c && c->m_enableNotified) c->OnFrame();
    }
}

void World::RunPhysicsHooks() {
    const std::size_t n = m_physicsHooks.size();
    for (std::size_t i = 0; i < n; ++i) {
        Component* c = m_physicsHooks[i];
        if (c && c->m_enableNotified) c->OnPhysics();
    }
}

// --- cloning -------------------------------------------------------------------------------

SceneObject& World::CloneTree(const SceneObject& src, Transform* parent, bool asTemplate, CloneMap& map,
                              std::vector<std::pair<const Component*, Component*>>& components) {
    // Builds the objects and components only; no component field but m_enabled is copied yet. The
    // map and the component list gather original and clone pairs, so the caller can copy fields
    // once every possible reference target exists.
    auto* o = new SceneObject(*this, src.m_name, asTemplate);
    Register(*o);
    map.Add(&src, o);
    o->m_tag = src.m_tag;
    o->m_layer = src.m_layer;
    o->m_activeSelf = src.m_activeSelf;
    o->m_transform.m_localPosition = src.m_transform.m_localPosition;
    o->m_transform.m_localRotation = src.m_transform.m_localRotation;
    o->m_transform.m_localScale = src.m_transform.m_localScale;
    o->m_transform.m_dirty = Transform::kAllDirty;
    // Only children are linked here. The root of the clone comes with a null parent, and the
    // caller places it, attaches it and sets m_inWorld.
    if (parent) {
        o->m_transform.m_parent = parent;
        parent->m_children.push_back(&o->m_transform);
        parent->Owner().TreeChanged();
        o->m_inWorld = true;
    }
    for (const auto& c : src.m_components) {
        std::unique_ptr<Object> made = c->Type().Create();
        if (!made) {
            log::Error("Clone of '" + src.m_name + "': component type " + c->Type().Name() +
                       " cannot be created");
            // The rest of the tree is still cloned, so the clone can end up with fewer components
            // than the original.
            continue;
        }
        auto* comp = static_cast<Component*>(made.release());
        comp->m_enabled = c->m_enabled;
        comp->m_owner = o;
        // Numbers are given to an object's components before those of its children, so at equal
        // execution order the frame and physics hooks of a cloned parent run first.
        comp->m_sequence = m_nextSequence++;
        o->m_components.emplace_back(comp);
        o->ComponentsChanged();
        map.Add(c.get(), comp);
        components.emplace_back(c.get(), comp);
    }
    for (Transform* child : src.m_transform.m_children)
        CloneTree(child->Owner(), &o->m_transform, asTemplate, map, components);
    return *o;
}

SceneObject& World::Clone(const SceneObject& original, const ClonePlacement& placement) {
    CloneMap map;
    std::vector<std::pair<const Component*, Component*>> components;
    // A clone placed under a template becomes part of that template (nested templates in files).
    bool asTemplate = placement.asTemplate || (placement.parent && placement.parent->Owner().IsTemplate());
    SceneObject& root = CloneTree(original, nullptr, asTemplate, map, components);
    root.m_name += kCloneSuffix;
    // Sorted once, after the last pair is added and before CopyFields is given the map. Copying in
    // a separate pass lets a field of the first component refer to one that was made last.
    map.Sort();
    for (auto& [src, dst] : components) {
        CopyFields(src->Type(), static_cast<Object*>(dst), static_cast<const Object*>(src), &map);
    }

    Transform& t = root.m_transform;
    const Transform& ot = original.m_transform;
    bool explicitPlacement = placement.position || placement.rotation;
    // With a parent and nothing else set, the local values copied by CloneTree apply under that
    // parent. Otherwise world values are used, and giving only a position still takes the rotation
    // from the original. For an unparented original at x = 2 and an unrotated, unscaled parent at
    // x = 10, the default puts the clone at world x = 12, while keepWorld leaves it at 2.
    if (placement.parent && !placement.keepWorld && !explicitPlacement) {
        t.m_parent = placement.parent;
    } else {
        // The clone has no parent at this point, so world values can be written straight into the
        // local fields.
        t.m_localPosition = placement.position.value_or(ot.Position());
        t.m_localRotation = placement.rotation.value_or(ot.Rotation()).Normalized();
        t.m_localScale = ot.LossyScale();
    }
    root.AttachToParentList();
    root.m_inWorld = true;
    // True only for the world placement case: the clone was attached as a root and is now moved
    // under its parent, which turns the world values into local ones.
    if (t.m_parent == nullptr && placement.parent) {
        t.MarkDirty();
        t.SetParent(placement.parent, true);  // keeps the world placement set above
    }
    t.MarkDirty();
    // The batch holds back the hooks until the whole tree is active, so they run sorted across all
    // its objects. Inside a caller's batch they wait for that one.
    BeginBatch();
    root.RecomputeActive();
    EndBatch();
    return root;
}

std::vector<SceneObject*> World::CloneForest(const std::vector<const SceneObject*>& roots) {
    CloneMap map;
    std::vector<std::pair<const Component*, Component*>> components;
    std::vector<SceneObject*> clones;
    // All roots share one map, which is how a reference from one tree into another finds its
    // clone.
    for (const SceneObject* r : roots) clones.push_back(&CloneTree(*r, nullptr, false, map, components));
    map.Sort();
    for (auto& [src, dst] : components)
        CopyFields(src->Type(), static_cast<Object*>(dst), static_cast<const Object*>(src), &map);
    // One batch around all the roots, so no creation hook runs before every clone is attached to
    // the scene.
    BeginBatch();
    for (SceneObject* c : clones) {
        c->m_transform.MarkDirty();
        c->AttachToParentList();
        c->m_inWorld = true;
        c->RecomputeActive();
    }
    EndBatch();
    return clones;
}

SceneObject& World::Clone(const SceneObject& original, Vec3 position, Quat rotation, Transform* parent) {
    // Position and rotation are both set, so they count as world values even when a parent is
    // given.
    ClonePlacement p;
    p.position = position;
    p.rotation = rotation;
    p.parent = parent;
    return Clone(original, p);
}

// --- destruction ---------------------------------------------------------------------------

void World::Destroy(SceneObject& object, float delay) {
    // Without a delay the due time is minus infinity, which is due at the next flush whatever the
    // clock says.
    double due =
        delay > 0 ? m_engine.GetTime().PreciseSinceStart() + delay : -std::numeric_limits<double>::infinity();
    if (delay <= 0) object.m_destroyRequested = true;
    // Each request gets its own entry. At time 10, delays of 2 and 0.5 give due times 12 and 10.5;
    // the first flush at or after 10.5 destroys the object, and the other entry is dropped once
    // its reference is empty.
    m_pendingDestroy.push_back({Ref<Object>(&object), due});
}

void World::Destroy(Component& component, float delay) {
    double due =
        delay > 0 ? m_engine.GetTime().PreciseSinceStart() + delay : -std::numeric_limits<double>::infinity();
    if (delay <= 0) component.m_destroyRequested = true;
    m_pendingDestroy.push_back({Ref<Object>(&component), due});
}

void World::FlushDestruction() {
    // Read once, so all rounds judge by the same time. Requests without a delay made by a hook are
    // due in the next round, up to the limit of 64; what is left then waits for the next flush.
    double now = m_engine.GetTime().PreciseSinceStart();
    // Destroy hooks may ask for more destruction; it is carried out in the same flush.
    for (int round = 0; round < 64; ++round) {
        std::vector<Ref<Object>> due;
        std::vector<PendingDestroy> keep;
        for (PendingDestroy& p : m_pendingDestroy) {
            if (p.dueTime <= now) {
                due.push_back(p.target);
            } else if (p.target) {
                keep.push_back(p);
            }
        }
        // Swapped before any hook runs, so requests made by hooks go into the list that the next
        // round reads.
        m_pendingDestroy.swap(keep);
        if (due.empty()) break;
        for (const Ref<Object>& r : due) {
            Object* o = r.Get();
            // An earlier entry of this round may have destroyed the target, as a parent does with
            // its children or a duplicate request does.
            if (!o) continue;
            if (o->Type().Category() == TypeCategory::SceneObject) {
                DestroyNow(static_cast<SceneObject&>(*o));
            } else if (o->Type().Category() == TypeCategory::Component) {
                DestroyComponentNow(static_cast<Component&>(*o), true);
            }
        }
    }
    if (m_hookListsDirty) {
        std::erase(m_frameHooks, nullptr);
        std::erase(m_physicsHooks, nullptr);
        m_hookListsDirty = false;
    }
}

namespace {
// Lists parents before their children, so callers that walk the result backwards free children
// first.
void CollectTree(SceneObject& o, std::vector<SceneObject*>& out) {
    out.push_back(&o);
    for (Transform* c : o.GetTransform().Children()) CollectTree(c->Owner(), out);
}
}  // namespace

void World::DestroyNow(SceneObject& object) {
    if (!object.m_inWorld) return;  // already going
    std::vector<SceneObject*> tree;
    CollectTree(object, tree);
    // The whole tree is marked before the first hook, so a hook that leads back to DestroyNow for
    // one of these objects returns at once instead of freeing it during the loops below.
    for (SceneObject* o : tree) {
        o->m_inWorld = false;
        o->m_destroyRequested = true;
    }
    // A disable hook may let a descendant go (re-parent it out of the tree, like a trail that
    // lingers after its projectile): that one is no longer part of this destruction.
    auto stillInTree = [&object](SceneObject* o) { return o->m_transform.IsChildOf(object.m_transform); };
    auto spareReleased = [&] {
        std::erase_if(tree, [&](SceneObject* o) {
            if (stillInTree(o)) return false;
            o->m_inWorld = true;
            o->m_destroyRequested = false;
            return true;
        });
    };
    // Disable hooks for the whole tree first, then destroy hooks: a destroy hook may still
    // read its siblings and children.
    for (SceneObject* o : tree) {
        if (!stillInTree(o)) continue;
        // Walked by index with the size read each time, because a hook may add a component and
        // make the list reallocate.
        for (std::size_t i = 0; i < o->m_components.size(); ++i) NotifyDisable(*o->m_components[i]);
    }
    spareReleased();
    for (SceneObject* o : tree) {
        for (std::size_t i = 0; i < o->m_components.size(); ++i) {
            Component& c = *o->m_components[i];
            if (c.m_destroyed) continue;
            // Set before the destroy hook, so DestroyComponentNow and NotifyEnable ignore this
            // component from here on.
            c.m_destroyed = true;
            c.StopAllRoutines();
            // Components that never became active had no create hook and so get no destroy hook.
            if (c.m_created) c.OnDestroy();
            c.StopAllRoutines();  // routines its destroy hook may have started
        }
    }
    spareReleased();
    Transform& t = object.m_transform;
    object.DetachFromParentList();
    t.m_parent = nullptr;
    // Free children first: their transforms point at their parents.
    for (auto it = tree.rbegin(); it != tree.rend(); ++it) FreeObject(**it);
}

void World::DestroyComponentNow(Component& c, bool detach) {
    if (c.m_destroyed) return;
    NotifyDisable(c);
    c.m_destroyed = true;
    c.StopAllRoutines();
    if (c.m_created) c.OnDestroy();
    c.StopAllRoutines();
    RemoveFromHookLists(c);
    // The start list and the activation queue would otherwise keep a pointer to freed memory.
    if (c.m_pendingStart) std::erase(m_pendingStart, &c);
    std::erase(m_activationQueue, &c);
    if (detach) {
        // Read before the erase, since erasing frees c and its m_owner can no longer be used
        // afterwards.
        SceneObject* owner = c.m_owner;
        auto& list = owner->m_components;
        auto it = std::find_if(list.begin(), list.end(), [&](const auto& p) { return p.get() == &c; });
        if (it != list.end()) list.erase(it);  // frees the component
        owner->ComponentsChanged();
    }
}

// Runs no hooks; callers have dealt with those. It clears each component's raw pointers from the
// lists first, then frees the components, then the object.
void World::FreeObject(SceneObject& object) {
    for (auto& c : object.m_components) {
        c->m_destroyed = true;
        RemoveFromHookLists(*c);
        if (c->m_pendingStart) std::erase(m_pendingStart, c.get());
        std::erase(m_activationQueue, c.get());
    }
    object.m_components.clear();
    object.m_transform.m_children.clear();
    std::size_t index = object.m_storeIndex;
    // The last object fills the gap, so removal does not shift the others. Freeing slot 1 of 5
    // moves the object from slot 4 to slot 1 and updates its m_storeIndex. The order of m_objects
    // therefore says nothing about creation order.
    if (index != m_objects.size() - 1) {
        std::swap(m_objects[index], m_objects.back());
        m_objects[index]->m_storeIndex = index;
    }
    m_objects.pop_back();  // deletes the object
    --m_objectCount;
}

void World::UnloadScene() {
    m_unloading = true;
    // Objects created by destroy hooks during the unload belong to the old scene and go too.
    for (int round = 0; round < 64 && !m_sceneRoots.empty(); ++round) {
        // Weak references: a destroy hook may take another root down with it.
        std::vector<Ref<SceneObject>> roots(m_sceneRoots.begin(), m_sceneRoots.end());
        for (const Ref<SceneObject>& r : roots) {
            if (SceneObject* o = r.Get()) DestroyNow(*o);
        }
    }
    m_unloading = false;
    if (m_hookListsDirty) {
        std::erase(m_frameHooks, nullptr);
        std::erase(m_physicsHooks, nullptr);
        m_hookListsDirty = false;
    }
}

void World::DestroyTemplate(SceneObject& root) {
    // Scene objects and templates already being freed are left alone. No hooks run, as templates
    // never receive them.
    if (!root.m_isTemplate || !root.m_inWorld) return;
    std::vector<SceneObject*> tree;
    CollectTree(root, tree);
    for (SceneObject* o : tree) o->m_inWorld = false;
    root.DetachFromParentList();
    root.m_transform.m_parent = nullptr;
    for (auto it = tree.rbegin(); it != tree.rend(); ++it) FreeObject(**it);
}

void World::KeepAcrossLoads(SceneObject& object) {
    // The whole tree is kept, even when called on a child. The root moves from one list to the
    // other, and since UnloadScene walks only m_sceneRoots, it survives; a second call changes
    // nothing.
    SceneObject& root = object.GetTransform().Root()->Owner();
    if (root.m_isTemplate || root.m_keptAcrossLoads) return;
    EraseValue(m_sceneRoots, &root);
    root.m_keptAcrossLoads = true;
    m_keptRoots.push_back(&root);
}

// --- lookups -------------------------------------------------------------------------------

std::vector<SceneObject*> World::Roots() const {
    // Returns a copy, so a walk over it is not disturbed when the root lists change.
    std::vector<SceneObject*> out = m_sceneRoots;
    out.insert(out.end(), m_keptRoots.begin(), m_keptRoots.end());
    return out;
}

SceneObject* World::Find(std::string_view name) const {
    // The root lists are walked in place (a lookup runs no hooks that could change them): every
    // enemy looks up its health bars' canvas as it starts.
    SceneObject* found = nullptr;
    // VisitTree cannot be stopped midway, so the first match is kept and later ones in the same
    // tree are ignored; the search ends after that root. Inactive objects are skipped with
    // everything below them.
    auto visit = [&](SceneObject& o) {
        if (!found && o.GetName() == name) found = &o;
    };
    for (const std::vector<SceneObject*>* roots : {&m_sceneRoots, &m_keptRoots})
        for (SceneObject* r : *roots) {
            VisitTree(*r, false, visit);
            if (found) return found;
        }
    return found;
}

std::vector<SceneObject*> World::FindAllWithTag(std::string_view tag) const {
    std::vector<SceneObject*> out;
    ForEachSceneObject(false, [&](SceneObject& o) {
        if (o.CompareTag(tag)) out.push_back(&o);
    });
    return out;
}

}  // namespace engine
