#pragma once
// Fonts: TrueType faces (a regular one and an optional bold one) with a glyph atlas.
//
// Sizes are em sizes in canvas units (a size of 36 makes the em square 36 units tall).
// Measuring uses the face's own metrics at the asked size, so it is exact at any size. Pictures
// come from one atlas baked at kAtlasGlyphSize and scaled: a glyph is rasterised the first time
// it is drawn. The shipped font is DejaVu Sans (assets/fonts, licence beside it).
//
// Font files are assets of the game; a file that is missing, truncated or not TrueType gives
// an error and no font. Main thread only.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/DataAsset.h"
#include "platform/image/Texture.h"

namespace engine {

/// Vertical metrics at one size, canvas units, from the baseline with y up.
struct FontMetrics {
    float ascent = 0;   // above the baseline
    float descent = 0;  // below the baseline (negative)
    float lineGap = 0;
    float LineHeight() const { return ascent - descent + lineGap; }
};

/// A glyph's picture at one size: a quad relative to the pen position on the baseline (y up)
/// and its rectangle in the atlas (UVs, (0, 0) at the bottom-left).
struct GlyphPicture {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
};

class Font : public DataAsset {
    ENGINE_ASSET(Font, DataAsset)
public:
    Font();
    ~Font() override;

    /// Reads TrueType files; `boldPath` may be empty (bold text then uses the regular face).
    /// Null, with an error naming the file, when a file cannot be read or is not TrueType.
    static std::unique_ptr<Font> Load(const std::string& regularPath, const std::string& boldPath = {});
    /// The same from bytes; `what` names the source in errors. With `error`, the reason for a
    /// refusal is written there instead of to the log (for loaders that report it themselves).
    static std::unique_ptr<Font> FromBytes(std::vector<std::uint8_t> regular,
                                           std::vector<std::uint8_t> bold = {},
                                           const std::string& what = "font", std::string* error = nullptr);
    /// The folder of the shipped fonts: $<prefix>ASSETS/fonts (ProductIdentity) when that variable is set,
    /// else the assets/fonts folder of the source tree the engine was built from.
    static std::string ShippedFontFolder();
    /// DejaVu Sans with its bold face, from ShippedFontFolder().
    static std::unique_ptr<Font> LoadShipped();

    bool HasBoldFace() const;
    FontMetrics Metrics(float size) const;
    /// Horizontal advance of `c` at `size`; a character the face lacks advances like its
    /// missing-glyph box.
    float Advance(char32_t c, float size, bool bold) const;
    /// Kerning between two neighbours at `size` (usually 0 or negative).
    float Kerning(char32_t left, char32_t right, float size, bool bold) const;
    bool HasGlyph(char32_t c, bool bold) const;

    /// The picture of `c` at `size`; false when there is nothing to draw (spaces) or the atlas
    /// is full (one warning per font). Rasterises the glyph into the atlas on first use.
    bool Picture(char32_t c, float size, bool bold, GlyphPicture& out);
    /// White with the glyphs' coverage in alpha; kAtlasSize square once a glyph is drawn.
    const Texture& Atlas() const { return m_atlas; }
    /// Glyphs rasterised so far (both faces).
    std::size_t GlyphsInAtlas() const;

    static constexpr int kAtlasSize = 1024;
    static constexpr float kAtlasGlyphSize = 48;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
    Texture m_atlas;
};

}  // namespace engine
