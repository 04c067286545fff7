/*
 * Builds, uploads and draws a camera-centred sea surface, and owns the resources behind it. Load
 * creates textures, materials, buffers and the worker, and Unload takes them down, stopping the
 * worker first. For each frame StartFrame copies the camera and game state, then lets the worker
 * build vertices and indices or builds them itself. WaitForWorker must follow: it waits for that
 * result, copies it to the device buffers and queues the draws. DrawQueuedItem then sets constants
 * and draws from those buffers. The vertex and index arrays are shared with the worker, so the
 * main thread touches them after waiting.
 */
#include "water/Water1.h"

#include "config/FrameValues.h"
#include "config/ICamera.h"
#include "core/FileSystem.h"
#include "core/Logger.h"
#include "core/NumberPattern.h"
#include "edax/EdaxEditor.h"
#include "edax/FieldName.h"
#include "edax/MemberKey.h"
#include "edax/RecordField.h"
#include "render/CAPID3D.h"
#include "render/SemanticValues.h"
#include "render/ShaderConstantProviders.h"
#include "render/TextureLoadParams.h"
#include "scene/SceneObjectRegistry.h"
#include "view/CReflectCamera.h"
#include "water/NormalMap.h"
#include "water/WaterObject.h"
#include "world/CRootObject.h"
#include "world/RenderList.h"
#include "world/WorldServices.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace water1 {

// Tested against the camera id's bits: a camera with none of these gets no bump frame update and
// no stencil marking.
constexpr uint32_t kMainCameras = 0x0F;
// The feature mask of the queued water draws: they receive shadows.
constexpr uint32_t kReceivesShadows = 0x80000000u;
constexpr uint32_t kTriangleList = 4;
// Written whole every frame by the main thread.
constexpr uint32_t kDynamicBufferAccess = 0x08800000;
constexpr uint32_t kLockDiscard = 0x8000000;
constexpr uint32_t kCullCounterClockwise = 1;
constexpr uint32_t kStateCull = 0;
constexpr uint32_t kStateStencilRef = 2;
// The numbers are the bits kDrawFlare and kDrawFoam and must stay in step with them.
constexpr const char* kBehaviourNames = "Draw flare:1;Draw foam:2;";

// The id is taken from the caption form of the member name, so hashing the raw name would not
// match what the editor passes in.
uint32_t FieldId(const char* pszMember)
{
    return EdaxFieldId(FieldNameToCaption(pszMember).c_str());
}

// Without a device the level is 0, which puts ChooseWaterDraws on its separate-passes branch.
int32_t ShaderLevel()
{
    return g_pAPI3D ? g_pAPI3D->m_nShaderLevel : 0;
}

// Room for half as many again, in whole steps of 1024.
uint32_t BufferCapacity(uint32_t dwCount)
{
    // Integer division does the rounding: 5000 gives 5000 + 2500 + 1023 = 8523, which is 8 whole
    // steps, so 8192. A count of 4 gives 1024.
    return (dwCount + dwCount / 2 + 1023) / 1024 * 1024;
}

} // namespace water1

// Just the three row numbers are stored. The map, side and centre depend on them and are worked
// out again at load.
void CWater1::LOD::Transfer(EdaxArchive& ar)
{
    MemberField(ar, iStartRow, "iStartRow");
    MemberField(ar, iEndRow, "iEndRow");
    MemberField(ar, iSmoothRow, "iSmoothRow");
}

// The cell size is the reciprocal of the owner's quad scale and is taken here once. A scale of 4
// gives cells of 0.25.
CWater1::CWater1(CWaterObject& owner) : m_owner(owner)
{
    m_fCellSize = SafeReciprocal(owner.m_fHeightQuadScale);
}

// Unload ends the worker while the members it works on still exist. On a surface that was never
// loaded it returns at once.
CWater1::~CWater1()
{
    Unload();
}

