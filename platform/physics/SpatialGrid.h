#pragma once
// Internal to the physics module: a hashed uniform grid of collider slots, the broadphase of
// the overlap pass and of sphere queries.
//
// The cells are columns over the ground plane (x and z; y is not binned), since the game's
// worlds are flat maps: tall colliders and queries then touch few cells.
// Each collider sits in every cell its bounds touch. Moving within its cells costs nothing;
// crossing into others moves it between cell lists. Colliders that would cover more than
// kMaxCells cells are kept in a separate list of large ones instead, which every search also
// looks at. Cells are never freed (an emptied cell is reused when something comes back).
//
// Each cell keeps its still slots (colliders without a body) before its moving ones, so that a
// search that can leave every still collider out (a query masked to layers no still collider
// is on) walks the moving part alone.
#include <cstdint>
#include <vector>

#include "platform/math/Math.h"

namespace engine {

class SpatialGrid {
public:
    struct Range {
        int x0 = 0, z0 = 0, x1 = -1, z1 = -1;  // inclusive; empty by default
        bool operator==(const Range&) const = default;
        long long Count() const { return static_cast<long long>(x1 - x0 + 1) * (z1 - z0 + 1); }
    };

    static constexpr float kCellSize = 2.0f;
    static constexpr long long kMaxCells = 64;
    static constexpr int kCoordLimit = (1 << 30) - 1;  // 31 bits per axis in a key

    /// The cells touched by the bounds; an empty range for bounds too large to bin.
    Range RangeOf(Vec3 min, Vec3 max) const;
    /// Whether RangeOf(min, max) is `r`, a non-empty range: a few comparisons instead of the
    /// cell arithmetic, for a collider that moved within its cells.
    static bool Holds(const Range& r, Vec3 min, Vec3 max) {
        return r.x0 <= r.x1 && r.z0 <= r.z1 && min.y <= max.y && InCell(min.x, r.x0) && InCell(min.z, r.z0) &&
               InCell(max.x, r.x1) && InCell(max.z, r.z1);
    }

    /// `still`: the slot goes before the moving ones of its cells.
    void Insert(int slot, const Range& r, bool still);
    void Remove(int slot, const Range& r);
    /// Moves a slot from the cells of `from` to those of `to` (either may be empty: large),
    /// keeping its part of the cells.
    void Move(int slot, const Range& from, const Range& to, bool still);

    /// Calls visit(slot) for every slot of every existing cell of `r`; with `movingOnly`, for
    /// the moving slots alone.
    template <class F>
    void ForEach(const Range& r, F&& visit, bool movingOnly = false) const {
        for (int x = r.x0; x <= r.x1; ++x)
            for (int z = r.z0; z <= r.z1; ++z) {
                const int cell = Find(Key(x, z));
                if (cell < 0) continue;
                const Cell& c = m_cells[static_cast<std::size_t>(cell)];
                for (std::size_t i = movingOnly ? c.still : 0; i < c.slots.size(); ++i) visit(c.slots[i]);
            }
    }
    /// Slots too large to bin.
    const std::vector<int>& Large() const { return m_large; }

private:
    // floor(v / kCellSize) == i for a cell coordinate i that RangeOf produced (an integer a float
    // holds, or a clamp limit, which fails here and takes the full computation).
    static bool InCell(float v, int i) {
        const float c = v * (1.0f / kCellSize);
        return c >= static_cast<float>(i) && c < static_cast<float>(i + 1);
    }
    // Inline: every search looks up each of its cells.
    static std::uint64_t Key(int x, int z) {
        auto part = [](int v) { return static_cast<std::uint64_t>(v + kCoordLimit + 1) & 0x7FFFFFFFu; };
        return ((part(x) << 31) | part(z)) + 1;
    }
    // Fibonacci hashing: the top bits of the product mix every bit of the key.
    static std::size_t HashSlot(std::uint64_t key, int bits) {
        return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> (64 - bits));
    }
    int Find(std::uint64_t key) const {
        if (m_keys.empty()) return -1;
        const std::size_t mask = m_keys.size() - 1;
        for (std::size_t i = HashSlot(key, m_bits);; i = (i + 1) & mask) {
            if (m_keys[i] == key) return m_cellOf[i];
            if (m_keys[i] == 0) return -1;
        }
    }
    int FindOrAdd(std::uint64_t key);
    void Grow();

    // Open addressing, linear probing; key 0 marks an empty entry (keys are stored plus one).
    std::vector<std::uint64_t> m_keys;
    std::vector<int> m_cellOf;
    std::size_t m_used = 0;
    int m_bits = 0;  // log2 of the table size
    struct Cell {
        std::vector<int> slots;  // the still ones first
        std::size_t still = 0;   // how many of them are still
    };
    static void AddTo(Cell& c, int slot, bool still);
    static void EraseFrom(Cell& c, int slot);
    std::vector<Cell> m_cells;
    std::vector<int> m_large;
};

}  // namespace engine
