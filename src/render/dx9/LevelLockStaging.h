#pragma once
// Another way to lock a texture's levels than mapping the device texture:
// a back end whose textures stage their CPU access hands one of these to
// each texture it makes, and the texture's locks go through it.

#include <cstdint>

struct API3DLockedBox;
namespace gpu {
class Texture;
}

// A region of a level in texels: left, top and front inclusive, right,
// bottom and back exclusive.
struct LevelBox {
    uint32_t left = 0, top = 0, front = 0, right = 0, bottom = 0, back = 0;
};

class LevelLockStaging {
public:
    virtual ~LevelLockStaging() = default;
    // pBox null: the whole level.
    virtual bool Lock(gpu::Texture& texture, uint32_t nFace, uint32_t nLevel, const LevelBox* pBox, uint32_t dwMode,
                      API3DLockedBox& locked) = 0;
    virtual bool Unlock(gpu::Texture& texture, uint32_t nFace, uint32_t nLevel) = 0;
};
