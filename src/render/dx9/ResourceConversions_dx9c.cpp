/*
 * Translates access classes, usage bits and lock modes into device constants through fixed
 * mappings without state. Unknown classes and modes yield kInvalid, which callers must test for,
 * since 0 is a valid result.
 */
#include "render/dx9/ResourceConversions_dx9c.h"

#include "platform/gpu/Texture.h"

namespace dx9c {

AccessClassInfo DescribeAccessClass(uint32_t dwAccessClass)
{
    using namespace gpu;
    // The whole word must match: a known class with one extra bit set falls to the default.
    switch (dwAccessClass) {
    case 0x08800000: return {POOL_DEFAULT, USAGE_DYNAMIC, USAGE_DYNAMIC | USAGE_WRITEONLY};
    case 0x09800000: return {POOL_DEFAULT, USAGE_DYNAMIC, USAGE_DYNAMIC};
    case 0x52200000: return {POOL_DEFAULT, 0, 0};
    case 0x10200000: return {POOL_MANAGED, 0, USAGE_WRITEONLY};
    case 0x20100000: return {POOL_MANAGED, 0, 0};
    case 0x80100000: return {POOL_MANAGED, 0, USAGE_WRITEONLY};
    case 0xA4100000: return {POOL_MANAGED, 0, 0};
    case 0x20400000: return {POOL_SYSTEMMEM, 0, 0};
    case 0x80800000: return {POOL_SYSTEMMEM, 0, USAGE_WRITEONLY};
    case 0xA4C00000: return {POOL_SYSTEMMEM, 0, 0};
    default: return {kInvalid, kInvalid, kInvalid};
    }
}

uint32_t TextureUsageOfParams(uint32_t dwUsage)
{
    // Bits combine and unknown ones are dropped, so 0x50000 gives render target plus automatic
    // mipmaps.
    uint32_t usage = 0;
    if (dwUsage & 0x10000)
        usage |= gpu::USAGE_RENDERTARGET;
    if (dwUsage & 0x20000)
        usage |= gpu::USAGE_DEPTHSTENCIL;
    if (dwUsage & 0x40000)
        usage |= gpu::USAGE_AUTOGENMIPMAP;
    if (dwUsage & 0x200000)
        usage |= gpu::USAGE_DMAP;
    return usage;
}

uint32_t TextureLockFlags(uint32_t dwMode)
{
    // Clearing bit 0 makes 0x8000001 the same discard lock as 0x8000000.
    switch (dwMode & ~1u) {
    case 0x2000000:
    case 0x4000000:
    case 0x40000000:
    case 0x80000000: return 0;
    case 0x8000000: return gpu::LOCK_DISCARD;
    case 0x10000000:
    case 0x20000000: return gpu::LOCK_READONLY;
    default: return kInvalid;
    }
}

// Buffers take every texture lock mode, and no-overwrite besides.
uint32_t BufferLockFlags(uint32_t dwMode)
{
    // No-overwrite is caught first because TextureLockFlags would answer kInvalid for it.
    return (dwMode & ~1u) == 0x1000000 ? uint32_t(gpu::LOCK_NOOVERWRITE) : TextureLockFlags(dwMode);
}

} // namespace dx9c
