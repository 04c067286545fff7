#pragma once
// How the interface's access classes and lock modes become Direct3D 9 memory
// pools, usages and lock flags.

#include <cstdint>

namespace dx9c {

constexpr uint32_t kInvalid = 0xFFFFFFFF;

struct AccessClassInfo {
    uint32_t pool;         // gpu::Pool; kInvalid for an unknown class
    uint32_t textureUsage; // kInvalid for an unknown class
    uint32_t bufferUsage;  // kInvalid for an unknown class
};

AccessClassInfo DescribeAccessClass(uint32_t dwAccessClass);
// Classes the CPU reads or writes directly (bits 0x400000 or 0x800000).
inline bool IsCpuAccessible(uint32_t dwAccessClass) { return (dwAccessClass & 0xC00000) != 0; }
// The texture usage of the interface's usage bits (render target, depth
// stencil, automatic mipmaps, displacement map).
uint32_t TextureUsageOfParams(uint32_t dwUsage);
// Lock flags of a lock mode (bit 0 ignored); kInvalid for a mode the
// resource kind does not take.
uint32_t TextureLockFlags(uint32_t dwMode);
uint32_t BufferLockFlags(uint32_t dwMode);

} // namespace dx9c
