// The graphics API over the Direct3D 10 back end on a real GL device (Xvfb):
// hand-over, staged buffers, draws and clears read back beside the same
// operations on the Direct3D 9 back end, and effects from the "dx10" folders.
#include "EffectLogCapture.h"
#include "Dx9ApiFixture.h"
#include "core/FileSystem.h"
#include "platform/gpu/Device.h"
#include "platform/gpu/Effect.h"
#include "platform/gpu/Formats.h"
#include "platform/window/Dxut.h"
#include "render/RenderTargetSet.h"
#include "render/dx10/API3DEffect_dx10.h"
#include "render/dx10/API3DIndexBuffer_dx10.h"
#include "render/dx10/API3DVertexBuffer_dx10.h"
#include "render/dx10/CAPID3Ddx10.h"
#include "render/dx10/TextureStaging_dx10.h"
#include "render/dx9/API3DBaseTexture_dx9c.h"
#include "GlProgram.h"
#include "TempDir.h"

#include <GL/gl.h>
#include <GL/glext.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace {

// Lock mode for writing alone: the staging memory is handed out without first being filled from
// the device.
constexpr uint32_t kLockWrite10 = 0x40000000;
// Access class whose staging memory lives only from a lock to its unlock. Most tests here use it,
// since it makes both the copy up and the release visible.
constexpr uint32_t kPerLockClass10 = 0x52200000;
// Access class whose texture locks need no staging. A vertex buffer of this class also takes a
// discarding lock of size 0 as a lock of the whole buffer.
constexpr uint32_t kDynamicClass10 = 0x08800000;

// The bytes of a device buffer as the GL holds them.
std::vector<uint8_t> GlBytes(const gpu::Buffer& buffer)
{
    // Reads through GL itself and not through the API's locks, so a lock that uploads wrongly
    // cannot hide its own mistake by reading back the same wrong bytes.
    std::vector<uint8_t> bytes(buffer.GetSize());
    GLint previous = 0;
    // The binding is saved here and put back below, so looking at a buffer in the middle of a test
    // does not change what later calls act on.
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &previous);
    glBindBuffer(GL_ARRAY_BUFFER, buffer.GetGlName());
    glGetBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(bytes.size()), bytes.data());
    glBindBuffer(GL_ARRAY_BUFFER, GLuint(previous));
    return bytes;
}

enum class BackEnd { Dx9, Dx10 };

// Runs the Direct3D 9 fixture over either back end by overriding how the API object is made and
// attached. Tests then use the same m_pApi and helpers whichever back end was chosen.
class ApiOnBackEnd : public testsupport::Dx9ApiFixture {
protected:
    explicit ApiOnBackEnd(BackEnd backEnd) : m_backEnd(backEnd) {}
    void SetUp() override
    {
        // Installed before the base set-up, so lines logged while the API is being made can be
        // captured too.
        EffectLogCapture::Install();
        Dx9ApiFixture::SetUp();
    }
    // Both results fit the one return type because CAPID3Ddx10 derives from CAPID3Ddx9c.
    std::unique_ptr<CAPID3Ddx9c> CreateApi(StartupSettings* pSettings) override
    {
        if (m_backEnd == BackEnd::Dx10)
            return std::make_unique<CAPID3Ddx10>(pSettings);
        return std::make_unique<CAPID3Ddx9c>(pSettings);
    }
    void Attach() override
    {
        // Must make the same choice as CreateApi, as the Direct3D 10 hand-over expects the
        // Direct3D 10 object.
        if (m_backEnd == BackEnd::Dx10)
            AttachDeviceD3D10(m_device.get(), nullptr, m_pApi.get());
        else
            Dx9ApiFixture::Attach();
    }
    // The cast is unchecked, so call this only when the fixture was built with BackEnd::Dx10.
    CAPID3Ddx10& Api10() { return static_cast<CAPID3Ddx10&>(*m_pApi); }

    // Makes a one-level texture of four bytes per texel. Texels, when given, are tightly packed
    // rows, so a 64 wide picture has a pitch of 256; a null pointer asks for a texture without
    // initial data.
    RefPtr<API3DBaseTexture> MakeTexture(uint32_t width, uint32_t height, uint32_t usage, const void* pTexels)
    {
        // A local that params only points to, so the pointer is good for the creation call below
        // and no longer.
        TextureInitialData init{pTexels, width * 4, 0};
        TextureLoadParams params;
        params.Width = int32_t(width), params.Height = int32_t(height), params.MipLevels = 1;
        params.Format = gpu::FMT_A8R8G8B8;
        params.Usage = usage;
        // Any usage flag, such as a render target, selects the per-lock class; a plain texture
        // takes the managed one.
        params.AccessClass = usage ? kPerLockClass10 : TextureLoadParams::kManagedAccess;
        params.InitialData = pTexels ? &init : nullptr;
        RefPtr<API3DBaseTexture> out;
        m_pApi->CreateTextureDesc(out, params);
        return out;
    }
    // Returns level 0 as tightly packed rows, or an empty vector when the description or the lock
    // fails, which then shows as a mismatch in the caller's comparison. It expects a 2D texture
    // with four bytes per texel.
    std::vector<uint8_t> ReadLevel(API3DBaseTexture& texture)
    {
        API3DLevelDesc desc;
        API3DLockedRect locked;
        std::vector<uint8_t> bytes;
        if (!texture.GetLevelDesc(0, desc) || !texture.AsTexture()->LockRect(0, locked, nullptr, 0x10000000))
            return bytes;
        for (uint32_t y = 0; y < desc.Height; ++y) {
            // Rows are found by the lock's pitch but copied by the level's width. With a width of
            // 8 and a pitch of 64, say, 32 bytes are kept and the 32 bytes of padding are skipped.
            const auto* row = static_cast<const uint8_t*>(locked.pBits) + size_t(y) * locked.Pitch;
            bytes.insert(bytes.end(), row, row + desc.Width * 4);
        }
        texture.AsTexture()->UnlockRect(0);
        return bytes;
    }
    // Presents first and then reads the picture back, so each call ends the current frame. A
    // failed read is recorded without stopping the test, and the image is returned as it stands.
    dxut::BmpImage Shown()
    {
        m_pApi->Present();
        dxut::BmpImage shown;
        EXPECT_TRUE(dxut::ReadBackBuffer(shown));
        return shown;
    }

    // Set in the constructor because CreateApi and Attach both depend on it.
    BackEnd m_backEnd;
};

class Dx10Api : public ApiOnBackEnd {
protected:
    Dx10Api() : ApiOnBackEnd(BackEnd::Dx10) {}
};