// A member whose value Load turns into a resource also has to be named in IsReloadField, or an
// edit of it shows no effect until the next load.
void CWater1::Transfer(EdaxArchive& ar)
{
    MemberField(ar, m_dwBehaviour, "m_dwBehaviour", 0u, StringA(water1::kBehaviourNames));
    MemberField(ar, m_sRenderTechnique, "m_sRenderTechnique");
    MemberField(ar, m_sFlareTechnique, "m_sFlareTechnique");
    MemberField(ar, m_sFoamTechnique, "m_sFoamTechnique");
    MemberField(ar, m_sFoamAndFlareTechnique, "m_sFoamAndFlareTechnique");
    MemberField(ar, m_sRenderCubeTex, "m_sRenderCubeTex");
    MemberField(ar, m_sFoamTex, "m_sFoamTex");
    MemberField(ar, m_sFlatProjTexMesh, "m_sFlatProjTexMesh");
    MemberField(ar, m_fDisplacement, "m_fDisplacement");
    MemberField(ar, m_fNormalPower, "m_fNormalPower");
    MemberField(ar, m_vcWaterColor, "m_vcWaterColor");
    MemberField(ar, m_vcSkyColor, "m_vcSkyColor");
    MemberField(ar, m_vcAmbient, "m_vcAmbient");
    MemberField(ar, m_vcFresnel, "m_vcFresnel");
    MemberField(ar, m_vcTransparency, "m_vcTransparency");
    MemberField(ar, m_vcInterpolateHeight, "m_vcInterpolateHeight");
    MemberField(ar, m_vecLods, "m_vecLods");
    MemberField(ar, m_dwSectorEndDensity, "m_dwSectorEndDensity");
    MemberField(ar, m_fReflectCameraScaleArea, "m_fReflectCameraScaleArea");
    MemberField(ar, m_sBumpSequence, "m_sBumpSequence");
    MemberField(ar, m_dwBumpMips, "m_dwBumpMips");
    MemberField(ar, m_fBumpPeriod, "m_fBumpPeriod");
    MemberField(ar, m_vcNearBumpScale, "m_vcNearBumpScale");
    MemberField(ar, m_vcFarBumpScale, "m_vcFarBumpScale");
    MemberField(ar, m_vcInterpolateBump, "m_vcInterpolateBump");
    MemberField(ar, m_vcFlareBumpScale, "m_vcFlareBumpScale");
    MemberField(ar, m_sSunFlareTechnique, "m_sSunFlareTechnique");
    MemberField(ar, m_sSunFlareTex, "m_sSunFlareTex");
    MemberField(ar, m_vcSunFlareScale, "m_vcSunFlareScale");
    MemberField(ar, m_vcSunFlareColor, "m_vcSunFlareColor");
    MemberField(ar, m_vcInterpolateFoam, "m_vcInterpolateFoam");
    MemberField(ar, m_vcFoamPower, "m_vcFoamPower");
    MemberField(ar, m_vcFoamScale, "m_vcFoamScale");
    MemberField(ar, m_vcFoamDirection, "m_vcFoamDirection");
}

// Lists the fields that Load consumes. Values such as the colours and bump scales are missing on
// purpose: ComputeWaterData reads them again for each draw, so an edit shows without a reload.
bool CWater1::IsReloadField(uint32_t dwFieldId) noexcept
{
    static const char* const kReloadFields[] = {
        "m_dwBehaviour", "m_dwSectorEndDensity", "m_sRenderTechnique", "m_sFlareTechnique", "m_sFoamTechnique",
        "m_sFoamAndFlareTechnique", "m_sRenderCubeTex", "m_sFoamTex", "m_sFlatProjTexMesh", "m_vecLods",
        "m_sBumpSequence", "m_dwBumpMips", "m_sSunFlareTechnique", "m_sSunFlareTex"};
    for (const char* pszField : kReloadFields)
        if (water1::FieldId(pszField) == dwFieldId)
            return true;
    return false;
}

// The base call stores the edited value first, so the Load below already works with it.
void CWater1::ReadFromEditor(uint32_t dwFieldId, void* pControl)
{
    EdaxStruct::ReadFromEditor(dwFieldId, pControl);
    if (!IsReloadField(dwFieldId))
        return;
    // Loading reads the current camera: the surface's own root is bound first.
    if (auto* pRoot = dynamic_cast<CRootObject*>(GetRoot()))
        WorldServices::Get().MakeCurrent(*pRoot);
    Load();
}

void CWater1::BuildContextMenu(uint32_t dwItem, void* pMenu)
{
    CAbstract3DObject::BuildContextMenu(dwItem, pMenu);
    if (IEdaxEditor* pEditor = EdaxEditor::Get())
        pEditor->AppendMenuEntry(pMenu, "Reinitialize", kCommandReinitialize);
}

