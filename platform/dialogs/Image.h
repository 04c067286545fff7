#pragma once
// A 32-bit image drawn pixel by pixel on the CPU and shown by the editor
// layer as a texture, uploaded again after every change.
#include "platform/dialogs/Geometry.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace dialogs {

class Image {
public:
    Image() = default;
    ~Image();
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;

    // Opaque black pixels; a size below 1 leaves the image empty.
    void Resize(int width, int height);
    int Width() const noexcept { return m_nWidth; }
    int Height() const noexcept { return m_nHeight; }
    bool Empty() const noexcept { return m_pixels.empty(); }
    // Pixels outside the image are ignored or read as 0.
    void SetPixel(int x, int y, ColorRef color) noexcept;
    ColorRef GetPixel(int x, int y) const noexcept;
    void FillRect(const Rect& rect, ColorRef color) noexcept;
    // Rows top first, each pixel R, G, B, A bytes in that order.
    const uint32_t* Data() const noexcept { return m_pixels.data(); }
    uint32_t* Row(int y) noexcept { return m_pixels.data() + static_cast<size_t>(y) * m_nWidth; }
    void MarkChanged() noexcept { m_bChanged = true; }

    // The texture of the current pixels; needs the current OpenGL context.
    unsigned Texture();

private:
    std::vector<uint32_t> m_pixels;
    int m_nWidth = 0;
    int m_nHeight = 0;
    unsigned m_uTexture = 0;
    bool m_bChanged = true;
};

// An opaque pixel in the image's byte order.
constexpr uint32_t PixelOf(ColorRef color) noexcept { return (color & 0x00FFFFFFu) | 0xFF000000u; }

} // namespace dialogs
