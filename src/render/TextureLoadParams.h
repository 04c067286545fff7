#pragma once
// How an image resource is created: thirteen 32-bit words. -3 in a size,
// level count or format means "take it from the image file".

#include <cstdint>

struct TextureInitialData {
    const void* pData;
    uint32_t dwRowPitch;
    uint32_t dwSlicePitch;
};

struct TextureLoadParams {
    static constexpr int32_t kFromFile = -3;
    static constexpr uint32_t kNoPriority = 0x78000000;
    static constexpr uint32_t kManagedAccess = 0x10200000;
    static constexpr uint32_t USAGE_RENDERTARGET = 0x10000;
    static constexpr uint32_t USAGE_DEPTHSTENCIL = 0x20000;
    static constexpr uint32_t USAGE_AUTOGENMIPMAP = 0x40000;
    static constexpr uint32_t USAGE_DETAIL_REDUCE = 0x80000;
    static constexpr uint32_t USAGE_DMAP = 0x200000;

    int32_t Width = kFromFile;
    int32_t Height = kFromFile;
    int32_t Depth = kFromFile;
    int32_t MipLevels = kFromFile;
    int32_t Format = kFromFile;
    uint32_t Filter = 3;
    uint32_t MipFilter = 3;
    uint32_t MultiSampleType = 0;
    uint32_t MultiSampleQuality = 0;
    uint32_t AccessClass = kManagedAccess;
    uint32_t Usage = 0;
    uint32_t Priority = kNoPriority;
    const TextureInitialData* InitialData = nullptr;
};

// True when anything that changes the created resource differs.
bool ParamsDiffer(const TextureLoadParams& a, const TextureLoadParams& b);
// True when two resolved descriptions name the same resource (filters aside).
bool ParamsMatch(const TextureLoadParams& a, const TextureLoadParams& b);

// What the file says of itself.
struct TextureFileInfo {
    uint32_t Width;
    uint32_t Height;
    uint32_t Depth;
    uint32_t MipLevels;
    uint32_t Format;
};

// The levels of a full mip chain of that size.
int32_t FullChain(int32_t w, int32_t h, int32_t d = 1);

// Fills values taken from the file, expands a 0 level count into the full
// chain and applies the texture-detail reduction when the usage asks for it
// (detail 0 low, 1 medium, others full).
TextureLoadParams ResolveTextureParams(const TextureLoadParams& params, const TextureFileInfo& file,
                                       int32_t nTextureDetail);
