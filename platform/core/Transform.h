#pragma once
// Placement of a scene object: local position, rotation and scale under a parent.
// World values are cached and recomputed lazily after any change above or at this node.
#include <atomic>
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/math/Math.h"

namespace engine {

class SceneObject;

class Transform {
public:
    explicit Transform(SceneObject& owner) : m_owner(&owner) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    SceneObject& Owner() const { return *m_owner; }

    Vec3 LocalPosition() const { return m_localPosition; }
    Quat LocalRotation() const { return m_localRotation; }
    Vec3 LocalScale() const { return m_localScale; }
    void SetLocalPosition(Vec3 p);
    void SetLocalRotation(Quat r);
    void SetLocalScale(Vec3 s);
    void SetLocalPositionAndRotation(Vec3 p, Quat r);

    // The world getters are inline: colliders, renderers and game code read them every frame,
    // and after the first read of a frame they only return the cache.
    Vec3 Position() const {
        if (m_dirty) UpdateWorld();
        return m_worldPosition;
    }
    Quat Rotation() const {
        if (m_dirty) UpdateWorld();
        return m_worldRotation;
    }
    /// World scale as the product of the local scales up the chain (rotation ignored).
    Vec3 LossyScale() const {
        if (m_dirty) UpdateWorld();
        return m_worldScale;
    }
    void SetPosition(Vec3 p);
    void SetRotation(Quat r);
    void SetPositionAndRotation(Vec3 p, Quat r);

    /// Euler angles in degrees (x pitch, y yaw, z roll), see Math.h.
    Vec3 EulerAngles() const { return Rotation().EulerAngles(); }
    void SetEulerAngles(Vec3 degrees) { SetRotation(Quat::Euler(degrees)); }
    Vec3 LocalEulerAngles() const { return m_localRotation.EulerAngles(); }
    void SetLocalEulerAngles(Vec3 degrees) { SetLocalRotation(Quat::Euler(degrees)); }

    Vec3 Forward() const { return Rotation() * Vec3::Forward(); }
    Vec3 Up() const { return Rotation() * Vec3::Up(); }
    Vec3 Right() const { return Rotation() * Vec3::Right(); }
    /// Turns so that forward points along `direction` (world up as up).
    void SetForward(Vec3 direction) { SetRotation(Quat::LookRotation(direction, Vec3::Up())); }
    /// Turns so that forward points at `target`, with `up` as the up hint.
    void LookAt(Vec3 target, Vec3 up = Vec3::Up());
    /// Moves by `delta` in world space.
    void Translate(Vec3 delta) { SetPosition(Position() + delta); }
    /// Rotates by Euler angles about the local axes.
    void Rotate(Vec3 eulerDegrees) { SetLocalRotation(m_localRotation * Quat::Euler(eulerDegrees)); }

    Vec3 TransformPoint(Vec3 local) const {
        if (m_dirty) UpdateWorld();
        return m_worldPosition + m_worldRotation * Vec3::Scale(m_worldScale, local);
    }
    Vec3 InverseTransformPoint(Vec3 world) const;
    Vec3 TransformDirection(Vec3 local) const { return Rotation() * local; }
    Vec3 InverseTransformDirection(Vec3 world) const { return Quat::Inverse(Rotation()) * world; }

    Transform* Parent() const { return m_parent; }
    /// Re-parents (null: to the scene root). With `keepWorld` the world placement is kept and the
    /// local values change; without it the local values are kept. Refuses cycles.
    void SetParent(Transform* parent, bool keepWorld = true);
    int ChildCount() const { return static_cast<int>(m_children.size()); }
    Transform* GetChild(int index) const { return m_children[static_cast<std::size_t>(index)]; }
    const std::vector<Transform*>& Children() const { return m_children; }
    int SiblingIndex() const;
    void SetSiblingIndex(int index);
    /// Direct child by name, or a '/'-separated path of names below this node.
    Transform* Find(std::string_view path) const;
    Transform* Root();
    bool IsChildOf(const Transform& ancestor) const;

    /// Differs from every value read before whenever the world placement of this node changed
    /// since that read (for caches such as colliders). Reading it brings the world values up to
    /// date: a node moved twice between two reads may then count once (see MarkDirty).
    std::uint32_t Version() const {
        if (m_dirty) UpdateWorld();
        return m_version;
    }
    /// As Version(), for the world rotation and scale alone: differs from every value read before
    /// whenever either may have changed since that read (a move leaves it as it was).
    std::uint32_t RotationScaleVersion() const {
        if (m_dirty) UpdateWorld();
        return m_rotationScaleVersion;
    }
    /// Counts the re-parentings (SetParent) of every transform, in any world. A node's chain of
    /// parents changes only when it or an ancestor is re-parented, so while the count stands still
    /// no chain changed.
    static std::uint32_t ParentChanges() { return s_parentChanges.load(std::memory_order_relaxed); }

private:
    friend class SceneObject;
    friend class World;
    // What UpdateWorld has to recompute: the world position, or the world rotation and scale
    // (which a change of position above or here leaves as they are).
    enum Dirty : std::uint8_t { kPositionDirty = 1, kRotationScaleDirty = 2, kAllDirty = 3 };
    void MarkDirty(std::uint8_t what = kAllDirty);
    void UpdateWorld() const;

    // In the order of use: what a move, a read of the position and a child's update read first.
    Transform* m_parent = nullptr;
    mutable std::uint8_t m_dirty = 0;  // Dirty bits
    std::uint32_t m_version = 0;
    std::uint32_t m_rotationScaleVersion = 0;
    Vec3 m_localPosition;
    mutable Vec3 m_worldPosition;
    mutable Quat m_worldRotation;
    mutable Vec3 m_worldScale = Vec3::One();
    std::vector<Transform*> m_children;
    SceneObject* m_owner;
    Quat m_localRotation;
    Vec3 m_localScale = Vec3::One();
    static inline std::atomic<std::uint32_t> s_parentChanges{0};
};

}  // namespace engine
