/*
 * Translates Direct3D 9 style numbers into their Direct3D 10 counterparts: formats, vertex element
 * types, filters, access classes, lock modes and priorities. Everything is a fixed table or switch
 * without state, so calls may come in any order. Input that is not listed gets a defined fallback,
 * such as 0, Invalid or a default filter, and callers are expected to test for it where it means
 * failure.
 */
#include "render/dx10/ResourceConversions_dx10.h"

#include "core/Logger.h"
#include "platform/gpu/Formats.h"

#include <array>
#include <utility>

namespace dx10 {
namespace {

constexpr const char* kHelperLog = "API\\dx10helper";

using Pair = std::pair<uint32_t, uint32_t>;

// Several Direct3D 9 formats may share one DXGI format, as DXT1 and DXT2 both do with BC1, so this
// table cannot simply be reversed; kToD3D9 picks the one answer for the way back.
constexpr std::array kToDxgi = {
    Pair{gpu::FMT_R8G8B8, DXGI_R8G8B8A8_UNORM},       Pair{gpu::FMT_A8R8G8B8, DXGI_R8G8B8A8_UNORM},
    Pair{gpu::FMT_X8R8G8B8, DXGI_R8G8B8A8_UNORM},     Pair{gpu::FMT_R5G6B5, DXGI_B5G6R5_UNORM},
    Pair{gpu::FMT_A8, DXGI_A8_UNORM},                 Pair{gpu::FMT_A8B8G8R8, DXGI_B8G8R8A8_UNORM},
    Pair{gpu::FMT_G16R16, DXGI_R16G16_UNORM},         Pair{gpu::FMT_A16B16G16R16, DXGI_R16G16B16A16_UNORM},
    Pair{gpu::FMT_L8, DXGI_R8_UNORM},                 Pair{gpu::FMT_A8L8, DXGI_BC3_UNORM},
    Pair{60, DXGI_R8G8_SNORM} /* V8U8 */,             Pair{63, DXGI_R8G8B8A8_SNORM} /* Q8W8V8U8 */,
    Pair{64, DXGI_R16G16_SNORM} /* V16U16 */,         Pair{gpu::FMT_D24S8, DXGI_D24_UNORM_S8_UINT},
    Pair{gpu::FMT_D16, DXGI_D16_UNORM},               Pair{gpu::FMT_L16, DXGI_R16_UNORM},
    Pair{gpu::FMT_R16F, DXGI_R16_FLOAT},              Pair{gpu::FMT_G16R16F, DXGI_R16G16_FLOAT},
    Pair{gpu::FMT_A16B16G16R16F, DXGI_R16G16B16A16_FLOAT}, Pair{gpu::FMT_R32F, DXGI_R32_FLOAT},
    Pair{gpu::FMT_G32R32F, DXGI_R32G32_FLOAT},        Pair{gpu::FMT_A32B32G32R32F, DXGI_R32G32B32A32_FLOAT},
    Pair{gpu::FMT_DXT1, DXGI_BC1_UNORM},              Pair{gpu::MakeFourCC('D', 'X', 'T', '2'), DXGI_BC1_UNORM},
    Pair{gpu::FMT_DXT3, DXGI_BC2_UNORM},              Pair{gpu::MakeFourCC('D', 'X', 'T', '4'), DXGI_BC2_UNORM},
    Pair{gpu::FMT_DXT5, DXGI_BC3_UNORM},              Pair{gpu::FMT_R11G11B10F, DXGI_R11G11B10_FLOAT},
};

// Typeless depth formats lead to the same result as their typed forms. DXGI formats left out here,
// such as B8G8R8A8_UNORM, give 0, which CAPID3Ddx10::DeviceFormat takes as a sign to keep the
// requested format.
constexpr std::array kToD3D9 = {
    Pair{DXGI_R32G32B32A32_FLOAT, gpu::FMT_A32B32G32R32F}, Pair{DXGI_R16G16B16A16_FLOAT, gpu::FMT_A16B16G16R16F},
    Pair{DXGI_R16G16B16A16_UNORM, gpu::FMT_A16B16G16R16},  Pair{DXGI_R32G32_FLOAT, gpu::FMT_G32R32F},
    Pair{DXGI_R11G11B10_FLOAT, gpu::FMT_R11G11B10F},       Pair{DXGI_R8G8B8A8_UNORM, gpu::FMT_A8R8G8B8},
    Pair{DXGI_R8G8B8A8_SNORM, 63},                         Pair{DXGI_R16G16_FLOAT, gpu::FMT_G16R16F},
    Pair{DXGI_R16G16_UNORM, gpu::FMT_G16R16},              Pair{DXGI_R16G16_SNORM, 64},
    Pair{DXGI_R32_FLOAT, gpu::FMT_R32F},                   Pair{DXGI_R24G8_TYPELESS, gpu::FMT_D24S8},
    Pair{DXGI_D24_UNORM_S8_UINT, gpu::FMT_D24S8},          Pair{DXGI_R8G8_SNORM, 60},
    Pair{DXGI_R16_TYPELESS, gpu::FMT_D16},                 Pair{DXGI_D16_UNORM, gpu::FMT_D16},
    Pair{DXGI_R16_FLOAT, gpu::FMT_R16F},                   Pair{DXGI_R16_UNORM, gpu::FMT_L16},
    Pair{DXGI_R8_UNORM, gpu::FMT_L8},                      Pair{DXGI_A8_UNORM, gpu::FMT_A8},
    Pair{DXGI_BC1_UNORM, gpu::FMT_DXT1},                   Pair{DXGI_BC2_UNORM, gpu::FMT_DXT3},
    Pair{DXGI_BC3_UNORM, gpu::FMT_DXT5},
};

// Indexed by the declaration type FLOAT1 (0) .. FLOAT16_4 (16).
constexpr std::array<uint32_t, 17> kElementFormats = {
    DXGI_R32_FLOAT,          DXGI_R32G32_FLOAT,         DXGI_R32G32B32_FLOAT,      DXGI_R32G32B32A32_FLOAT,
    DXGI_R8G8B8A8_UNORM,     DXGI_R8G8B8A8_UINT,        DXGI_R16G16_SINT,          DXGI_R16G16B16A16_SINT,
    DXGI_R8G8B8A8_UNORM,     DXGI_R16G16_SNORM,         DXGI_R16G16B16A16_SNORM,   DXGI_R16G16_UNORM,
    DXGI_R16G16B16A16_UNORM, DXGI_UNKNOWN,              DXGI_UNKNOWN,              DXGI_R16G16_FLOAT,
    DXGI_R16G16B16A16_FLOAT,
};

// Returns the first match, so a key listed twice would use its earlier entry. The 0 for a missing
// key equals DXGI_UNKNOWN.
template <size_t N>
uint32_t Find(const std::array<Pair, N>& table, uint32_t key)
{
    for (const Pair& p : table)
        if (p.first == key)
            return p.second;
    return 0;
}

} // namespace

uint32_t ToDxgiFormat(uint32_t d3d9Format)
{
    // The warning does not stop the conversion; the lookup below still runs.
    if (d3d9Format == gpu::FMT_A8L8) {
        Logger& log = Logger::Instance();
        if (log.IsEnabled(Logger::Warning))
            log.Log(Logger::Warning, kHelperLog, __LINE__, "A8L8 converting to BC3_UNORM");
    }
    return Find(kToDxgi, d3d9Format);
}

uint32_t ToD3D9Format(uint32_t dxgiFormat) { return Find(kToD3D9, dxgiFormat); }

uint32_t VertexElementFormat(uint32_t declType)
{
    // The bounds check covers 17 and above, while types 13 and 14 are inside the table but have no
    // counterpart; both cases give DXGI_UNKNOWN.
    return declType < kElementFormats.size() ? kElementFormats[declType] : DXGI_UNKNOWN;
}

// Compares the whole value, so only the listed ones pass. A combination such as 0x80003 is not
// split into its parts and becomes 2, like any unknown filter.
uint32_t ConvertFilter(uint32_t filter)
{
    switch (filter) {
    case 1: case 2: case 3: case 4: case 5:
    case 0x10000: case 0x20000: case 0x40000: case 0x70000: case 0x80000:
        return filter;
    default:
        return 2;
    }
}

// Matches complete class values, not single bits; an unlisted class gives a default-constructed
// description. Default and Immutable resources cannot be mapped by the CPU in Direct3D 10, so
// their rows name a staging kind and put the CPU access in the third field. Dynamic and Staging
// resources are mapped directly and need no staging.
AccessClassInfo DescribeAccessClass(uint32_t accessClass)
{
    using U = ResourceUsage;
    using S = BufferStaging;
    constexpr uint32_t RW = CPU_READ | CPU_WRITE;
    switch (accessClass) {
    case 0x08800000: return {U::Dynamic, CPU_WRITE, CPU_NONE, S::None};
    case 0x09800000: return {U::Dynamic, CPU_WRITE, CPU_NONE, S::None};
    case 0x10200000: return {U::Immutable, CPU_NONE, CPU_READ, S::PerLock};
    case 0x20100000: return {U::Default, CPU_NONE, CPU_READ, S::Permanent};
    case 0x52200000: return {U::Default, CPU_NONE, RW, S::PerLock};
    case 0x80100000: return {U::Default, CPU_NONE, CPU_WRITE, S::Permanent};
    case 0xA4100000: return {U::Default, CPU_NONE, RW, S::Permanent};
    case 0x20400000: return {U::Staging, CPU_READ, CPU_READ, S::None};
    case 0x80800000: return {U::Staging, CPU_WRITE, CPU_WRITE, S::None};
    case 0xA4C00000: return {U::Staging, RW, RW, S::None};
    default: return {};
    }
}

MapType MapTypeOfLockMode(uint32_t mode)
{
    // Bit 0 only asks for deferral and is masked off, so 0x8000001 maps like 0x8000000. Exactly
    // one mode bit must remain; two together are Invalid.
    switch (mode & ~1u) {
    case 0x1000000: return MapType::WriteNoOverwrite;
    case 0x2000000: case 0x4000000: return MapType::ReadWrite;
    case 0x8000000: return MapType::WriteDiscard;
    case 0x10000000: case 0x20000000: return MapType::Read;
    case 0x40000000: case 0x80000000: return MapType::Write;
    default: return MapType::Invalid;
    }
}

// Has to list the same modes that MapTypeOfLockMode turns into Read or ReadWrite.
bool IsReadingMode(uint32_t mode)
{
    const uint32_t m = mode & ~1u;
    return m == 0x2000000 || m == 0x4000000 || m == 0x10000000 || m == 0x20000000;
}

// The subset that maps to Read alone; 0x2000000 and 0x4000000 also write and are left out.
bool IsReadOnlyMode(uint32_t mode)
{
    const uint32_t m = mode & ~1u;
    return m == 0x10000000 || m == 0x20000000;
}

// Levels 0 to 3 index the table and anything higher is the maximum. The way back therefore caps at
// 4: priority 7 becomes PRIORITY_MAXIMUM and returns as 4.
uint32_t ToEvictionPriority(uint32_t priority)
{
    constexpr uint32_t kLevels[] = {PRIORITY_MINIMUM, PRIORITY_LOW, PRIORITY_NORMAL, PRIORITY_HIGH};
    return priority < 4 ? kLevels[priority] : PRIORITY_MAXIMUM;
}

uint32_t FromEvictionPriority(uint32_t eviction)
{
    switch (eviction) {
    case PRIORITY_LOW: return 1;
    case PRIORITY_NORMAL: return 2;
    case PRIORITY_HIGH: return 3;
    case PRIORITY_MAXIMUM: return 4;
    // Covers PRIORITY_MINIMUM as well as values that match no level.
    default: return 0;
    }
}

} // namespace dx10