// Does the same rebuild as an edited reload field, including binding the surface's own root before
// Load.
void CWater1::OnContextCommand(uint32_t dwItem, uint32_t nCommand, void* pTree)
{
    CAbstract3DObject::OnContextCommand(dwItem, nCommand, pTree);
    if (nCommand != kCommandReinitialize)
        return;
    if (auto* pRoot = dynamic_cast<CRootObject*>(GetRoot()))
        WorldServices::Get().MakeCurrent(*pRoot);
    Load();
}

StringA CWater1::GetEditorCaption() const
{
    StringA sCaption;
    // The cast makes the argument as wide as %llx expects, also where a pointer has 32 bits.
    const auto address = static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(this));
    if (m_sName.IsEmpty())
        sCaption.Format("Environment [CWater1] (0x%llx)", address);
    else
        sCaption.Format("Environment %s [CWater1] (0x%llx)", m_sName.c_str(), address);
    return sCaption;
}

// With mode 1, "WATER/SeaWater%s" becomes "WATER/SeaWater1". The template is searched as text and
// never used as a format string, so other percent signs in it do no harm.
StringA CWater1::ExpandTechnique(const StringA& sTemplate, uint32_t dwMode)
{
    StringA sName(sTemplate);
    StringA sMode;
    sMode.Format("%u", dwMode);
    sName.Replace(StringA("%s"), sMode);
    return sName;
}

// Can be called on a loaded surface, since it unloads first. It returns true even without a device
// or when a resource could not be made; the code that uses those resources tests for them.
bool CWater1::Load()
{
    Unload();
    // The search path holds until Load returns, so it covers the materials, the mesh and each
    // texture fetched below.
    ScopedSearchPath searchPath("/ENVIRONMENTS/");
    if (g_pAPI3D)
        g_pAPI3D->GetEffectCache().SetMaterialRedirect(RedirectEntry{"projtex", "environment/water/SeaCloudShadowF111"});
    PrepareGrid();
    LoadMaterials();
    m_pFlatMesh = GetSceneObject(m_sFlatProjTexMesh.c_str());
    LoadBumpFrames();
    m_aTextures.SetSize(0);
    // Slot 0 is the bump frame, slot 1 the cube texture and slot 2 the foam. An empty reference is
    // added when there are no bump frames, because otherwise the later textures would move down a
    // slot.
    m_aTextures.Add(m_aBumpFrames.empty() ? RefPtr<API3DBaseTexture>() : m_aBumpFrames[0]);
    if (g_pAPI3D) {
        g_pAPI3D->GetTexture(m_pCubeTexture, m_sRenderCubeTex, TextureLoadParams());
        CreateReflectCameras();
        m_aTextures.Add(m_pCubeTexture);
        if (m_dwBehaviour & kDrawFoam) {
            g_pAPI3D->GetTexture(m_pFoamTexture, m_sFoamTex, TextureLoadParams());
            m_aTextures.Add(m_pFoamTexture);
        }
        // These buffers hold a single quad and exist so that drawing has something to bind;
        // UploadFrame replaces them once a frame needs more. A capacity of 0 records a failed
        // creation and makes the next upload try again.
        g_pAPI3D->CreateVertexBuffer(m_pVertexBuffer, 4 * sizeof(GridVertex), water1::kDynamicBufferAccess, nullptr);
        m_dwVertexCapacity = m_pVertexBuffer ? 4 : 0;
        g_pAPI3D->CreateIndexBuffer(m_pIndexBuffer, API3DIndexBuffer::kFormatIndex16, 6,
                                    water1::kDynamicBufferAccess, nullptr);
        m_dwIndexBufferCapacity = m_pIndexBuffer ? 6 : 0;
    }
    PrepareMarks();
    m_bDrawnSinceLoad = false;
    m_bLoaded = true;
    // The worker comes last because it works on this object, whose grid storage and marks must be
    // ready by then.
    SetWorkerCount(m_owner.m_dwProcessorCount);
    return true;
}

