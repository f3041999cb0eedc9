#include "platform/core/Transform.h"

#include <algorithm>

#include "platform/core/SceneObject.h"

namespace engine {

void Transform::MarkDirty(std::uint8_t what) {
    // Children are marked too: their world values derive from ours. Whatever changes here moves
    // their world position; a change of our rotation or scale changes theirs as well. A node
    // marked with all of `what` already has descendants marked with it (only UpdateWorld cleans
    // a node, and it cleans the ancestors first), and its version moved on since it was last
    // read (Version() cleans the node it reads), so the walk stops there: a bar moved every frame
    // and read by no one costs one test.
    if ((m_dirty & what) == what) return;
    if (!m_dirty) ++m_version;
    if ((what & kRotationScaleDirty) && !(m_dirty & kRotationScaleDirty)) ++m_rotationScaleVersion;
    m_dirty |= what;
    for (Transform* c : m_children) c->MarkDirty(what | kPositionDirty);
}

void Transform::UpdateWorld() const {
    if (!m_dirty) return;
    if (m_parent) {
        if (m_parent->m_dirty) m_parent->UpdateWorld();
        // A value not marked would come out as the same floats: what it is made from did not
        // change since it was made.
        if (m_dirty & kRotationScaleDirty) {
            m_worldRotation = (m_parent->m_worldRotation * m_localRotation).Normalized();
            m_worldScale = Vec3::Scale(m_parent->m_worldScale, m_localScale);
        }
        if (m_dirty & kPositionDirty)
            m_worldPosition =
                m_parent->m_worldPosition +
                m_parent->m_worldRotation * Vec3::Scale(m_parent->m_worldScale, m_localPosition);
    } else {
        // Unmarked world values of a root equal its local ones already.
        if (m_dirty & kRotationScaleDirty) {
            m_worldRotation = m_localRotation;
            m_worldScale = m_localScale;
        }
        if (m_dirty & kPositionDirty) m_worldPosition = m_localPosition;
    }
    m_dirty = 0;
}

void Transform::SetLocalPosition(Vec3 p) {
    m_localPosition = p;
    MarkDirty(kPositionDirty);
}

void Transform::SetLocalRotation(Quat r) {
    m_localRotation = r.Normalized();
    MarkDirty(kRotationScaleDirty);
}

void Transform::SetLocalScale(Vec3 s) {
    m_localScale = s;
    MarkDirty(kRotationScaleDirty);
}

void Transform::SetLocalPositionAndRotation(Vec3 p, Quat r) {
    m_localPosition = p;
    m_localRotation = r.Normalized();
    MarkDirty();
}

namespace {
// A zero scale axis has no inverse; 0 stands in so that the division brings no infinity into the
// local values.
Vec3 SafeDivide(Vec3 v, Vec3 s) {
    auto div = [](float a, float b) { return b == 0.0f ? 0.0f : a / b; };
    return {div(v.x, s.x), div(v.y, s.y), div(v.z, s.z)};
}
}  // namespace

void Transform::SetPosition(Vec3 p) {
    if (m_parent) {
        m_localPosition = m_parent->InverseTransformPoint(p);
    } else {
        m_localPosition = p;
    }
    MarkDirty(kPositionDirty);
}

void Transform::SetRotation(Quat r) {
    m_localRotation = m_parent ? (Quat::Inverse(m_parent->Rotation()) * r).Normalized() : r.Normalized();
    MarkDirty(kRotationScaleDirty);
}

void Transform::SetPositionAndRotation(Vec3 p, Quat r) {
    // Both local values come from the parent alone: one walk over the children marks both.
    if (m_parent) {
        m_localPosition = m_parent->InverseTransformPoint(p);
        m_localRotation = (Quat::Inverse(m_parent->Rotation()) * r).Normalized();
    } else {
        m_localPosition = p;
        m_localRotation = r.Normalized();
    }
    MarkDirty(kAllDirty);
}

void Transform::LookAt(Vec3 target, Vec3 up) {
    const Vec3 forward = (target - Position()).Normalized();
    if (forward == Vec3{}) return;
    SetRotation(Quat::LookRotationNormalized(forward, up));
}

Vec3 Transform::InverseTransformPoint(Vec3 world) const {
    UpdateWorld();
    return SafeDivide(Quat::Inverse(m_worldRotation) * (world - m_worldPosition), m_worldScale);
}

void Transform::SetParent(Transform* parent, bool keepWorld) {
    if (parent == m_parent) return;
    if (parent && (parent == this || parent->IsChildOf(*this))) return;
    Vec3 worldPos = Position();
    Quat worldRot = Rotation();
    Vec3 worldScale = LossyScale();
    m_owner->DetachFromParentList();
    m_parent = parent;
    s_parentChanges.fetch_add(1, std::memory_order_relaxed);
    m_owner->AttachToParentList();
    if (keepWorld) {
        if (m_parent) {
            m_localPosition = m_parent->InverseTransformPoint(worldPos);
            m_localRotation = (Quat::Inverse(m_parent->Rotation()) * worldRot).Normalized();
            m_localScale = SafeDivide(worldScale, m_parent->LossyScale());
        } else {
            m_localPosition = worldPos;
            m_localRotation = worldRot;
            m_localScale = worldScale;
        }
    }
    MarkDirty();
    m_owner->OnParentChanged();
}

int Transform::SiblingIndex() const {
    const std::vector<Transform*>* list = m_parent ? &m_parent->m_children : nullptr;
    if (!list) return m_owner->RootIndex();
    auto it = std::find(list->begin(), list->end(), this);
    return static_cast<int>(it - list->begin());
}

void Transform::SetSiblingIndex(int index) {
    if (!m_parent) return;
    auto& list = m_parent->m_children;
    list.erase(std::find(list.begin(), list.end(), this));
    index = std::clamp(index, 0, static_cast<int>(list.size()));
    list.insert(list.begin() + index, this);
    m_parent->Owner().TreeChanged();
}

Transform* Transform::Find(std::string_view path) const {
    const Transform* node = this;
    while (!path.empty() && node) {
        std::size_t slash = path.find('/');
        std::string_view name = path.substr(0, slash);
        const Transform* next = nullptr;
        // The first match wins and there is no backtracking: with two children named Arm, Arm/Hand
        // is looked up only under the first.
        for (Transform* c : node->m_children)
            if (c->m_owner->GetName() == name) {
                next = c;
                break;
            }
        node = next;
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    // An empty path leaves the search at this node, which counts as not found.
    return const_cast<Transform*>(node == this ? nullptr : node);
}

Transform* Transform::Root() {
    Transform* t = this;
    while (t->m_parent) t = t->m_parent;
    return t;
}

bool Transform::IsChildOf(const Transform& ancestor) const {
    for (const Transform* t = this; t; t = t->m_parent)
        if (t == &ancestor) return true;
    return false;
}

}  // namespace engine
