#include "platform/physics/SpatialGrid.h"

#include <bit>
#include <cmath>

namespace engine {
namespace grid_detail {
namespace {

// The rectangle over the ground plane that a build's entries span.
struct Extent {
    float x0 = 0, z0 = 0, x1 = 0, z1 = 0;
    bool any = false;
    void Add(float lowX, float lowZ, float highX, float highZ) {
        if (!any) {
            x0 = lowX;
            z0 = lowZ;
            x1 = highX;
            z1 = highZ;
            any = true;
        }
        x0 = std::min(x0, lowX);
        z0 = std::min(z0, lowZ);
        x1 = std::max(x1, highX);
        z1 = std::max(z1, highZ);
    }
};

}  // namespace

Frame MakeFrame(float x0, float z0, float x1, float z1, float cell, long long maxCells) {
    Frame f;
    f.ox = x0;
    f.oz = z0;
    const double ex = static_cast<double>(x1) - x0, ez = static_cast<double>(z1) - z0;
    if (!(ex >= 0 && ez >= 0) || !std::isfinite(ex) || !std::isfinite(ez)) return f;  // one cell
    double c = std::max<double>(cell, 1e-3);
    c = std::max(c, std::sqrt(ex * ez / static_cast<double>(maxCells)));
    while ((std::floor(ex / c) + 1) * (std::floor(ez / c) + 1) > static_cast<double>(maxCells)) c *= 1.25;
    f.inv = static_cast<float>(1.0 / c);
    // The counts follow from the same arithmetic as the cell coordinates, so that the far
    // corner's cell is the last one.
    f.w = static_cast<int>((x1 - f.ox) * f.inv) + 1;
    f.h = static_cast<int>((z1 - f.oz) * f.inv) + 1;
    return f;
}

}  // namespace grid_detail

void MovingTable::Clear() {
    m_entries.clear();
    m_shapes.clear();
    m_byRank.clear();
    m_idByRank.clear();
    m_big.clear();
    m_start.assign(2, 0);
    m_frame = {};
    m_reach = 0;
}

void MovingTable::Build(const std::vector<TableEntry>& items, const std::vector<QueryShape>& shapes) {
    Clear();
    // Bin by the min corner; the widest entry decides how far a search looks to the low side.
    // Items in increasing id order (slots taken in creation order, none reused) are ranked as
    // they are placed; otherwise a sort ranks them afterwards.
    float reach = 0;
    grid_detail::Extent extent;
    bool increasing = true;
    InstanceId last = 0;
    m_cellOf.resize(items.size());
    for (std::size_t i = 0; i < items.size(); ++i) {
        const TableEntry& e = items[i];
        const float wx = e.max.x - e.min.x, wz = e.max.z - e.min.z;
        // Not finite or too wide: NaN and infinities fail these comparisons too.
        if (!(wx <= kMaxMovingWidth && wz <= kMaxMovingWidth && e.min.x > -1e30f && e.min.z > -1e30f &&
              e.min.x < 1e30f && e.min.z < 1e30f)) {
            m_cellOf[i] = -1;
            m_big.push_back(e);
            continue;
        }
        increasing = increasing && (!extent.any || shapes[i].id > last);
        last = shapes[i].id;
        m_cellOf[i] = 0;
        reach = std::max(reach, std::max(wx, wz));
        extent.Add(e.min.x, e.min.z, e.min.x, e.min.z);
    }
    if (!extent.any) return;
    // A little over the widest width: the rounding of a width is below a millionth of it.
    m_reach = reach + reach * 1e-6f;
    const auto binned = static_cast<long long>(items.size() - m_big.size());
    m_frame = grid_detail::MakeFrame(extent.x0, extent.z0, extent.x1, extent.z1, m_reach, 2 * binned + 16);
    const std::size_t cells = static_cast<std::size_t>(m_frame.w) * static_cast<std::size_t>(m_frame.h);
    m_start.assign(cells + 1, 0);
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (m_cellOf[i] < 0) continue;
        const int cell = m_frame.CellZ(items[i].min.z) * m_frame.w + m_frame.CellX(items[i].min.x);
        m_cellOf[i] = cell;
        ++m_start[static_cast<std::size_t>(cell) + 1];
    }
    for (std::size_t c = 0; c < cells; ++c) m_start[c + 1] += m_start[c];
    m_entries.resize(static_cast<std::size_t>(binned));
    m_shapes.resize(static_cast<std::size_t>(binned));
    m_byRank.resize(m_entries.size());
    m_idByRank.resize(m_entries.size());
    m_fill.assign(m_start.begin(), m_start.end() - 1);
    int rank = 0;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (m_cellOf[i] < 0) continue;
        const auto at = static_cast<std::size_t>(m_fill[static_cast<std::size_t>(m_cellOf[i])]++);
        m_entries[at] = items[i];
        QueryShape& q = m_shapes[at];
        q = shapes[i];
        if (increasing) {
            q.rank = rank;
            m_byRank[static_cast<std::size_t>(rank)] = q.collider;
            m_idByRank[static_cast<std::size_t>(rank)] = q.id;
            ++rank;
        }
    }
    if (!increasing) RankById();
}