TEST_F(Dx10Api, HandOverMakesAShaderModel40DeviceWithDx10Effects)
{
    EXPECT_EQ(g_pAPI3D, m_pApi.get());
    EXPECT_TRUE(m_pApi->IsDX10());
    EXPECT_FALSE(m_pApi->IsDX9());
    EXPECT_EQ(m_pApi->GetD3D10Device(), m_device.get());
    EXPECT_EQ(m_pApi->GetD3D9Device(), nullptr);
    EXPECT_EQ(m_pApi->GetShaderModel(), 40);
    // The back buffer is 64 pixels wide. Later tests rely on this: x = 10 lies in the left half
    // and x = 54 in the right half, which begins at 32.
    EXPECT_EQ(m_pApi->m_nBackBufferWidth, 64);
    EXPECT_EQ(m_pApi->m_dwShadowMapFormat, 114u) << "low image quality draws R32F shadow maps";
    // The mask 0x4F takes bits 0 to 3 and bit 6; the other capability bits are not checked here.
    EXPECT_EQ(m_pApi->m_dwCaps & 0x4Fu, 0u);
    StringA path;
    m_pApi->GetTechniquesPath(path, 1);
    EXPECT_NE(std::string(path.View()).find("dx10.techniques"), std::string::npos) << path.c_str();
    const RefPtr<API3DEffect> shared = m_pApi->GetSharedEffect();
    ASSERT_TRUE(shared) << "the default material's effect from the dx10 folder";
    EXPECT_TRUE(shared->IsDx10Effect());
    EXPECT_FALSE(shared->IsDx9Effect());
    // The conversion must give back the same object, not a wrapper around it.
    EXPECT_EQ(shared->AsEffectDx10(), shared.Get());
    EXPECT_TRUE(m_pApi->m_pDefaultTexture);
}

// Follows one write lock from start to end, checking the buffer's counters at each stage and the
// GL's bytes afterwards, and then reads across the edge of the written range.
TEST_F(Dx10Api, StagedWriteLockUploadsExactlyItsBytes)
{
    std::vector<uint8_t> initial(128, 0xAA);
    RefPtr<API3DVertexBuffer> vb;
    m_pApi->CreateVertexBuffer(vb, 128, kPerLockClass10, initial.data());
    ASSERT_TRUE(vb);
    auto& buffer = *static_cast<API3DVertexBuffer_dx10*>(vb->AsVertexBufferDx10());
    EXPECT_FALSE(buffer.HasStagingBuffer()) << "staging is made per lock";
    void* p = nullptr;
    m_pApi->LockVertexBuffer(vb, 32, 16, &p, kLockWrite10);
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(buffer.HasStagingBuffer());
    EXPECT_EQ(buffer.GetReadBackCount(), 0u) << "a write lock copies nothing back";
    // Only the 16 locked bytes are written. The rest of the buffer keeps 0xAA, so an upload of the
    // wrong range or offset shows in the comparison below.
    std::memset(p, 0x55, 16);
    m_pApi->UnlockVertexBuffer(vb, &p);
    EXPECT_FALSE(buffer.HasStagingBuffer()) << "released at the unlock";
    EXPECT_EQ(buffer.GetUploadCount(), 1u);
    EXPECT_EQ(buffer.GetLastUpload().offset, 32u);
    EXPECT_EQ(buffer.GetLastUpload().size, 16u);
    std::vector<uint8_t> expected = initial;
    // The lock began at 32 with size 16, so bytes 32 to 47 change and byte 48 is the first old
    // one.
    std::fill(expected.begin() + 32, expected.begin() + 48, 0x55);
    EXPECT_EQ(GlBytes(*buffer.GetDeviceBuffer()), expected);
    // A reading lock copies the range into the staging memory first.
    m_pApi->LockVertexBuffer(vb, 40, 16, &p, 0x10000000);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(buffer.GetReadBackCount(), 1u);
    // This lock starts at byte 40. Its first eight bytes, 40 to 47, come from the earlier write,
    // and index 8 is byte 48, which still has the initial value.
    EXPECT_EQ(static_cast<uint8_t*>(p)[0], 0x55);
    EXPECT_EQ(static_cast<uint8_t*>(p)[8], 0xAA);
    m_pApi->UnlockVertexBuffer(vb, &p);
    EXPECT_EQ(buffer.GetUploadCount(), 1u) << "a read-only lock sends nothing back";
}

// Which classes stage their texture locks, and how long the staging lives.
TEST_F(Dx10Api, TextureClassesStageTheirLocksAsTheirBitsSay)
{
    struct Case {
        uint32_t dwClass;
        bool bStaged;
        bool bPerLock;
    };
    // In this table the classes with bit 0x00200000 are staged per lock, those with bit 0x00100000
    // keep their staging, and those with 0x00400000 or 0x00800000 have none. The higher bits vary
    // between rows without changing the answer.
    for (const Case& c : {Case{0x08800000, false, false}, Case{0x20400000, false, false},
                          Case{0x10200000, true, true}, Case{0x52200000, true, true}, Case{0x20100000, true, false},
                          Case{0x80100000, true, false}, Case{0xA4100000, true, false}}) {
        const auto pStaging = TextureStaging_dx10::ForAccessClass(c.dwClass);
        // A null result is the answer for an unstaged class, so the per-lock question is asked
        // only when there is an object to ask.
        ASSERT_EQ(pStaging != nullptr, c.bStaged) << std::hex << c.dwClass;
        if (pStaging)
            EXPECT_EQ(pStaging->IsPerLock(), c.bPerLock) << std::hex << c.dwClass;
    }
}

