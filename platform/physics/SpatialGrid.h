#pragma once
// Internal to the physics module: the packed grid tables behind the pair search and sphere
// queries.
//
// Both tables are dense arrays of cells over the ground plane (x and z; y is not binned, the
// game's worlds are flat maps), rebuilt from scratch by a counting sort whenever what they hold
// changed: the entries of one cell are contiguous, and so are the cells of one row, so a search
// reads a few contiguous spans of one array instead of chasing per-cell lists.
//
// MovingTable (colliders with a body): each entry sits in exactly one cell, the one of its
// bounds' min corner, so nothing is met twice and no search needs marks. A search widens its
// range on the low side by the widest entry's extent (Reach()). Colliders wider than
// kMaxMovingWidth, or with bounds that are not finite, go in Big() instead.
//
// StillTable (colliders without a body): each entry sits in every cell its bounds cover, in
// two tables, triggers and solids. A search visits an entry only in the first cell its range
// shares with the entry's (the larger of the two low corners), so it meets it once. Colliders
// wider than kMaxStillSpan cells go in Big().
//
// Cell coordinates are clamped to the grid, which keeps them monotonic: whatever overlaps is
// still found, only entries far outside share the border cells.
#include <algorithm>
#include <bit>
#include <cstdint>
#include <vector>

#include "platform/core/Object.h"
#include "platform/math/Math.h"
#include "platform/physics/ShapeTests.h"

namespace engine {

class Collider;

struct TableEntry {
    Vec3 min, max;
    InstanceId bodyId = 0;
    int slot = -1;
    std::uint8_t flags = 0;
    std::uint8_t layer = 0;
};

/// A moving sphere (a, with b = a) or capsule (a to b) grown by `radius`, or `kind` Other for a
/// shape read in full: what the pair search reads of an entry beside it.
struct QueryShape {
    enum Kind : std::uint8_t { Sphere, Capsule, Other };
    Vec3 a, b;
    float radius = 0;
    Kind kind = Other;
};

/// A collider's compact record, kept per slot by the world: what the pair search and the
/// tables read of it (32 bytes).
struct SlotRecord {
    Vec3 min, max;           // bounds of the shape
    InstanceId bodyId = 0;   // 0: no body; colliders of one body never pair
    std::uint8_t flags = 0;  // the world's flags
    std::uint8_t layer = 0;  // 0..31, or 0xFF for a layer outside them
};

namespace grid_detail {

// The grid's geometry: origin, inverse cell size and counts per axis.
struct Frame {
    float ox = 0, oz = 0, inv = 0;
    int w = 1, h = 1;
    float lastX = 0, lastZ = 0;  // w - 1 and h - 1
    int CellX(float x) const { return Clamp((x - ox) * inv, lastX); }
    int CellZ(float z) const { return Clamp((z - oz) * inv, lastZ); }

private:
    // Without branches: the two selections are a maximum and a minimum of floats.
    static int Clamp(float c, float last) {
        c = c > 0 ? c : 0;  // NaN too
        c = c < last ? c : last;
        return static_cast<int>(c);
    }
};

/// A grid frame with cells of at least `cell` over [x0, x1] x [z0, z1], and at most about
/// `maxCells` cells (the cells grow when the area needs more).
Frame MakeFrame(float x0, float z0, float x1, float z1, float cell, long long maxCells);

}  // namespace grid_detail

/// The moving table's hits of one sphere query, noted by rank (an entry's place among the
/// entries in id order), so that they come out in id order without a sort. Taking them out
/// leaves it empty for the next query.
class RankedHits {
public:
    /// Room for the ranks of a table of `entries` entries.
    void Reserve(std::size_t entries);
    /// Notes the entry of `rank` when `hit` is 1 (0: nothing changes), without a branch.
    void Note(int rank, unsigned hit) {
        const auto word = static_cast<std::size_t>(rank) >> 6;
        m_bits[word] |= std::uint64_t{hit} << (rank & 63);
        m_summary[word >> 6] |= std::uint64_t{hit} << (word & 63);
        m_count += static_cast<int>(hit);
    }
    int Count() const { return m_count; }
    /// Writes byRank[rank] of the noted ranks in rank order to out[0] to out[Count() - 1]
    /// (`out` has room for Count() + 1) and empties.
    void TakeInto(Collider** out, Collider* const* byRank);
    /// Calls f(rank) in rank order and empties.
    template <class F>
    void Take(F&& f) {
        for (std::size_t s = 0; s < m_summary.size(); ++s) {
            for (std::uint64_t words = m_summary[s]; words; words &= words - 1) {
                const std::size_t w = s * 64 + static_cast<std::size_t>(std::countr_zero(words));
                for (std::uint64_t bits = m_bits[w]; bits; bits &= bits - 1)
                    f(static_cast<int>(w * 64 + static_cast<std::size_t>(std::countr_zero(bits))));
                m_bits[w] = 0;
            }
            m_summary[s] = 0;
        }
        m_count = 0;
    }

private:
    std::vector<std::uint64_t> m_bits;     // a bit per rank
    std::vector<std::uint64_t> m_summary;  // a bit per word of m_bits that has one set
    int m_count = 0;
};

class MovingTable {
public:
    static constexpr float kMaxMovingWidth = 4.0f;

