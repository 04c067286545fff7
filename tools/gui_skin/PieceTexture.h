#pragma once
// Textures of flat rectangles: each piece a rectangle of one colour, so that
// a picture read back tells the parts apart. Later pieces paint over earlier
// ones (a clear piece makes a frame hollow).
#include <cstddef>
#include <cstdint>
#include <string>

struct TexturePiece {
    uint32_t left, top, width, height;
    uint8_t b, g, r, a;
};

// Writes an A8R8G8B8 texture of the size with the pieces painted in order.
bool WritePieceTexture(const std::string& path, uint32_t width, uint32_t height, const TexturePiece* pieces,
                       size_t count);
