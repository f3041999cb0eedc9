#include "platform/physics/SpatialGrid.h"

#include <bit>
#include <cmath>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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
    f.lastX = static_cast<float>(f.w - 1);
    f.lastZ = static_cast<float>(f.h - 1);
    return f;
}

}  // namespace grid_detail

void MovingTable::Clear() {
    m_entries.clear();
    m_shapes.clear();
    m_idByRank.clear();
    m_colliderByRank.clear();
    m_big.clear();
    m_start.assign(2, 0);
    m_frame = {};
    m_reach = 0;
    m_others = 0;
    m_slotCount = 0;
    m_entryOfBuilt = false;
}

namespace {

constexpr std::size_t kAhead = 8;

inline void Prefetch(const void* p) {
#if defined(__GNUC__) || defined(__clang__)
    __builtin_prefetch(p);
#else
    (void)p;
#endif
}

}  // namespace

void MovingTable::Build(const std::vector<SlotRecord>& records, const SlotData& slots, std::uint8_t pick,
                        std::uint8_t picked, std::uint8_t triggerFlag) {
    // Every array the build writes keeps its storage from the last build and is written over
    // in full: nothing is cleared first.
    m_big.clear();
    m_frame = {};
    m_reach = 0;
    m_others = 0;
    m_slotCount = records.size();
    m_entryOfBuilt = false;
    // Bin by the min corner; the widest entry decides how far a search looks to the low side.
    // Slots in increasing id order (taken in creation order, none reused) are ranked by their
    // place among the picked ones, whose ids and colliders are then in rank order already;
    // otherwise a sort ranks them afterwards.
    float reach = 0;
    float x0 = std::numeric_limits<float>::infinity(), z0 = x0, x1 = -x0, z1 = -x0;
    bool increasing = true;
    InstanceId last = std::numeric_limits<InstanceId>::min();
    m_picked.resize(records.size());
    m_idByRank.resize(records.size());
    m_colliderByRank.resize(records.size());
    int* pickedSlots = m_picked.data();
    InstanceId* pickedIds = m_idByRank.data();
    Collider** pickedColliders = m_colliderByRank.data();
    std::size_t n = 0;
    for (std::size_t s = 0; s < records.size(); ++s) {
        const SlotRecord& e = records[s];
        if ((e.flags & pick) != picked) continue;
        const float wx = e.max.x - e.min.x, wz = e.max.z - e.min.z;
        // Not finite or too wide: NaN and infinities fail these comparisons too.
        if (!(wx <= kMaxMovingWidth && wz <= kMaxMovingWidth && e.min.x > -1e30f && e.min.z > -1e30f &&
              e.min.x < 1e30f && e.min.z < 1e30f)) {
            m_big.push_back({e.min, e.max, e.bodyId, static_cast<int>(s), e.flags, e.layer});
            continue;
        }
        const InstanceId id = slots.ids[s];
        // The smallest id too counts as out of order: the sort ranks them then.
        increasing &= id > last;
        last = id;
        pickedSlots[n] = static_cast<int>(s);
        pickedIds[n] = id;
        pickedColliders[n] = slots.colliders[s];
        ++n;
        reach = std::max(reach, std::max(wx, wz));
        x0 = std::min(x0, e.min.x);
        z0 = std::min(z0, e.min.z);
        x1 = std::max(x1, e.min.x);
        z1 = std::max(z1, e.min.z);
    }
    m_picked.resize(n);
    m_idByRank.resize(n);
    m_colliderByRank.resize(n);
    m_entries.resize(n);
    m_shapes.resize(n);
    if (n == 0) {
        m_start.assign(2, 0);
        return;
    }
    // A little over the widest width: the rounding of a width is below a millionth of it.
    m_reach = reach + reach * 1e-6f;
    m_frame = grid_detail::MakeFrame(x0, z0, x1, z1, m_reach, 2 * static_cast<long long>(n) + 16);
    const std::size_t cells = static_cast<std::size_t>(m_frame.w) * static_cast<std::size_t>(m_frame.h);
    // A counting sort that keeps the slot order within a cell: counts, their running sums (the
    // end of each cell), then places from the last picked slot down, which moves each cell's
    // sum back to its first entry: the cell's start.
    m_start.assign(cells + 1, 0);
    m_cellOf.resize(n);
    int* start = m_start.data();
    int* cellOf = m_cellOf.data();
    for (std::size_t k = 0; k < n; ++k) {
        const SlotRecord& e = records[static_cast<std::size_t>(pickedSlots[k])];
        const int cell = m_frame.CellZ(e.min.z) * m_frame.w + m_frame.CellX(e.min.x);
        cellOf[k] = cell;
        ++start[cell];
    }
    for (std::size_t c = 1; c < cells; ++c) start[c] += start[c - 1];
    start[cells] = static_cast<int>(n);
    Lanes& l = m_lanes;
    for (auto* v : {&l.ax, &l.ay, &l.az, &l.bx, &l.by, &l.bz, &l.radius}) v->resize(n + kLanePad);
    for (auto* v : {&l.layerBit, &l.trigger}) v->resize(n + kLanePad);
    l.rank.resize(n + kLanePad);
    l.other.resize(n + kLanePad);
    // The rank lane holds each place's index among the picked slots for now: its rank, when the
    // ids increase.
    int* order = l.rank.data();
    for (std::size_t k = n; k-- > 0;) order[--start[cellOf[k]]] = static_cast<int>(k);
    // Everything else in one pass in table order: the writes are sequential, the reads of a
    // slot's record and summary are asked for a few entries ahead.
    const float nan = std::nanf("");
    // Local pointers: a store through one of the narrow lanes may alias anything, which would
    // have the compiler load every vector's data pointer again after it.
    TableEntry* entries = m_entries.data();
    QueryShape* shapes = m_shapes.data();
    float *ax = l.ax.data(), *ay = l.ay.data(), *az = l.az.data();
    float *bx = l.bx.data(), *by = l.by.data(), *bz = l.bz.data(), *lr = l.radius.data();
    std::uint32_t *layerBits = l.layerBit.data(), *triggers = l.trigger.data();
    std::uint8_t* others = l.other.data();
    const shape_tests::Geometry* geometry = slots.geometry;
    std::uint32_t layerAll = ~0u, layerAny = 0, triggerAll = ~0u, triggerAny = 0;
    int otherCount = 0;
    for (std::size_t at = 0; at < n; ++at) {
        if (at + kAhead < n) {
            const auto ahead = static_cast<std::size_t>(pickedSlots[order[at + kAhead]]);
            Prefetch(&records[ahead]);
            Prefetch(&geometry[ahead]);
        }
        const auto s = static_cast<std::size_t>(pickedSlots[order[at]]);
        const SlotRecord& e = records[s];
        // Field by field: a braced temporary goes through the stack, and reading it back whole
        // stalls on the narrower stores.
        TableEntry& t = entries[at];
        t.min = e.min;
        t.max = e.max;
        t.bodyId = e.bodyId;
        t.slot = static_cast<int>(s);
        t.flags = e.flags;
        t.layer = e.layer;
        const shape_tests::Geometry& g = geometry[s];
        const bool capsule = g.kind == shape_tests::Kind::Capsule;
        const Vec3 a = capsule ? g.a : g.center, b = capsule ? g.b : g.center;
        const float radius = g.radius;
        QueryShape& q = shapes[at];
        q.a = a;
        q.b = b;
        q.radius = radius;
        q.kind = capsule ? QueryShape::Capsule : QueryShape::Sphere;
        ax[at] = a.x;
        ay[at] = a.y;
        az[at] = a.z;
        bx[at] = b.x;
        by[at] = b.y;
        bz[at] = b.z;
        lr[at] = radius;
        const std::uint32_t layerBit = e.layer < 32 ? std::uint32_t{1} << e.layer : 0u;
        const std::uint32_t trigger = (e.flags & triggerFlag) ? ~0u : 0u;
        layerBits[at] = layerBit;
        triggers[at] = trigger;
        layerAll &= layerBit;
        layerAny |= layerBit;
        triggerAll &= trigger;
        triggerAny |= trigger;
        others[at] = 0;
        if (!capsule && g.kind != shape_tests::Kind::Sphere) {  // read in full by the caller
            q.kind = QueryShape::Other;
            others[at] = 1;
            ax[at] = ay[at] = az[at] = bx[at] = by[at] = bz[at] = lr[at] = nan;
            ++otherCount;
        }
    }
    m_others = otherCount;
    m_layerAll = layerAll;
    m_layerAny = layerAny;
    m_triggerAll = triggerAll;
    m_triggerAny = triggerAny;
    if (!increasing) RankById(slots);
    for (std::size_t at = n; at < n + kLanePad; ++at) {
        l.rank[at] = static_cast<int>(n);
    }
}