    /// What the table takes of a slot besides its record, indexed by slot: the shape summary
    /// (its sphere and capsule fields, for the queries), the instance id and the collider.
    struct SlotData {
        const shape_tests::Geometry* geometry = nullptr;
        const InstanceId* ids = nullptr;
        Collider* const* colliders = nullptr;
    };
    /// Builds from the slots whose record's flags, masked by `pick`, equal `picked`, in one read
    /// of their records; `triggerFlag` is the flag of a trigger.
    void Build(const std::vector<SlotRecord>& records, const SlotData& slots, std::uint8_t pick,
               std::uint8_t picked, std::uint8_t triggerFlag);
    void Clear();

    const std::vector<TableEntry>& Entries() const { return m_entries; }
    /// The shape of Entries()[i].
    const QueryShape& ShapeAt(int i) const { return m_shapes[static_cast<std::size_t>(i)]; }
    const std::vector<TableEntry>& Big() const { return m_big; }
    /// An upper bound of every entry's width in x and in z.
    float Reach() const { return m_reach; }
    /// The instance id of the entry of a rank (its place among the entries in id order).
    InstanceId IdByRank(int rank) const { return m_idByRank[static_cast<std::size_t>(rank)]; }
    /// The colliders of the entries by rank.
    Collider* const* CollidersByRank() const { return m_colliderByRank.data(); }
    /// Takes the slot's entry, if it has one in the table, out of the queries' sight (SphereHits
    /// and IsOther skip it); Entries() and ForRange are left as they are, so the pair search
    /// needs a new build.
    void Hide(int slot);
    /// Some entry is of a shape that SphereHits leaves to the caller (IsOther).
    bool HasOthers() const { return m_others > 0; }
    bool IsOther(int i) const { return m_lanes.other[static_cast<std::size_t>(i)] != 0; }

    /// Calls visit(entry, index) for every entry whose bounds may overlap [min, max] in x and
    /// z: the entries of the cells their min corner could be in. Each entry at most once.
    template <class F>
    void ForRange(Vec3 min, Vec3 max, F&& visit) const {
        ForSpans(min, max, [&](int begin, int end) {
            for (int i = begin; i < end; ++i) visit(m_entries[static_cast<std::size_t>(i)], i);
        });
    }

    /// What a sphere query asks of the spheres and capsules.
    struct SphereQuery {
        Vec3 center;
        float radius = 0;
        std::uint32_t layers = ~0u;  // layer bits to take; ~0u takes entries on no layer too
        bool skipTriggers = false;
    };
    /// The sphere query over the entries that are spheres or capsules: every one that passes
    /// the filter, whose bounds meet the query's and whose shape touches the sphere (touching
    /// counts) is noted in `hits`. The same bounds and exact test, in the same floats, as a test
    /// of one entry at a time.
    void SphereHits(const SphereQuery& query, RankedHits& hits) const;

private:
    /// Calls visit(begin, end) for the spans of entries that ForRange visits, row by row.
    template <class F>
    void ForSpans(Vec3 min, Vec3 max, F&& visit) const {
        if (m_entries.empty()) return;
        const int x0 = m_frame.CellX(min.x - m_reach), x1 = m_frame.CellX(max.x);
        const int z0 = m_frame.CellZ(min.z - m_reach), z1 = m_frame.CellZ(max.z);
        for (int z = z0; z <= z1; ++z) {
            const int row = z * m_frame.w;
            visit(m_start[static_cast<std::size_t>(row + x0)],
                  m_start[static_cast<std::size_t>(row + x1 + 1)]);
        }
    }
    void RankById(const SlotData& slots);

