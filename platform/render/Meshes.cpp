/*
 * Generates the primitive meshes as vertices and index triples. Each shape function feeds a
 * Builder, which normalizes normals, turns every triangle to the side its normals point to, and
 * computes the bounds at the end. GetPrimitiveMesh keeps each result in a function-local static,
 * so callers share one copy. Names and enum values are converted through one table that has to
 * stay in enum order.
 */
#include "platform/render/Meshes.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>

namespace engine {
namespace {

constexpr int kSegments = 24;  // around the y axis
constexpr int kRings = 16;     // pole to pole (even, so that a capsule splits at its equator)

// Collects one mesh. Vertices go in before the triangles that use them, because Triangle reads
// their positions and normals. Finish moves the mesh out, so it has to be the last call.
class Builder {
public:
    explicit Builder(std::string name) { m_mesh.name = std::move(name); }

    // Returns the new vertex's index. Equal positions are not merged: a cube corner needs three
    // vertices, one for each face normal.
    std::uint32_t Add(Vec3 p, Vec3 n, Vec2 uv) {
        m_mesh.vertices.push_back({p, n.Normalized(), uv});
        return static_cast<std::uint32_t>(m_mesh.vertices.size() - 1);
    }

    /// Adds a triangle facing the side its vertex normals point to; zero-area ones are dropped
    /// (the collapsed corners at poles and apexes).
    void Triangle(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
        const auto& v = m_mesh.vertices;
        Vec3 face = Vec3::Cross(v[b].position - v[a].position, v[c].position - v[a].position);
        // The cross product is twice the triangle's area long, so this drops areas below 5e-7.
        if (face.SqrLength() < 1e-12f) return;
        // Swapping two corners reverses the cross product, so shape code may list corners in
        // either direction as long as the normals are right.
        if (Vec3::Dot(face, v[a].normal + v[b].normal + v[c].normal) < 0) std::swap(b, c);
        m_mesh.indices.insert(m_mesh.indices.end(), {a, b, c});
    }

    /// A quad given by its corners in order around it.
    void Quad(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d) {
        // Both halves share the diagonal a-c. Where two neighbouring corners coincide, as at a
        // pole, one half has no area and is dropped, and the other fills the gap.
        Triangle(a, b, c);
        Triangle(a, c, d);
    }