void CWater1::LoadMaterials()
{
    if (!g_pAPI3D)
        return;
    // The mode is fixed at 1, so each template below resolves to its name for that mode.
    const uint32_t dwMode = 1;
    m_pWaterMaterial = g_pAPI3D->GetMaterial(ExpandTechnique(m_sRenderTechnique, dwMode), nullptr);
    m_pFlareMaterial = g_pAPI3D->GetMaterial(ExpandTechnique(m_sFlareTechnique, dwMode), nullptr);
    m_pFoamMaterial = g_pAPI3D->GetMaterial(ExpandTechnique(m_sFoamTechnique, dwMode), nullptr);
    // The combined material is fetched for level 3 and up, the one case in which ChooseWaterDraws
    // picks it.
    if (water1::ShaderLevel() >= 3)
        m_pFoamAndFlareMaterial = g_pAPI3D->GetMaterial(ExpandTechnique(m_sFoamAndFlareTechnique, dwMode), nullptr);
    if (m_dwBehaviour & kDrawFlare)
        m_pSunFlareMaterial = g_pAPI3D->GetMaterial(m_sSunFlareTechnique, nullptr);
}

// Counts file numbers up from 0 and stops at the first one that is missing, so a gap cuts the
// sequence short. "Bump5_1/Ocean2.%02d.dds" tries Ocean2.00.dds, then Ocean2.01.dds and so on.
void CWater1::LoadBumpFrames()
{
    m_aBumpFrames.clear();
    // The pattern comes from data: only the checked formatter may expand it.
    if (!CheckNumberPattern(m_sBumpSequence.c_str(), "bump sequence"))
        return;
    // Each level is built by hand: no texture has more than a full chain,
    // and a count beyond it (a negative number read as unsigned) only makes
    // work.
    uint32_t dwMips = std::max(m_dwBumpMips, 1u);
    // A stored 0 has been raised to 1 by now. A stored -1 reads as 4294967295 and ends up as 16.
    if (dwMips > kMaxBumpMips) {
        Logger::Instance().Log(Logger::Warning, "OBJECTS\\ENVIRONMENT\\Water1", __LINE__,
                               "Sea bump_mips %u is more than %u; %u is used", m_dwBumpMips, kMaxBumpMips,
                               kMaxBumpMips);
        dwMips = kMaxBumpMips;
    }
    for (int n = 0;; ++n) {
        StringA sName;
        if (!FormatNumberPattern(m_sBumpSequence.c_str(), n, sName, "bump sequence") ||
            !CFileSystem::Instance().IsFilePathExist(sName, true))
            break;
        CNormalMap map(sName, dwMips);
        // Normals are built for the levels the map has, even when more were asked for.
        for (uint32_t level = 0; level < std::min(dwMips, map.GetLevelCount()); ++level)
            map.BuildNormals(level);
        RefPtr<API3DBaseTexture> pFrame;
        map.CreateNormalTexture(pFrame, dwMips);
        // A frame whose texture failed still takes its place in the list, so the number of frames,
        // and with it the animation's speed, stays the same.
        if (!pFrame && g_pAPI3D)
            pFrame = g_pAPI3D->GetDefaultTexture();
        m_aBumpFrames.push_back(pFrame);
    }
}

// Does nothing unless loaded, so repeated calls are harmless. The order matters: the worker ends
// before the arrays it writes are released, and textures move to the retired list before their
// members are reset.
void CWater1::Unload()
{
    if (!m_bLoaded)
        return;
    // A frame in progress is finished before the worker ends.
    SetWorkerCount(0);
    ReleaseMarks();
    // The water effects keep the textures of their last draw bound, and
    // their next pass starts from those: a reload lets them go only once a
    // frame has drawn with its own (StartFrame).
    for (RefPtr<API3DBaseTexture>& pFrame : m_aBumpFrames)
        if (pFrame)
            m_aRetiredTextures.push_back(std::move(pFrame));
    // The list holds the cube and foam textures too, so resetting those members below drops just
    // one reference. The current bump frame may be retired twice, once from each list, which
    // merely holds two references.
    for (RefPtr<API3DBaseTexture>& pTexture : m_aTextures)
        if (pTexture)
            m_aRetiredTextures.push_back(std::move(pTexture));
    m_aBumpFrames.clear();
    m_aTextures.SetSize(0);
    m_aWaterDraws.SetSize(0);
    DestroyReflectCameras();
    m_pCubeTexture.Reset();
    m_pFoamTexture.Reset();
    m_pVertexBuffer.Reset();
    m_dwVertexCapacity = 0;
    m_pIndexBuffer.Reset();
    m_dwIndexBufferCapacity = 0;
    // Assigning an empty vector gives the memory back, whereas clear() would keep the capacity.
    for (LOD& lod : m_vecLods)
        lod.aMap = std::vector<uint16_t>();
    m_aVertices = std::vector<GridVertex>();
    m_aIndices = std::vector<uint16_t>();
    m_templateA = FarRingTemplate();
    m_templateB = FarRingTemplate();
    m_pWaterMaterial.Reset();
    m_pFlareMaterial.Reset();
    m_pFoamMaterial.Reset();
    m_pFoamAndFlareMaterial.Reset();
    // Pairs with GetSceneObject in Load: the mesh is shared, and this gives back the surface's
    // reference.
    if (m_pFlatMesh)
        UnrefSceneObject(m_pFlatMesh);
    m_pFlatMesh = nullptr;
    m_dwVertexCount = m_dwGridVertexCount = m_dwIndexCount = 0;
    m_dwGridIndexCount = m_dwFarIndexCount = m_dwPatchIndexCount = 0;
    m_bLoaded = false;
}

