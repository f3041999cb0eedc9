/*
 * Loads a regular and an optional bold face, measures characters in canvas units and rasterises
 * them on demand into one atlas texture. Loading sends the bytes through a table directory check
 * and then stb_truetype, and yields null when either refuses them. Measuring and drawing pick the
 * face through the same fallback rule, so widths and pictures agree. Picture packs a character at
 * one fixed size on its first request; later requests, at whatever size, scale that same entry.
 * Once packing fails the atlas accepts no new characters, but those already in it can still be
 * drawn.
 */
#include "platform/ui/Font.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <unordered_map>

#include "platform/core/Identity.h"
#include "platform/core/Log.h"

// The one translation unit with the rasteriser and packer; static so that no other library's
// copy of them can clash at link time.
#define STBRP_STATIC
#define STB_RECT_PACK_IMPLEMENTATION
#include <stb/stb_rect_pack.h>
#define STBTT_STATIC
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb/stb_truetype.h>

#ifndef ENGINE_BUILD_ASSETS_DIR
// Used when the build defines no folder; being relative, it is resolved against the working
// directory.
#define ENGINE_BUILD_ASSETS_DIR "assets"
#endif

namespace engine {

ENGINE_DEFINE_TYPE(Font)

namespace {

// Font files store numbers with the high byte first. There is no bounds check here: the caller
// must know that at + 3 lies inside the data.
std::uint32_t ReadU32(const std::vector<std::uint8_t>& d, std::size_t at) {
    return (std::uint32_t{d[at]} << 24) | (std::uint32_t{d[at + 1]} << 16) | (std::uint32_t{d[at + 2]} << 8) |
           std::uint32_t{d[at + 3]};
}

/// The rasteriser trusts its input, so the table directory is checked first: every table the
/// file lists must lie inside it. Fonts with several faces (collections) are not accepted.
bool LooksLikeTrueType(const std::vector<std::uint8_t>& d, std::string& why) {
    if (d.size() < 12) {
        why = "shorter than a font header";
        return false;
    }
    const std::uint32_t tag = ReadU32(d, 0);
    if (tag != 0x00010000u && tag != 0x74727565u /* 'true' */ && tag != 0x4F54544Fu /* 'OTTO' */) {
        why = "not a TrueType font";
        return false;
    }
    // The table count is a 16-bit number at bytes 4 and 5. The directory is a 12-byte header plus
    // 16 bytes per table, so 10 tables need at least 172 bytes; checking this first keeps the
    // reads in the loop below in range.
    const std::size_t tables = (std::size_t{d[4]} << 8) | d[5];
    if (tables == 0 || 12 + tables * 16 > d.size()) {
        why = "its table directory is cut off";
        return false;
    }
    for (std::size_t i = 0; i < tables; ++i) {
        const std::size_t entry = 12 + i * 16;
        // Held in 64 bits so that the sum of two large 32-bit values cannot wrap round and pass
        // the check.
        const std::uint64_t offset = ReadU32(d, entry + 8);
        const std::uint64_t length = ReadU32(d, entry + 12);
        if (offset + length > d.size()) {
            why = "a table lies outside the file (truncated?)";
            return false;
        }
    }
    return true;
}

bool ReadFile(const std::string& path, std::vector<std::uint8_t>& out) {
    // Opened at the end so that tellg gives the size. An empty file counts as read, with no bytes
    // in `out`.
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) return false;
    const std::streamoff size = in.tellg();
    if (size < 0) return false;
    out.resize(static_cast<std::size_t>(size));
    in.seekg(0);
    return static_cast<bool>(in.read(reinterpret_cast<char*>(out.data()), size));
}

// One parsed font file. `info` points into `data`, so the bytes must stay unchanged for as long as
// the face is used.
struct Face {
    std::vector<std::uint8_t> data;
    stbtt_fontinfo info{};
    float emScale = 0;  // font units to canvas units at size 1
    int ascent = 0, descent = 0, lineGap = 0;
    // Lookup caches filled by const methods, so even const calls on one font must not run at the
    // same time.
    mutable std::unordered_map<char32_t, int> glyphIndex;
    mutable std::unordered_map<char32_t, int> advance;

