/*
 * Checks the built-in primitive meshes that GetPrimitiveMesh hands out and the names that
 * FindPrimitiveMesh accepts. One test holds the kinds in kAll to the same rules for indices,
 * normals, texture coordinates and winding. The others pin exact counts and bounds, then the
 * geometry particular to single shapes. The tests share no state beyond the constant kAll, so they
 * can run in any order.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/render/Meshes.h"

using namespace engine;

namespace {

// The well-formedness loop and the name round trip cover just the kinds listed here, so a new kind
// has to be added by hand.
constexpr PrimitiveMesh kAll[] = {PrimitiveMesh::Cube, PrimitiveMesh::Sphere,  PrimitiveMesh::Cylinder,
                                  PrimitiveMesh::Cone, PrimitiveMesh::Capsule, PrimitiveMesh::Plane,
                                  PrimitiveMesh::Quad};

}  // namespace

TEST(PrimitiveMeshes, EveryMeshIsWellFormed) {
    for (PrimitiveMesh kind : kAll) {
        const MeshData& m = GetPrimitiveMesh(kind);
        SCOPED_TRACE(m.name);
        EXPECT_EQ(m.name, ToString(kind));
        ASSERT_FALSE(m.vertices.empty());
        // Stops the test here because the triangle loop reads i + 1 and i + 2, which would run
        // past the end if a remainder were left.
        ASSERT_EQ(m.indices.size() % 3, 0u);
        ASSERT_GT(m.TriangleCount(), 0u);
        for (const MeshVertex& v : m.vertices) {
            EXPECT_NEAR(v.normal.Length(), 1.0f, 1e-5f);
            EXPECT_GE(v.uv.x, 0.0f);
            EXPECT_LE(v.uv.x, 1.0f);
            EXPECT_GE(v.uv.y, 0.0f);
            EXPECT_LE(v.uv.y, 1.0f);
        }
        for (std::size_t i = 0; i < m.indices.size(); i += 3) {
            std::uint32_t a = m.indices[i], b = m.indices[i + 1], c = m.indices[i + 2];
            ASSERT_LT(a, m.vertices.size());
            ASSERT_LT(b, m.vertices.size());
            ASSERT_LT(c, m.vertices.size());
            Vec3 face = Vec3::Cross(m.vertices[b].position - m.vertices[a].position,
                                    m.vertices[c].position - m.vertices[a].position);
            // The cross product's length is twice the triangle's area, so it is zero when two
            // corners share a position, as can happen at a pole.
            EXPECT_GT(face.Length(), 0.0f) << "no zero-area triangles";
            Vec3 n = m.vertices[a].normal + m.vertices[b].normal + m.vertices[c].normal;
            // Swapping two indices negates the cross product, so a positive dot product ties the
            // winding to the side the normals point to.
            EXPECT_GT(Vec3::Dot(face, n), 0.0f) << "triangle " << i / 3 << " faces away from its normals";
        }
    }
}

TEST(PrimitiveMeshes, SizesAndCounts) {
    struct Case {
        PrimitiveMesh kind;
        Vec3 lo, hi;
        std::size_t vertices;
        std::size_t triangles;
    };
    // The counts are written as grids: 25 × 17 sphere vertices are 24 segments plus a repeated
    // seam column, over 16 bands. Two triangles per cell make 768, less 48 for the one triangle
    // each segment loses at either pole, which gives 720.
    const Case cases[] = {
        {PrimitiveMesh::Cube, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}, 24, 12},
        {PrimitiveMesh::Sphere, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}, 25 * 17, 24 * 2 * 16 - 48},
        {PrimitiveMesh::Cylinder, {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}, 25 * 2 + 2 * 26, 24 * 2 + 2 * 24},
        {PrimitiveMesh::Cone, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}, 25 * 2 + 26, 24 + 24},
        {PrimitiveMesh::Capsule, {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}, 25 * 18, 24 * 2 * 17 - 48},
        {PrimitiveMesh::Plane, {-5, 0, -5}, {5, 0, 5}, 121, 200},
        {PrimitiveMesh::Quad, {-0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, 4, 2},
    };
    for (const Case& c : cases) {
        const MeshData& m = GetPrimitiveMesh(c.kind);
        SCOPED_TRACE(m.name);
        EXPECT_EQ(m.vertices.size(), c.vertices);
        EXPECT_EQ(m.TriangleCount(), c.triangles);
        EXPECT_NEAR(m.boundsMin.x, c.lo.x, 1e-5f);
        EXPECT_NEAR(m.boundsMin.y, c.lo.y, 1e-5f);
        EXPECT_NEAR(m.boundsMin.z, c.lo.z, 1e-5f);
        EXPECT_NEAR(m.boundsMax.x, c.hi.x, 1e-5f);
        EXPECT_NEAR(m.boundsMax.y, c.hi.y, 1e-5f);
        EXPECT_NEAR(m.boundsMax.z, c.hi.z, 1e-5f);
    }
}

TEST(PrimitiveMeshes, SphereVerticesLieOnTheSurfaceWithRadialNormals) {
    for (const MeshVertex& v : GetPrimitiveMesh(PrimitiveMesh::Sphere).vertices) {
        EXPECT_NEAR(v.position.Length(), 0.5f, 1e-5f);
        // With a radius of 0.5, doubling the position gives a unit vector: (0.5, 0, 0) becomes (1,
        // 0, 0).
        EXPECT_NEAR(Vec3::Distance(v.normal, v.position * 2.0f), 0.0f, 1e-4f);
    }
}

TEST(PrimitiveMeshes, CapsuleVerticesAreHalfAUnitFromItsAxisSegment) {
    for (const MeshVertex& v : GetPrimitiveMesh(PrimitiveMesh::Capsule).vertices) {
        // On the straight side the clamp keeps the height, so the distance is the plain radius. At
        // the top, y = 1 clamps to 0.5 and again leaves 0.5.
        Vec3 nearest{0, math::Clamp(v.position.y, -0.5f, 0.5f), 0};
        EXPECT_NEAR(Vec3::Distance(v.position, nearest), 0.5f, 1e-5f);
    }
}

TEST(PrimitiveMeshes, PlaneFacesUpAndQuadFacesTheCamera) {
    for (const MeshVertex& v : GetPrimitiveMesh(PrimitiveMesh::Plane).vertices)
        EXPECT_EQ(v.normal, Vec3::Up());
    for (const MeshVertex& v : GetPrimitiveMesh(PrimitiveMesh::Quad).vertices)
        EXPECT_EQ(v.normal, Vec3::Back());
}

TEST(PrimitiveMeshes, NamesAreFoundWithoutRegardToCase) {
    EXPECT_EQ(FindPrimitiveMesh("cube"), PrimitiveMesh::Cube);
    EXPECT_EQ(FindPrimitiveMesh("Capsule"), PrimitiveMesh::Capsule);
    EXPECT_EQ(FindPrimitiveMesh("QUAD"), PrimitiveMesh::Quad);
    EXPECT_FALSE(FindPrimitiveMesh("cubes"));
    EXPECT_FALSE(FindPrimitiveMesh(""));
    for (PrimitiveMesh kind : kAll) EXPECT_EQ(FindPrimitiveMesh(ToString(kind)), kind);
    // Pins the order, the lower case and the separators of the list as well as the names.
    EXPECT_EQ(PrimitiveMeshNames(), "cube, sphere, cylinder, cone, capsule, plane, quad");
}