// The whole sequence plays once per bump period and then repeats. With 30 frames, a period of 3
// and a game time of 4, f is 30 / 3 * 4 = 40, and 40 % 30 gives frame 10.
uint32_t CWater1::BumpFrameAt(float fGameTime) const noexcept
{
    const uint32_t n = uint32_t(m_aBumpFrames.size());
    if (n == 0 || m_fBumpPeriod == 0.0f || !std::isfinite(fGameTime))
        return 0;
    const double f = double(n) / double(m_fBumpPeriod) * double(fGameTime);
    // Converting a negative or too large double to uint32_t is undefined in C++, so those values
    // fall back to frame 0. The product is formed in double to keep precision at long game times.
    if (!std::isfinite(f) || f < 0.0 || f >= 4294967296.0)
        return 0;
    return uint32_t(f) % n;
}

bool CWater1::Update(const float4x3& mParentWorld)
{
    (void)mParentWorld;
    return true;
}

// Queues no water draws itself, which is left to WaitForWorker; it refreshes the bump frame and
// adds the sun flare if that behaviour is on.
int32_t CWater1::AddToRenderCycle(ICamera& camera, int32_t nVisibility, int32_t nLod)
{
    (void)nVisibility;
    (void)nLod;
    if (!m_bLoaded || (camera.GetCameraId() & water1::kMainCameras) == 0)
        return 0;
    if (m_aTextures.GetSize() > 0 && !m_aBumpFrames.empty())
        m_aTextures[0] = m_aBumpFrames[BumpFrameAt(CurrentFrame().fGameTime)];
    if (m_dwBehaviour & kDrawFlare)
        AddSunFlare();
    return 0;
}

// Counts above 2 are treated as 2. With 0 there is no worker, and StartFrame does the work on the
// calling thread.
void CWater1::SetWorkerCount(uint32_t dwCount)
{
    dwCount = std::min(dwCount, 2u);
    // The old worker is destroyed before a new one is made. Assigning directly would construct the
    // new one first, and for a moment both would hold this surface.
    m_pWorker.reset();
    if (dwCount == 1)
        m_pWorker = std::make_unique<Worker>(Worker::kSingle, *this);
    else if (dwCount == 2)
        m_pWorker = std::make_unique<Worker>(Worker::kPrimary, *this);
}

// Has to run before WaitForWorker in each frame. Inputs are copied to members first and the worker
// is started last, so that it does not read state the main thread goes on changing.
void CWater1::StartFrame(ICamera& camera)
{
    if (!m_bLoaded)
        return;
    // A frame nobody waited for is finished before the next one starts:
    // the main thread is about to write what the worker reads.
    if (m_pWorker)
        m_pWorker->WaitForFrame();
    // A water pass has drawn since the load, so the effects now hold the new textures and the old
    // ones can go.
    if (m_bDrawnSinceLoad && !m_aRetiredTextures.empty())
        m_aRetiredTextures.clear();
    // Everything the workers read of the main thread's state is copied now.
    ResetFrame();
    m_frameCamera = ReadFrameCamera(camera);
    CaptureFrameInputs(camera);
    m_pFrameSequence = m_owner.m_pHeightSequence.get();
    // The default blend stays in place when there is no height sequence or the period is 0, which
    // also keeps the division below from dividing by zero.
    m_frameBlend = HeightBlend();
    if (m_pFrameSequence && m_owner.m_fHeightPeriod != 0.0f)
        SetHeightPhase(m_frameBlend, *m_pFrameSequence,
                       double(CurrentFrame().fGameTime) / double(m_owner.m_fHeightPeriod), m_owner.m_fAmplitude);
    if (m_pWorker) {
        m_pWorker->StartFrame(camera);
        return;
    }
    // The order is fixed: the geometry creates the vertices, ShapeSurface gives them heights and
    // slopes, and the marks pick from the finished cells and append their indices at the end.
    BuildSurfaceGeometry(m_frameCamera);
    ShapeSurface();
    BuildMarks();
}

