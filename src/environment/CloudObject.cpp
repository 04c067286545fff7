/*
 * Builds a field of clouds from an editable description, keeps it current and draws it far to
 * near. Generate makes the shared buffers, scatters the clouds over a grid and hands each a part
 * of the particles. Update then passes changed colours and requests on to the clouds,
 * AddToRenderCycle sorts them for the main cameras, and DrawQueuedItem draws each visible one.
 * Nothing is updated or drawn until Generate has run to its end and set the generated flag;
 * ReleaseClouds takes that flag back.
 */
#include "environment/CloudObject.h"

#include "config/FrameValues.h"
#include "config/ICamera.h"
#include "core/Logger.h"
#include "edax/EdaxEditor.h"
#include "edax/EdaxTransport.h"
#include "edax/MemberKey.h"
#include "environment/EnvironmentObject.h"
#include "environment/QuadSubset.h"
#include "platform/os/Random.h"
#include "render/API3DEffect.h"
#include "render/API3DMaterial.h"
#include "render/CAPID3D.h"
#include "render/SemanticValues.h"
#include "render/ShaderConstantProviders.h"
#include "render/TextureLoadParams.h"
#include "scene/CSceneObject.h"
#include "scene/SceneObjectRegistry.h"

#include <algorithm>
#include <cmath>

namespace cloudobject {

constexpr uint32_t kDynamicAccess = 0x08800000;
constexpr uint32_t kTriangleList = 4;
constexpr uint32_t kMainPasses = 0xFu;
// Without a camera the sun point still lies far beyond every cloud.
constexpr float kDefaultFar = 100000.0f;

float RandomUnit()
{
    // A draw of 32767 gives exactly 1, so a caller that scales the result to an index has to keep
    // it in range itself.
    return float(os::Random::Next()) / 32767.0f;
}

// A main pass: one or more of the four main bits and nothing else. The main
// cameras carry one bit each, so a test for all four would never hold.
bool IsMainPass(uint32_t dwFlags)
{
    // With the mask 0xF, flags of 0x5 pass, while 0x11 fails for its extra bit and 0 fails for
    // having none.
    return dwFlags != 0 && (dwFlags & ~kMainPasses) == 0;
}

} // namespace cloudobject

const char CCloudObject::TYPEID[] = "CCloudObject::TYPEID";

CCloudObject::CCloudObject(CEnvironmentObject* pEnvironment) : m_pEnvironment(pEnvironment)
{
    m_pTypeId = TYPEID;
    SetName("Clouds");
    cloud_shadow_texture.Add(StringA("Cloud_Shadow.dds"));
    auto* pMesh = new CSceneObject();
    pMesh->m_sName = "Clouds";
    pMesh->BuildLodTable();
    SetMesh(pMesh);
}

CCloudObject::~CCloudObject()
{
    // The release empties the subset lists of the mesh, so it has to run while the mesh is still
    // attached.
    ReleaseClouds();
    if (CSceneObject* pMesh = GetMesh()) {
        SetMesh(nullptr);
        ReleaseSceneObject(pMesh);
    }
}

// ---- the description ----------------------------------------------------------

void CCloudObject::Transfer(EdaxArchive& ar)
{
    // The base object's name and transformation are not part of the layer.
    MemberField(ar, technique, "technique", EDAX_F_KEEP);
    MemberField(ar, texture, "texture", EDAX_F_KEEP | EDAX_F_FILENAME);
    MemberField(ar, height, "height", EDAX_F_KEEP);
    MemberField(ar, hight_wind, "hight_wind", EDAX_F_KEEP);
    MemberField(ar, scale, "scale", EDAX_F_KEEP);
    MemberField(ar, light_k, "light_k", EDAX_F_KEEP);
    MemberField(ar, bounding, "bounding", EDAX_F_KEEP);
    MemberField(ar, num_clouds, "num_clouds", EDAX_F_KEEP);
    MemberField(ar, num_particles, "num_particles", EDAX_F_KEEP);
    MemberField(ar, cloud_fog_power, "cloud_fog_power", EDAX_F_KEEP);
    MemberField(ar, base_color, "base_color", EDAX_F_KEEP | EDAX_F_COLOR);
    MemberField(ar, bottom_color, "bottom_color", EDAX_F_KEEP | EDAX_F_COLOR);
    MemberField(ar, shadow_color, "shadow_color", EDAX_F_KEEP | EDAX_F_COLOR);
    MemberField(ar, particle_scale, "particle_scale", EDAX_F_KEEP);
    MemberField(ar, rotate_speed, "rotate_speed", EDAX_F_KEEP);
    MemberField(ar, twist_speed, "twist_speed", EDAX_F_KEEP);
    MemberField(ar, x_scale, "x_scale", EDAX_F_KEEP);
    MemberField(ar, cloud_bounding, "cloud_bounding", EDAX_F_KEEP);
    MemberField(ar, cloud_shadow_texture, "cloud_shadow_texture");
}