// A staged lock of a box hands out staging memory of level 0's shape with
// the box at its origin; its unlock writes exactly that box into the locked
// level and drops the per-lock staging. Reading modes fill the staging
// first; read-only locks write nothing back; a mode without a map type fails.
TEST_F(Dx10Api, StagedTextureLocksWriteBackOnlyTheirBox)
{
    // The levels get different fills, so bytes that came from the wrong level can be told apart.
    // Level 0 has rows of 8 * 4 = 32 bytes and level 1 rows of 4 * 4 = 16, the pitches given
    // below.
    std::vector<uint8_t> level0(8 * 8 * 4, 0xAA), level1(4 * 4 * 4, 0xBB);
    const TextureInitialData init[2] = {{level0.data(), 32, 0}, {level1.data(), 16, 0}};
    TextureLoadParams params;
    params.Width = 8, params.Height = 8, params.MipLevels = 2;
    params.Format = gpu::FMT_A8R8G8B8;
    params.AccessClass = kPerLockClass10;
    params.InitialData = init;
    RefPtr<API3DBaseTexture> texture;
    m_pApi->CreateTextureDesc(texture, params);
    ASSERT_TRUE(texture && texture->AsTexture());
    // The staging belongs to the texture and outlives each lock; only the memory inside it comes
    // and goes. That is why its counters can be read after an unlock.
    auto* pStaging = dynamic_cast<TextureStaging_dx10*>(texture->AsBaseTextureDx9c()->GetLockStaging());
    ASSERT_NE(pStaging, nullptr);
    EXPECT_FALSE(pStaging->HasStagingMemory()) << "made at the lock";
    API3DTexture& t = *texture->AsTexture();

    // Left 1, top 2, right 3, bottom 4, with right and bottom exclusive: two texels by two.
    const API3DRect box{1, 2, 3, 4};
    API3DLockedRect locked;
    ASSERT_TRUE(t.LockRect(1, locked, &box, kLockWrite10));
    EXPECT_TRUE(pStaging->HasStagingMemory());
    // A row of level 1 is only 16 bytes, so a writer that steps by the level's own width would
    // land in the wrong place. Rows must be stepped by the returned pitch.
    EXPECT_EQ(locked.Pitch, 32) << "a row of level 0";
    for (int y = 0; y < 2; ++y)
        std::memset(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch, 0x55, 2 * 4);
    ASSERT_TRUE(t.UnlockRect(1));
    EXPECT_FALSE(pStaging->HasStagingMemory()) << "dropped at the unlock";
    EXPECT_EQ(pStaging->GetUploadCount(), 1u);
    // The upload is recorded in the level's coordinates, although the staging memory held the box
    // at its origin.
    EXPECT_EQ(pStaging->GetLastUpload().left, 1u);
    EXPECT_EQ(pStaging->GetLastUpload().bottom, 4u);

    // The whole level read back: the box changed and nothing else.
    ASSERT_TRUE(t.LockRect(1, locked, nullptr, 0x10000000));
    for (uint32_t y = 0; y < 4; ++y)
        for (uint32_t x = 0; x < 4; ++x) {
            // The same box as above: columns 1 and 2 of rows 2 and 3.
            const bool bInBox = x >= 1 && x < 3 && y >= 2 && y < 4;
            // One byte per texel is enough, because each fill wrote the same value into all four
            // bytes.
            EXPECT_EQ(static_cast<const uint8_t*>(locked.pBits)[y * uint32_t(locked.Pitch) + x * 4], bInBox ? 0x55 : 0xBB)
                << x << "," << y;
        }
    ASSERT_TRUE(t.UnlockRect(1));
    EXPECT_EQ(pStaging->GetUploadCount(), 1u) << "a read-only lock sends nothing back";
    EXPECT_EQ(ReadLevel(*texture), level0) << "level 0 untouched";

    // A read-write lock starts from the level's texels at the box.
    const API3DRect across{0, 2, 2, 3};
    ASSERT_TRUE(t.LockRect(1, locked, &across, 0x2000000));
    // The box starts at column 0 of row 2. Its first texel lies left of the earlier write and is
    // still 0xBB; the next one, four bytes on, is column 1 and holds 0x55.
    EXPECT_EQ(static_cast<const uint8_t*>(locked.pBits)[0], 0xBB);
    EXPECT_EQ(static_cast<const uint8_t*>(locked.pBits)[4], 0x55);
    ASSERT_TRUE(t.UnlockRect(1));
    // A read-write lock uploads at its unlock even though the test changed nothing in it.
    EXPECT_EQ(pStaging->GetUploadCount(), 2u);

    EXPECT_FALSE(t.LockRect(0, locked, nullptr, 0)) << "no map type";
    // Level 1 is four texels wide, so a right edge of 6 is out of range, although it would fit in
    // level 0.
    const API3DRect outside{2, 2, 6, 3};
    EXPECT_FALSE(t.LockRect(1, locked, &outside, kLockWrite10)) << "a box beyond the level";
}

// A level's surface addresses exactly its level and a cube face's surface
// its face: drawing into one leaves the others as they were.
TEST_F(Dx10Api, LevelAndFaceSurfacesTargetExactlyTheirSubresource)
{
    TextureLoadParams params;
    params.Width = 8, params.Height = 8, params.MipLevels = 2;
    params.Format = gpu::FMT_A8R8G8B8;
    params.Usage = TextureLoadParams::USAGE_RENDERTARGET;
    params.AccessClass = kPerLockClass10;
    RefPtr<API3DBaseTexture> texture, cube;
    m_pApi->CreateTextureDesc(texture, params);
    m_pApi->CreateCubeTextureDesc(cube, params);
    ASSERT_TRUE(texture && cube && cube->AsCubeTexture());
    const float4 black(0, 0, 0, 1), red(1, 0, 0, 1);
    // Binds the surface alone, without a depth surface, and clears colour only, so the clear can
    // reach nothing but the subresource under test.
    auto clearTo = [&](const RefPtr<API3DBaseTexture>& target, const float4& colour) {
        m_pApi->SetRenderTarget(RenderTargetSet(target, RefPtr<API3DSurface>(), -1), true);
        m_pApi->Clear(CAPID3D::CLEAR_TARGET, &colour, 1.0f, 0, 0, nullptr);
    };
    // Everything is made black first: two texture levels and twelve cube surfaces. Without this
    // the surfaces not drawn later would have no known content to compare.
    for (uint32_t level = 0; level < 2; ++level) {
        clearTo(texture->AsTexture()->GetLevelSurface(level), black);
        for (uint32_t face = 0; face < 6; ++face)
            clearTo(cube->AsCubeTexture()->GetFaceSurface(face, level), black);
    }
    clearTo(texture->AsTexture()->GetLevelSurface(1), red);
    clearTo(cube->AsCubeTexture()->GetFaceSurface(3, 1), red);
    // The textures are taken off the device before they are locked for reading.
    m_pApi->SetRenderTarget(m_pApi->m_DefaultTargets, true);

    // Answers 1 when the whole square is red, 0 when none of it is, and -1 for a mixture. A partly
    // covered level therefore fails whichever answer was expected.
    auto redAt = [](const API3DLockedRect& locked, uint32_t size) {
        bool bAll = true, bNone = true;
        for (uint32_t y = 0; y < size; ++y)
            for (uint32_t x = 0; x < size; ++x) {
                // Offset 2 is the red byte, as A8R8G8B8 lies in memory as blue, green, red, alpha.
                const bool bRed = static_cast<const uint8_t*>(locked.pBits)[y * uint32_t(locked.Pitch) + x * 4 + 2] > 200;
                bAll = bAll && bRed;
                bNone = bNone && !bRed;
            }
        return bAll ? 1 : bNone ? 0 : -1;
    };
    API3DLockedRect locked;
    for (uint32_t level = 0; level < 2; ++level) {
        ASSERT_TRUE(texture->AsTexture()->LockRect(level, locked, nullptr, 0x10000000));
        // The side is 8 >> level: 8 texels for level 0 and 4 for level 1.
        EXPECT_EQ(redAt(locked, 8 >> level), level == 1 ? 1 : 0) << "level " << level;
        texture->AsTexture()->UnlockRect(level);
        for (uint32_t face = 0; face < 6; ++face) {
            ASSERT_TRUE(cube->AsCubeTexture()->LockRect(face, level, locked, nullptr, 0x10000000));
            // Of the twelve cube surfaces only face 3 at level 1 may be red.
            EXPECT_EQ(redAt(locked, 8 >> level), face == 3 && level == 1 ? 1 : 0) << face << "/" << level;
            cube->AsCubeTexture()->UnlockRect(face, level);
        }
    }
}