// Completes what StartFrame began. Without a worker the geometry is already finished, and this
// uploads and queues it.
void CWater1::WaitForWorker(ICamera& camera)
{
    (void)camera;
    if (!m_bLoaded)
        return;
    if (m_aTextures.GetSize() > 0 && !m_aBumpFrames.empty())
        m_aTextures[0] = m_aBumpFrames[BumpFrameAt(CurrentFrame().fGameTime)];
    if (m_pWorker)
        m_pWorker->WaitForFrame();
    // The upload comes before the choice of draws because it also empties the draw list that
    // ChooseWaterDraws fills.
    UploadFrame();
    ChooseWaterDraws();
    QueueWaterDraws(camera);
    QueueMarks(camera);
}

// The draws share one texture list and one pair of buffers and differ in material and kind. The
// kind comes back in DrawQueuedItem and decides how the draw is done.
void CWater1::QueueWaterDraws(ICamera& camera)
{
    RenderList* pList = camera.GetRenderList();
    if (!pList || !m_pVertexBuffer || !m_pIndexBuffer)
        return;
    VertexStreamSlot slot;
    slot.pBuffer = m_pVertexBuffer;
    slot.dwStride = sizeof(GridVertex);
    for (const WaterDraw& draw : m_aWaterDraws)
        SubmitDrawStream(*pList, draw.pMaterial, m_aTextures, m_pIndexBuffer, this, CRootObject::Current(), draw.dwKind,
                         0, water1::kReceivesShadows, slot);
}

// Copies the finished arrays into the device buffers, enlarging these when needed. A buffer that
// cannot be created or locked leaves pData null, and its copy is skipped for this frame.
void CWater1::UploadFrame()
{
    m_aWaterDraws.SetSize(0);
    if (g_pAPI3D && m_dwVertexCount > 0) {
        if (m_dwVertexCapacity < m_dwVertexCount) {
            // The grid's count wanders with the view: room to spare, so the
            // buffer is made a few times at most rather than at each new peak.
            const uint32_t dwCapacity = water1::BufferCapacity(m_dwVertexCount);
            g_pAPI3D->CreateVertexBuffer(m_pVertexBuffer, dwCapacity * sizeof(GridVertex),
                                         water1::kDynamicBufferAccess, nullptr);
            m_dwVertexCapacity = m_pVertexBuffer ? dwCapacity : 0;
        }
        void* pData = nullptr;
        if (m_pVertexBuffer)
            g_pAPI3D->LockVertexBuffer(m_pVertexBuffer, 0, 0, &pData, water1::kLockDiscard);
        if (pData) {
            std::memcpy(pData, m_aVertices.data(), m_dwVertexCount * sizeof(GridVertex));
            g_pAPI3D->UnlockVertexBuffer(m_pVertexBuffer, &pData);
        }
    }
    // Works on the arrays in memory, so it has to come before the indices are copied, and after
    // the worker has finished with them.
    FlipDiagonals();
    // The three groups lie one after another in this order: grid, far ring, patches.
    // DrawQueuedItem relies on it when it starts the far ring at the grid's index count.
    const uint32_t dwIndices = m_dwGridIndexCount + m_dwFarIndexCount + m_dwPatchIndexCount;
    if (!g_pAPI3D || dwIndices == 0)
        return;
    if (m_dwIndexBufferCapacity < dwIndices) {
        const uint32_t dwCapacity = water1::BufferCapacity(dwIndices);
        g_pAPI3D->CreateIndexBuffer(m_pIndexBuffer, API3DIndexBuffer::kFormatIndex16, dwCapacity,
                                    water1::kDynamicBufferAccess, nullptr);
        m_dwIndexBufferCapacity = m_pIndexBuffer ? dwCapacity : 0;
    }
    void* pData = nullptr;
    if (m_pIndexBuffer)
        g_pAPI3D->LockIndexBuffer(m_pIndexBuffer, 0, 0, &pData, water1::kLockDiscard);
    if (pData) {
        std::memcpy(pData, m_aIndices.data(), dwIndices * sizeof(uint16_t));
        g_pAPI3D->UnlockIndexBuffer(m_pIndexBuffer, &pData);
    }
}

