#pragma once
#include "core/Array.h"
#include "core/RefPtr.h"
#include "render/API3DTexture.h"

#include "platform/video/OggVideoDecoder.h"

#include <cstdint>

// Writes one YUV picture into 32-bit BGRA rows (alpha 255), chroma at half
// resolution in both directions, with the player's integer formulas.
void ConvertYuvToBgra(const video::YuvPicture& picture, uint8_t* pRows, int32_t nPitch, int nWidth, int nHeight);

// Two textures of the picture size used in turn: the one converted now is
// shown after the next conversion, so the texture drawn is never the one
// being written.
class TexturePair {
public:
    // Both textures A8R8G8B8, all zero; false when the graphics API cannot
    // make them.
    bool Create(int nWidth, int nHeight);
    // Converts into the texture at the write index and hands out the other.
    RefPtr<API3DBaseTexture> Convert(const video::YuvPicture& picture);

private:
    ARRAY<RefPtr<API3DBaseTexture>> m_textures;
    uint32_t m_nWriteIndex = 0;
    int m_nWidth = 0;
    int m_nHeight = 0;
};
