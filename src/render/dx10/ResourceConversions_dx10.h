#pragma once
// How the interface's Direct3D 9 vocabulary (formats, filters, access
// classes, lock modes, priorities, vertex element types) becomes the
// Direct3D 10 one with DXGI formats, and back.

#include <cstdint>

namespace dx10 {

// DXGI format codes this back end names.
enum DxgiFormat : uint32_t {
    DXGI_UNKNOWN = 0,
    DXGI_R32G32B32A32_FLOAT = 2,
    DXGI_R32G32B32_FLOAT = 6,
    DXGI_R16G16B16A16_FLOAT = 10,
    DXGI_R16G16B16A16_UNORM = 11,
    DXGI_R16G16B16A16_SNORM = 13,
    DXGI_R16G16B16A16_SINT = 14,
    DXGI_R32G32_FLOAT = 16,
    DXGI_R11G11B10_FLOAT = 26,
    DXGI_R8G8B8A8_UNORM = 28,
    DXGI_R8G8B8A8_UINT = 30,
    DXGI_R8G8B8A8_SNORM = 31,
    DXGI_R16G16_FLOAT = 34,
    DXGI_R16G16_UNORM = 35,
    DXGI_R16G16_SNORM = 37,
    DXGI_R16G16_SINT = 38,
    DXGI_R32_FLOAT = 41,
    DXGI_R32_UINT = 42,
    DXGI_R24G8_TYPELESS = 44,
    DXGI_D24_UNORM_S8_UINT = 45,
    DXGI_R24_UNORM_X8_TYPELESS = 46,
    DXGI_R8G8_SNORM = 51,
    DXGI_R16_TYPELESS = 53,
    DXGI_R16_FLOAT = 54,
    DXGI_D16_UNORM = 55,
    DXGI_R16_UNORM = 56,
    DXGI_R16_UINT = 57,
    DXGI_R8_UNORM = 61,
    DXGI_A8_UNORM = 65,
    DXGI_BC1_UNORM = 71,
    DXGI_BC2_UNORM = 74,
    DXGI_BC3_UNORM = 77,
    DXGI_B5G6R5_UNORM = 85,
    DXGI_B8G8R8A8_UNORM = 87,
};

// Direct3D 9 format to DXGI; unknown formats give DXGI_UNKNOWN. A8L8 has no
// counterpart and is held as BC3, which is logged at every conversion.
uint32_t ToDxgiFormat(uint32_t d3d9Format);
// DXGI to Direct3D 9 for level descriptions; 0 for formats it does not name.
uint32_t ToD3D9Format(uint32_t dxgiFormat);
// The DXGI format of a vertex declaration element type.
uint32_t VertexElementFormat(uint32_t declType);

// Image filter flags pass through when they are a known filter or
// mirror/dither flag; anything else (the default -1 included) is point.
uint32_t ConvertFilter(uint32_t filter);

enum class ResourceUsage : int32_t { Invalid = -1, Default = 0, Immutable = 1, Dynamic = 2, Staging = 3 };
enum CpuAccess : uint32_t { CPU_NONE = 0, CPU_WRITE = 0x10000, CPU_READ = 0x20000 };
enum class BufferStaging { None, PerLock, Permanent };

struct AccessClassInfo {
    ResourceUsage usage = ResourceUsage::Invalid;
    uint32_t cpuAccess = CPU_NONE;     // of the resource itself
    uint32_t stagingAccess = CPU_NONE; // of staging resources made for its locks
    BufferStaging staging = BufferStaging::None;
};
AccessClassInfo DescribeAccessClass(uint32_t accessClass);

enum class MapType : int32_t { Invalid = -1, Read = 1, Write = 2, ReadWrite = 3, WriteDiscard = 4,
                               WriteNoOverwrite = 5 };
// The map type of a lock mode (bit 0 aside).
MapType MapTypeOfLockMode(uint32_t mode);
// Modes that read the resource before the lock returns.
bool IsReadingMode(uint32_t mode);
// Modes that only read: nothing goes back at the unlock.
bool IsReadOnlyMode(uint32_t mode);
// Bit 0: buffers stage the whole buffer.
inline bool StagesWholeBuffer(uint32_t mode) { return (mode & 1u) != 0; }

// Eviction priorities: interface values 0..3 and the rest, and back.
enum EvictionPriority : uint32_t {
    PRIORITY_MINIMUM = 0x28000000,
    PRIORITY_LOW = 0x50000000,
    PRIORITY_NORMAL = 0x78000000,
    PRIORITY_HIGH = 0xA0000000,
    PRIORITY_MAXIMUM = 0xC8000000,
};
uint32_t ToEvictionPriority(uint32_t priority);
uint32_t FromEvictionPriority(uint32_t eviction);

} // namespace dx10