    // `why` doubles as the status: empty means that both the check and the parser accepted the
    // file. A failure message goes to `error` if given, otherwise to the log, not to both.
    bool Init(std::vector<std::uint8_t> bytes, const std::string& what, std::string* error) {
        std::string why;
        if (LooksLikeTrueType(bytes, why)) {
            data = std::move(bytes);
            if (stbtt_InitFont(&info, data.data(), 0))
                why.clear();
            else
                why = "its tables are missing or damaged";
        }
        if (!why.empty()) {
            const std::string message = "Font: " + what + " cannot be used: " + why;
            if (error)
                *error = message;
            else
                log::Error(message);
            return false;
        }
        // Scales by the em square: with 2048 units per em this is 1/2048, so an advance of 1024
        // units at size 16 gives 8 canvas units.
        emScale = stbtt_ScaleForMappingEmToPixels(&info, 1.0f);
        stbtt_GetFontVMetrics(&info, &ascent, &descent, &lineGap);
        if (std::isfinite(emScale) && emScale > 0) return true;
        const std::string message = "Font: " + what + " cannot be used: its em square has no size";
        if (error)
            *error = message;
        else
            log::Error(message);
        return false;
    }
    // Gives 0, the font's missing-character box, when the face lacks `c`; that answer is cached
    // too.
    int Glyph(char32_t c) const {
        auto it = glyphIndex.find(c);
        if (it != glyphIndex.end()) return it->second;
        int g = stbtt_FindGlyphIndex(&info, static_cast<int>(c));
        glyphIndex.emplace(c, g);
        return g;
    }
    int AdvanceUnits(char32_t c) const {
        auto it = advance.find(c);
        if (it != advance.end()) return it->second;
        int adv = 0, lsb = 0;
        stbtt_GetGlyphHMetrics(&info, Glyph(c), &adv, &lsb);
        advance.emplace(c, adv);
        return adv;
    }
};

// Codepoints end at 0x10FFFF, so the top bit is free to tell the faces apart. The missing key
// leaves that bit clear, which gives each face its own box entry.
constexpr char32_t kBoldBit = char32_t{1} << 31;
constexpr char32_t kMissingKey = 0x7FFFFFFF;  // every character a face lacks shares its box

}  // namespace

struct Font::Impl {
    Face regular;
    Face bold;
    bool hasBold = false;

    // The atlas is packed incrementally: the packer keeps its state between glyphs.
    stbtt_pack_context pack{};
    bool packing = false;
    bool full = false;
    // The packer holds a pointer into this buffer, so it must not be resized once packing has
    // begun.
    std::vector<unsigned char> coverage;  // kAtlasSize², one byte a pixel, what the packer writes
    struct Packed {
        bool drawable = false;
        stbtt_packedchar pc{};
    };
    std::unordered_map<char32_t, Packed> packed;  // key: codepoint, | kBoldBit for the bold face

    // PackEnd frees what PackBegin allocated, so it runs only if PackBegin succeeded.
    ~Impl() {
        if (packing) stbtt_PackEnd(&pack);
    }
    // If neither face has the character, bold is kept, and the box drawn is the bold one.
    const Face& FaceFor(char32_t c, bool wantBold) const {
        // A bold face without the character falls back to the regular one.
        if (wantBold && hasBold && (bold.Glyph(c) != 0 || regular.Glyph(c) == 0)) return bold;
        return regular;
    }
};

Font::Font() : m_impl(std::make_unique<Impl>()) {}
Font::~Font() = default;

// An empty `bold` means that there is no bold face. One that is present but unusable fails the
// whole font instead of falling back to regular.
std::unique_ptr<Font> Font::FromBytes(std::vector<std::uint8_t> regular, std::vector<std::uint8_t> bold,
                                      const std::string& what, std::string* error) {
    auto font = std::make_unique<Font>();
    if (!font->m_impl->regular.Init(std::move(regular), what, error)) return nullptr;
    if (!bold.empty()) {
        if (!font->m_impl->bold.Init(std::move(bold), what + " (bold face)", error)) return nullptr;
        font->m_impl->hasBold = true;
    }
    return font;
}

std::unique_ptr<Font> Font::Load(const std::string& regularPath, const std::string& boldPath) {
    std::vector<std::uint8_t> regular, bold;
    if (!ReadFile(regularPath, regular)) {
        log::Error("Font: cannot read '" + regularPath + "'");
        return nullptr;
    }
    if (!boldPath.empty() && !ReadFile(boldPath, bold)) {
        log::Error("Font: cannot read '" + boldPath + "'");
        return nullptr;
    }
    auto font = FromBytes(std::move(regular), std::move(bold), "'" + regularPath + "'");
    if (font) {
        // The font is named after its file: the part behind the last slash, extension included.
        std::string name = regularPath;
        if (auto slash = name.find_last_of('/'); slash != std::string::npos) name = name.substr(slash + 1);
        font->SetName(name);
    }
    return font;
}

std::string Font::ShippedFontFolder() {
    const std::string variable = ProductIdentity::Current().Env("ASSETS");
    // A variable that is set but empty counts as unset.
    if (const char* env = std::getenv(variable.c_str()); env && *env) return std::string(env) + "/fonts";
    return std::string(ENGINE_BUILD_ASSETS_DIR) + "/fonts";
}

std::unique_ptr<Font> Font::LoadShipped() {
    const std::string folder = ShippedFontFolder();
    return Load(folder + "/DejaVuSans.ttf", folder + "/DejaVuSans-Bold.ttf");
}

bool Font::HasBoldFace() const { return m_impl->hasBold; }

// Taken from the regular face even for bold text, so line spacing does not change with the style.
FontMetrics Font::Metrics(float size) const {
    const Face& f = m_impl->regular;
    const float s = f.emScale * size;
    return {f.ascent * s, f.descent * s, f.lineGap * s};
}