void CCloudObject::ReadFromEditor(uint32_t dwFieldId, void* pControl)
{
    EdaxStruct::ReadFromEditor(dwFieldId, pControl);
    // The edit itself rebuilds nothing. The next Update reacts to the flag, but it does not run
    // Generate, so a new number of clouds or particles waits for the next generation.
    m_bRefresh = true;
}

void CCloudObject::BuildContextMenu(uint32_t dwItem, void* pMenu)
{
    CGameObject::BuildContextMenu(dwItem, pMenu);
    if (dwItem != kOwnItem)
        return;
    if (IEdaxEditor* pEditor = EdaxEditor::Get())
        pEditor->AppendMenuEntry(pMenu, "Refresh", kCommandRefresh);
}

void CCloudObject::OnContextCommand(uint32_t dwItem, uint32_t nCommand, void* pTree)
{
    CGameObject::OnContextCommand(dwItem, nCommand, pTree);
    if (dwItem == kOwnItem && nCommand == kCommandRefresh) {
        // Both requests stay raised until the end of the next Update of a generated layer, so
        // every cloud sees them.
        m_bRefresh = true;
        m_bRelight = true;
    }
}

// ---- generation ---------------------------------------------------------------

void CCloudObject::AdvanceCounters(uint32_t dwVertices, uint32_t dwIndices) noexcept
{
    // GenerateClouds starts both counters at 0. At four vertices and six indices per billboard, a
    // cloud of 100 billboards takes 400 and 600.
    m_dwNextVertex += dwVertices;
    m_dwNextIndex += dwIndices;
}

void CCloudObject::RefreshLightDirection()
{
    const float3 d = m_pEnvironment ? m_pEnvironment->m_DirLight.Direction : float3(0.0f, -1.0f, 0.0f);
    // The sun's direction is the way its light travels; the negated reciprocal turns it round and
    // makes it unit length in one step. (0, -2, 0) has length 2 and becomes (0, 1, 0), pointing up
    // at the sun.
    m_vcLightDir = d * -SafeReciprocal(Length(d));
}

float3 CCloudObject::GetLightPoint() const
{
    const ICamera* pCamera = CurrentFrame().pCamera;
    // A missing camera and a far distance of zero or less both fall back to the default.
    const float fFar = pCamera && pCamera->GetFarDistance() > 0.0f ? pCamera->GetFarDistance() : cloudobject::kDefaultFar;
    return m_vcLightDir * fFar;
}

void CCloudObject::ReleaseClouds()
{
    // A layer that is not generated returns here with its mesh untouched, which is why Generate
    // empties the mesh lists once more itself.
    if (!m_bGenerated)
        return;
    m_aClouds.SetSize(0, false);
    m_aOrder.clear();
    m_aCloudKeys.clear();
    if (CSceneObject* pMesh = GetMesh()) {
        pMesh->m_aSubsets.SetSize(0);
        pMesh->m_aLevels.SetSize(0);
    }
    // Runs after the mesh lists are emptied and before the buffers are let go, so that the render
    // subsets are built anew from a mesh without subsets.
    BuildRenderSubsets();
    m_pIndexBuffer.Reset();
    m_pVertexBuffer.Reset();
    m_pTexture.Reset();
    m_pMaterial.Reset();
    m_dwNextVertex = 0;
    m_dwNextIndex = 0;
    // A refresh asked of the old clouds is dropped with them, while the relight request is raised
    // for whatever is generated next.
    m_bRefresh = false;
    m_bGenerated = false;
    m_bRelight = true;
}

void CCloudObject::CreateBuffers(uint32_t nParticles)
{
    if (!g_pAPI3D || nParticles == 0)
        return;
    // Each billboard takes four vertices of 48 bytes and six 16-bit indices: 10000 particles need
    // 1920000 bytes of vertices and 60000 indices.
    g_pAPI3D->CreateVertexBuffer(m_pVertexBuffer, nParticles * 4 * uint32_t(sizeof(CLOUDVERTEX)),
                                 cloudobject::kDynamicAccess, nullptr);
    g_pAPI3D->CreateIndexBuffer(m_pIndexBuffer, API3DIndexBuffer::kFormatIndex16, nParticles * 6,
                                cloudobject::kDynamicAccess, nullptr);
}