TEST_F(Dx10Api, LocksOfSizeZeroFailWithoutAPointerToWriteThrough)
{
    RefPtr<API3DVertexBuffer> vb;
    m_pApi->CreateVertexBuffer(vb, 64, kPerLockClass10, nullptr);
    ASSERT_TRUE(vb);
    auto& buffer = *static_cast<API3DVertexBuffer_dx10*>(vb->AsVertexBufferDx10());
    // LockBytes reports failure with a special value of its own, not with null; the API call below
    // turns a failure into a null pointer for its caller.
    EXPECT_EQ(buffer.LockBytes(0, 0, kLockWrite10), API3D10Buffer::FailedLock());
    EXPECT_FALSE(buffer.IsLocked());
    // Starts as a non-null value, so the null seen afterwards must have been written by the failed
    // lock.
    void* p = reinterpret_cast<void*>(1);
    m_pApi->LockVertexBuffer(vb, 8, 0, &p, kLockWrite10);
    EXPECT_EQ(p, nullptr) << "callers are handed no pointer";
    // 60 + 8 = 68, four bytes more than the buffer holds.
    EXPECT_EQ(buffer.LockBytes(60, 8, kLockWrite10), API3D10Buffer::FailedLock()) << "past the end";
    EXPECT_EQ(buffer.LockBytes(0, 8, 0x3000000), API3D10Buffer::FailedLock()) << "an unknown mode";
    // A discarding lock of size 0 asks for the whole buffer.
    RefPtr<API3DVertexBuffer> dynamic;
    m_pApi->CreateVertexBuffer(dynamic, 64, kDynamicClass10, nullptr);
    ASSERT_TRUE(dynamic);
    m_pApi->LockVertexBuffer(dynamic, 0, 0, &p, 0x8000000);
    ASSERT_NE(p, nullptr);
    // Writing all 64 bytes and finding them in the GL buffer proves that size 0 meant the whole
    // buffer here, while the same size fails with a plain write lock above.
    std::memset(p, 7, 64);
    m_pApi->UnlockVertexBuffer(dynamic, &p);
    auto& whole = *static_cast<API3DVertexBuffer_dx10*>(dynamic->AsVertexBufferDx10());
    EXPECT_EQ(GlBytes(*whole.GetDeviceBuffer()), std::vector<uint8_t>(64, 7));
    RefPtr<API3DVertexBuffer> unknown;
    m_pApi->CreateVertexBuffer(unknown, 64, 0x12345678, nullptr);
    EXPECT_FALSE(unknown) << "an unknown access class makes no buffer";
}

// Two deferred locks write neighbouring ranges, and both must reach the device in a single upload
// when the buffer is bound.
TEST_F(Dx10Api, DeferredIndexLocksShareOneMappingUntilCommit)
{
    RefPtr<API3DIndexBuffer> ib;
    // 32 indices of 16 bits make a buffer of 64 bytes. The offsets and sizes in the locks below
    // count bytes, not indices.
    m_pApi->CreateIndexBuffer(ib, API3DIndexBuffer::kFormatIndex16, 32, 0xA4100000, nullptr);
    ASSERT_TRUE(ib);
    auto& buffer = *static_cast<API3DIndexBuffer_dx10*>(ib->AsIndexBufferDx10());
    EXPECT_TRUE(buffer.HasStagingBuffer()) << "a permanent staging buffer";
    void *a = nullptr, *b = nullptr;
    // The added low bit defers the upload, so the unlock leaves the written bytes waiting in the
    // staging buffer.
    m_pApi->LockIndexBuffer(ib, 0, 16, &a, kLockWrite10 | 1);
    ASSERT_NE(a, nullptr);
    std::memset(a, 1, 16);
    // Kept apart from a, whose address goes to the unlock. After that it serves only for comparing
    // addresses.
    auto* const first = static_cast<uint8_t*>(a);
    m_pApi->UnlockIndexBuffer(ib, &a);
    m_pApi->LockIndexBuffer(ib, 16, 16, &b, kLockWrite10 | 1);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(static_cast<uint8_t*>(b), first + 16) << "one mapping";
    std::memset(b, 2, 16);
    m_pApi->UnlockIndexBuffer(ib, &b);
    EXPECT_EQ(buffer.GetUploadCount(), 0u) << "nothing goes up before Commit";
    EXPECT_TRUE(buffer.IsDeferred());
    m_pApi->SetIndexBuffer(ib); // binding commits
    EXPECT_FALSE(buffer.IsDeferred());
    // Two locks but one upload: the commit sends the waiting writes together.
    EXPECT_EQ(buffer.GetUploadCount(), 1u);
    // The second half was never locked and is expected to read as zero, so the commit must not
    // bring stray bytes along.
    std::vector<uint8_t> expected(64, 0);
    std::fill(expected.begin(), expected.begin() + 16, 1);
    std::fill(expected.begin() + 16, expected.begin() + 32, 2);
    EXPECT_EQ(GlBytes(*buffer.GetDeviceBuffer()), expected);
    EXPECT_EQ(buffer.GetIndexFormat(), uint32_t(dx10::DXGI_R16_UINT));
}

TEST_F(Dx10Api, ClearingTwoTargetsUsesTheFirstTwoColours)
{
    RefPtr<API3DBaseTexture> a = MakeTexture(8, 8, TextureLoadParams::USAGE_RENDERTARGET, nullptr);
    RefPtr<API3DBaseTexture> b = MakeTexture(8, 8, TextureLoadParams::USAGE_RENDERTARGET, nullptr);
    ASSERT_TRUE(a && b);
    RenderTargetSet targets;
    targets.AddTarget(a, -1);
    targets.AddTarget(b, -1);
    m_pApi->SetRenderTarget(targets, false);
    // Three colours for two targets: red and blue must arrive in that order, and green must appear
    // in neither.
    const float4 colours[3] = {{1, 0, 0, 1}, {0, 0, 1, 1}, {0, 1, 0, 1}};
    m_pApi->ClearTargets(CAPID3D::CLEAR_TARGET, colours, 3, 1.0f, 0);
    // One colour given through Clear: both targets take it, nothing is read past it.
    m_pApi->RestoreDefaultTargets(false, nullptr);
    // Reads the first texel as a little-endian word, which puts A8R8G8B8 in the order 0xAARRGGBB:
    // red is 0xFFFF0000 and blue 0xFF0000FF.
    const auto pixel = [](const std::vector<uint8_t>& t) { uint32_t v = 0; std::memcpy(&v, t.data(), 4); return v; };
    EXPECT_EQ(pixel(ReadLevel(*a)), 0xFFFF0000u);
    EXPECT_EQ(pixel(ReadLevel(*b)), 0xFF0000FFu);
    // Bound again because reading the textures was done with the default targets in place. The
    // white clear then has to replace blue in the second target, though only one colour is passed.
    m_pApi->SetRenderTarget(targets, false);
    const float4 white(1, 1, 1, 1);
    m_pApi->Clear(CAPID3D::CLEAR_TARGET, &white, 1.0f, 0, 0, nullptr);
    m_pApi->RestoreDefaultTargets(false, nullptr);
    EXPECT_EQ(pixel(ReadLevel(*b)), 0xFFFFFFFFu);
}