// Patch indices alone queue no water, since they belong to the marks. Below shader level 3, foam
// and flare are extra passes over the base water, with kinds 1 and 2; from level 3 a single
// material covers the chosen combination.
void CWater1::ChooseWaterDraws()
{
    if (m_dwGridIndexCount + m_dwFarIndexCount == 0)
        return;
    const bool bFoam = (m_dwBehaviour & kDrawFoam) != 0, bFlare = (m_dwBehaviour & kDrawFlare) != 0;
    if (water1::ShaderLevel() < 3) {
        m_aWaterDraws.Add(WaterDraw{m_pWaterMaterial, 0});
        if (bFoam)
            m_aWaterDraws.Add(WaterDraw{m_pFoamMaterial, 1});
        if (bFlare)
            m_aWaterDraws.Add(WaterDraw{m_pFlareMaterial, 2});
        return;
    }
    // Whichever material is picked, the kind stays 0, so the single draw still takes the stencil
    // branch in DrawQueuedItem.
    RefPtr<API3DMaterial> pMaterial = m_pWaterMaterial;
    if (bFoam && bFlare)
        pMaterial = m_pFoamAndFlareMaterial;
    else if (bFoam)
        pMaterial = m_pFoamMaterial;
    else if (bFlare)
        pMaterial = m_pFlareMaterial;
    m_aWaterDraws.Add(WaterDraw{pMaterial, 0});
}

// Writes kWaterDataCount floats to d, whose order is the layout of the constant block; moving an
// entry means changing the effect as well. The array's fixed size rejects an extra value, but a
// missing one would silently become 0.
void CWater1::ComputeWaterData(float fFov, float fAspect, float* d) const
{
    const float2 H = m_vcInterpolateHeight, F = m_vcInterpolateFoam;
    const float4 B = m_vcInterpolateBump;
    // The projection scale for a field of view in radians: a right angle gives 1. The block takes
    // it as the vertical scale and, divided by the aspect, as the horizontal one, so 0.5 at an
    // aspect of 2.
    const float c = SafeReciprocal(std::tan(fFov * 0.5f));
    const float3 origin = CurrentFrame().vcOrigin;
    const float fTime = CurrentFrame().fGameTime;
    // Distance ranges are stored as the offset and slope of a straight line. For heights from 250
    // to 500 these are 500 / 250 = 2 and 1 / -250 = -0.004, so offset plus slope times distance is
    // 1 at 250 and 0 at 500. The far bump pair, B.z and B.w, is turned round and rises: 450 to 550
    // gives -4.5 and 0.01, which is 0 at 450 and 1 at 550.
    const float values[kWaterDataCount] = {
        m_fCellSize, m_owner.m_fAmplitude / 4096.0f, m_fNormalPower,
        H.y * SafeReciprocal(H.y - H.x), B.y * SafeReciprocal(B.y - B.x), B.z * SafeReciprocal(B.z - B.w),
        F.y * SafeReciprocal(F.y - F.x), SafeReciprocal(H.x - H.y), SafeReciprocal(B.x - B.y),
        SafeReciprocal(B.w - B.z), SafeReciprocal(F.x - F.y), (B.z + B.y) * 0.5f, m_fDisplacement,
        SafeReciprocal(m_vcNearBumpScale.x), m_vcNearBumpScale.y, SafeReciprocal(m_vcFarBumpScale.x),
        m_vcFarBumpScale.y, SafeReciprocal(m_vcFlareBumpScale.x), m_vcFlareBumpScale.y,
        c * SafeReciprocal(fAspect), c, m_vcWaterColor.x, m_vcWaterColor.y, m_vcWaterColor.z, m_vcSkyColor.x,
        m_vcSkyColor.y, m_vcSkyColor.z, m_vcAmbient.x, m_vcAmbient.y, m_vcAmbient.z, m_vcFresnel.x, m_vcFresnel.y,
        m_vcFresnel.z, m_vcTransparency.x, m_vcTransparency.y, SafeReciprocal(m_vcTransparency.z), origin.x,
        origin.z, SafeReciprocal(m_vcFoamScale.x), SafeReciprocal(m_vcFoamScale.y), m_vcFoamPower.x,
        m_vcFoamPower.y, m_vcFoamDirection.x * fTime, m_vcFoamDirection.y * fTime};
    std::copy(std::begin(values), std::end(values), d);
}