void CCloudObject::Generate()
{
    ReleaseClouds();
    if (CSceneObject* pMesh = GetMesh()) {
        pMesh->m_aSubsets.SetSize(0);
        pMesh->m_aLevels.SetSize(0);
    }
    if (g_pAPI3D) {
        if (!m_pMaterial)
            m_pMaterial = g_pAPI3D->GetMaterial(technique, nullptr);
        g_pAPI3D->GetTexture(m_pTexture, texture, TextureLoadParams());
    }
    uint32_t nParticles = num_particles;
    // The cut comes before the buffers are sized and the particles shared out, so both work from
    // the same number.
    if (nParticles > kMaxParticles) {
        Logger::Instance().Log(Logger::Warning, kLogSource, __LINE__,
                               "Clouds: %u particles exceed the 16-bit index range, %u are built", nParticles,
                               kMaxParticles);
        nParticles = kMaxParticles;
    }
    // Leaving here keeps the layer ungenerated, so Update and the drawing pass it by. It also
    // keeps a zero away from the divisions by the cloud count in GenerateClouds.
    if (num_clouds == 0) {
        Logger::Instance().Log(Logger::Notice, kLogSource, __LINE__, "Clouds: no clouds described");
        return;
    }
    uint32_t nClouds = num_clouds;
    if (nClouds > kMaxClouds) {
        Logger::Instance().Log(Logger::Warning, kLogSource, __LINE__, "Clouds: %u clouds are too many, %u are built",
                               nClouds, kMaxClouds);
        nClouds = kMaxClouds;
    }
    CreateBuffers(nParticles);
    if (CSceneObject* pMesh = GetMesh()) {
        // The subset takes the buffer pointers as they are now, so the buffers have to be created
        // first.
        AddQuadSubset(*pMesh, {"Clouds", "Default", m_pMaterial, m_pTexture, m_pIndexBuffer, m_pVertexBuffer,
                               uint32_t(sizeof(CLOUDVERTEX)), nParticles});
        BuildRenderSubsets();
    }
    // The clouds are handed this layer as they are built, so its light direction is brought up to
    // date beforehand.
    RefreshLightDirection();
    GenerateClouds(nClouds, nParticles);
    m_bRelight = true;
    // Makes the first Update write the shader constants and pass every cloud the rebuild flag.
    m_bRefresh = true;
    m_bGenerated = true;
}