void MovingTable::Hide(int slot) {
    const auto s = static_cast<std::size_t>(slot);
    if (s >= m_slotCount) return;
    if (!m_entryOfBuilt) {  // made on the first hide after a build; most builds see none
        m_entryOf.assign(m_slotCount, -1);
        for (std::size_t at = 0; at < m_entries.size(); ++at)
            m_entryOf[static_cast<std::size_t>(m_entries[at].slot)] = static_cast<int>(at);
        m_entryOfBuilt = true;
    }
    const int at = m_entryOf[s];
    if (at < 0) return;  // not in the table
    const auto i = static_cast<std::size_t>(at);
    const float nan = std::nanf("");
    for (auto* v :
         {&m_lanes.ax, &m_lanes.ay, &m_lanes.az, &m_lanes.bx, &m_lanes.by, &m_lanes.bz, &m_lanes.radius})
        (*v)[i] = nan;
    m_lanes.other[i] = 0;
}

void MovingTable::RankById(const SlotData& slots) {
    // Each entry's place in id order, by a radix sort of (id - smallest, index) words over the
    // id bits only, 11 at a time: queries then put their hits in id order without sorting.
    const std::size_t n = m_entries.size();
    auto order = [](InstanceId id) { return static_cast<std::uint32_t>(id) ^ 0x80000000u; };
    auto idAt = [&](std::size_t at) { return slots.ids[static_cast<std::size_t>(m_entries[at].slot)]; };
    std::uint32_t lo = ~0u, hi = 0;
    for (std::size_t i = 0; i < n; ++i) {
        lo = std::min(lo, order(idAt(i)));
        hi = std::max(hi, order(idAt(i)));
    }
    m_rankKeys.resize(n);
    for (std::size_t i = 0; i < n; ++i)
        m_rankKeys[i] = (static_cast<std::uint64_t>(order(idAt(i)) - lo) << 32) | i;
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
    for (std::size_t r = 0; r < n; ++r) {
        const auto at = static_cast<std::size_t>(m_rankKeys[r] & 0xFFFFFFFFu);
        m_lanes.rank[at] = static_cast<int>(r);
        m_idByRank[r] = idAt(at);
        m_colliderByRank[r] = slots.colliders[static_cast<std::size_t>(m_entries[at].slot)];
    }
}

