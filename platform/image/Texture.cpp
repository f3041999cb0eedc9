/*
 * Stores pixels with their size and a change counter, and builds sprites that refer to a rectangle
 * of a texture. SetPixels makes the buffer fit the size, and GetPixel and SetPixel index it on
 * that basis once their bounds check has passed.
 */
#include "platform/image/Texture.h"

namespace engine {

ENGINE_DEFINE_TYPE(Texture)
ENGINE_DEFINE_TYPE(PixelRect)
ENGINE_DEFINE_TYPE(Sprite)

Texture::Texture(int width, int height) { SetPixels(width, height, {}); }

void Texture::SetPixels(int width, int height, std::vector<std::uint8_t> rgba) {
    m_width = width < 0 ? 0 : width;
    m_height = height < 0 ? 0 : height;
    // Pads a short buffer with zero bytes and cuts a long one, so an empty vector gives
    // transparent black.
    rgba.resize(static_cast<std::size_t>(m_width) * static_cast<std::size_t>(m_height) * 4, 0);
    m_pixels = std::move(rgba);
    ++m_version;
}

Color32 Texture::GetPixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= m_width || y >= m_height) return {};
    // In a texture 4 pixels wide, (1, 2) starts at byte (2 * 4 + 1) * 4 = 36.
    const std::uint8_t* p = &m_pixels[(static_cast<std::size_t>(y) * m_width + x) * 4];
    return {p[0], p[1], p[2], p[3]};
}

void Texture::SetPixel(int x, int y, Color32 c) {
    if (x < 0 || y < 0 || x >= m_width || y >= m_height) return;
    std::uint8_t* p = &m_pixels[(static_cast<std::size_t>(y) * m_width + x) * 4];
    p[0] = c.r;
    p[1] = c.g;
    p[2] = c.b;
    p[3] = c.a;
    ++m_version;
}

void PixelRect::Describe(TypeBuilder<PixelRect>& t) {
    t.Field("x", &PixelRect::x)
        .Field("y", &PixelRect::y)
        .Field("width", &PixelRect::width)
        .Field("height", &PixelRect::height);
}

std::unique_ptr<Sprite> Sprite::Create(Texture& texture, PixelRect rect, Vec2 pivot, float pixelsPerUnit) {
    auto s = std::make_unique<Sprite>();
    s->texture = &texture;
    s->rect = rect;
    s->pivot = pivot;
    // Zero, negative and NaN all fail the comparison and become 100, because WorldSize divides by
    // this value.
    s->pixelsPerUnit = pixelsPerUnit > 0 ? pixelsPerUnit : 100.0f;
    return s;
}

Vec2 Sprite::WorldSize() const { return {rect.width / pixelsPerUnit, rect.height / pixelsPerUnit}; }

void Sprite::Describe(TypeBuilder<Sprite>& t) {
    t.Field("texture", &Sprite::texture)
        .Field("rect", &Sprite::rect)
        .Field("pivot", &Sprite::pivot)
        .Field("pixelsPerUnit", &Sprite::pixelsPerUnit);
}

}  // namespace engine