// Places the clouds on distinct points of a square grid and splits the particles among them. The
// grid has G points a side, and G is larger than the root of the cloud count, so the candidates
// cannot run out. 10 clouds on 20000 units give a root of about 3.16, cells of about 6325 and 4 x
// 4 = 16 points for 10 picks.
void CCloudObject::GenerateClouds(uint32_t nClouds, uint32_t nParticles)
{
    const float fRoot = std::sqrt(float(nClouds));
    const float2 cell(bounding.x / fRoot, bounding.z / fRoot);
    const uint32_t G = uint32_t(fRoot + 1.0f);
    std::vector<float2> candidates;
    candidates.reserve(size_t(G) * G);
    for (uint32_t i = 0; i < G; ++i)
        for (uint32_t j = 0; j < G; ++j)
            candidates.emplace_back(float(i) * cell.x - bounding.x * 0.5f, float(j) * cell.y - bounding.z * 0.5f);
    m_aClouds.SetSize(0, false);
    m_aClouds.Reserve(nClouds);
    m_dwNextVertex = 0;
    m_dwNextIndex = 0;
    // The average share, rounded down. With fewer particles than clouds it is 0, and the last
    // cloud receives them all.
    const uint32_t q = nParticles / nClouds;
    uint32_t used = 0;
    for (uint32_t k = 0; k < nClouds; ++k) {
        // A draw of the largest value would index one past the list.
        const size_t nPick = std::min(size_t(float(candidates.size()) * cloudobject::RandomUnit()), candidates.size() - 1);
        CLOUD& cloud = *m_aClouds.Add(CLOUD());
        cloud.StartSortClock();
        cloud.baseColour = base_color;
        cloud.bottomColour = bottom_color;
        cloud.shadowColour = shadow_color;
        uint32_t n = nParticles - used;
        if (k + 1 < nClouds) {
            // This is a running total, not the size of one cloud: the clouds up to k together end
            // between q * (k + 0.5) and q * (k + 1). With q = 1000 the first cloud gets 500 to
            // 1000 particles and the second ends at 1500 to 2000, so it gets 500 to 1500. The last
            // cloud takes the rest, including what the division dropped, so the shares add up to
            // nParticles exactly.
            const double share = double(q) * (double(k) + (double(cloudobject::RandomUnit()) + 1.0) * 0.5);
            n = uint32_t(std::clamp<int64_t>(int64_t(share) - int64_t(used), 0, int64_t(nParticles - used)));
        }
        used += n;
        cloud.nParticles = n;
        cloud.fLightK = light_k;
        // A shift of up to a quarter cell either way, the same fraction on both axes. Two
        // neighbours in a row therefore stay at least half a cell apart.
        const float f = (1.0f - 2.0f * cloudobject::RandomUnit()) * 0.25f;
        cloud.vcPosition = candidates[nPick] + float2(f * cell.x, f * cell.y);
        // A used point leaves the list, so no two clouds start from the same one.
        candidates.erase(candidates.begin() + ptrdiff_t(nPick));
        // Drawing into an array first fixes the order of the six draws; as constructor arguments
        // they would be evaluated in an unspecified order.
        float afBox[6];
        for (float& v : afBox)
            v = cloudobject::RandomUnit();
        // The box reaches 4.5 to 5.5 units from its centre sideways and 0.5 to 0.55 up and down,
        // each side drawn separately.
        cloud.localBox.m_vcMin = float3(-4.5f - afBox[2], -0.5f - 0.05f * afBox[1], -4.5f - afBox[0]);
        cloud.localBox.m_vcMax = float3(4.5f + afBox[5], 0.5f + 0.05f * afBox[4], 4.5f + afBox[3]);
        cloud.dwIndex = k;
        // Drawn even when there is no texture to pick, so the later draws do not depend on the
        // texture list or the renderer.
        const float fTexture = cloudobject::RandomUnit();
        const uint32_t nTextures = cloud_shadow_texture.GetSize();
        if (nTextures > 0 && g_pAPI3D)
            g_pAPI3D->GetTexture(cloud.pShadowTexture, cloud_shadow_texture[uint32_t(float(nTextures - 1) * fTexture)],
                                 TextureLoadParams());
        cloud.Build(*this);
    }
    // The drawing order starts as the generation order. Both lists get their full size here, so
    // SortClouds allocates nothing.
    m_aOrder.resize(nClouds);
    for (uint32_t k = 0; k < nClouds; ++k)
        m_aOrder[k] = k;
    m_aCloudKeys.assign(nClouds, 0.0f);
}

// ---- the frame ----------------------------------------------------------------

void CCloudObject::WriteShaderConstants()
{
    const float h = bounding.x * 0.5f;
    // The difference comes to 1000, so the two values describe the line (h - d) / 1000. With
    // bounding.x = 20000, h is 10000 and the line falls from 1 at d = 9000 to 0 at d = 10000. Slot
    // 0 is left to AddToRenderCycle, which puts the game time there.
    const float fSlope = -SafeReciprocal(h - (h - 1000.0f));
    m_afData[1] = fSlope;
    m_afData[2] = -fSlope * h;
    m_afData[3] = rotate_speed;
    m_afData[4] = twist_speed;
    m_afData[5] = x_scale;
}

bool CCloudObject::Update(const float4x3& mParentWorld)
{
    (void)mParentWorld;
    if (!m_bGenerated)
        return true;
    if (m_bRefresh) {
        RefreshLightDirection();
        WriteShaderConstants();
        for (CLOUD& cloud : m_aClouds) {
            cloud.baseColour = base_color;
            cloud.bottomColour = bottom_color;
            cloud.shadowColour = shadow_color;
            cloud.fLightK = light_k;
        }
    }
    for (CLOUD& cloud : m_aClouds)
        cloud.Update(*this, m_bRefresh);
    // Cleared only after the loop: each cloud gets the refresh flag as an argument and can ask the
    // layer for the relight request.
    m_bRefresh = false;
    m_bRelight = false;
    return true;
}

void CCloudObject::ApplyLights(const LightList& lights)
{
    (void)lights;
}

void CCloudObject::SortClouds(const float3& vcEye)
{
    for (uint32_t k = 0; k < m_aClouds.GetSize() && k < m_aCloudKeys.size(); ++k) {
        const float3 t = m_aClouds[k].mxWorld.Translation();
        // The squared horizontal distance is enough for ordering, saves a root and leaves height
        // out.
        m_aCloudKeys[k] = (vcEye.x - t.x) * (vcEye.x - t.x) + (vcEye.z - t.z) * (vcEye.z - t.z);
    }
    // A handful of clouds, nearly in order from the last frame: insertion
    // sorts them in place with no buffer, largest key first.
    for (size_t i = 1; i < m_aOrder.size(); ++i) {
        // The strict comparison leaves clouds at equal distance in their previous order. Keys 4,
        // 9, 1 for clouds 0, 1, 2 give the order 1, 0, 2.
        const uint32_t nCloud = m_aOrder[i];
        size_t j = i;
        for (; j > 0 && m_aCloudKeys[m_aOrder[j - 1]] < m_aCloudKeys[nCloud]; --j)
            m_aOrder[j] = m_aOrder[j - 1];
        m_aOrder[j] = nCloud;
    }
}

