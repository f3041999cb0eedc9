#pragma once
// Primitive meshes (cube, sphere, cylinder, cone, capsule, plane, quad) as vertex and index
// data, ready for a GPU backend to upload. Built once on first use; safe from any thread.
//
// Sizes, in object space (y up, +z forward):
//   cube      1 × 1 × 1, centred
//   sphere    diameter 1, centred
//   cylinder  diameter 1, height 2 (y from -1 to 1)
//   cone      base diameter 1 at y = -0.5, apex at y = 0.5
//   capsule   diameter 1, height 2 (hemispheres centred at y = ±0.5)
//   plane     10 × 10 in the xz-plane, facing +y, 10 × 10 cells
//   quad      1 × 1 in the xy-plane, facing -z (towards a camera looking along +z)
// Triangles are index triples; for every triangle (a, b, c), cross(b - a, c - a) points to the
// front side, the side the vertex normals point to. Normals have unit length.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/math/Math.h"

namespace engine {

enum class PrimitiveMesh { Cube, Sphere, Cylinder, Cone, Capsule, Plane, Quad };

struct MeshVertex {
    Vec3 position;
    Vec3 normal;  // unit length
    Vec2 uv;      // [0, 1] texture coordinates
};

struct MeshData {
    std::string name;
    std::vector<MeshVertex> vertices;
    std::vector<std::uint32_t> indices;  // three per triangle
    Vec3 boundsMin;
    Vec3 boundsMax;

    std::size_t TriangleCount() const { return indices.size() / 3; }
};

/// The mesh of a primitive (built on first use, then shared).
const MeshData& GetPrimitiveMesh(PrimitiveMesh kind);
/// The primitive of a name ("cube", "sphere", ...; case-insensitive), or nothing.
std::optional<PrimitiveMesh> FindPrimitiveMesh(std::string_view name);
/// The lower-case name of a primitive.
const char* ToString(PrimitiveMesh kind);
/// "cube, sphere, cylinder, cone, capsule, plane, quad", for messages.
const std::string& PrimitiveMeshNames();

}  // namespace engine