// Each way of creating something is tried with a format the back end cannot hold. The caller must
// be left with an empty pointer, and CheckFormat must agree with what creation does.
TEST_F(Dx10Api, FormatsWithoutACounterpartCreateNothing)
{
    TextureLoadParams params;
    params.Width = params.Height = 4, params.MipLevels = 1;
    params.Format = gpu::FMT_A1R5G5B5;
    RefPtr<API3DBaseTexture> out;
    m_pApi->CreateTextureDesc(out, params);
    EXPECT_FALSE(out);
    m_pApi->CreateCubeTextureDesc(out, params);
    EXPECT_FALSE(out);
    RefPtr<API3DSurface> surface;
    m_pApi->CreateRenderTargetSurface(surface, 4, 4, gpu::FMT_A1R5G5B5, 0, 0, false);
    EXPECT_FALSE(surface);
    EXPECT_FALSE(m_pApi->CheckFormat(1, 3, gpu::FMT_A1R5G5B5, 0));
    EXPECT_TRUE(m_pApi->CheckFormat(1, 3, gpu::FMT_A8R8G8B8, 0));
    // A DXT2 request is held as DXT1 and described so.
    params.Format = int32_t(gpu::MakeFourCC('D', 'X', 'T', '2'));
    // The size becomes 8 by 8, which is two whole 4 by 4 blocks each way, as block-compressed
    // formats store their texels.
    params.Width = params.Height = 8;
    m_pApi->CreateTextureDesc(out, params);
    ASSERT_TRUE(out);
    API3DLevelDesc desc;
    ASSERT_TRUE(out->GetDesc(desc));
    EXPECT_EQ(desc.Format, uint32_t(gpu::FMT_DXT1));
}

TEST_F(Dx10Api, MissingEffectSourcesFallBackToTheDefaultOnce)
{
    const RefPtr<API3DEffect> shared = m_pApi->GetSharedEffect();
    RefPtr<API3DEffect> effect;
    m_pApi->CreateEffect(effect, "no_such_effect", 0, nullptr);
    ASSERT_TRUE(effect);
    EXPECT_TRUE(effect->IsDx10Effect());
    // The effect made is named after the default source, so the name tells which file was really
    // used.
    EXPECT_NE(std::string(effect->m_sName.View()).find("/GAMEDATA/Materials/dx10.techniques/default.fx"),
              std::string::npos)
        << effect->m_sName.c_str();
    // With the default source missing too the effect is not made: the cache
    // answers with the shared effect after one logged line.
    testsupport::TempDir emptyProgram;
    // ProgramFolder is global. It is put back straight after the one call that needs the empty
    // folder, so later lookups find their sources again.
    const StringA kept = ProgramFolder;
    ProgramFolder = StringA((emptyProgram.str() + "/").c_str());
    // Emptied so that the line checked below can only come from this call.
    EffectLogCapture::Lines().clear();
    m_pApi->CreateEffect(effect, "also_missing", 0, nullptr);
    ProgramFolder = kept;
    // The variable held another effect before the call, so the shared one must have replaced it
    // and not merely been left there.
    EXPECT_EQ(effect, shared);
    EXPECT_TRUE(EffectLogCapture::Contains(Logger::Warning, "Unable to load effect: also_missing"));
}

// Offers far more elements than the variable has and checks that the write stops at its end, with
// a second variable declared right behind it to catch an overrun.
TEST_F(Dx10Api, ValuesBySemanticWriteTheVariablesOwnElements)
{
    const std::string sources = std::string(m_apiDir.str()) + "/fx/";
    std::filesystem::create_directories(sources);
    std::ofstream(sources + "arrays.fx")
        << "float4 vData[8] : ARRAY_DATA;\nfloat4 vAfter;\n"
           "technique T { pass { vertex { void main() { gl_Position = vData[0] + vData[7] + vAfter; } }\n"
           " fragment { out vec4 c; void main() { c = vec4(1.0); } } } }\n";
    // Points the effect cache at this test's own folder, so the name "arrays" resolves to the
    // source just written.
    m_pApi->GetEffectCache().SetTechniquesPath(EffectCache::FK_SOURCE, sources.c_str());
    RefPtr<API3DEffect> effect;
    m_pApi->CreateEffect(effect, "arrays", 0, nullptr);
    ASSERT_TRUE(effect && effect->IsDx10Effect());
    // One hundred float4 values whose components count up from 0, so each stored float tells its
    // own position in the input.
    std::vector<float> values(100 * 4);
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = float(i);
    effect->SetValueBySemantic("ARRAY_DATA", values.data(), 100);
    const gpu::Effect& device = *static_cast<API3DEffect_dx10*>(effect->AsEffectDx10())->GetDeviceEffect();
    const gpu::EffectParameterValue* pData = device.GetValue(device.FindParameter("vData"));
    ASSERT_TRUE(pData);
    ASSERT_EQ(pData->bytes.size(), 8u * 16);
    float last = 0;
    // The last float of element 7 starts at byte 8 * 16 - 4 = 124, which is float 31 of the input.
    std::memcpy(&last, pData->bytes.data() + 8 * 16 - 4, 4);
    EXPECT_EQ(last, 31.0f) << "eight elements written";
    const gpu::EffectParameterValue* pAfter = device.GetValue(device.FindParameter("vAfter"));
    ASSERT_TRUE(pAfter);
    EXPECT_EQ(pAfter->bytes, std::vector<uint8_t>(16, 0)) << "nothing past the variable";
}

TEST_F(Dx10Api, TechniquesTheDeviceCannotRunKeepARecordWithoutPasses)
{
    const std::string sources = std::string(m_apiDir.str()) + "/fx/";
    std::filesystem::create_directories(sources);
    std::ofstream(sources + "two.fx")
        << "texture2D tDiffuse : TEX_0;\n"
           // Both stages compile, but pass a value of two types: they do not link.
           "technique Broken { pass { vertex { out vec3 vShared; void main() { vShared = vec3(0.0);"
           " gl_Position = vec4(0.0); } }\n"
           " fragment { in vec4 vShared; out vec4 c; void main() { c = vShared; } } } }\n"
           "technique Good { pass { vertex { void main() { gl_Position = vec4(0.0); } }\n"
           " fragment { out vec4 c; void main() { c = vec4(1.0); } } } }\n";
    m_pApi->GetEffectCache().SetTechniquesPath(EffectCache::FK_SOURCE, sources.c_str());
    RefPtr<API3DEffect> effect;
    m_pApi->CreateEffect(effect, "two", 0, nullptr);
    ASSERT_TRUE(effect && effect->IsDx10Effect());
    auto& dx10 = *static_cast<API3DEffect_dx10*>(effect->AsEffectDx10());
    // Selecting a technique that cannot run still works; it is only Begin that reports there is
    // nothing to draw.
    effect->SetTechnique("Broken");
    ASSERT_TRUE(effect->m_pCurrentTechnique) << "the broken technique has a record";
    EXPECT_STREQ(effect->m_pCurrentTechnique->m_Desc.Name.c_str(), "Broken");
    // Starts at a value neither technique returns, so the 0 below must have been written by Begin.
    uint32_t passes = 7;
    effect->Begin(&passes, 0);
    EXPECT_EQ(passes, 0u);
    effect->End();
    effect->SetTechnique("Good");
    effect->Begin(&passes, 0);
    EXPECT_EQ(passes, 1u);
    effect->End();
    // One runnable technique is enough for the effect to count as supported, even beside a broken
    // one.
    EXPECT_TRUE(m_pApi->IsEffectSupported("two"));
    std::ofstream(sources + "broken.fx")
        << "technique Broken { pass { vertex { out vec3 vShared; void main() { vShared = vec3(0.0);"
           " gl_Position = vec4(0.0); } }\n"
           " fragment { in vec4 vShared; out vec4 c; void main() { c = vShared; } } } }\n";
    EXPECT_FALSE(m_pApi->IsEffectSupported("broken")) << "built, but nothing in it can run";
    // An automatic-mipmap texture has its levels rebuilt at each binding.
    TextureLoadParams params;
    params.Width = params.Height = 8, params.MipLevels = 0, params.Format = gpu::FMT_A8R8G8B8;
    params.Usage = TextureLoadParams::USAGE_AUTOGENMIPMAP | TextureLoadParams::USAGE_RENDERTARGET;
    params.AccessClass = kPerLockClass10;
    RefPtr<API3DBaseTexture> mipped, plain;
    m_pApi->CreateTextureDesc(mipped, params);
    params.Usage = 0;
    m_pApi->CreateTextureDesc(plain, params);
    ASSERT_TRUE(mipped && plain);
    const API3DHANDLE hTexture = effect->GetParameterByName("tDiffuse", API3DHANDLE::None());
    // The texture with automatic levels is bound twice and the plain one once between them, so the
    // count must be 2: a repeat binding rebuilds again, and the plain texture adds nothing.
    effect->SetTextureParameter(hTexture, mipped.Get());
    effect->SetTextureParameter(hTexture, plain.Get());
    effect->SetTextureParameter(hTexture, mipped.Get());
    EXPECT_EQ(dx10.GetMipGenerationCount(), 2u);
}

