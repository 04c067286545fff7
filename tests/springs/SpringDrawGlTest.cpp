// Antennas and flags on the real drawing path (Xvfb): a main camera draws
// them into a target that is read back; they cover pixels only inside their
// projected bounds, and the flag's draw carries its blend-shape weights.
#include "springs/CAntenna.h"
#include "springs/CFlagSharedAnimationData.h"
#include "springs/CFlagVQ.h"
#include "springs/FlagTextureSource.h"

#include "Dx9ApiFixture.h"
#include "LogCapture.h"

#include "config/FrameValues.h"
#include "core/XmlDocument.h"
#include "platform/gpu/Formats.h"
#include "render/API3DEffect.h"
#include "render/API3DTexture.h"
#include "render/CAPID3D.h"
#include "render/TextureLoadParams.h"
#include "scene/SceneObjectRegistry.h"
#include "view/CCamera.h"
#include "view/CCameraDynamicObject.h"
#include "view/TargetParams.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

constexpr uint32_t kSide = 64;
constexpr uint32_t kReadOnly = 0x10000000;

// Starts inside out, with the minimum at 64 and the maximum at -1, so the first projected corner
// sets all four sides. Holds allows one pixel more on each side, for the rounding of the
// projection against that of the rasteriser.
struct ScreenBox {
    int x0 = kSide, y0 = kSide, x1 = -1, y1 = -1;
    bool Holds(int x, int y) const { return x >= x0 - 1 && x <= x1 + 1 && y >= y0 - 1 && y <= y1 + 1; }
};

// A test places the camera with Look, hands objects to it, calls Draw for the pixels, and compares
// them with the rectangle from Project.
class SpringDrawGlTest : public testsupport::Dx9ApiFixture {
protected:
    void SetUp() override
    {
        // The rest of the set-up uses the device made by the base class, so a fatal failure there
        // must end this method too.
        ASSERT_NO_FATAL_FAILURE(Dx9ApiFixture::SetUp());
        m_saved = CurrentFrame();
        CurrentFrame().pRoot = nullptr;
        CurrentFrame().pEnvironment = nullptr;
        CurrentFrame().vcOrigin = float3{};
        CurrentFrame().fGameTime = 5.0f;
        // With a zero step, the drawn state depends on what a test sets and not on elapsed time.
        CurrentFrame().fStep = 0.0f;
        m_pCamera = std::make_unique<CCamera>(1);
        m_pCamera->SetDynamicCapacity(20000, 200000);
        RefPtr<API3DBaseTexture> pTarget;
        // Four bytes per pixel, which Draw relies on when it copies the rows into 32-bit words.
        m_pApi->CreateTextureDesc(pTarget, MakeTargetParams(kSide, kSide, gpu::FMT_A8R8G8B8));
        m_pCamera->SetRenderTargets(RenderTargetSet(pTarget, true, -1));
    }
    void TearDown() override
    {
        // A test may have installed a source that captures the fixture, so it is removed while the
        // fixture still exists.
        FlagTextureSource::Set(nullptr);
        // The camera holds a target made by the graphics API, so it is released before the base
        // class takes that down.
        m_pCamera.reset();
        ClearSceneObjectRegistry();
        CurrentFrame() = m_saved;
        Dx9ApiFixture::TearDown();
    }
    void Look(const float3& vcEye, const float3& vcTarget)
    {
        m_pCamera->SetLookAt(vcEye, vcTarget, {0.0f, 1.0f, 0.0f});
        m_pCamera->SetOrigin({0.0f, 0.0f, 0.0f});
    }
    // The camera's turn: draws what was handed to it, reads the target back.
    std::vector<uint32_t> Draw()
    {
        m_pCamera->Render();
        if (m_pCamera->WantsLateCollect())
            m_pCamera->CollectRenderList();
        // Emptying the list keeps what was drawn now out of the next Draw. Tests that draw several
        // times, or expect an empty picture, depend on it.
        m_pCamera->ResetRenderList();
        API3DTexture* p = m_pCamera->GetTargets().GetTarget(0)->AsTexture();
        API3DLockedRect locked;
        std::vector<uint32_t> words(size_t(kSide) * kSide);
        // If the target can't be locked the result is empty, so check the size before indexing
        // into it.
        if (!p || !p->LockRect(0, locked, nullptr, kReadOnly))
            return {};
        // Rows are copied one by one because the locked rows may be further apart than the 256
        // bytes of their pixels.
        for (uint32_t y = 0; y < kSide; ++y)
            std::memcpy(&words[size_t(y) * kSide], static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch, kSide * 4);
        p->UnlockRect(0);
        return words;
    }
    // The screen rectangle of a box under a matrix.
    ScreenBox Project(const AABB& box, const float4x3& m) const
    {
        ScreenBox out;
        // The bits of k choose minimum or maximum per axis: k = 5 takes the largest x, the
        // smallest y and the largest z.
        for (int k = 0; k < 8; ++k) {
            const float3 c{k & 1 ? box.m_vcMax.x : box.m_vcMin.x, k & 2 ? box.m_vcMax.y : box.m_vcMin.y,
                           k & 4 ? box.m_vcMax.z : box.m_vcMin.z};
            const float3 w = TransformPoint(c, m);
            // The camera's matrix works relative to its origin, so the matrix passed in must be
            // the object's relative one. The box has to lie in front of the camera, where w is
            // positive.
            const float4 q = Transform(float4(w.x, w.y, w.z, 1.0f), m_pCamera->m_mxRelViewProj);
            // Clip x from -1 to 1 becomes 0 to 64. Rows count downwards, so y is flipped and clip
            // y = 1 lands on row 0.
            const int x = int((q.x / q.w * 0.5f + 0.5f) * kSide), y = int((0.5f - q.y / q.w * 0.5f) * kSide);
            out.x0 = std::min(out.x0, x), out.y0 = std::min(out.y0, y);
            out.x1 = std::max(out.x1, x), out.y1 = std::max(out.y1, y);
        }
        return out;
    }
    // Drawn pixels, and whether all of them lie in the rectangle.
    static int CountDrawn(const std::vector<uint32_t>& pixels, const ScreenBox& box, bool& bInside)
    {
        int n = 0;
        // Stays true if nothing was drawn, so callers check the count as well. Alpha is masked off
        // below: a pixel counts once its colour is not black.
        bInside = true;
        for (uint32_t y = 0; y < kSide; ++y)
            for (uint32_t x = 0; x < kSide; ++x)
                if (pixels[size_t(y) * kSide + x] & 0xFFFFFF) {
                    ++n;
                    bInside = bInside && box.Holds(int(x), int(y));
                }
        return n;
    }

