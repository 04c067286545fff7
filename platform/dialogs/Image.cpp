/*
 * Keeps the pixels in memory and copies them to an OpenGL texture only when Texture is called and
 * the changed flag is set. Resize and FillRect set that flag. Texture, and the destructor once a
 * texture exists, need the OpenGL context to be current.
 */
#include "platform/dialogs/Image.h"

#include <GL/gl.h>

#include <algorithm>

namespace dialogs {

Image::~Image() {
    if (m_uTexture)
        glDeleteTextures(1, &m_uTexture);
}

void Image::Resize(int width, int height) {
    // One bad side empties both: 10 by 0 becomes 0 by 0.
    if (width < 1 || height < 1)
        width = height = 0;
    m_nWidth = width;
    m_nHeight = height;
    m_pixels.assign(static_cast<size_t>(width) * height, PixelOf(0));
    m_bChanged = true;
}

// Doesn't set the changed flag: after a run of pixels the caller has to call MarkChanged, or an
// uploaded texture stays as it was.
void Image::SetPixel(int x, int y, ColorRef color) noexcept {
    if (x >= 0 && y >= 0 && x < m_nWidth && y < m_nHeight)
        m_pixels[static_cast<size_t>(y) * m_nWidth + x] = PixelOf(color);
}

ColorRef Image::GetPixel(int x, int y) const noexcept {
    if (x < 0 || y < 0 || x >= m_nWidth || y >= m_nHeight)
        return 0;
    return m_pixels[static_cast<size_t>(y) * m_nWidth + x] & 0x00FFFFFFu;
}

void Image::FillRect(const Rect& rect, ColorRef color) noexcept {
    const int x0 = std::max(rect.left, 0), x1 = std::min(rect.right, m_nWidth);
    const int y0 = std::max(rect.top, 0), y1 = std::min(rect.bottom, m_nHeight);
    for (int y = y0; y < y1; ++y)
        std::fill(Row(y) + x0, Row(y) + std::max(x0, x1), PixelOf(color));
    m_bChanged = true;
}

unsigned Image::Texture() {
    if (Empty())
        return 0;
    if (!m_uTexture) {
        glGenTextures(1, &m_uTexture);
        // A new texture has no storage yet, so it must be filled even if no pixel changed.
        m_bChanged = true;
    }
    if (m_bChanged) {
        glBindTexture(GL_TEXTURE_2D, m_uTexture);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, m_nWidth, m_nHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE, m_pixels.data());
        m_bChanged = false;
    }
    return m_uTexture;
}

} // namespace dialogs