// Stream output: a capturing pass writes its moved vertices into a buffer,
// later captures append, and DrawAuto draws what was written with the last
// draw's topology (none after a fan).
TEST_F(Dx10Api, StreamOutputCapturesVerticesThatDrawAutoDraws)
{
    const std::string sources = std::string(m_apiDir.str()) + "/fx/";
    std::filesystem::create_directories(sources);
    std::ofstream(sources + "streamout.fx")
        << "float2 vShift = {1, 0};\n"
           "technique Capture { pass { StreamOut = \"vPlaced\"; ColorWriteEnable = 0; ZEnable = false;\n"
           " vertex { in vec2 POSITION; out vec2 vPlaced;\n"
           "  void main() { vPlaced = POSITION + vShift; gl_Position = vec4(POSITION, 0.5, 1.0); } }\n"
           " fragment { out vec4 c; void main() { c = vec4(1.0); } } } }\n"
           "technique Show { pass { CullMode = NONE; ZEnable = false; AlphaBlendEnable = false;\n"
           " vertex { in vec2 POSITION; void main() { gl_Position = vec4(POSITION, 0.5, 1.0); } }\n"
           " fragment { out vec4 c; void main() { c = vec4(0.0, 1.0, 0.0, 1.0); } } } }\n"
           "technique Unknown { pass { StreamOut = \"vNowhere\";\n"
           " vertex { in vec2 POSITION; void main() { gl_Position = vec4(POSITION, 0.5, 1.0); } }\n"
           " fragment { out vec4 c; void main() { c = vec4(1.0); } } } }\n";
    m_pApi->GetEffectCache().SetTechniquesPath(EffectCache::FK_SOURCE, sources.c_str());
    RefPtr<API3DEffect> effect;
    m_pApi->CreateEffect(effect, "streamout", 0, nullptr);
    ASSERT_TRUE(effect && effect->IsDx10Effect());
    // Capturing an output the pass does not write: only that technique cannot run.
    effect->SetTechnique("Unknown");
    // Starts at 7 so that a Begin which leaves it alone cannot pass for one that reports no
    // passes.
    uint32_t nUnknownPasses = 7;
    effect->Begin(&nUnknownPasses, 0);
    EXPECT_EQ(nUnknownPasses, 0u);
    effect->End();

    // The left half of the screen as a triangle list; captured one to the right.
    const float left[6][2] = {{-1, 1}, {0, 1}, {-1, -1}, {0, 1}, {0, -1}, {-1, -1}};
    RefPtr<API3DVertexBuffer> source, captured;
    // Six vertices of two floats are 48 bytes. The capture buffer is twice that, 96 bytes, so it
    // has room for exactly two captures.
    m_pApi->CreateVertexBuffer(source, sizeof(left), kPerLockClass10, left);
    m_pApi->CreateVertexBuffer(captured, 2 * sizeof(left), kPerLockClass10, nullptr);
    ASSERT_TRUE(source && captured);
    gpu::Buffer& out = *static_cast<API3DVertexBuffer_dx10*>(captured->AsVertexBufferDx10())->GetDeviceBuffer();
    gpu::VertexDeclaration layout({{0, 0, gpu::DECLTYPE_FLOAT2, 0, gpu::DECLUSAGE_POSITION, 0}});
    auto* pDevice = static_cast<gpu::Device*>(m_pApi->GetD3D10Device());
    // Runs one draw inside pass 0 of a technique. The vertex layout is set after BeginPass and
    // before the draw; the same layout serves both techniques, since captured vertices are two
    // floats like the source ones. A failed pass count leaves only this lambda, not the whole
    // test.
    const auto runPass = [&](const char* technique, auto drawCall) {
        effect->SetTechnique(technique);
        uint32_t passes = 0;
        effect->Begin(&passes, 0);
        ASSERT_EQ(passes, 1u) << technique;
        effect->BeginPass(0);
        m_device->SetVertexDeclaration(&layout);
        drawCall();
        effect->EndPass();
        effect->End();
    };
    const auto capture = [&] {
        runPass("Capture", [&] {
            m_pApi->SetVertexBuffer(source, 0, 0, 8);
            // Type 4 is a triangle list: two triangles, which read all six source vertices.
            m_pApi->DrawPrimitive(4, 0, 2);
        });
    };
    // Binding at offset 0 sets the write position to the start, and each capture moves it on: 48
    // bytes, then 96, then no room for more.
    pDevice->SetStreamOutTarget(&out, 0);
    capture();
    EXPECT_EQ(out.GetStreamOutBytes(), sizeof(left));
    capture();
    EXPECT_EQ(out.GetStreamOutBytes(), 2 * sizeof(left)) << "a second capture appends";
    capture();
    EXPECT_EQ(out.GetStreamOutBytes(), 2 * sizeof(left)) << "a full buffer takes nothing more";
    pDevice->SetStreamOutTarget(&out, 0);
    capture();
    EXPECT_EQ(out.GetStreamOutBytes(), sizeof(left)) << "binding at offset 0 starts again";
    pDevice->SetStreamOutTarget(nullptr, 0);
    capture();
    EXPECT_EQ(out.GetStreamOutBytes(), sizeof(left)) << "nothing captures while unbound";
    const std::vector<uint8_t> bytes = GlBytes(out);
    float first[2] = {};
    // The first source vertex is (-1, 1), and the effect's shift of (1, 0) moves it to (0, 1).
    std::memcpy(first, bytes.data(), sizeof(first));
    EXPECT_EQ(first[0], 0.0f);
    EXPECT_EQ(first[1], 1.0f);

    // Draws the captured buffer after a draw of the given type. That earlier draw has no
    // primitives and matters only for the topology it leaves behind, as DrawAuto takes no type or
    // count of its own.
    const auto drawAuto = [&](uint32_t lastType) {
        m_pApi->SetRenderTarget(m_pApi->m_DefaultTargets, true);
        const float4 black(0, 0, 0, 1);
        m_pApi->Clear(CAPID3D::CLEAR_TARGET | CAPID3D::CLEAR_ZBUFFER, &black, 1.0f, 0, 0, nullptr);
        // Show does not shift its vertices, so the picture is where the captured positions say it
        // is.
        runPass("Show", [&] {
            m_pApi->DrawPrimitive(lastType, 0, 0); // sets the topology, draws nothing
            m_pApi->SetVertexBuffer(captured, 0, 0, 8);
            m_pApi->DrawAuto();
        });
        return Shown();
    };
    dxut::BmpImage shown = drawAuto(4);
    EXPECT_EQ(shown.PixelRgb(54, 32), 0x00FF00u) << "the captured right half";
    // The source covered the left half. Black there shows that the moved vertices were drawn and
    // not the original ones.
    EXPECT_EQ(shown.PixelRgb(10, 32), 0x000000u);
    shown = drawAuto(6);
    EXPECT_EQ(shown.PixelRgb(54, 32), 0x000000u) << "a fan leaves the topology undefined";
    // The call after a fan is counted as well, although it put nothing on the screen.
    EXPECT_EQ(Api10().GetDrawAutoCount(), 2u);
}