int32_t CCloudObject::AddToRenderCycle(ICamera& camera, int32_t nVisibility, int32_t nLod)
{
    (void)nVisibility;
    (void)nLod;
    const uint32_t dwFlags = camera.GetPassFlags();
    if (!m_bGenerated || dwFlags == 0)
        return 0;
    if (cloudobject::IsMainPass(dwFlags)) {
        // The translations of the clouds are relative to the frame's origin, so the eye is brought
        // into the same space first. Passes with other bits draw in the order, and with the game
        // time, that the last main pass left.
        SortClouds(camera.GetEyePosition() - CurrentFrame().vcOrigin);
        if (m_pEnvironment)
            m_pEnvironment->SetWorkingFogDistances(m_pEnvironment->m_vcFogSize.z, m_pEnvironment->m_vcFogSize.x);
        m_afData[0] = CurrentFrame().fGameTime;
    }
    // This test is wider than IsMainPass: one main bit among others is enough to leave the clouds
    // out under water.
    if ((dwFlags & cloudobject::kMainPasses) != 0 && camera.IsUnderWater())
        return 0;
    // The clouds test their own boxes as they draw.
    return CGameObject::AddToRenderCycle(camera, 1, 0);
}

void CCloudObject::DrawQueuedItem(ICamera& camera, API3DEffect* pEffect, uint32_t dwParam1, uint32_t dwSubset)
{
    (void)dwParam1;
    (void)dwSubset;
    if (!m_bGenerated || !pEffect || !g_pAPI3D)
        return;
    pEffect->SetValueBySemantic("SS_DATA", m_afData, kShaderValues);
    // The world transform stays neutral because each cloud's own matrix travels in the dynamic
    // values below.
    SetWorldTransform(float4x3::Identity());
    pEffect->ApplySemanticValues(SemanticValues());
    const API3DHANDLE h = pEffect->GetParameterHandle("SS_DYNAMIC_DATA");
    float afDynamic[kDynamicValues];
    for (const uint32_t nCloud : m_aOrder) {
        CLOUD& cloud = m_aClouds[nCloud];
        // CullAndSort has to come before the draw, as it may reorder the cloud's particles for
        // this camera.
        if (!cloud.CullAndSort(*this, camera) || cloud.GetDrawnParticles() == 0)
            continue;
        // Twelve numbers of the matrix fill slots 0 to 11, and the larger of the x and y scales
        // follows in slot 12.
        std::copy(cloud.mxWorld.Data(), cloud.mxWorld.Data() + 12, afDynamic);
        afDynamic[12] = std::max(cloud.vcScale.x, cloud.vcScale.y);
        pEffect->SetValue(h, afDynamic, kDynamicValues);
        // The values change between draws of the same pass, so they are committed before each
        // draw.
        pEffect->CommitChanges();
        const uint32_t n = cloud.GetDrawnParticles();
        g_pAPI3D->DrawIndexedPrimitive(cloudobject::kTriangleList, int32_t(cloud.dwFirstVertex), 0, 4 * n,
                                       cloud.dwFirstIndex, 2 * n);
    }
}

float CCloudObject::GetDistanceToCamera(ICamera& camera)
{
    if (!m_bGenerated)
        return kFarDistance;
    const float3& origin = CurrentFrame().vcOrigin;
    const float3 eye = camera.GetEyePosition();
    float d = kFarDistance;
    for (const CLOUD& cloud : m_aClouds) {
        const AABB box(cloud.worldBox.m_vcMin + origin, cloud.worldBox.m_vcMax + origin);
        // Distance to the sphere around the box, which turns negative when the eye is inside it.
        // The height gap below or above the box then raises the result: a centre 600 away with
        // radius 300 gives 300, but a box starting 400 above the eye makes it 400.
        d = std::min(d, Length(box.Center() - eye) - Length(box.Size()) * 0.5f);
        if (eye.y > box.m_vcMax.y)
            d = std::max(d, eye.y - box.m_vcMax.y);
        else if (eye.y < box.m_vcMin.y)
            d = std::max(d, box.m_vcMin.y - eye.y);
    }
    return std::max(d, 0.0f);
}
