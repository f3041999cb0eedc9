/*
 * Lists the enabled component with the render world and turns its mesh name into shared primitive
 * geometry. Mesh() asks Kind(), which reaches LookUpKind() only when the name differs from the
 * cached one, so the field can be changed at run time without notifying anyone.
 */
#include "platform/render/MeshRenderer.h"

#include "platform/render/RenderWorld.h"

namespace engine {

ENGINE_DEFINE_TYPE(MeshRenderer)

namespace {
std::string PathOf(const SceneObject& o) {
    std::string path = o.GetName();
    for (const Transform* p = o.GetTransform().Parent(); p; p = p->Parent())
        path = p->Owner().GetName() + "/" + path;
    return path;
}
}  // namespace

void MeshRenderer::Describe(TypeBuilder<MeshRenderer>& t) {
    t.Field("mesh", &MeshRenderer::mesh).Field("color", &MeshRenderer::color);
}

std::optional<PrimitiveMesh> MeshRenderer::LookUpKind() const {
    m_kind = FindPrimitiveMesh(mesh);
    m_kindName = mesh;
    // Set for a failed lookup too, so an unknown name is not searched for again on every call.
    m_kindKnown = true;
    return m_kind;
}

const MeshData* MeshRenderer::Mesh() const {
    auto kind = Kind();
    return kind ? &GetPrimitiveMesh(*kind) : nullptr;
}

void MeshRenderer::OnEnable() {
    Owner().GetWorld().GetEngine().Module<RenderWorld>().Add(*this);
    if (!FindPrimitiveMesh(mesh) && m_warnedName != mesh) {
        m_warnedName = mesh;
        log::Warning("MeshRenderer on '" + PathOf(Owner()) + "': field 'mesh' names no primitive mesh ('" +
                     mesh + "'; expected one of " + PrimitiveMeshNames() + "); nothing is drawn");
    }
}

void MeshRenderer::OnDisable() {
    // Without a render world there is no list to leave.
    if (RenderWorld* rw = Owner().GetWorld().GetEngine().FindModule<RenderWorld>()) rw->Remove(*this);
}

}  // namespace engine