void RankedHits::Reserve(std::size_t entries) {
    // Ranks up to `entries` (the lanes' padding) have a word.
    const std::size_t words = entries / 64 + 1;
    m_bits.resize(words);
    m_summary.resize((words + 63) / 64);
}

void RankedHits::TakeInto(Collider** out, Collider* const* byRank) {
    for (std::size_t s = 0; s < m_summary.size(); ++s) {
        for (std::uint64_t words = m_summary[s]; words; words &= words - 1) {
            const std::size_t w = s * 64 + static_cast<std::size_t>(std::countr_zero(words));
            std::uint64_t bits = m_bits[w];
            m_bits[w] = 0;
            Collider* const* word = byRank + w * 64;
            // A word has one or two hits as a rule: those two without a branch, the rest in a
            // loop. With one hit, the second read is of the first one's place again and the
            // write goes one past the hits; `out` has room for it.
            const int first = std::countr_zero(bits);
            *out++ = word[first];
            bits &= bits - 1;
            *out = word[bits ? std::countr_zero(bits) : first];
            out += bits != 0;
            bits &= bits - 1;
            for (; bits; bits &= bits - 1) *out++ = word[std::countr_zero(bits)];
        }
        m_summary[s] = 0;
    }
    m_count = 0;
}

void MovingTable::SphereHits(const SphereQuery& query, RankedHits& hits) const {
    const Vec3 c = query.center;
    const float radius = query.radius;
    const Vec3 qmin = c - Vec3{radius, radius, radius}, qmax = c + Vec3{radius, radius, radius};
    // A filter that all the entries pass, or none, is settled once for the whole query.
    bool anyLayer = query.layers == ~0u;
    if (!anyLayer && m_layerAll == m_layerAny) {  // every entry on one layer, or all on none
        if (!(m_layerAll & query.layers)) return;
        anyLayer = true;
    }
    bool skipTriggers = query.skipTriggers;
    if (skipTriggers && m_triggerAll == m_triggerAny) {
        if (m_triggerAll) return;
        skipTriggers = false;
    }
    const float *lax = m_lanes.ax.data(), *lay = m_lanes.ay.data(), *laz = m_lanes.az.data();
    const float *lbx = m_lanes.bx.data(), *lby = m_lanes.by.data(), *lbz = m_lanes.bz.data();
    const float* lr = m_lanes.radius.data();
    const std::uint32_t *layerBit = m_lanes.layerBit.data(), *trigger = m_lanes.trigger.data();
    const int* rank = m_lanes.rank.data();
    // Per entry, as the one-at-a-time test does it: the filter, the bounds (those of a sphere
    // or a capsule follow from its ends and radius), then the distance from the centre to the
    // segment (a sphere is one of no length: the same floats as the sphere test) against the
    // sum of the radii.
#if defined(__SSE2__)
    const __m128 px = _mm_set1_ps(c.x), py = _mm_set1_ps(c.y), pz = _mm_set1_ps(c.z);
    const __m128 loX = _mm_set1_ps(qmin.x), loY = _mm_set1_ps(qmin.y), loZ = _mm_set1_ps(qmin.z);
    const __m128 hiX = _mm_set1_ps(qmax.x), hiY = _mm_set1_ps(qmax.y), hiZ = _mm_set1_ps(qmax.z);
    const __m128 qr = _mm_set1_ps(radius), zero = _mm_setzero_ps(), one = _mm_set1_ps(1.0f);
    const __m128i layers = _mm_set1_epi32(static_cast<int>(query.layers)), izero = _mm_setzero_si128();
    ForSpans(qmin, qmax, [&](int begin, int end) {
        for (int i = begin; i < end; i += 4) {
            const auto at = static_cast<std::size_t>(i);
            unsigned mask = end - i >= 4 ? 0xFu : (1u << (end - i)) - 1;
            if (!anyLayer) {
                const __m128i bits = _mm_loadu_si128(reinterpret_cast<const __m128i*>(layerBit + at));
                mask &= ~static_cast<unsigned>(
                    _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(_mm_and_si128(bits, layers), izero))));
            }
            if (skipTriggers)
                mask &= ~static_cast<unsigned>(_mm_movemask_ps(
                    _mm_castsi128_ps(_mm_loadu_si128(reinterpret_cast<const __m128i*>(trigger + at)))));
            const __m128 ax = _mm_loadu_ps(lax + at), ay = _mm_loadu_ps(lay + at),
                         az = _mm_loadu_ps(laz + at);
            const __m128 bx = _mm_loadu_ps(lbx + at), by = _mm_loadu_ps(lby + at),
                         bz = _mm_loadu_ps(lbz + at);
            const __m128 r = _mm_loadu_ps(lr + at);
            // min(a, b) as std::min(a, b) and max(a, b) as std::max(a, b), lane by lane.
            __m128 in = _mm_and_ps(_mm_cmple_ps(_mm_sub_ps(_mm_min_ps(bx, ax), r), hiX),
                                   _mm_cmple_ps(loX, _mm_add_ps(_mm_max_ps(bx, ax), r)));
            in = _mm_and_ps(in, _mm_and_ps(_mm_cmple_ps(_mm_sub_ps(_mm_min_ps(by, ay), r), hiY),
                                           _mm_cmple_ps(loY, _mm_add_ps(_mm_max_ps(by, ay), r))));
            in = _mm_and_ps(in, _mm_and_ps(_mm_cmple_ps(_mm_sub_ps(_mm_min_ps(bz, az), r), hiZ),
                                           _mm_cmple_ps(loZ, _mm_add_ps(_mm_max_ps(bz, az), r))));
            const __m128 abx = _mm_sub_ps(bx, ax), aby = _mm_sub_ps(by, ay), abz = _mm_sub_ps(bz, az);
            const __m128 len2 =
                _mm_add_ps(_mm_add_ps(_mm_mul_ps(abx, abx), _mm_mul_ps(aby, aby)), _mm_mul_ps(abz, abz));
            const __m128 dot = _mm_add_ps(
                _mm_add_ps(_mm_mul_ps(_mm_sub_ps(px, ax), abx), _mm_mul_ps(_mm_sub_ps(py, ay), aby)),
                _mm_mul_ps(_mm_sub_ps(pz, az), abz));
            // std::clamp(dot / len2, 0, 1) where len2 > 0, else 0; NaN stays NaN as there.
            __m128 t = _mm_min_ps(one, _mm_max_ps(zero, _mm_div_ps(dot, len2)));
            t = _mm_and_ps(_mm_cmpgt_ps(len2, zero), t);
            const __m128 ex = _mm_sub_ps(_mm_add_ps(ax, _mm_mul_ps(abx, t)), px);
            const __m128 ey = _mm_sub_ps(_mm_add_ps(ay, _mm_mul_ps(aby, t)), py);
            const __m128 ez = _mm_sub_ps(_mm_add_ps(az, _mm_mul_ps(abz, t)), pz);
            const __m128 d2 =
                _mm_add_ps(_mm_add_ps(_mm_mul_ps(ex, ex), _mm_mul_ps(ey, ey)), _mm_mul_ps(ez, ez));
            const __m128 sum = _mm_add_ps(qr, r);
            in = _mm_and_ps(in, _mm_cmple_ps(d2, _mm_mul_ps(sum, sum)));
            mask &= static_cast<unsigned>(_mm_movemask_ps(in));
            // Every lane is noted, a miss too: which groups hold a hit is hard to predict, and a
            // branch on it cost more than the four notes.
            for (std::size_t k = 0; k < 4; ++k) hits.Note(rank[at + k], (mask >> k) & 1);
        }
    });
#else
    ForSpans(qmin, qmax, [&](int begin, int end) {
        for (int i = begin; i < end; ++i) {
            const auto at = static_cast<std::size_t>(i);
            if (!anyLayer && !(layerBit[at] & query.layers)) continue;
            if (skipTriggers && trigger[at]) continue;
            const Vec3 a{lax[at], lay[at], laz[at]}, b{lbx[at], lby[at], lbz[at]};
            const float r = lr[at];
            const Vec3 lo = Vec3{std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z)} - Vec3{r, r, r};
            const Vec3 hi = Vec3{std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z)} + Vec3{r, r, r};
            if (!(lo.x <= qmax.x && qmin.x <= hi.x && lo.y <= qmax.y && qmin.y <= hi.y && lo.z <= qmax.z &&
                  qmin.z <= hi.z))
                continue;
            const Vec3 ab = b - a;
            const float len2 = ab.SqrLength();
            const float t = len2 > 0 ? std::clamp(Vec3::Dot(c - a, ab) / len2, 0.0f, 1.0f) : 0.0f;
            const float sum = radius + r;
            if ((a + ab * t - c).SqrLength() <= sum * sum) hits.Note(rank[at], 1);
        }
    });
#endif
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