// The same device operations on both back ends read back alike.
class BothBackEnds : public ApiOnBackEnd, public ::testing::WithParamInterface<BackEnd> {
protected:
    // GoogleTest sets the parameter before it builds the test object, so it can be read this
    // early, and the base needs it before SetUp.
    BothBackEnds() : ApiOnBackEnd(GetParam()) {}

};

TEST_P(BothBackEnds, ClearsTexturesAndCopiesReadBackAlike)
{
    // The back buffer cleared with an out-of-range colour: Direct3D 9 packs
    // it, Direct3D 10 clears with the colour itself; an 8-bit target holds
    // the same either way.
    const float4 colour(-1.0f, 2.0f, 0.5f, 1.0f);
    m_pApi->BeginScene();
    m_pApi->Clear(CAPID3D::CLEAR_TARGET | CAPID3D::CLEAR_ZBUFFER, &colour, 1.0f, 0, 0, nullptr);
    m_pApi->EndScene();
    dxut::BmpImage shown = Shown();
    const uint32_t cleared = shown.PixelRgb(32, 32);
    // PixelRgb gives 0xRRGGBB, so shifts of 16, 8 and 0 take out red, green and blue. The -1 is
    // held as 0 and the 2 as 255.
    EXPECT_NEAR(double(cleared >> 16 & 0xFF), 0.0, 1.0);
    EXPECT_NEAR(double(cleared >> 8 & 0xFF), 255.0, 1.0);
    // 0.5 * 255 = 127.5 is no whole number, so a tolerance of one accepts either rounding.
    EXPECT_NEAR(double(cleared & 0xFF), 127.5, 1.0);
    // A texture drawn over the whole back buffer shows its texels.
    std::vector<uint8_t> texels(64 * 64 * 4);
    // Colour bytes step by 37 modulo 256, so neighbouring texels differ and a shifted or mirrored
    // picture would not match. Each fourth byte is alpha and is kept opaque.
    for (size_t i = 0; i < texels.size(); ++i)
        texels[i] = uint8_t(i % 4 == 3 ? 255 : (i * 37) & 0xFF);
    RefPtr<API3DBaseTexture> picture = MakeTexture(64, 64, 0, texels.data());
    ASSERT_TRUE(picture);
    m_pApi->SetRenderTarget(m_pApi->m_DefaultTargets, true);
    m_pApi->DrawTextureFullScreen(picture.Get());
    shown = Shown();
    // Steps of 9 and 7 sample 8 rows by 10 columns, the first and last of each included.
    for (uint32_t y = 0; y < 64; y += 9)
        for (uint32_t x = 0; x < 64; x += 7) {
            const uint8_t* t = &texels[(size_t(y) * 64 + x) * 4];
            // Turns the stored order of blue, green, red into the 0xRRGGBB that PixelRgb returns.
            const uint32_t expected = uint32_t(t[2]) << 16 | uint32_t(t[1]) << 8 | t[0];
            const uint32_t got = shown.PixelRgb(x, y);
            for (int shift : {0, 8, 16})
                ASSERT_NEAR(double(got >> shift & 0xFF), double(expected >> shift & 0xFF), 2.0)
                    << x << "," << y;
        }
    // A render target cleared white and stretched with sub-rectangles: the
    // Direct3D 10 copy covers the whole destination.
    RefPtr<API3DBaseTexture> from = MakeTexture(8, 8, TextureLoadParams::USAGE_RENDERTARGET, nullptr);
    RefPtr<API3DBaseTexture> to = MakeTexture(8, 8, TextureLoadParams::USAGE_RENDERTARGET, nullptr);
    ASSERT_TRUE(from && to);
    const float4 white(1, 1, 1, 1), black(0, 0, 0, 1);
    m_pApi->ClearTexture(from.Get(), &white, nullptr);
    m_pApi->ClearTexture(to.Get(), &black, nullptr);
    // The rectangles cover the whole of both textures, so the back ends must agree here even
    // though they treat smaller ones differently.
    const API3DRect rect{0, 0, 8, 8};
    m_pApi->StretchRect(from.Get(), to.Get(), 2, &rect, &rect);
    EXPECT_EQ(ReadLevel(*to), std::vector<uint8_t>(8 * 8 * 4, 255));
}

