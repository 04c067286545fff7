/*
 * Draws rain as one indexed batch of quads around the camera and keeps the state that the lens
 * drops share. Init builds the buffers, loads the material and texture, adds the quad subset to
 * the object's own mesh and requests a refresh; FreeResources undoes this and turns the weather
 * off. The shader values live in one float block with two writers: WriteRefreshValues fills in the
 * description after a refresh, and AddToRenderCycle fills in the camera's values when it queues
 * the rain. DrawQueuedItem then sends the block to the effect and draws the subset.
 */
#include "environment/WeatherObject.h"

#include "config/FrameValues.h"
#include "config/ICamera.h"
#include "core/Logger.h"
#include "edax/MemberKey.h"
#include "environment/EnvironmentObject.h"
#include "environment/QuadSubset.h"
#include "platform/os/Random.h"
#include "render/API3DIndexBuffer.h"
#include "render/API3DMaterial.h"
#include "render/CAPID3D.h"
#include "render/SemanticValues.h"
#include "render/TextureLoadParams.h"
#include "scene/CSceneObject.h"
#include "scene/SceneObjectRegistry.h"
#include "scene/SceneObjectSubsetBuilder.h"
#include "view/CCamera.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr const char* kZEnable = "zenable";
constexpr const char* kZDisable = "zdisable";

// A camera of another class reports 0, which passes the near test in AddToRenderCycle for any
// limit of zero or more.
float NearPlane(const ICamera& camera)
{
    const auto* pCamera = dynamic_cast<const CCamera*>(&camera);
    return pCamera ? pCamera->m_fNear : 0.0f;
}

// Callers pass the address of a first component and rely on the others lying directly behind it.
void CopyValues(float* pOut, const float* pIn, uint32_t nCount)
{
    std::copy(pIn, pIn + nCount, pOut);
}

} // namespace

const char CWeatherObject::TYPEID[] = "CWeatherObject::TYPEID";

float CWeatherObject::RandomUnit()
{
    // A draw of 32767 gives exactly 1, so the upper end is included.
    return float(os::Random::Next()) / 32767.0f;
}

// The mesh starts without quads. Init adds them, and the destructor deletes the mesh.
CWeatherObject::CWeatherObject(CEnvironmentObject* pEnvironment) : m_pEnvironment(pEnvironment)
{
    m_pTypeId = TYPEID;
    SetName("Weather");
    auto* pMesh = new CSceneObject();
    pMesh->m_sName = "Weather";
    // A generated mesh carries the one "Default" level group.
    pMesh->BuildLodTable();
    SetMesh(pMesh);
}

CWeatherObject::~CWeatherObject()
{
    // Comes first because it empties the mesh's lists and rebuilds the render subsets, which needs
    // the mesh still attached.
    FreeResources();
    // The mesh is the weather's alone: detached, then deleted at once.
    if (CSceneObject* pMesh = GetMesh()) {
        SetMesh(nullptr);
        ReleaseSceneObject(pMesh);
    }
}

// ---- the description ----------------------------------------------------------

void CWeatherObject::Transfer(EdaxArchive& ar)
{
    // The base object's fields are not part of the description.
    MemberField(ar, m_eBehaviour, "m_eBehaviour", EDAX_F_FLAGS | EDAX_F_KEEP, StringA("Drops:1"));
    MemberField(ar, m_sTechnique, "m_sTechnique", EDAX_F_KEEP);
    MemberField(ar, m_sTextureName, "m_sTextureName", EDAX_F_KEEP | EDAX_F_FILENAME);
    MemberField(ar, m_dwNumParticles, "m_dwNumParticles", EDAX_F_KEEP);
    MemberField(ar, m_vcEmmiterSize, "m_vcEmmiterSize", EDAX_F_KEEP);
    MemberField(ar, static_cast<EdaxStruct&>(m_MovementParams), "m_MovementParams");
    MemberField(ar, static_cast<EdaxStruct&>(m_Drops), "m_Drops");
}

void CWeatherObject::ReadFromEditor(uint32_t dwFieldId, void* pControl)
{
    CGameObject::ReadFromEditor(dwFieldId, pControl);
    // Requested after the base has taken the value in. The refresh in Update rewrites shader
    // values and resets drops but builds no quads: a new particle count gets its buffers in Init.
    RequestRefresh();
}

