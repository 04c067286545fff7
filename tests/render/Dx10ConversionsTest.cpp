// The Direct3D 10 back end's conversion tables: formats both ways, vertex
// element types, filters, access classes, lock modes, priorities,
// multisampling, topologies and draw element counts.
#include "EffectLogCapture.h"
#include "platform/gpu/Formats.h"
#include "render/dx10/CAPID3Ddx10.h"
#include "render/dx10/DeviceConversions_dx10.h"
#include "render/dx10/ResourceConversions_dx10.h"

#include <gtest/gtest.h>

namespace {

using namespace dx10;

// Counts the captured log entries that are warnings and also contain the A8L8 text. Each
// comparison yields a bool that adds 0 or 1, so the same text logged at another level counts for
// nothing.
size_t A8L8Lines()
{
    size_t n = 0;
    for (const auto& [level, line] : EffectLogCapture::Lines())
        n += level == Logger::Warning && line.find("A8L8 converting to BC3_UNORM") != std::string::npos;
    return n;
}

// Several inputs share one DXGI format, so the way back gives a single representative and not
// always the original: R8G8B8 goes to R8G8B8A8_UNORM and comes back as A8R8G8B8. A8L8 changes even
// more, coming back as DXT5 because it was turned into BC3_UNORM.
TEST(Dx10Conversions, FormatsConvertToDxgiAndBackAsTheirDescriptionsReport)
{
    const struct {
        // A back value of 0 means the reverse conversion has no answer. That can happen even when
        // the forward one succeeds, as for R5G6B5 and A8B8G8R8.
        uint32_t d3d9, dxgi, back;
    } cases[] = {
        {gpu::FMT_R8G8B8, DXGI_R8G8B8A8_UNORM, gpu::FMT_A8R8G8B8},
        {gpu::FMT_X8R8G8B8, DXGI_R8G8B8A8_UNORM, gpu::FMT_A8R8G8B8},
        {gpu::FMT_A8R8G8B8, DXGI_R8G8B8A8_UNORM, gpu::FMT_A8R8G8B8},
        {gpu::FMT_R5G6B5, DXGI_B5G6R5_UNORM, 0},
        {gpu::FMT_A8B8G8R8, DXGI_B8G8R8A8_UNORM, 0},
        {gpu::FMT_A8, DXGI_A8_UNORM, gpu::FMT_A8},
        {gpu::FMT_G16R16, DXGI_R16G16_UNORM, gpu::FMT_G16R16},
        {gpu::FMT_A16B16G16R16, DXGI_R16G16B16A16_UNORM, gpu::FMT_A16B16G16R16},
        {gpu::FMT_L8, DXGI_R8_UNORM, gpu::FMT_L8},
        {gpu::FMT_A8L8, DXGI_BC3_UNORM, gpu::FMT_DXT5},
        {60, DXGI_R8G8_SNORM, 60},
        {63, DXGI_R8G8B8A8_SNORM, 63},
        {64, DXGI_R16G16_SNORM, 64},
        {gpu::FMT_D24S8, DXGI_D24_UNORM_S8_UINT, gpu::FMT_D24S8},
        {gpu::FMT_D16, DXGI_D16_UNORM, gpu::FMT_D16},
        {gpu::FMT_L16, DXGI_R16_UNORM, gpu::FMT_L16},
        {gpu::FMT_R16F, DXGI_R16_FLOAT, gpu::FMT_R16F},
        {gpu::FMT_G16R16F, DXGI_R16G16_FLOAT, gpu::FMT_G16R16F},
        {gpu::FMT_A16B16G16R16F, DXGI_R16G16B16A16_FLOAT, gpu::FMT_A16B16G16R16F},
        {gpu::FMT_R32F, DXGI_R32_FLOAT, gpu::FMT_R32F},
        {gpu::FMT_G32R32F, DXGI_R32G32_FLOAT, gpu::FMT_G32R32F},
        {gpu::FMT_A32B32G32R32F, DXGI_R32G32B32A32_FLOAT, gpu::FMT_A32B32G32R32F},
        {gpu::FMT_DXT1, DXGI_BC1_UNORM, gpu::FMT_DXT1},
        {gpu::MakeFourCC('D', 'X', 'T', '2'), DXGI_BC1_UNORM, gpu::FMT_DXT1},
        {gpu::FMT_DXT3, DXGI_BC2_UNORM, gpu::FMT_DXT3},
        {gpu::MakeFourCC('D', 'X', 'T', '4'), DXGI_BC2_UNORM, gpu::FMT_DXT3},
        {gpu::FMT_DXT5, DXGI_BC3_UNORM, gpu::FMT_DXT5},
        {gpu::FMT_R11G11B10F, DXGI_R11G11B10_FLOAT, gpu::FMT_R11G11B10F},
        // No counterpart.
        {gpu::FMT_A1R5G5B5, DXGI_UNKNOWN, 0},
        {gpu::FMT_A2B10G10R10, DXGI_UNKNOWN, 0},
        {gpu::FMT_D32, DXGI_UNKNOWN, 0},
        {12345, DXGI_UNKNOWN, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ToDxgiFormat(c.d3d9), c.dxgi) << c.d3d9;
        // The reverse is fed the expected DXGI value and not the forward result, so a mistake in
        // one direction does not hide or cause a failure in the other.
        EXPECT_EQ(ToD3D9Format(c.dxgi), c.back) << c.d3d9;
    }
    // Typeless depth formats read back as their depth format.
    EXPECT_EQ(ToD3D9Format(DXGI_R24G8_TYPELESS), uint32_t(gpu::FMT_D24S8));
    // These hold in the reverse direction only: going forward, D24S8 and D16 yield the typed depth
    // formats listed in the table above.
    EXPECT_EQ(ToD3D9Format(DXGI_R16_TYPELESS), uint32_t(gpu::FMT_D16));
}

TEST(Dx10Conversions, EachA8L8ConversionIsLoggedOnce)
{
    // The counts below are absolute, so the capture has to be in place before the first conversion
    // and hold no earlier A8L8 warning.
    EffectLogCapture::Install();
    ToDxgiFormat(gpu::FMT_A8L8);
    EXPECT_EQ(A8L8Lines(), 1u);
    // DXT5 also ends up as BC3_UNORM but must add no line, which shows that the warning depends on
    // the source format. The total of 2 therefore comes from the two A8L8 calls alone.
    ToDxgiFormat(gpu::FMT_DXT5);
    ToDxgiFormat(gpu::FMT_A8L8);
    EXPECT_EQ(A8L8Lines(), 2u);
}

TEST(Dx10Conversions, DeviceFormatsOfRequestsAndRefusedOnes)
{
    EXPECT_EQ(CAPID3Ddx10::DeviceFormat(gpu::MakeFourCC('D', 'X', 'T', '2')), uint32_t(gpu::FMT_DXT1));
    EXPECT_EQ(CAPID3Ddx10::DeviceFormat(gpu::MakeFourCC('D', 'X', 'T', '4')), uint32_t(gpu::FMT_DXT3));
    EXPECT_EQ(CAPID3Ddx10::DeviceFormat(gpu::FMT_X8R8G8B8), uint32_t(gpu::FMT_A8R8G8B8));
    // The way back from this format's DXGI counterpart gives 0, so the answer here cannot come
    // from a plain round trip through both tables.
    EXPECT_EQ(CAPID3Ddx10::DeviceFormat(gpu::FMT_A8B8G8R8), uint32_t(gpu::FMT_A8B8G8R8)) << "held as asked";
    // A format without a DXGI counterpart is refused with 0.
    EXPECT_EQ(CAPID3Ddx10::DeviceFormat(gpu::FMT_A1R5G5B5), 0u);
    TextureLoadParams in, out;
    in.Format = gpu::FMT_A4R4G4B4;
    EXPECT_FALSE(CAPID3Ddx10::ConvertParams(in, out));
    // kFromFile is a marker and not a real format, so it has to get through unchanged where the
    // unsupported A4R4G4B4 above made the whole call fail.
    in.Format = TextureLoadParams::kFromFile;
    // The two filters are converted separately: 0xFFFFFFFF is not an accepted value and becomes 2,
    // while 3 is accepted and stays 3.
    in.Filter = 0xFFFFFFFF;
    in.MipFilter = 3;
    ASSERT_TRUE(CAPID3Ddx10::ConvertParams(in, out));
    EXPECT_EQ(out.Format, TextureLoadParams::kFromFile);
    EXPECT_EQ(out.Filter, 2u);
    EXPECT_EQ(out.MipFilter, 3u);
}

TEST(Dx10Conversions, VertexElementTypes)
{
    // The position in the array is the element type number, so the order of entries matters. Types
    // 13, 14, 17 and 18 have no format, and types 4 and 8 share R8G8B8A8_UNORM.
    const uint32_t expected[] = {
        DXGI_R32_FLOAT,      DXGI_R32G32_FLOAT,         DXGI_R32G32B32_FLOAT,    DXGI_R32G32B32A32_FLOAT,
        DXGI_R8G8B8A8_UNORM, DXGI_R8G8B8A8_UINT,        DXGI_R16G16_SINT,        DXGI_R16G16B16A16_SINT,
        DXGI_R8G8B8A8_UNORM, DXGI_R16G16_SNORM,         DXGI_R16G16B16A16_SNORM, DXGI_R16G16_UNORM,
        DXGI_R16G16B16A16_UNORM, DXGI_UNKNOWN,          DXGI_UNKNOWN,            DXGI_R16G16_FLOAT,
        DXGI_R16G16B16A16_FLOAT, DXGI_UNKNOWN,          DXGI_UNKNOWN};
    for (uint32_t type = 0; type < std::size(expected); ++type)
        EXPECT_EQ(VertexElementFormat(type), expected[type]) << type;
}

TEST(Dx10Conversions, FiltersPassThroughOrBecomePoint)
{
    // Acceptance goes by whole values and not by bits: 0x10000, 0x20000 and 0x70000 pass, yet
    // 0x30000 in the next loop does not.
    for (uint32_t f : {1u, 2u, 3u, 4u, 5u, 0x10000u, 0x20000u, 0x40000u, 0x70000u, 0x80000u})
        EXPECT_EQ(ConvertFilter(f), f);
    // Zero and combinations such as 0x10003 fall back to 2, the point filter, instead of reporting
    // an error.
    for (uint32_t f : {0u, 6u, 0x30000u, 0x10003u, 0xFFFFFFFFu})
        EXPECT_EQ(ConvertFilter(f), 2u) << f;
}

TEST(Dx10Conversions, AccessClasses)
{
    using U = ResourceUsage;
    using S = BufferStaging;
    constexpr uint32_t RW = CPU_READ | CPU_WRITE;
    // Here cpu is the access to the resource itself and staging the access through a staging copy.
    // For example, 0x20100000 is a Default resource with no direct access, read through a
    // permanent staging buffer. Rows with Staging usage are their own copy, so both accesses agree
    // and the buffer kind is None. An unknown class gives Invalid with everything else empty.
    const struct {
        uint32_t cls;
        U usage;
        uint32_t cpu, staging;
        S buffer;
    } cases[] = {
        {0x08800000, U::Dynamic, CPU_WRITE, CPU_NONE, S::None},
        {0x09800000, U::Dynamic, CPU_WRITE, CPU_NONE, S::None},
        {0x10200000, U::Immutable, CPU_NONE, CPU_READ, S::PerLock},
        {0x20100000, U::Default, CPU_NONE, CPU_READ, S::Permanent},
        {0x52200000, U::Default, CPU_NONE, RW, S::PerLock},
        {0x80100000, U::Default, CPU_NONE, CPU_WRITE, S::Permanent},
        {0xA4100000, U::Default, CPU_NONE, RW, S::Permanent},
        {0x20400000, U::Staging, CPU_READ, CPU_READ, S::None},
        {0x80800000, U::Staging, CPU_WRITE, CPU_WRITE, S::None},
        {0xA4C00000, U::Staging, RW, RW, S::None},
        {0x12345678, U::Invalid, CPU_NONE, CPU_NONE, S::None},
    };
    for (const auto& c : cases) {
        const AccessClassInfo info = DescribeAccessClass(c.cls);
        EXPECT_EQ(info.usage, c.usage) << std::hex << c.cls;
        EXPECT_EQ(info.cpuAccess, c.cpu) << std::hex << c.cls;
        EXPECT_EQ(info.stagingAccess, c.staging) << std::hex << c.cls;
        EXPECT_EQ(info.staging, c.buffer) << std::hex << c.cls;
    }
}

TEST(Dx10Conversions, LockModesMapAndReadOrWrite)
{
    // A read-write map counts as reading but not as read-only; only MapType::Read is both. The
    // extra low bit in 0x8000001 leaves the mode a discard, whereas 0x3000000, two modes at once,
    // is invalid.
    const struct {
        uint32_t mode;
        MapType type;
        bool reads, readOnly;
    } cases[] = {
        {0x1000000, MapType::WriteNoOverwrite, false, false}, {0x2000000, MapType::ReadWrite, true, false},
        {0x4000000, MapType::ReadWrite, true, false},         {0x8000000, MapType::WriteDiscard, false, false},
        {0x8000001, MapType::WriteDiscard, false, false},     {0x10000000, MapType::Read, true, true},
        {0x20000000, MapType::Read, true, true},              {0x40000000, MapType::Write, false, false},
        {0x80000000, MapType::Write, false, false},           {0, MapType::Invalid, false, false},
        {0x3000000, MapType::Invalid, false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MapTypeOfLockMode(c.mode), c.type) << std::hex << c.mode;
        EXPECT_EQ(IsReadingMode(c.mode), c.reads) << std::hex << c.mode;
        EXPECT_EQ(IsReadOnlyMode(c.mode), c.readOnly) << std::hex << c.mode;
    }
}

TEST(Dx10Conversions, PrioritiesBothWays)
{
    const uint32_t levels[] = {PRIORITY_MINIMUM, PRIORITY_LOW, PRIORITY_NORMAL, PRIORITY_HIGH, PRIORITY_MAXIMUM};
    for (uint32_t p = 0; p < 5; ++p) {
        EXPECT_EQ(ToEvictionPriority(p), levels[p]);
        EXPECT_EQ(FromEvictionPriority(levels[p]), p);
    }
    // Unknown input falls to opposite ends: a priority above 4 becomes the maximum level, while an
    // unrecognised level becomes priority 0, the minimum.
    EXPECT_EQ(ToEvictionPriority(77), uint32_t(PRIORITY_MAXIMUM));
    EXPECT_EQ(FromEvictionPriority(12345), 0u);
}

TEST(Dx10Conversions, MultisampleTypesAndSampleCounts)
{
    EXPECT_EQ(SampleCountOfMultisampleType(0), 1u);
    EXPECT_EQ(SampleCountOfMultisampleType(1), 0u) << "the non-maskable type has no counterpart";
    EXPECT_EQ(SampleCountOfMultisampleType(4), 4u);
    EXPECT_EQ(SampleCountOfMultisampleType(16), 16u);
    EXPECT_EQ(SampleCountOfMultisampleType(17), 0u);
    // One sample maps to type 0, not to type 1, which mirrors the first check. Unsupported counts
    // such as 0 and 32 also give 0, so a caller cannot tell them from a single sample.
    EXPECT_EQ(MultisampleTypeOfSampleCount(1), 0u);
    EXPECT_EQ(MultisampleTypeOfSampleCount(8), 8u);
    EXPECT_EQ(MultisampleTypeOfSampleCount(0), 0u);
    EXPECT_EQ(MultisampleTypeOfSampleCount(32), 0u);
}

TEST(Dx10Conversions, TopologiesAndElementCounts)
{
    // For 7 primitives, a line list takes 2 * 7 = 14 elements, a line strip 7 + 1 = 8, a triangle
    // list 3 * 7 = 21 and a triangle strip 7 + 2 = 9. Zero primitives must give 0 even for strips,
    // where the formula alone would give 1 or 2. Type 6, the triangle fan, has no Direct3D 10
    // topology, so both results are 0.
    const struct {
        uint32_t type, topology, n, count;
    } cases[] = {
        {1, 1, 7, 7},  {2, 2, 7, 14}, {3, 3, 7, 8}, {4, 4, 7, 21}, {5, 5, 7, 9},
        {5, 5, 0, 0},  {3, 3, 0, 0},  {6, 0, 7, 0}, {0, 0, 7, 0},  {9, 0, 7, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TopologyOfPrimitiveType(c.type), c.topology) << c.type;
        EXPECT_EQ(ElementCount(c.type, c.n), c.count) << c.type << " x" << c.n;
    }
}

} // namespace