    testsupport::LogCapture m_log;
    FrameValues m_saved;
    std::unique_ptr<CCamera> m_pCamera;
};

TEST_F(SpringDrawGlTest, AnAntennaDrawsItsTubeInsideItsBounds)
{
    CAntenna rod;
    XmlDocument doc;
    doc.ParseText("<?xml version=\"1.0\"?>\n<root><lengthwise_segments val=\"4\"/><radial_segments val=\"8\"/>"
                  "<length val=\"0.2\"/><effect>lit</effect><texture>SPRINGS/FLAGVQ/flag.dds</texture></root>");
    // The same description is read twice on purpose, to show that the texture list is replaced and
    // not added to.
    rod.LoadXml(doc);
    rod.LoadXml(doc);
    EXPECT_EQ(rod.m_subset.m_aTextures.GetSize(), 1u) << "loading again keeps one texture";
    ASSERT_TRUE(rod.m_subset.m_pMaterial);
    // Twenty times larger: a rod 4 units tall and about 0.25 thick.
    rod.SetLocalMatrix(float4x3({20.0f, 0.0f, 0.0f}, {0.0f, 20.0f, 0.0f}, {0.0f, 0.0f, 20.0f}, {0.0f, -2.0f, 0.0f}));
    // The length of 0.2 becomes 4 under the scale, and the shift of -2 centres the rod on the
    // point the camera looks at.
    rod.Update(float4x3::Identity());
    rod.ApplyLights(LightList{});
    Look({0.0f, 0.0f, 10.0f}, {0.0f, 0.0f, 0.0f});
    EXPECT_EQ(rod.AddToRenderCycle(*m_pCamera, 0, 0), 0);
    EXPECT_TRUE(rod.m_bVisible);
    const std::vector<uint32_t> pixels = Draw();
    ASSERT_EQ(pixels.size(), size_t(kSide) * kSide);
    bool bInside = false;
    // The local bounds go through the object's matrix, so the factor of 20 is part of the
    // rectangle.
    const ScreenBox box = Project(rod.m_boxLocal, rod.GetWorldMatrixRelative());
    const int nDrawn = CountDrawn(pixels, box, bInside);
    EXPECT_GT(nDrawn, 20) << "the tube covers a column";
    EXPECT_TRUE(bInside);
    EXPECT_GT(box.y1 - box.y0, 10) << "the whole rod's height, not a unit box";

    // A camera of another pass neither draws it nor hides it.
    CCamera reflection(0x10);
    // The first camera left the flag set. Clearing it by hand means that a write by the second
    // camera would show.
    rod.m_bVisible = false;
    rod.AddToRenderCycle(reflection, 0, 0);
    EXPECT_FALSE(rod.m_bVisible);
    EXPECT_EQ(reflection.GetDynamicObject()->GetChunkCount(), 0u);
}

