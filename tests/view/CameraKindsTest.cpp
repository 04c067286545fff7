// The camera kinds: free ids among the live cameras, the reflection and
// cube cameras following their source, the main camera's targets by shader
// level, and the render-to-texture pass's filter.
#include "CameraFixture.h"
#include "Dx9ApiFixture.h"

#include "platform/gpu/FormatSupport.h"
#include "platform/gpu/Formats.h"
#include "platform/gpu/Surface.h"
#include "platform/gpu/RenderStates.h"
#include "render/API3DCubeTexture.h"
#include "render/CAPID3D.h"
#include "render/dx9/API3DSurface_dx9c.h"
#include "scene/CSceneObject.h"
#include "scene/SceneObjectRegistry.h"
#include "view/CCubeReflectCamera.h"
#include "view/CMainCamera.h"
#include "view/CReflectCamera.h"
#include "view/CameraIds.h"
#include "view/RenderToTexturePass.h"
#include "view/TargetParams.h"
#include "world/CGameObject.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <numbers>
#include <vector>

namespace {

using viewtest::CameraFixture;
using viewtest::ExpectNearVec;

// Checks how cameras get their ids, how reflection and cube cameras derive their view from a
// source camera, and which targets the main camera builds for a shader level and its settings. The
// first group needs no graphics API and reads the computed view directly; the second draws on a
// real one and reads back texels, render states and GL state. A derived camera takes its view from
// the source when it is built and again on Update. Live cameras, the API's level and capabilities,
// and the settings are shared, so the tests release or restore what they change. The subclass here
// sets the under-water flag by hand.
class UnderWaterCamera : public CCamera {
public:
    explicit UnderWaterCamera(uint32_t dwId) : CCamera(dwId) {}
    void SetUnderWater(bool b) { m_bUnderWater = b; }
};

using CameraKindsTest = CameraFixture;

TEST_F(CameraKindsTest, FreeIdsAreTheFirstNoLiveCameraCarries)
{
    std::vector<std::unique_ptr<CCamera>> live;
    for (uint32_t id : {1u, 2u, 4u})
        live.push_back(std::make_unique<CCamera>(id));
    // Being alive is enough to hold an id; nothing is passed to the search. With 1, 2 and 4 held
    // the answer is 8, and once that is held too there is none until a camera is destroyed.
    EXPECT_EQ(FindFreeMainCameraId(), 8u);
    live.push_back(std::make_unique<CCamera>(8));
    EXPECT_EQ(FindFreeMainCameraId(), CameraIds::kNone);
    live.erase(live.begin() + 1);
    EXPECT_EQ(FindFreeMainCameraId(), 2u) << "a camera that left frees its id";

    for (uint32_t id : {0x10u, 0x20u})
        live.push_back(std::make_unique<CCamera>(id));
    EXPECT_EQ(FindFreeReflectCameraId(0xF0), 0x40u);
    EXPECT_EQ(FindFreeReflectCameraId(0xF00), 0x100u);
    // Id 2 is free at this point, yet the answer is none: a mask over the main cameras' bits does
    // not make the reflection search hand out their ids.
    EXPECT_EQ(FindFreeReflectCameraId(0xF), CameraIds::kNone);
    for (uint32_t id : {0x40u, 0x80u})
        live.push_back(std::make_unique<CCamera>(id));
    EXPECT_EQ(FindFreeReflectCameraId(0xF0), CameraIds::kNone);
    // The answer shares the bit 0x10 with a live camera, so cube ids are compared as whole values
    // and not bit by bit.
    EXPECT_EQ(FindFreeCubeReflectCameraId(), 0x1010u);
}

TEST_F(CameraKindsTest, ReflectionsFollowTheirSourceMirroredInTheWater)
{
    UnderWaterCamera source(1);
    source.SetProjection(0.6f, 1.5f, 0.5f, 9000.0f);
    source.SetLookAt({0.0f, 5.0f, 0.0f}, {10.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f});
    source.SetOrigin({1.0f, 0.0f, 2.0f});
    // The view is already taken over in the constructor, before an Update. The eye's height
    // changes sign, 5 to -5, while the target stays because it lies at height 0. The field of view
    // comes out wider, 0.9 for the source's 0.6; aspect and origin are carried over.
    CReflectCamera reflection(0x10, RenderTargetSet(), &source);
    EXPECT_EQ(reflection.m_sName, "REFLECT");
    EXPECT_EQ(reflection.GetUpdateOrder(), 2.0f);
    EXPECT_EQ(reflection.GetRenderOrder(), 1.0f);
    ExpectNearVec(reflection.m_vcEye, {0.0f, -5.0f, 0.0f});
    ExpectNearVec(reflection.m_vcTarget, {10.0f, 0.0f, 0.0f});
    EXPECT_FLOAT_EQ(reflection.m_fFov, 0.9f);
    EXPECT_FLOAT_EQ(reflection.m_fAspect, 1.5f);
    EXPECT_EQ(reflection.m_vcOrigin, float3(1.0f, 0.0f, 2.0f));
    EXPECT_EQ(reflection.GetIndexCapacity(), 0u);

    source.SetUnderWater(true);
    // The flag is only noticed on Update. The eye then keeps its height of 5, and the negative
    // aspect does the mirroring in place of the negative height.
    reflection.Update();
    ExpectNearVec(reflection.m_vcEye, {0.0f, 5.0f, 0.0f});
    EXPECT_FLOAT_EQ(reflection.m_fAspect, -1.5f) << "mirrored left to right instead";

    // The same class serves flares: the id decides the name and the render order. The source is
    // still under water here, so the eye at -5 shows that the flag is ignored for this id.
    CReflectCamera flare(0x200, RenderTargetSet(), &source);
    EXPECT_EQ(flare.m_sName, "FLARE");
    EXPECT_EQ(flare.GetRenderOrder(), 1.1f);
    ExpectNearVec(flare.m_vcEye, {0.0f, -5.0f, 0.0f}); // flares mirror whatever the medium
}

TEST_F(CameraKindsTest, ACameraOutlivingItsSourceKeepsTheLastView)
{
    auto pSource = std::make_unique<CCamera>(1);
    pSource->SetLookAt({0.0f, 7.0f, 0.0f}, {0.0f, 0.0f, 30.0f}, {0.0f, 1.0f, 0.0f});
    RenderTargetSet face;
    // The cube camera reads its face from the target set, so a null texture with a face number is
    // enough to test its view without a graphics API.
    face.AddTarget(RefPtr<API3DBaseTexture>(), 3);
    CReflectCamera reflection(0x20, RenderTargetSet(), pSource.get());
    CCubeReflectCamera cube(0x1010, face, pSource.get());
    pSource.reset();
    EXPECT_EQ(reflection.GetSource(), nullptr);
    EXPECT_EQ(cube.GetSource(), nullptr);
    // Update has to cope with the missing source by leaving the view alone. The mirrored height of
    // -7 from construction must remain; mirroring it a second time would give 7.
    reflection.Update();
    cube.Update();
    ExpectNearVec(reflection.m_vcEye, {0.0f, -7.0f, 0.0f});
    ExpectNearVec(cube.m_vcEye, {0.0f, -7.0f, 0.0f});
}

TEST_F(CameraKindsTest, CubeFacesLookAlongTheirAxisFromTheMirroredEye)
{
    CCamera source(1);
    source.SetLookAt({0.0f, 5.0f, 0.0f}, {10.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f});
    // The source looks towards +x and down, but only its mirrored eye is used; directions come
    // from the face number. Faces 2 and 3 look along y and therefore need an up vector along z,
    // since an up parallel to the view direction gives no usable view. A quarter-turn field of
    // view makes six faces close the cube, and the aspect of -1 mirrors the picture.
    const struct {
        int32_t face;
        float3 direction, up;
    } faces[] = {{0, {1, 0, 0}, {0, 1, 0}}, {2, {0, 1, 0}, {0, 0, -1}}, {3, {0, -1, 0}, {0, 0, 1}},
                 {5, {0, 0, -1}, {0, 1, 0}}};
    for (const auto& f : faces) {
        RenderTargetSet targets;
        targets.AddTarget(RefPtr<API3DBaseTexture>(), f.face);
        CCubeReflectCamera cube(0x10, targets, &source);
        EXPECT_EQ(cube.m_sName, "CUBEREFLECT");
        ExpectNearVec(cube.m_vcEye, {0.0f, -5.0f, 0.0f});
        ExpectNearVec(cube.m_vcDirection, f.direction);
        ExpectNearVec(cube.m_vcUp, f.up);
        EXPECT_FLOAT_EQ(cube.m_fFov, std::numbers::pi_v<float> / 2.0f);
        EXPECT_FLOAT_EQ(cube.m_fAspect, -1.0f);
    }
}

TEST(RenderToTexturePassFilter, NamesBeginningWithTheFilterInAnyCapitalsPass)
{
    // Only the subset's name is brought to lower case, not the filter: "Hull2" passes "hull", but
    // even "HULL" fails "Hull". Filters therefore have to be written in lower case. A name shorter
    // than the filter, such as "hul", fails as well.
    const struct {
        const char* subset;
        const char* filter;
        bool passes;
    } cases[] = {{"hull_a", "hull", true}, {"Hull2", "hull", true},   {"HULL", "hull", true},
                 {"deck", "hull", false},  {"hul", "hull", false},    {"hull_a", "Hull", false},
                 {"HULL", "Hull", false},  {"anything", "", true}};
    for (const auto& c : cases)
        EXPECT_EQ(RenderToTexturePass::PassesFilter(c.subset, c.filter), c.passes) << c.subset << " / " << c.filter;
}

// Records the subsets a pass draws.
class SubsetProbe : public CGameObject {
public:
    explicit SubsetProbe(CSceneObject* pMesh) : CGameObject(pMesh) {}
    void DrawQueuedItem(ICamera&, API3DEffect*, uint32_t, uint32_t dwSubset) override { drawn.push_back(dwSubset); }
    std::vector<uint32_t> drawn;
};

class CameraKindsGlTest : public testsupport::Dx9ApiFixture {
protected:
    void TearDown() override
    {
        ClearSceneObjectRegistry();
        Dx9ApiFixture::TearDown();
    }
    testsupport::LogCapture m_log;
};

TEST_F(CameraKindsGlTest, MainCameraTargetsFollowTheShaderLevelAndTheCapabilities)
{
    // Level 3 gets one colour target and no view depth. Level 9 adds a depth target: with no
    // capability bits it is R32F and comes with a separate copy, with 0x10 the copy goes away, and
    // with 0x30 the target becomes R16F.
    const struct {
        int32_t level;
        uint32_t caps;
        uint32_t targets;
        uint32_t colourFormat;
        uint32_t depthFormat;
        bool copy;
    } cases[] = {{3, 0, 1, gpu::FMT_X8R8G8B8, 0, false},
                 {9, 0, 2, gpu::FMT_R11G11B10F, gpu::FMT_R32F, true},
                 {9, 0x10, 2, gpu::FMT_R11G11B10F, gpu::FMT_R32F, false},
                 {9, 0x30, 2, gpu::FMT_R11G11B10F, gpu::FMT_R16F, false}};
    const int32_t nKeptLevel = m_pApi->m_nShaderLevel;
    const uint32_t dwKeptCaps = m_pApi->m_dwCaps;
    for (const auto& c : cases) {
        // Level and capabilities are set before the camera exists, because its targets are chosen
        // from them when post effects are switched on. The kept values go back after the loop.
        m_pApi->m_nShaderLevel = c.level;
        m_pApi->m_dwCaps = c.caps;
        CMainCamera camera(1);
        EXPECT_EQ(camera.m_sName, "MAIN");
        EXPECT_EQ(camera.GetRenderOrder(), 2.0f);
        EXPECT_EQ(camera.GetIndexCapacity(), 5000u);
        EXPECT_EQ(camera.GetTargets().GetTargetCount(), 0u) << "no targets before the post effects";
        camera.EnablePostEffects(true);
        const RenderTargetSet& targets = camera.GetTargets();
        ASSERT_EQ(targets.GetTargetCount(), c.targets) << c.level;
        EXPECT_EQ(targets.GetTargetDesc(0).Format, c.colourFormat);
        EXPECT_EQ(targets.GetTargetDesc(0).Width, uint32_t(m_pApi->m_nBackBufferWidth));
        EXPECT_TRUE(targets.GetDepthStencil());
        if (c.targets > 1)
            EXPECT_EQ(targets.GetTargetDesc(1).Format, c.depthFormat);
        EXPECT_EQ(bool(camera.GetDepthCopy()), c.copy) << c.level << " " << c.caps;
        EXPECT_EQ(bool(camera.GetDepthTarget()), c.targets > 1);
    }
    m_pApi->m_nShaderLevel = nKeptLevel;
    m_pApi->m_dwCaps = dwKeptCaps;
}

// Without post effects, samples or view depth the player's view draws into
// the back buffer; an effect sampling that frame gives it a target of its
// own from its next frame on.
TEST_F(CameraKindsGlTest, MainCameraDrawsIntoTheBackBufferUntilATargetIsNeeded)
{
    const int32_t nKeptLevel = m_pApi->m_nShaderLevel;
    m_pApi->m_nShaderLevel = 3;
    m_pSettings->antialiasing = 0;
    CMainCamera camera(1);
    camera.EnablePostEffects(false);
    EXPECT_FALSE(camera.NeedsOwnTargets());
    EXPECT_EQ(camera.GetTargets().GetTargetCount(), 0u);
    EXPECT_FLOAT_EQ(camera.m_fAspect, float(m_pApi->m_nBackBufferWidth) / float(m_pApi->m_nBackBufferHeight));
    camera.EnablePostEffects(true);
    EXPECT_TRUE(camera.NeedsOwnTargets()) << "post effects read the frame";
    EXPECT_EQ(camera.GetTargets().GetTargetCount(), 1u);
    camera.EnablePostEffects(false);
    EXPECT_EQ(camera.GetTargets().GetTargetCount(), 0u) << "back into the back buffer";

    camera.SetLookAt({0.0f, 0.0f, 10.0f}, {0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f});
    // Asking for the copy marks the camera as needing its own target, but the frame under way has
    // already been drawn into the back buffer. Swapping there would lose that picture, so the
    // change waits for the next Render.
    camera.Render();
    camera.CollectRenderList();
    EXPECT_TRUE(camera.GetBackBufferCopy()) << "the back buffer's picture";
    EXPECT_TRUE(camera.NeedsOwnTargets());
    camera.ResetRenderList();
    EXPECT_EQ(camera.GetTargets().GetTargetCount(), 0u) << "not in the middle of a frame";
    camera.Render();
    EXPECT_EQ(camera.GetTargets().GetTargetCount(), 1u) << "its own target from the next frame on";
    camera.CollectRenderList();
    camera.ResetRenderList();
    // The second Render bound the camera's new target. The default targets go back before the
    // camera leaves scope at the end of the test.
    m_pApi->RestoreDefaultTargets(false, RefPtr<API3DBaseTexture>());
    m_pApi->m_nShaderLevel = nKeptLevel;
}

// "antialiasing" 4 asks for 8 samples; the GL gives as many as it takes.
// What is drawn into the multisampled target reads back, resolved, from
// the camera's back-buffer copy.
TEST_F(CameraKindsGlTest, MainCameraMultisamplesByTheLauncherAndItsCopyIsResolved)
{
    const uint32_t nMost = gpu::MaxSampleCount(gpu::FMT_X8R8G8B8);
    if (nMost < 2)
        GTEST_SKIP() << "the GL does not multisample";
    m_pSettings->antialiasing = 4;
    CMainCamera camera(1);
    camera.EnablePostEffects(true);
    // The setting has done its work once the targets exist. Resetting it before the first
    // assertion means that a failing one cannot leave multisampling on for other tests.
    m_pSettings->antialiasing = 0;
    const RenderTargetSet& targets = camera.GetTargets();
    ASSERT_EQ(targets.GetTargetCount(), 1u);
    EXPECT_EQ(targets.GetTargetDesc(0).MultiSampleType, std::min(8u, nMost));
    auto* pTarget = targets.GetTarget(0)->AsSurfaceDx9c();
    ASSERT_TRUE(pTarget && pTarget->GetDeviceSurface());
    EXPECT_TRUE(pTarget->GetDeviceSurface()->GetTexture().IsMultisampled());

    const uint32_t nWidth = uint32_t(m_pApi->m_nBackBufferWidth), nHeight = uint32_t(m_pApi->m_nBackBufferHeight);
    RefPtr<API3DBaseTexture> pPicture;
    m_pApi->CreateTextureDesc(pPicture, MakeTargetParams(nWidth, nHeight, gpu::FMT_A8R8G8B8));
    const float4 orange(1.0f, 0.5f, 0.0f, 1.0f);
    m_pApi->ClearTexture(pPicture.Get(), &orange, nullptr);
    m_pApi->SetRenderTarget(targets, true);
    // The colour is drawn and not cleared into the target, so it passes through the multisampled
    // drawing path. Its green of 0.5 is 127.5 in bytes and reads back as 7F.
    m_pApi->DrawTextureFullScreen(pPicture.Get());
    const RefPtr<API3DBaseTexture> pCopy = camera.GetBackBufferCopy();
    m_pApi->RestoreDefaultTargets(false, nullptr);
    ASSERT_TRUE(pCopy && pCopy->AsSurfaceDx9c());
    API3DLevelDesc desc;
    ASSERT_TRUE(pCopy->GetLevelDesc(0, desc));
    EXPECT_EQ(desc.MultiSampleType, 0u);
    EXPECT_EQ(desc.Width, nWidth);
    gpu::Image image;
    ASSERT_TRUE(pCopy->AsSurfaceDx9c()->GetDeviceSurface()->ReadImage(image));
    // Looks at the first pixel, the middle and the last, to notice a resolve that covers only part
    // of the picture. For a 640 x 480 buffer the middle is 153600 + 320 = 153920, row 240 and
    // column 320.
    for (const size_t nPixel : {size_t(0), size_t(nWidth) * nHeight / 2 + nWidth / 2, size_t(nWidth) * nHeight - 1}) {
        uint32_t texel = 0;
        std::memcpy(&texel, &image.data[nPixel * 4], 4);
        EXPECT_EQ(texel & 0xFFFFFF, 0xFF7F00u) << "pixel " << nPixel;
    }
}

TEST_F(CameraKindsGlTest, CubeCameraClearsItsOwnFace)
{
    RefPtr<API3DBaseTexture> pCube;
    m_pApi->CreateCubeTextureDesc(pCube, MakeTargetParams(16, 16, gpu::FMT_A8R8G8B8));
    ASSERT_TRUE(pCube && pCube->AsCubeTexture());
    const float4 white(1.0f, 1.0f, 1.0f, 1.0f);
    // All faces start white, so after the frame face 2 must be zero and face 0 still white. That
    // shows both that the camera clears and that it keeps to the face named in its set.
    m_pApi->ClearTexture(pCube.Get(), &white, nullptr);
    CCamera source(1);
    CCubeReflectCamera cube(0x10, RenderTargetSet(pCube, true, 2), &source);
    cube.Render();
    cube.EndFrame();
    m_pApi->RestoreDefaultTargets(false, nullptr);
    for (const auto& [face, expected] : {std::pair{2u, 0x00000000u}, std::pair{0u, 0xFFFFFFFFu}}) {
        API3DLockedRect locked;
        ASSERT_TRUE(pCube->AsCubeTexture()->LockRect(face, 0, locked, nullptr, 0x10000000));
        uint32_t texel = 0;
        std::memcpy(&texel, locked.pBits, 4);
        pCube->AsCubeTexture()->UnlockRect(face, 0);
        EXPECT_EQ(texel, expected) << "face " << face;
    }
}

// Below level 9 the cube camera's faces are drawn mirrored: clockwise
// triangles are culled between its Render and its EndFrame, and the usual
// counter-clockwise culling is back afterwards; on level 9 it leaves culling alone.
TEST_F(CameraKindsGlTest, CubeCameraCullsClockwiseOnlyInsideItsFrame)
{
    RefPtr<API3DBaseTexture> pCube;
    m_pApi->CreateCubeTextureDesc(pCube, MakeTargetParams(16, 16, gpu::FMT_A8R8G8B8));
    ASSERT_TRUE(pCube && pCube->AsCubeTexture());
    gpu::RenderStates* pStates = m_pApi->GetRenderStates();
    ASSERT_NE(pStates, nullptr);
    // Asks GL itself, since a recorded render state does not prove that the driver was told.
    // Disabled culling is reported as GL_NONE, because the face mode keeps its old value then.
    const auto glCulled = [] {
        GLint face = 0;
        glGetIntegerv(GL_CULL_FACE_MODE, &face);
        return glIsEnabled(GL_CULL_FACE) ? face : GL_NONE;
    };
    const int32_t nKeptLevel = m_pApi->m_nShaderLevel;
    for (const int32_t nLevel : {3, 9}) {
        m_pApi->m_nShaderLevel = nLevel;
        m_pApi->SetRenderState(0, 1);
        // Direct3D 9 numbers clockwise culling 2 and counter-clockwise 3; GL shows them here as
        // GL_FRONT and GL_BACK. The test must start from 3, or finding 3 after EndFrame would
        // prove nothing.
        ASSERT_EQ(pStates->Get(gpu::RS_CULLMODE), 3u);
        CCamera source(1);
        CCubeReflectCamera cube(0x10, RenderTargetSet(pCube, true, 2), &source);
        cube.Render();
        const uint32_t inside = pStates->Get(gpu::RS_CULLMODE);
        const GLint glInside = glCulled();
        cube.EndFrame();
        EXPECT_EQ(pStates->Get(gpu::RS_CULLMODE), 3u) << "counter-clockwise after the frame, level " << nLevel;
        EXPECT_EQ(glCulled(), GL_BACK);
        if (nLevel < 9) {
            EXPECT_EQ(inside, 2u) << "clockwise inside the frame";
            EXPECT_EQ(glInside, GL_FRONT);
        } else {
            EXPECT_EQ(inside, 3u) << "level 9 keeps the culling";
            EXPECT_EQ(glInside, GL_BACK);
        }
    }
    m_pApi->m_nShaderLevel = nKeptLevel;
    m_pApi->RestoreDefaultTargets(false, nullptr);
}

TEST_F(CameraKindsGlTest, PassDrawsTheFilteredSubsetsOfItsObjectsAndEmptiesItsList)
{
    auto* pMesh = new CSceneObject();
    // The order of adding fixes the subset indices: hull_a is 0, deck 1, Hull2 2 and HULL 3. The
    // filter "hull" drops only deck, which leaves 0, 2 and 3.
    for (const char* pszName : {"hull_a", "deck", "Hull2", "HULL"})
        pMesh->m_aSubsets.AddNew()->m_sName = pszName;
    SubsetProbe probe(pMesh);
    RenderToTexturePass pass;
    RenderToTexturePass::Create(pass, 32, 16, gpu::FMT_A8R8G8B8, float4(0.0f, 0.0f, 1.0f, 1.0f), "default", "hull");
    ASSERT_EQ(RenderToTexturePass::GetTargets(pass).GetTargetCount(), 1u);
    EXPECT_EQ(RenderToTexturePass::GetTargets(pass).GetTargetDesc(0).Width, 32u);
    RenderToTexturePass::AddObject(pass, &probe);
    // A null object is ignored and takes no place in the list, so the count stays at 1.
    RenderToTexturePass::AddObject(pass, nullptr);
    ASSERT_EQ(pass.objects.GetSize(), 1u);
    CCamera camera(1);
    RenderToTexturePass::Render(pass, camera);
    EXPECT_EQ(probe.drawn, (std::vector<uint32_t>{0, 2, 3}));
    // Rendering uses the list up, so objects have to be added again before the pass is next
    // rendered.
    EXPECT_TRUE(pass.objects.IsEmpty());

}

} // namespace