void WEATHERMOVEMENT::Transfer(EdaxArchive& ar)
{
    MemberField(ar, fTransparency, "fTransparency", EDAX_F_KEEP);
    MemberField(ar, vcParticleScale, "vcParticleScale", EDAX_F_KEEP);
    MemberField(ar, fFallSpeed, "fFallSpeed", EDAX_F_KEEP);
    MemberField(ar, fRandomGravity, "fRandomGravity", EDAX_F_KEEP);
    MemberField(ar, fRandomWind, "fRandomWind", EDAX_F_KEEP);
    MemberField(ar, fRandomTransparency, "fRandomTransparency", EDAX_F_KEEP);
    MemberField(ar, fRandomParticleScale, "fRandomParticleScale", EDAX_F_KEEP);
    MemberField(ar, vcRandomPosition, "vcRandomPosition", EDAX_F_KEEP);
}

void WEATHERMOVEMENT::ReadFromEditor(uint32_t dwFieldId, void* pControl)
{
    EdaxStruct::ReadFromEditor(dwFieldId, pControl);
    if (m_pOwner)
        m_pOwner->RequestRefresh();
}

// ---- building -----------------------------------------------------------------

float4x4 CWeatherObject::ComputeOwnProjection(float fFov, float fAspect, float fFar)
{
    // Cotangent of half the field of view: 90 degrees give 1, and an aspect of 2 then gives 0.5
    // for the x scale.
    const float s = SafeReciprocal(std::tan(fFov * 0.5f));
    // Together with the -1 below, which puts -z into w, this maps a point at z = -kOwnNear to
    // depth 0 and one at z = -fFar to depth 1.
    const float q = fFar * SafeReciprocal(kOwnNear - fFar);
    float4x4 m;
    m.m[0][0] = s * SafeReciprocal(fAspect);
    m.m[1][1] = s;
    m.m[2][2] = q;
    m.m[2][3] = -1.0f;
    m.m[3][2] = kOwnNear * q;
    return m;
}

// Writes four vertices and six indices for each particle. The four vertices share position and
// weight and differ in their corner, by which the effect can tell them apart.
void CWeatherObject::FillRainGeometry(uint32_t n, std::vector<RainVertex>& vertices, std::vector<uint16_t>& indices)
{
    n = std::min(n, kMaxParticles);
    vertices.resize(size_t(n) * 4);
    indices.resize(size_t(n) * 6);
    static constexpr float2 kCorners[4] = {{0.0f, 0.0f}, {1.0f, 0.0f}, {0.0f, 1.0f}, {1.0f, 1.0f}};
    // The two triangles share the edge from 1 to 2 and wind in opposite directions, so back-face
    // culling would drop one half of each quad.
    static constexpr uint16_t kOrder[6] = {0, 1, 2, 1, 2, 3};
    for (uint32_t i = 0; i < n; ++i) {
        RainVertex quad;
        quad.position.x = 1.0f - 2.0f * RandomUnit();
        quad.position.y = 1.0f - 2.0f * RandomUnit();
        quad.position.z = 1.0f - 2.0f * RandomUnit();
        // Draws from 0 to 32767 give weights from 0.5 to 1, so no particle gets a weight near
        // zero.
        quad.fWeight = float(os::Random::Next()) / 65534.0f + 0.5f;
        for (uint32_t k = 0; k < 4; ++k) {
            quad.corner = kCorners[k];
            vertices[size_t(i) * 4 + k] = quad;
        }
        for (uint32_t k = 0; k < 6; ++k)
            indices[size_t(i) * 6 + k] = uint16_t(i * 4 + kOrder[k]);
    }
}