float Font::Advance(char32_t c, float size, bool bold) const {
    const Face& f = m_impl->FaceFor(c, bold);
    return static_cast<float>(f.AdvanceUnits(c)) * f.emScale * size;
}

float Font::Kerning(char32_t left, char32_t right, float size, bool bold) const {
    const Face& f = m_impl->FaceFor(right, bold);
    // Glyph indices mean something only within their own face, so a pair split by the bold
    // fallback gets no kerning.
    if (&f != &m_impl->FaceFor(left, bold)) return 0;
    if (!f.info.kern && !f.info.gpos) return 0;
    return static_cast<float>(stbtt_GetGlyphKernAdvance(&f.info, f.Glyph(left), f.Glyph(right))) * f.emScale *
           size;
}

bool Font::HasGlyph(char32_t c, bool bold) const { return m_impl->FaceFor(c, bold).Glyph(c) != 0; }

std::size_t Font::GlyphsInAtlas() const { return m_impl->packed.size(); }

// Returns false, leaving `out` untouched, both for characters without ink such as a space and for
// those that no longer fit.
bool Font::Picture(char32_t c, float size, bool bold, GlyphPicture& out) {
    Impl& m = *m_impl;
    const Face& face = m.FaceFor(c, bold);
    const char32_t key = (face.Glyph(c) == 0 ? kMissingKey : c) | (&face == &m.bold ? kBoldBit : 0);
    auto it = m.packed.find(key);
    if (it == m.packed.end()) {
        // Tested after the lookup, so characters packed earlier still succeed.
        if (m.full) return false;
        if (!m.packing) {
            m.coverage.assign(static_cast<std::size_t>(kAtlasSize) * kAtlasSize, 0);
            // Stride 0 means tightly packed rows; the 2 keeps empty pixels between neighbouring
            // glyphs.
            if (!stbtt_PackBegin(&m.pack, m.coverage.data(), kAtlasSize, kAtlasSize, 0, 2, nullptr)) {
                m.full = true;
                return false;
            }
            m.packing = true;
            // White everywhere with alpha 0: glyphs later write only alpha, so colour stays white
            // right up to their edges.
            std::vector<std::uint8_t> rgba(m.coverage.size() * 4, 255);
            for (std::size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 0;
            m_atlas.SetPixels(kAtlasSize, kAtlasSize, std::move(rgba));
            m_atlas.SetName(GetName() + " atlas");
        }
        Impl::Packed p;
        // STBTT_POINT_SIZE makes the size an em size, matching emScale; a plain number would mean
        // ascent-to-descent height and disagree with the advances.
        const bool ok = stbtt_PackFontRange(&m.pack, face.data.data(), 0, STBTT_POINT_SIZE(kAtlasGlyphSize),
                                            static_cast<int>(c), 1, &p.pc) != 0;
        if (!ok) {
            // Later requests for new characters stop at the check above, so this warning appears
            // once per font.
            m.full = true;
            log::Warning("Font: the glyph atlas of " +
                         (GetName().empty() ? std::string("a font") : GetName()) +
                         " is full; further characters are not drawn");
            return false;
        }
        p.drawable = p.pc.x1 > p.pc.x0 && p.pc.y1 > p.pc.y0 && p.pc.xoff2 > p.pc.xoff;
        if (p.drawable) {
            // Copy the new glyph's coverage into the texture's alpha. Moving the pixels out and
            // back marks the texture changed without copying it.
            std::vector<std::uint8_t> px = std::move(m_atlas.MutablePixels());
            for (int y = p.pc.y0; y < p.pc.y1; ++y)
                for (int x = p.pc.x0; x < p.pc.x1; ++x) {
                    const std::size_t i =
                        static_cast<std::size_t>(y) * kAtlasSize + static_cast<std::size_t>(x);
                    px[i * 4 + 3] = m.coverage[i];
                }
            m_atlas.SetPixels(kAtlasSize, kAtlasSize, std::move(px));
        }
        // Entries without ink are stored as well, so a space is not packed again on each request.
        it = m.packed.emplace(key, p).first;
    }
    const Impl::Packed& p = it->second;
    if (!p.drawable) return false;
    const float s = size / kAtlasGlyphSize;
    const float inv = 1.0f / static_cast<float>(kAtlasSize);
    // The packer measures y downwards from the baseline and the atlas top row first.
    out.x0 = p.pc.xoff * s;
    out.x1 = p.pc.xoff2 * s;
    // Negating flips y to point upwards and swaps the edges: with yoff -30, yoff2 2 and s 0.5, y0
    // is -1 and y1 is 15.
    out.y0 = -p.pc.yoff2 * s;
    out.y1 = -p.pc.yoff * s;
    out.u0 = p.pc.x0 * inv;
    out.u1 = p.pc.x1 * inv;
    // Flipped likewise: a glyph whose pixels start at row 0 gets v1 = 1.
    out.v0 = 1.0f - p.pc.y1 * inv;
    out.v1 = 1.0f - p.pc.y0 * inv;
    return true;
}

}  // namespace engine