    MeshData Finish() {
        // The box starts inside out, so the first vertex sets both corners.
        Vec3 lo{1e30f, 1e30f, 1e30f}, hi{-1e30f, -1e30f, -1e30f};
        for (const MeshVertex& v : m_mesh.vertices) {
            lo = {std::min(lo.x, v.position.x), std::min(lo.y, v.position.y), std::min(lo.z, v.position.z)};
            hi = {std::max(hi.x, v.position.x), std::max(hi.y, v.position.y), std::max(hi.z, v.position.z)};
        }
        m_mesh.boundsMin = lo;
        m_mesh.boundsMax = hi;
        return std::move(m_mesh);
    }

private:
    MeshData m_mesh;
};

// Column 6 of 24 is a quarter turn, on +z. Column 24 comes back to column 0's place but has u = 1
// instead of 0, which is why the round shapes add one column more than they have segments.
float Angle(int j) { return 2 * math::kPi * static_cast<float>(j) / kSegments; }
float U(int j) { return static_cast<float>(j) / kSegments; }

MeshData Cube() {
    Builder b("cube");
    // n points outward; u and v span the face and are the directions in which its texture
    // coordinates grow.
    struct Face {
        Vec3 n, u, v;
    };
    const std::array<Face, 6> faces{{{{1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
                                     {{-1, 0, 0}, {0, 0, -1}, {0, 1, 0}},
                                     {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}},
                                     {{0, -1, 0}, {1, 0, 0}, {0, 0, -1}},
                                     {{0, 0, 1}, {-1, 0, 0}, {0, 1, 0}},
                                     {{0, 0, -1}, {1, 0, 0}, {0, 1, 0}}}};
    for (const Face& f : faces) {
        // For the first face c is (0.5, 0, 0), and its corner i0 is (0.5, -0.5, -0.5).
        Vec3 c = f.n * 0.5f;
        std::uint32_t i0 = b.Add(c - f.u * 0.5f - f.v * 0.5f, f.n, {0, 0});
        std::uint32_t i1 = b.Add(c + f.u * 0.5f - f.v * 0.5f, f.n, {1, 0});
        std::uint32_t i2 = b.Add(c + f.u * 0.5f + f.v * 0.5f, f.n, {1, 1});
        std::uint32_t i3 = b.Add(c - f.u * 0.5f + f.v * 0.5f, f.n, {0, 1});
        b.Quad(i0, i1, i2, i3);
    }
    return b.Finish();
}

/// A sphere of `radius`; with `halfHeight` > 0 its two halves are moved apart by that much
/// each, joined by a cylinder: a capsule.
MeshData Rounded(const char* name, float radius, float halfHeight) {
    Builder b(name);
    struct Row {
        float theta;  // from the +y pole
        float offset;
    };
    // Rows run from the +y pole to the -y pole: 17 for a sphere, 18 for a capsule, whose equator
    // appears twice with the same normals but different heights.
    std::vector<Row> rows;
    for (int i = 0; i <= kRings; ++i) {
        float theta = math::kPi * static_cast<float>(i) / kRings;
        if (halfHeight > 0 && i == kRings / 2) {
            rows.push_back({theta, halfHeight});  // the equator twice: the cylinder between them
            rows.push_back({theta, -halfHeight});
            continue;
        }
        rows.push_back({theta, halfHeight > 0 ? (i < kRings / 2 ? halfHeight : -halfHeight) : 0.0f});
    }
    const int perRow = kSegments + 1;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        float s = std::sin(rows[r].theta), c = std::cos(rows[r].theta);
        // The poles are set exactly, since the sine of a rounded pi is not quite zero. All columns
        // of a pole row then share one position.
        if (r == 0) s = 0, c = 1;
        if (r == rows.size() - 1) s = 0, c = -1;
        for (int j = 0; j <= kSegments; ++j) {
            Vec3 n{s * std::cos(Angle(j)), c, s * std::sin(Angle(j))};
            Vec3 p = n * radius + Vec3{0, rows[r].offset, 0};
            // v falls by the same amount per row, whatever the distance between rows, so a
            // capsule's straight part takes one of 17 steps.
            b.Add(p, n, {U(j), 1 - static_cast<float>(r) / static_cast<float>(rows.size() - 1)});
        }
    }
    for (std::size_t r = 0; r + 1 < rows.size(); ++r)
        for (int j = 0; j < kSegments; ++j) {
            // Rows were added one after another, 25 vertices each, so row 2, column 3 is index 53.
            auto at = [&](std::size_t row, int col) {
                return static_cast<std::uint32_t>(row * perRow + col);
            };
            b.Quad(at(r, j), at(r, j + 1), at(r + 1, j + 1), at(r + 1, j));
        }
    return b.Finish();
}

// Adds a disc as a fan around a centre vertex. The rim gets vertices of its own, because those of
// the side have the same positions but sideways normals. The normal alone decides which way the
// disc faces.
void Cap(Builder& b, float y, float radius, Vec3 normal) {
    std::uint32_t centre = b.Add({0, y, 0}, normal, {0.5f, 0.5f});
    std::uint32_t first = 0;
    for (int j = 0; j <= kSegments; ++j) {
        float cs = std::cos(Angle(j)), sn = std::sin(Angle(j));
        std::uint32_t i = b.Add({cs * radius, y, sn * radius}, normal, {0.5f + cs * 0.5f, 0.5f + sn * 0.5f});
        if (j == 0) first = i;
    }
    for (int j = 0; j < kSegments; ++j) b.Triangle(centre, first + j, first + j + 1);
}

MeshData Cylinder() {
    Builder b("cylinder");
    const float r = 0.5f;
    std::uint32_t bottom = 0, top = 0;
    for (int j = 0; j <= kSegments; ++j) {
        Vec3 n{std::cos(Angle(j)), 0, std::sin(Angle(j))};
        std::uint32_t lo = b.Add(n * r + Vec3{0, -1, 0}, n, {U(j), 0});
        std::uint32_t hi = b.Add(n * r + Vec3{0, 1, 0}, n, {U(j), 1});
        if (j == 0) bottom = lo, top = hi;
    }
    for (int j = 0; j < kSegments; ++j) {
        // Each column added its lower vertex, then its upper one, so neighbouring columns are two
        // indices apart: for j = 3, lo is 6 and hi is 7.
        std::uint32_t lo = bottom + 2 * j, hi = top + 2 * j;
        b.Quad(lo, lo + 2, hi + 2, hi);
    }
    Cap(b, 1, r, Vec3::Up());
    Cap(b, -1, r, Vec3::Down());
    return b.Finish();
}

MeshData Cone() {
    Builder b("cone");
    const float r = 0.5f, h = 1.0f;
    std::uint32_t first = 0;
    for (int j = 0; j <= kSegments; ++j) {
        float cs = std::cos(Angle(j)), sn = std::sin(Angle(j));
        // Within a column's plane the side runs along (-r, h), whose dot product with (h, r) is
        // zero. Here that gives about (0.894, 0.447) after normalizing.
        Vec3 n = Vec3{cs * h, r, sn * h}.Normalized();  // perpendicular to the slanted side
        std::uint32_t base = b.Add({cs * r, -h / 2, sn * r}, n, {U(j), 0});
        // The apex is repeated for every column, so that each copy can carry that column's normal
        // and u.
        b.Add({0, h / 2, 0}, n, {U(j), 1});
        if (j == 0) first = base;
    }
    for (int j = 0; j < kSegments; ++j) {
        std::uint32_t base = first + 2 * j;
        // One triangle per segment is enough: the second would have two corners at the apex and no
        // area.
        b.Triangle(base, base + 2, base + 3);
    }
    Cap(b, -h / 2, r, Vec3::Down());
    return b.Finish();
}

MeshData Plane() {
    Builder b("plane");
    const int cells = 10;
    for (int z = 0; z <= cells; ++z)
        for (int x = 0; x <= cells; ++x)
            b.Add({-5.0f + x, 0, -5.0f + z}, Vec3::Up(),
                  {static_cast<float>(x) / cells, static_cast<float>(z) / cells});
    for (int z = 0; z < cells; ++z)
        for (int x = 0; x < cells; ++x) {
            // x runs fastest over 11 vertices per line, so the vertex at x = 2, z = 1 is index 13.
            auto at = [&](int cx, int cz) { return static_cast<std::uint32_t>(cz * (cells + 1) + cx); };
            b.Quad(at(x, z), at(x + 1, z), at(x + 1, z + 1), at(x, z + 1));
        }
    return b.Finish();
}

MeshData Quad() {
    Builder b("quad");
    // This normal, not the corner order below, decides which side is the front.
    Vec3 n = Vec3::Back();
    std::uint32_t a = b.Add({-0.5f, -0.5f, 0}, n, {0, 0});
    std::uint32_t c = b.Add({0.5f, -0.5f, 0}, n, {1, 0});
    std::uint32_t d = b.Add({0.5f, 0.5f, 0}, n, {1, 1});
    std::uint32_t e = b.Add({-0.5f, 0.5f, 0}, n, {0, 1});
    b.Quad(a, c, d, e);
    return b.Finish();
}

// Indexed by the enum's values, so the order has to match PrimitiveMesh. Entries have to be lower
// case, because FindPrimitiveMesh lowers only the name it is given.
constexpr std::array<const char*, 7> kNames{"cube", "sphere", "cylinder", "cone", "capsule", "plane", "quad"};

}  // namespace

const MeshData& GetPrimitiveMesh(PrimitiveMesh kind) {
    // Function-local statics: built once, thread-safe, on first use.
    switch (kind) {
        case PrimitiveMesh::Cube: {
            static const MeshData m = Cube();
            return m;
        }
        case PrimitiveMesh::Sphere: {
            static const MeshData m = Rounded("sphere", 0.5f, 0);
            return m;
        }
        case PrimitiveMesh::Cylinder: {
            static const MeshData m = Cylinder();
            return m;
        }
        case PrimitiveMesh::Cone: {
            static const MeshData m = Cone();
            return m;
        }
        case PrimitiveMesh::Capsule: {
            static const MeshData m = Rounded("capsule", 0.5f, 0.5f);
            return m;
        }
        case PrimitiveMesh::Plane: {
            static const MeshData m = Plane();
            return m;
        }
        case PrimitiveMesh::Quad: break;
    }
    // Reached for Quad, and also for a value outside the enum, so a valid mesh is returned in
    // either case.
    static const MeshData quad = Quad();
    return quad;
}

std::optional<PrimitiveMesh> FindPrimitiveMesh(std::string_view name) {
    for (std::size_t i = 0; i < kNames.size(); ++i) {
        std::string_view candidate = kNames[i];
        // Equal lengths keep the comparison inside the candidate and stop a prefix such as "cub"
        // from matching.
        if (candidate.size() != name.size()) continue;
        bool same = std::equal(name.begin(), name.end(), candidate.begin(), [](char a, char b) {
            return std::tolower(static_cast<unsigned char>(a)) == b;
        });
        if (same) return static_cast<PrimitiveMesh>(i);
    }
    return std::nullopt;
}

// The value indexes the table directly, so it has to be one of the enumerators.
const char* ToString(PrimitiveMesh kind) { return kNames[static_cast<std::size_t>(kind)]; }

const std::string& PrimitiveMeshNames() {
    static const std::string names = [] {
        std::string s;
        for (const char* n : kNames) s += (s.empty() ? "" : ", ") + std::string(n);
        return s;
    }();
    return names;
}

}  // namespace engine