void CWeatherObject::BuildRainGeometry()
{
    if (m_dwNumParticles > kMaxParticles) {
        Logger::Instance().Log(Logger::Warning, kLogSource, __LINE__,
                               "Weather: %u rain particles exceed the 16-bit index range, %u are built",
                               m_dwNumParticles, kMaxParticles);
        // Written back because Init passes m_dwNumParticles on to the quad subset, which must not
        // describe more quads than the buffers hold.
        m_dwNumParticles = kMaxParticles;
    }
    const uint32_t n = m_dwNumParticles;
    std::vector<RainVertex> vertices;
    std::vector<uint16_t> indices;
    FillRainGeometry(n, vertices, indices);
    m_pVertexBuffer.Reset();
    m_pIndexBuffer.Reset();
    // Without a device or particles both buffers stay empty, yet the geometry still counts as
    // built.
    if (g_pAPI3D && n > 0) {
        g_pAPI3D->CreateVertexBuffer(m_pVertexBuffer, uint32_t(vertices.size() * sizeof(RainVertex)),
                                     SceneObjectSubsetBuilder::kBufferAccess, vertices.data());
        g_pAPI3D->CreateIndexBuffer(m_pIndexBuffer, API3DIndexBuffer::kFormatIndex16, uint32_t(indices.size()),
                                    SceneObjectSubsetBuilder::kBufferAccess, indices.data());
    }
    m_bBuilt = true;
}

void CWeatherObject::Init()
{
    // A repeated Init starts from an empty mesh. Without this, the subset added below would join
    // the old one.
    FreeResources();
    // Taken from the camera bound at this moment and kept until the next Init. Without a camera
    // the earlier matrix stays.
    if (const ICamera* pCamera = CurrentFrame().pCamera)
        m_mxOwnProjection = ComputeOwnProjection(pCamera->GetFieldOfView(), pCamera->GetAspect(),
                                                 pCamera->GetFarDistance());
    // FreeResources has already cleared m_bActive, so with no particles the whole weather stays
    // off, lens drops included.
    if (m_dwNumParticles == 0)
        return;
    BuildRainGeometry();
    if (g_pAPI3D) {
        m_pMaterial = g_pAPI3D->GetMaterial(m_sTechnique, nullptr);
        g_pAPI3D->GetTexture(m_pTexture, m_sTextureName, TextureLoadParams());
    }
    CSceneObject* pMesh = GetMesh();
    if (pMesh) {
        AddQuadSubset(*pMesh, {"Weather", "WEATHER", m_pMaterial, m_pTexture, m_pIndexBuffer, m_pVertexBuffer,
                               sizeof(RainVertex), m_dwNumParticles});
        // Has to follow AddQuadSubset, so that the render subsets are built from a mesh that holds
        // the quads.
        BuildRenderSubsets();
    }
    if (m_eBehaviour & kDrops)
        m_Drops.ResetDrops(dynamic_cast<CCamera*>(CurrentFrame().pCamera));
    // Init does not write the description into the shader block itself. This flag makes the next
    // active Update do it, and that also resets the drops once more.
    m_bRefresh = true;
    m_bActive = true;
}

void CWeatherObject::FreeResources()
{
    m_pVertexBuffer.Reset();
    m_pIndexBuffer.Reset();
    m_pMaterial.Reset();
    m_pTexture.Reset();
    if (CSceneObject* pMesh = GetMesh()) {
        pMesh->m_aSubsets.SetSize(0);
        pMesh->m_aLevels.SetSize(0);
    }
    // Called after the mesh's lists are emptied, so that no render subset is left for the quads
    // just removed.
    BuildRenderSubsets();
    m_Drops.m_aDrops.SetSize(0);
    // Cleared together with the pool, since SimulateDrops subtracts this count from dwNumDrops.
    // The wanted number itself stays, as part of the description.
    m_Drops.m_nActive = 0;
    m_bBuilt = false;
    m_bActive = false;
}

// ---- drawing ------------------------------------------------------------------

float2 CWeatherObject::WindXZ() const
{
    // The second component is the wind along world z, as SimulateDrops uses it.
    return m_pEnvironment ? m_pEnvironment->m_vcWind : float2();
}

bool CWeatherObject::IsUnderWater(const ICamera& camera) const
{
    // The environment's own test takes precedence; the camera's is the fallback for weather
    // without an environment.
    return m_pEnvironment ? m_pEnvironment->IsCameraUnderWater(camera) : camera.IsUnderWater();
}

