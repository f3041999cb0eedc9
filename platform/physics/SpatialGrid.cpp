/*
 * Keeps collider slots in a hashed grid over x and z, so that neighbours can be found by cell.
 * RangeOf turns bounds into a cell range, and Insert, Remove and Move list the slot in each cell
 * of it, or in m_large when the range is empty. Cells live in m_cells and are found through an
 * open-addressed table of keys and indices. Callers must hand Remove and Move the very range the
 * slot was last placed with.
 */
#include "platform/physics/SpatialGrid.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

int CellCoord(float v) {
    // floor(v / kCellSize) clamped to the key's range; NaN counts as very negative. Written
    // without floor() and isfinite(): this runs for every moved collider and every query.
    constexpr int kCoordLimit = SpatialGrid::kCoordLimit;
    constexpr float kLimit = static_cast<float>(kCoordLimit);
    const float c = v * (1.0f / SpatialGrid::kCellSize);
    // Both limits are checked before the cast, since converting a float outside int's range is
    // undefined.
    if (!(c > -kLimit)) return -kCoordLimit;
    if (c >= kLimit) return kCoordLimit;
    const int i = static_cast<int>(c);  // towards zero
    // The cast cuts towards zero, so negative fractions need one less: -2.3 becomes -2 and then
    // -3, while -2.0 stays -2.
    return c < static_cast<float>(i) ? i - 1 : i;
}

void EraseSlot(std::vector<int>& list, int slot) {
    auto it = std::find(list.begin(), list.end(), slot);
    if (it == list.end()) return;
    *it = list.back();
    list.pop_back();
}

bool Inside(const SpatialGrid::Range& r, int x, int z) {
    return x >= r.x0 && x <= r.x1 && z >= r.z0 && z <= r.z1;
}

}  // namespace

SpatialGrid::Range SpatialGrid::RangeOf(Vec3 min, Vec3 max) const {
    // Height is used only for this check, which also catches NaN in y; such bounds go among the
    // large ones.
    if (!(min.y <= max.y)) return Range{};
    Range r{CellCoord(min.x), CellCoord(min.z), CellCoord(max.x), CellCoord(max.z)};
    if (r.x1 < r.x0 || r.z1 < r.z0 || r.Count() > kMaxCells) return Range{};
    return r;
}

// Still slots come first in a cell, c.still of them. Adding still slot 5 to [4, 7 | 9] appends it
// and swaps it with 9, giving [4, 7, 5 | 9].
void SpatialGrid::AddTo(Cell& c, int slot, bool still) {
    c.slots.push_back(slot);
    if (!still) return;
    std::swap(c.slots[c.still], c.slots.back());
    ++c.still;
}

// Removing 4 from [4, 7, 5 | 9] swaps it with 5, the last still slot, then with 9, and drops it:
// [5, 7 | 9]. Order within each part is not kept.
void SpatialGrid::EraseFrom(Cell& c, int slot) {
    auto it = std::find(c.slots.begin(), c.slots.end(), slot);
    if (it == c.slots.end()) return;
    auto i = static_cast<std::size_t>(it - c.slots.begin());
    if (i < c.still) {  // close the gap in the still part, then move it to the moving part's end
        --c.still;
        std::swap(c.slots[i], c.slots[c.still]);
        i = c.still;
    }
    std::swap(c.slots[i], c.slots.back());
    c.slots.pop_back();
}

int SpatialGrid::FindOrAdd(std::uint64_t key) {
    // The table stays at most half full, so the probe below is sure to meet a free entry. Growing
    // must come before mask is taken, as it changes the size.
    if ((m_used + 1) * 2 > m_keys.size()) Grow();
    const std::size_t mask = m_keys.size() - 1;
    for (std::size_t i = HashSlot(key, m_bits);; i = (i + 1) & mask) {
        if (m_keys[i] == key) return m_cellOf[i];
        // Key 0 marks a free entry, so no cell's key may be 0.
        if (m_keys[i] == 0) {
            m_keys[i] = key;
            m_cellOf[i] = static_cast<int>(m_cells.size());
            m_cells.emplace_back();
            ++m_used;
            return m_cellOf[i];
        }
    }
}

void SpatialGrid::Grow() {
    // Sizes are powers of two, from 64 up, because probing wraps with a mask. Only the table is
    // rebuilt; cell indices stay valid.
    std::vector<std::uint64_t> keys(std::max<std::size_t>(64, m_keys.size() * 2), 0);
    std::vector<int> cells(keys.size(), -1);
    int bits = 0;
    while ((std::size_t{1} << bits) < keys.size()) ++bits;
    const std::size_t mask = keys.size() - 1;
    for (std::size_t j = 0; j < m_keys.size(); ++j) {
        if (m_keys[j] == 0) continue;
        std::size_t i = HashSlot(m_keys[j], bits);
        while (keys[i] != 0) i = (i + 1) & mask;
        keys[i] = m_keys[j];
        cells[i] = m_cellOf[j];
    }
    m_keys.swap(keys);
    m_cellOf.swap(cells);
    m_bits = bits;
}

// There is no check for a slot already listed, so a second Insert without Remove would list it
// twice.
void SpatialGrid::Insert(int slot, const Range& r, bool still) {
    if (r.Count() <= 0) {
        m_large.push_back(slot);
        return;
    }
    for (int x = r.x0; x <= r.x1; ++x)
        for (int z = r.z0; z <= r.z1; ++z)
            AddTo(m_cells[static_cast<std::size_t>(FindOrAdd(Key(x, z)))], slot, still);
}

void SpatialGrid::Remove(int slot, const Range& r) {
    if (r.Count() <= 0) {
        EraseSlot(m_large, slot);
        return;
    }
    for (int x = r.x0; x <= r.x1; ++x)
        for (int z = r.z0; z <= r.z1; ++z) {
            // Uses Find, so that removing never creates a cell. Emptied cells stay in the table
            // for later use.
            int cell = Find(Key(x, z));
            if (cell >= 0) EraseFrom(m_cells[static_cast<std::size_t>(cell)], slot);
        }
}

// Touches only cells in which the two ranges differ: going from x 0..2 to 1..3 in one row leaves
// cell 0 and joins cell 3. In shared cells the slot keeps its still or moving place, so a change
// of still needs Remove and Insert instead.
void SpatialGrid::Move(int slot, const Range& from, const Range& to, bool still) {
    if (from == to) return;
    if (from.Count() <= 0 || to.Count() <= 0) {
        Remove(slot, from);
        Insert(slot, to, still);
        return;
    }
    for (int x = from.x0; x <= from.x1; ++x)
        for (int z = from.z0; z <= from.z1; ++z) {
            if (Inside(to, x, z)) continue;
            int cell = Find(Key(x, z));
            if (cell >= 0) EraseFrom(m_cells[static_cast<std::size_t>(cell)], slot);
        }
    for (int x = to.x0; x <= to.x1; ++x)
        for (int z = to.z0; z <= to.z1; ++z)
            if (!Inside(from, x, z))
                AddTo(m_cells[static_cast<std::size_t>(FindOrAdd(Key(x, z)))], slot, still);
}

}  // namespace engine
