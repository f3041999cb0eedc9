#pragma once
// Textures (RGBA8 pixels) and sprites (a rectangle of a texture with a pivot), as data assets.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/Core.h"
#include "platform/core/DataAsset.h"

namespace engine {

class Texture : public DataAsset {
    ENGINE_ASSET(Texture, DataAsset)
public:
    Texture() = default;
    Texture(int width, int height);

    int Width() const { return m_width; }
    int Height() const { return m_height; }
    /// Row-major RGBA8, top row first; Width() * Height() * 4 bytes.
    const std::vector<std::uint8_t>& Pixels() const { return m_pixels; }
    std::vector<std::uint8_t>& MutablePixels() { return m_pixels; }
    /// Replaces size and pixels; bumps Version() so a GPU backend re-uploads.
    void SetPixels(int width, int height, std::vector<std::uint8_t> rgba);
    Color32 GetPixel(int x, int y) const;
    void SetPixel(int x, int y, Color32 c);
    std::uint32_t Version() const { return m_version; }

private:
    int m_width = 0;
    int m_height = 0;
    std::vector<std::uint8_t> m_pixels;
    std::uint32_t m_version = 0;
};

/// Rectangle of a texture in pixels (origin bottom-left, as sprites measure it).
struct PixelRect {
    ENGINE_RECORD(PixelRect)
public:
    float x = 0, y = 0, width = 0, height = 0;
    static void Describe(TypeBuilder<PixelRect>& t);
};

class Sprite : public DataAsset {
    ENGINE_ASSET(Sprite, DataAsset)
public:
    Ref<Texture> texture;
    PixelRect rect;
    /// Normalised pivot inside the rectangle: (0.5, 0.5) is the centre.
    Vec2 pivot{0.5f, 0.5f};
    float pixelsPerUnit = 100.0f;

    /// A sprite over `rect` of `texture` (see Sprite fields for the units).
    static std::unique_ptr<Sprite> Create(Texture& texture, PixelRect rect, Vec2 pivot = {0.5f, 0.5f},
                                          float pixelsPerUnit = 100.0f);
    /// Size in world units (rect size / pixels per unit).
    Vec2 WorldSize() const;

    static void Describe(TypeBuilder<Sprite>& t);
};

}  // namespace engine