TEST_F(SpringDrawGlTest, AFlagDrawsItsShapesInsideItsBoundsWithTheirWeights)
{
    // Flag textures are fetched through this replaceable source, which here loads them through the
    // test's own API object. It must be in place before the flag reads its description.
    FlagTextureSource::Set([this](const StringA& sPath) {
        RefPtr<API3DBaseTexture> p;
        m_pApi->GetTexture(p, sPath, TextureLoadParams{});
        return p;
    });
    CFlagSharedAnimationData shared;
    ASSERT_TRUE(shared.Load("flag.xml"));
    ASSERT_EQ(shared.m_aLevels.GetSize(), 3u);
    ASSERT_EQ(shared.m_nBlendShapeWeights, 2) << "the flagbs effect's nBShapes";
    ASSERT_EQ(shared.m_drawRecord.m_aBlendShapeStreams.GetSize(), 2u);
    ASSERT_GE(shared.FindSet("gale"), 0);

    CFlagVQ flag;
    flag.SetSharedData(&shared);
    XmlDocument doc;
    doc.ParseText("<?xml version=\"1.0\"?>\n<root><size_x val=\"12\"/><texture>flag.tga</texture></root>");
    flag.LoadXml(doc);
    // No flutter, so the phase stays as the test writes it and the same picture can be drawn
    // again.
    flag.m_fFlutterRate = 0.0f;
    ASSERT_EQ(flag.m_subset.m_aTextures.GetSize(), 1u);
    // A file that can't be found could leave a stand-by texture in the slot, so being non-null is
    // not enough.
    EXPECT_TRUE(flag.m_subset.m_aTextures[0] && flag.m_subset.m_aTextures[0] != m_pApi->GetDefaultTexture());
    Look({2.0f, 3.0f, 9.0f}, {2.0f, -1.5f, 0.0f});
    flag.Update(float4x3::Identity());
    // Strong wind: the gale, five frames.
    for (int i = 0; i < 3; ++i) {
        // The strength is written again before each Update. After three of them the flag is
        // expected at index 2, the highest of the three levels.
        flag.m_fWindStrength = 20.0f;
        flag.m_fPhase = 1.5f;
        flag.Update(float4x3::Identity());
    }
    ASSERT_EQ(flag.m_nCurrentLevel, 2);
    // With a single active animation, the front entry is the one that the checks below follow.
    ASSERT_EQ(flag.GetActiveAnimations().size(), 1u);

    // Update turns the phase and direction into a pair of frames and their weights, so both are
    // set before it, and the camera gets the flag after it.
    const auto drawAt = [&](float fPhase, int32_t nDirection) {
        flag.m_fPhase = fPhase;
        flag.m_nDirection = nDirection;
        flag.Update(float4x3::Identity());
        EXPECT_EQ(flag.AddToRenderCycle(*m_pCamera, 0, 0), 0);
        return Draw();
    };
    const std::vector<uint32_t> first = drawAt(0.1f, 1);
    // A reference into the flag's own list, so the later checks through it see the state of the
    // latest draw.
    const FlagAnimationState& state = flag.GetActiveAnimations().front();
    EXPECT_EQ(state.nFrameI, 0);
    EXPECT_EQ(state.nFrameJ, 1);
    // Frame 1 names wave_bs02, frame 0 wave_bs01: slots 1 and 2 hold them.
    const StreamSlotArray& streams = flag.GetStreams();
    ASSERT_EQ(streams.GetSize(), 3u);
    EXPECT_EQ(streams[1].pBuffer, shared.m_drawRecord.m_aBlendShapeStreams[0].pBuffer);
    EXPECT_EQ(streams[2].pBuffer, shared.m_drawRecord.m_aBlendShapeStreams[1].pBuffer);
    EXPECT_EQ(streams[2].nStream, 2);
    bool bInside = false;
    const ScreenBox box = Project(shared.m_meshBounds, flag.GetWorldMatrixRelative());
    EXPECT_GT(CountDrawn(first, box, bInside), 100) << "the cloth covers an area";
    EXPECT_TRUE(bInside);

    // Backwards the weights swap: "BS_PARAM" holds (weight, 1 - weight).
    const std::vector<uint32_t> second = drawAt(0.3f, -1);
    // Running backwards, the pair is in falling order: from frame 3 to frame 2.
    EXPECT_EQ(state.nFrameI, 3);
    EXPECT_EQ(state.nFrameJ, 2);
    // Neither value is a possible weight, so a read that fills nothing can't pass for a result.
    float afParam[2] = {-1.0f, -1.0f};
    // The effect keeps the values last set, so they are read after the draw they belong to and
    // before the next one.
    const RefPtr<API3DEffect> pEffect = shared.m_drawRecord.m_pMaterial->GetEffect(0);
    ASSERT_TRUE(pEffect->GetFloats(pEffect->GetParameterByName("BS_PARAM", API3DHANDLE::None()), afParam, 2));
    EXPECT_FLOAT_EQ(afParam[0], 1.0f);
    EXPECT_FLOAT_EQ(afParam[1], 0.0f);
    EXPECT_GT(CountDrawn(second, Project(shared.m_meshBounds, flag.GetWorldMatrixRelative()), bInside), 100);
    EXPECT_TRUE(bInside);
    // Frame 3 (wave_bs02) against frame 1's (wave_bs02) of the first draw at
    // the other weight: the same cloth; frame 2 (wave_bs01) differs.
    const std::vector<uint32_t> third = drawAt(0.3f, 1);
    // Forwards at phase 0.1 the flag shows the second frame of its pair, frame 1; backwards at 0.3
    // it shows the first, frame 3. Both name the same shape, and with camera, wind and texture
    // unchanged the pictures match pixel for pixel.
    EXPECT_EQ(second, first) << "both show wave_bs02 fully";
    EXPECT_NE(third, first) << "wave_bs01 waves the other way";
    ASSERT_TRUE(pEffect->GetFloats(pEffect->GetParameterByName("BS_PARAM", API3DHANDLE::None()), afParam, 2));
    EXPECT_FLOAT_EQ(afParam[0], 0.0f);
    EXPECT_FLOAT_EQ(afParam[1], 1.0f);
}