void MovingTable::RankById() {
    // Each entry's place in id order, by a radix sort of (id - smallest, index) words over the
    // id bits only, 11 at a time: queries then put their hits in id order without sorting.
    const std::size_t n = m_entries.size();
    auto order = [](InstanceId id) { return static_cast<std::uint32_t>(id) ^ 0x80000000u; };
    std::uint32_t lo = ~0u, hi = 0;
    for (const QueryShape& q : m_shapes) {
        lo = std::min(lo, order(q.id));
        hi = std::max(hi, order(q.id));
    }
    m_rankKeys.resize(n);
    for (std::size_t i = 0; i < n; ++i)
        m_rankKeys[i] = (static_cast<std::uint64_t>(order(m_shapes[i].id) - lo) << 32) | i;
    constexpr int kDigit = 11;
    constexpr std::size_t kBuckets = std::size_t{1} << kDigit;
    const int end = 32 + (n ? std::bit_width(hi - lo) : 0);
    m_rankScratch.resize(n);
    for (int shift = 32; shift < end; shift += kDigit) {
        std::size_t count[kBuckets + 1] = {};
        for (std::uint64_t w : m_rankKeys) ++count[((w >> shift) & (kBuckets - 1)) + 1];
        for (std::size_t b = 0; b < kBuckets; ++b) count[b + 1] += count[b];
        for (std::uint64_t w : m_rankKeys) m_rankScratch[count[(w >> shift) & (kBuckets - 1)]++] = w;
        m_rankKeys.swap(m_rankScratch);
    }
    m_byRank.resize(n);
    m_idByRank.resize(n);
    for (std::size_t r = 0; r < n; ++r) {
        QueryShape& q = m_shapes[static_cast<std::size_t>(m_rankKeys[r] & 0xFFFFFFFFu)];
        q.rank = static_cast<int>(r);
        m_byRank[r] = q.collider;
        m_idByRank[r] = q.id;
    }
}

void StillTable::Clear() {
    m_frame = {};
    for (Kind& k : m_kinds) {
        k.start.assign(2, 0);
        k.entries.clear();
        k.distinct.clear();
    }
    m_big.clear();
}

void StillTable::Build(const std::vector<TableEntry>& items, std::uint8_t triggerFlag) {
    Clear();
    // Cells about the size of the typical still collider: few cells each, few entries a cell.
    double widths = 0;
    int counted = 0;
    for (const TableEntry& e : items) {
        const float wx = e.max.x - e.min.x, wz = e.max.z - e.min.z;
        if (wx >= 0 && wz >= 0 && wx < 1e6f && wz < 1e6f) {
            widths += 0.5 * (static_cast<double>(wx) + wz);
            ++counted;
        }
    }
    const float cell = counted ? std::clamp(static_cast<float>(widths / counted), 1.0f, 16.0f) : 2.0f;
    const float maxWidth = cell * kMaxStillSpan;
    grid_detail::Extent extent;
    for (const TableEntry& e : items) {
        const float wx = e.max.x - e.min.x, wz = e.max.z - e.min.z;
        if (!(wx <= maxWidth && wz <= maxWidth && e.min.x > -1e30f && e.min.z > -1e30f && e.max.x < 1e30f &&
              e.max.z < 1e30f)) {
            m_big.push_back(e);
            continue;
        }
        m_kinds[(e.flags & triggerFlag) ? 1 : 0].distinct.push_back(e);
        extent.Add(e.min.x, e.min.z, e.max.x, e.max.z);
    }
    if (!extent.any) return;
    const auto binned = static_cast<long long>(items.size() - m_big.size());
    m_frame = grid_detail::MakeFrame(extent.x0, extent.z0, extent.x1, extent.z1, cell, 16 * binned + 4096);
    const std::size_t cells = static_cast<std::size_t>(m_frame.w) * static_cast<std::size_t>(m_frame.h);
    for (Kind& k : m_kinds) {
        k.start.assign(cells + 1, 0);
        auto each = [&](const TableEntry& e, auto&& f) {
            const int ex0 = m_frame.CellX(e.min.x), ex1 = m_frame.CellX(e.max.x);
            const int ez0 = m_frame.CellZ(e.min.z), ez1 = m_frame.CellZ(e.max.z);
            for (int z = ez0; z <= ez1; ++z)
                for (int x = ex0; x <= ex1; ++x) f(static_cast<std::size_t>(z * m_frame.w + x));
        };
        for (const TableEntry& e : k.distinct) each(e, [&](std::size_t c) { ++k.start[c + 1]; });
        for (std::size_t c = 0; c < cells; ++c) k.start[c + 1] += k.start[c];
        k.entries.resize(static_cast<std::size_t>(k.start[cells]));
        m_fill.assign(k.start.begin(), k.start.end() - 1);
        for (const TableEntry& e : k.distinct)
            each(e, [&](std::size_t c) { k.entries[static_cast<std::size_t>(m_fill[c]++)] = e; });
    }
}

}  // namespace engine