TEST_P(BothBackEnds, DrawsFetchAlikeAndAFanDrawsOnlyOnDirect3D9)
{
    // The shader turns y over, which also reverses the winding. Both quads span the full height
    // and culling is off, so the halves they cover stay the same.
    const GLuint program = testsupport::BuildGlProgram(R"(#version 330 core
layout(location = 0) in vec2 aPosition;
void main() { gl_Position = vec4(aPosition.x, -aPosition.y, 0.5, 1.0); }
)",
                                                       R"(#version 330 core
out vec4 colour;
void main() { colour = vec4(1.0, 0.0, 0.0, 1.0); }
)");
    ASSERT_NE(program, 0u);
    // Vertices 0..3 cover the right half of the screen, 10..13 the left half.
    float vertices[14][2] = {};
    // Each quad is in zigzag order, as a triangle strip wants it: the same four vertices fill the
    // half as a strip but not as a fan.
    const float right[4][2] = {{0, 1}, {1, 1}, {0, -1}, {1, -1}}, left[4][2] = {{-1, 1}, {0, 1}, {-1, -1}, {0, -1}};
    std::memcpy(vertices[0], right, sizeof(right));
    std::memcpy(vertices[10], left, sizeof(left));
    // Two triangles that share the edge from 11 to 12 and together fill the left half.
    const uint16_t indices[6] = {10, 11, 12, 11, 13, 12};
    RefPtr<API3DVertexBuffer> vb;
    RefPtr<API3DIndexBuffer> ib;
    m_pApi->CreateVertexBuffer(vb, sizeof(vertices), kPerLockClass10, vertices);
    m_pApi->CreateIndexBuffer(ib, API3DIndexBuffer::kFormatIndex16, 6, kPerLockClass10, indices);
    ASSERT_TRUE(vb && ib);
    gpu::VertexDeclaration layout({{0, 0, gpu::DECLTYPE_FLOAT2, 0, gpu::DECLUSAGE_POSITION, 0}});
    const auto draw = [&](auto drawCall) {
        m_pApi->SetRenderTarget(m_pApi->m_DefaultTargets, true);
        const float4 black(0, 0, 0, 1);
        m_pApi->Clear(CAPID3D::CLEAR_TARGET | CAPID3D::CLEAR_ZBUFFER, &black, 1.0f, 0, 0, nullptr);
        // Depth, culling and blending are switched off in GL itself and after the clear, so what
        // appears depends on the fetched vertices alone.
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        glDisable(GL_BLEND);
        m_device->SetVertexDeclaration(&layout);
        m_pApi->SetVertexBuffer(vb, 0, 0, 8);
        m_pApi->SetIndexBuffer(ib);
        m_device->UseProgram(program);
        drawCall();
        // The program is taken off before the picture is presented and read.
        m_device->UseProgram(0);
        return Shown();
    };
    // Indices 10..13 with base vertex 0 and minimum index 10: the left half.
    dxut::BmpImage shown = draw([&] { m_pApi->DrawIndexedPrimitive(4, 0, 10, 4, 0, 2); });
    EXPECT_EQ(shown.PixelRgb(10, 32), 0xFF0000u);
    EXPECT_EQ(shown.PixelRgb(54, 32), 0x000000u);
    // A fan over vertices 0..3 (the right half): undefined on Direct3D 10.
    shown = draw([&] { m_pApi->DrawPrimitive(6, 0, 2); });
    // At mid height the fan's triangles 0-1-2 and 0-2-3 cover only the inner half of the right
    // side, about columns 32 to 47. Column 36 is inside; column 54, used for the other draws,
    // would be black on both back ends.
    const uint32_t fanned = shown.PixelRgb(36, 32);
    EXPECT_EQ(fanned, GetParam() == BackEnd::Dx9 ? 0xFF0000u : 0x000000u);
    // A strip of the same vertices draws on both.
    shown = draw([&] { m_pApi->DrawPrimitive(5, 0, 2); });
    // The strip's second triangle, 1-2-3, reaches the outer corner, so column 54 is filled this
    // time.
    EXPECT_EQ(shown.PixelRgb(54, 32), 0xFF0000u);
    EXPECT_EQ(shown.PixelRgb(10, 32), 0x000000u);
    glDeleteProgram(program);
}

// Floating-point cubes project alike on both back ends (a constant radiance
// lands in the first coefficient alone); other cubes answer false and leave
// the coefficients as they were.
TEST_P(BothBackEnds, FloatCubesProjectTheirRadianceAlike)
{
    for (const uint32_t format : {uint32_t(gpu::FMT_A32B32G32R32F), uint32_t(gpu::FMT_A8R8G8B8)}) {
        TextureLoadParams params;
        params.Width = params.Height = 8, params.MipLevels = 1;
        params.Format = int32_t(format);
        // Each back end gets a class it can lock for writing: per-lock staging on Direct3D 10,
        // managed on Direct3D 9.
        params.AccessClass = GetParam() == BackEnd::Dx10 ? kPerLockClass10 : TextureLoadParams::kManagedAccess;
        RefPtr<API3DBaseTexture> cube;
        m_pApi->CreateCubeTextureDesc(cube, params);
        ASSERT_TRUE(cube && cube->AsCubeTexture());
        const bool bFloat = format == gpu::FMT_A32B32G32R32F;
        // Four floats make 16 bytes and four 8-bit channels make 4; a wrong size here would step
        // across the row wrongly.
        const uint32_t texelBytes = bFloat ? 16 : 4;
        for (uint32_t face = 0; face < 6; ++face) {
            API3DLockedRect locked;
            ASSERT_TRUE(cube->AsCubeTexture()->LockRect(face, 0, locked, nullptr, kLockWrite10));
            // A different value in each channel, so swapped channels would show in the results.
            const float radiance[4] = {0.5f, 1.0f, 2.0f, 1.0f};
            for (uint32_t y = 0; y < 8; ++y)
                for (uint32_t x = 0; x < 8; ++x) {
                    uint8_t* texel = static_cast<uint8_t*>(locked.pBits) + y * uint32_t(locked.Pitch) + x * texelBytes;
                    if (bFloat)
                        std::memcpy(texel, radiance, 16);
                    else
                        std::memset(texel, 0x80, 4);
                }
            ASSERT_TRUE(cube->AsCubeTexture()->UnlockRect(face, 0));
        }
        float red[36], green[36], blue[36];
        // The value 5 marks coefficients that were not written. For the cube that is refused it
        // must survive; for the float cube it must be replaced.
        std::fill(std::begin(red), std::end(red), 5.0f);
        std::fill(std::begin(green), std::end(green), 5.0f);
        std::fill(std::begin(blue), std::end(blue), 5.0f);
        EXPECT_EQ(m_pApi->ProjectCubeMapSH(cube.Get(), red, green, blue), bFloat) << format;
        if (!bFloat) {
            // The first red and the last blue coefficient still hold the mark, the two ends of
            // what a projection would fill.
            EXPECT_EQ(red[0], 5.0f);
            EXPECT_EQ(blue[35], 5.0f);
            continue;
        }
        // Y00 is 1 / (2 * sqrt(pi)) everywhere, and over a sphere of area 4 * pi that gives 2 *
        // sqrt(pi), about 3.545. The three channels should thus give about 1.772, 3.545 and 7.090.
        const float kConstant = 2.0f * std::sqrt(3.14159265f); // the integral of Y00 over the sphere
        EXPECT_NEAR(red[0], 0.5f * kConstant, 1e-3f);
        EXPECT_NEAR(green[0], 1.0f * kConstant, 1e-3f);
        EXPECT_NEAR(blue[0], 2.0f * kConstant, 1e-3f);
        // A constant has no share in the higher harmonics, so these must come out as zero. Green
        // is checked for coefficients 1 to 15.
        for (int i = 1; i < 16; ++i)
            EXPECT_NEAR(green[i], 0.0f, 1e-3f) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Render, BothBackEnds, ::testing::Values(BackEnd::Dx9, BackEnd::Dx10),
                         [](const ::testing::TestParamInfo<BackEnd>& info) {
                             // Gives the two runs readable endings in place of 0 and 1. GoogleTest
                             // needs these names to be unique and made of letters, digits and
                             // underscores.
                             return info.param == BackEnd::Dx9 ? std::string("Dx9") : std::string("Dx10");
                         });

} // namespace