// Copies the values that change with the description. The wind is copied here too, so the shader
// sees a new wind at the next refresh, while SimulateDrops reads it directly. SimulateDrops also
// takes the particle scale from this block.
void CWeatherObject::WriteRefreshValues()
{
    float* d = m_afShaderData;
    const WEATHERMOVEMENT& move = m_MovementParams;
    const float2 wind = WindXZ();
    CopyValues(d + kEmitterSize, &m_vcEmmiterSize.x, 3);
    d[kFallSpeed] = move.fFallSpeed;
    d[kWind] = wind.x;
    d[kWind + 1] = wind.y;
    d[kTransparency] = move.fTransparency;
    d[kParticleScale] = move.vcParticleScale.x;
    d[kParticleScale + 1] = move.vcParticleScale.y;
    d[kRandomGravity] = move.fRandomGravity;
    d[kRandomWind] = move.fRandomWind;
    d[kRandomTransparency] = move.fRandomTransparency;
    d[kRandomParticleScale] = move.fRandomParticleScale;
    CopyValues(d + kRandomPosition, &move.vcRandomPosition.x, 3);
}

int32_t CWeatherObject::AddToRenderCycle(ICamera& camera, int32_t nVisibility, int32_t nLod)
{
    (void)nVisibility;
    (void)nLod;
    // A pass with none of the low four flag bits set gets no rain.
    if (!m_bActive || (camera.GetPassFlags() & 0xFu) == 0 || IsUnderWater(camera))
        return 0;
    // This one test picks both the projection and the technique, and the two belong together:
    // depths from the weather's own near plane are not on the camera's scale, so that case goes
    // with the technique named zdisable.
    const bool bNear = NearPlane(camera) <= kNearTest;
    float4x4 projection = m_mxOwnProjection;
    if (bNear)
        camera.GetProjection(projection);
    if (m_pMaterial) {
        const char* pszTechnique = bNear ? kZEnable : kZDisable;
        // Compared first, so the technique is set on a change and not on every call.
        if (m_pMaterial->m_sTechnique != pszTechnique)
            m_pMaterial->SetTechnique(pszTechnique);
    }
    float* d = m_afShaderData;
    const float3 eye = camera.GetEyePosition();
    // The eye's move since the last call that got this far: 5 units give 0.05. SimulateDrops reads
    // it back from the block to set the fall against the camera's motion.
    const float3 motion = (eye - m_vcPrevEye) * 0.01f;
    m_vcPrevEye = eye;
    CopyValues(d + kEye, &eye.x, 3);
    CopyValues(d + kMotion, &motion.x, 3);
    const auto* pCamera = dynamic_cast<const CCamera*>(&camera);
    const float4x3 view = pCamera ? pCamera->m_mxRelView : float4x3::Identity();
    CopyValues(d + kView, view.Data(), 12);
    CopyValues(d + kProjection, &projection.m[0][0], 16);
    d[kTime] = CurrentFrame().fGameTime;
    // The effect places the quads around the eye: no box to cull.
    return CGameObject::AddToRenderCycle(camera, 1, 0);
}

void CWeatherObject::DrawQueuedItem(ICamera& camera, API3DEffect* pEffect, uint32_t dwParam1, uint32_t dwSubset)
{
    (void)camera;
    (void)dwParam1;
    CSceneObject* pMesh = GetMesh();
    // FreeResources empties the subsets, so an index queued before it may no longer exist and is
    // tested before use.
    if (!m_bActive || !pEffect || !g_pAPI3D || !pMesh || dwSubset >= pMesh->m_aSubsets.GetSize())
        return;
    const SceneObjectSubset& subset = pMesh->m_aSubsets[dwSubset];
    // The block holds what the latest AddToRenderCycle wrote, for whichever camera that was. It
    // has to reach the effect before the draw call.
    pEffect->SetValueBySemantic("SS_SHADERDATA", m_afShaderData, kShaderValues);
    pEffect->ApplySemanticValues(SemanticValues());
    g_pAPI3D->DrawIndexedPrimitive(uint32_t(subset.m_nPrimitiveKind), subset.m_nBaseVertex, 0,
                                   uint32_t(subset.m_nVertexCount), uint32_t(subset.m_nFirstIndex),
                                   uint32_t(subset.m_nTriangleCount));
}