TEST_F(SpringDrawGlTest, AFlagWithoutLevelsOrMeshDrawsItsBaseOrNothing)
{
    CFlagSharedAnimationData shared;
    ASSERT_TRUE(shared.Load("flag.xml"));
    // The mesh and streams stay loaded while the levels go, which leaves a flag that can be drawn
    // but has no animation to choose.
    shared.m_aLevels.SetSize(0);
    CFlagVQ flag;
    flag.SetSharedData(&shared);
    flag.SetLocalMatrix(float4x3({3.0f, 0.0f, 0.0f}, {0.0f, 3.0f, 0.0f}, {0.0f, 0.0f, 3.0f}, {}));
    Look({2.0f, 3.0f, 9.0f}, {2.0f, -1.5f, 0.0f});
    flag.Update(float4x3::Identity());
    flag.AddToRenderCycle(*m_pCamera, 1, 0);
    // The number of streams doesn't change without a shape: the shape slot is filled with the rest
    // stream instead of being left out.
    ASSERT_EQ(flag.GetStreams().GetSize(), 3u);
    EXPECT_EQ(flag.GetStreams()[1].pBuffer, shared.m_restStream.pBuffer) << "no shape: the base as it is";
    bool bInside = false;
    EXPECT_GT(CountDrawn(Draw(), Project(shared.m_meshBounds, flag.GetWorldMatrixRelative()), bInside), 100);
    EXPECT_TRUE(bInside);

    CFlagSharedAnimationData missing;
    EXPECT_FALSE(missing.Load("no_such_flag.xml"));
    CFlagVQ bare;
    // The failed load leaves an object without a mesh. The flag must accept it, get through
    // Update, and refuse at the render step with -1.
    bare.SetSharedData(&missing);
    bare.Update(float4x3::Identity());
    EXPECT_EQ(bare.AddToRenderCycle(*m_pCamera, 1, 0), -1);
    EXPECT_FALSE(bare.m_bVisible);
    std::vector<uint32_t> pixels = Draw();
    EXPECT_EQ(std::count_if(pixels.begin(), pixels.end(), [](uint32_t p) { return (p & 0xFFFFFF) != 0; }), 0);
}

} // namespace
