#pragma once
// Draws a primitive mesh (see Meshes.h) at its scene object's placement, in one colour.
#include <optional>
#include <string>

#include "platform/core/Core.h"
#include "platform/render/Meshes.h"

namespace engine {

class MeshRenderer : public Component {
    ENGINE_COMPONENT(MeshRenderer, Component)
public:
    std::string mesh = "cube";  // a primitive's name: cube, sphere, cylinder, cone, capsule, plane, quad
    Color color = Color::White();

    /// The primitive named by `mesh`, or null for an unknown name (warned about once when the
    /// renderer is enabled).
    const MeshData* Mesh() const;
    /// The primitive named by `mesh`, or nothing; the lookup is kept until `mesh` changes.
    std::optional<PrimitiveMesh> Kind() const {
        // Inline: the frame builder asks every renderer every frame, and the name rarely changes.
        if (m_kindKnown && m_kindName == mesh) return m_kind;
        return LookUpKind();
    }

    void OnEnable() override;
    void OnDisable() override;

    static void Describe(TypeBuilder<MeshRenderer>& t);

private:
    std::string m_warnedName;
    std::optional<PrimitiveMesh> LookUpKind() const;
    mutable std::string m_kindName;  // the name m_kind was looked up for
    mutable std::optional<PrimitiveMesh> m_kind;
    mutable bool m_kindKnown = false;
};

}  // namespace engine