    // What the queries read of the entries, one array per field in table order, so that they
    // test several entries at a time. Each array has kLanePad more elements than there are
    // entries, so that a group of lanes may be loaded from any entry; the padding's rank is the
    // entry count. Entries of other shapes have NaN ends (they fail every test) and `other` set.
    static constexpr std::size_t kLanePad = 3;
    struct Lanes {
        std::vector<float> ax, ay, az, bx, by, bz, radius;
        std::vector<std::uint32_t> layerBit;  // 1 << layer, 0 for no layer
        std::vector<std::uint32_t> trigger;   // all ones for a trigger
        std::vector<int> rank;                // the entry's place in id order
        std::vector<std::uint8_t> other;
    };

    grid_detail::Frame m_frame;
    float m_reach = 0;
    std::vector<int> m_start;  // per cell: its first entry; one more at the end
    std::vector<TableEntry> m_entries;
    std::vector<QueryShape> m_shapes;  // beside m_entries
    Lanes m_lanes;
    int m_others = 0;
    // The AND and the OR of the entries' layer bits and trigger masks.
    std::uint32_t m_layerAll = 0, m_layerAny = 0, m_triggerAll = 0, m_triggerAny = 0;
    std::vector<InstanceId> m_idByRank;
    std::vector<Collider*> m_colliderByRank;
    std::vector<TableEntry> m_big;
    std::size_t m_slotCount = 0;  // the slots of the last build
    std::vector<int> m_entryOf;   // per slot: its entry's index, or -1; made by the first Hide
    bool m_entryOfBuilt = false;
    std::vector<int> m_picked, m_cellOf;
    std::vector<std::uint64_t> m_rankKeys, m_rankScratch;  // scratch of the build
};

class StillTable {
public:
    /// Wider than this many cells in x or z: among the big ones.
    static constexpr float kMaxStillSpan = 8;

    void Build(const std::vector<TableEntry>& items, std::uint8_t triggerFlag);
    void Clear();

    const std::vector<TableEntry>& Big() const { return m_big; }
    std::size_t Size() const { return m_kinds[0].entries.size() + m_kinds[1].entries.size(); }

    /// Calls visit(entry) once for every entry of the chosen kinds (trigger, solid) whose cells
    /// meet those of [min, max] in x and z.
    template <class F>
    void ForRange(Vec3 min, Vec3 max, bool triggers, bool solids, F&& visit) const {
        const int x0 = m_frame.CellX(min.x), x1 = m_frame.CellX(max.x);
        const int z0 = m_frame.CellZ(min.z), z1 = m_frame.CellZ(max.z);
        const long long cells = static_cast<long long>(x1 - x0 + 1) * (z1 - z0 + 1);
        for (int k = 0; k < 2; ++k) {
            if (!(k == 1 ? triggers : solids)) continue;
            const Kind& kind = m_kinds[k];
            if (kind.entries.empty()) continue;
            if (cells > static_cast<long long>(kind.distinct.size())) {  // cheaper: every entry once
                for (const TableEntry& e : kind.distinct) visit(e);
                continue;
            }
            for (int z = z0; z <= z1; ++z)
                for (int x = x0; x <= x1; ++x) {
                    const std::size_t cell = static_cast<std::size_t>(z * m_frame.w + x);
                    const int end = kind.start[cell + 1];
                    for (int i = kind.start[cell]; i < end; ++i) {
                        const TableEntry& e = kind.entries[static_cast<std::size_t>(i)];
                        // Met in the first cell both ranges share: the range's own first row
                        // and column take every entry there, later ones only the entries that
                        // start in them.
                        if ((x != x0 && m_frame.CellX(e.min.x) != x) ||
                            (z != z0 && m_frame.CellZ(e.min.z) != z))
                            continue;
                        visit(e);
                    }
                }
        }
    }

private:
    grid_detail::Frame m_frame;
    struct Kind {
        std::vector<int> start;
        std::vector<TableEntry> entries;
        std::vector<TableEntry> distinct;  // each entry once
    };
    Kind m_kinds[2];  // [0] solids, [1] triggers
    std::vector<TableEntry> m_big;
    std::vector<int> m_fill;  // scratch of the build
};

}  // namespace engine