// Kinds 0 to 2 are water passes and higher ones are marks; both use the world transform set here.
// The camera is the one now drawing, so its eye and field of view are read afresh rather than
// taken from the frame's copy.
void CWater1::DrawQueuedItem(ICamera& camera, API3DEffect* pEffect, uint32_t dwKind, uint32_t dwIndex)
{
    if (!m_bLoaded || !pEffect || !g_pAPI3D)
        return;
    // Setting the scale at each draw lets an edit of it work without a reload. A camera that was
    // not made is null, the cast yields null, and it is passed over.
    for (ICamera* pCamera : {m_pReflectCamera, m_pFlareCamera})
        if (auto* pReflect = dynamic_cast<CReflectCamera*>(pCamera))
            pReflect->m_fFovScale = m_fReflectCameraScaleArea;
    const float3 eye = camera.GetEyePosition();
    const float3 offset = CurrentFrame().vcOrigin;
    // The grid moves in steps of its coarsest cell, so small camera movements do not make the
    // vertices slide across the waves.
    const float span = float(m_dwCoarsestCell) * m_fCellSize;
    auto snap = [span](float v) {
        const float q = v * SafeReciprocal(span);
        // The cast cuts toward zero, so half a step is added away from zero to round to the
        // nearest. With a span of 8, an eye at 13 gives 1.625 + 0.5, cut to 2, so 16; an eye at
        // -13 gives -16.
        return float(int32_t(q + (q < 0.0f ? -0.5f : 0.5f))) * span;
    };
    float4x3 world = float4x3::Identity();
    // Subtracting the world origin turns the snapped position into coordinates relative to it,
    // with the grid's zero height at -offset.y.
    world.SetTranslation(float3(snap(eye.x) - offset.x, -offset.y, snap(eye.z) - offset.z));
    SetWorldTransform(world);
    // Marks leave before the flag below is set, because it stands for water passes alone.
    if (dwKind > 2) {
        DrawMark(*pEffect, dwKind, dwIndex);
        return;
    }
    // The water passes' effects hold this load's textures from now on.
    m_bDrawnSinceLoad = true;
    float data[kWaterDataCount];
    ComputeWaterData(camera.GetFieldOfView(), camera.GetAspect(), data);
    pEffect->SetValueBySemantic("WATER_DATA", data, kWaterDataCount);
    // Seen from below, the triangles' winding appears reversed, so the cull mode is switched for
    // an underwater camera.
    if (camera.IsUnderWater())
        g_pAPI3D->SetRenderState(water1::kStateCull, water1::kCullCounterClockwise);
    const uint32_t G = m_dwGridIndexCount, F = m_dwFarIndexCount;
    if (dwKind == 0 && (camera.GetCameraId() & water1::kMainCameras) != 0) {
        // The stencil tells the grid from the far ring for later passes.
        if (G) {
            g_pAPI3D->SetRenderState(water1::kStateStencilRef, 3);
            pEffect->ApplySemanticValues(SemanticValues());
            g_pAPI3D->DrawIndexedPrimitive(water1::kTriangleList, 0, 0, m_dwVertexCount, 0, G / 3);
        }
        if (F) {
            // The reference changes between the two calls, which is why the grid and the far ring
            // cannot share one draw here.
            g_pAPI3D->SetRenderState(water1::kStateStencilRef, 2);
            pEffect->CommitChanges();
            g_pAPI3D->DrawIndexedPrimitive(water1::kTriangleList, 0, 0, m_dwVertexCount, G, F / 3);
        }
        return;
    }
    // Extra passes and other cameras need no such distinction, so one call covers the grid and the
    // far ring, which lie next to each other in the index buffer.
    pEffect->ApplySemanticValues(SemanticValues());
    if (G + F)
        g_pAPI3D->DrawIndexedPrimitive(water1::kTriangleList, 0, 0, m_dwVertexCount, 0, (G + F) / 3);
}
