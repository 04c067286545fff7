// The first water surface's reflection and flare cameras, drawing into two
// faces of its cube texture, and the sun-flare quad the flare camera draws.
#include "water/Water1.h"

#include "config/FrameValues.h"
#include "config/IEnvironment.h"
#include "core/Logger.h"
#include "render/API3DCubeTexture.h"
#include "render/CAPID3D.h"
#include "render/TextureLoadParams.h"
#include "view/CCamera.h"
#include "world/CRootObject.h"
#include "world/WorldServices.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr uint32_t kWaterReflectGroup = 0xF0;
constexpr uint32_t kFlareGroup = 0xF00;
// The faces of the cube texture the two cameras draw into.
constexpr int32_t kReflectFace = 5;
constexpr int32_t kFlareFace = 4;
constexpr uint16_t kFlareIndices[6] = {0, 1, 3, 3, 2, 0};
constexpr float kFlareBounds = 20000.0f;
constexpr const char* kLogSource = "OBJECTS\\ENVIRONMENT\\Water1";

uint32_t ColorByte(float v)
{
    return uint32_t(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

} // namespace

uint32_t CWater1::PackFlareColor(const float4& c) noexcept
{
    return ColorByte(c.w) << 24 | ColorByte(c.x) << 16 | ColorByte(c.y) << 8 | ColorByte(c.z);
}

void CWater1::CreateReflectCameras()
{
    // A missing cube file leaves the API's default texture: drawing into it
    // would change every object that samples the default.
    if (!m_pCubeTexture || !m_pCubeTexture->AsCubeTexture()) {
        Logger::Instance().Log(Logger::Warning, kLogSource, __LINE__,
                               "cube texture %s is no cube: the sea reflects the sky alone",
                               m_sRenderCubeTex.c_str());
        return;
    }
    ICamera* pSource = CurrentFrame().pCamera;
    const auto* pSourceCamera = dynamic_cast<const CCamera*>(pSource);
    RefPtr<API3DSurface> pDepth =
        pSourceCamera ? pSourceCamera->GetTargets().GetDepthStencil() : RefPtr<API3DSurface>();
    // A source that draws into the back buffer has no depth of its own to lend.
    if (!pDepth)
        pDepth = RenderTargetSet(m_pCubeTexture, true, kReflectFace).GetDepthStencil();
    m_reflectTargets = RenderTargetSet(m_pCubeTexture, pDepth, kReflectFace);
    m_flareTargets = RenderTargetSet(m_pCubeTexture, pDepth, kFlareFace);
    WorldServices& services = WorldServices::Get();
    m_pReflectCamera = services.CreateReflectCamera(kWaterReflectGroup, m_reflectTargets, pSource);
    if (!(m_dwBehaviour & kDrawFlare))
        return;
    m_pFlareCamera = services.CreateReflectCamera(kFlareGroup, m_flareTargets, pSource);
    // Reflection cameras are made without immediate geometry; the flare
    // camera gets room for the sun-flare quad.
    if (auto* pFlare = dynamic_cast<CCamera*>(m_pFlareCamera);
        pFlare && pFlare->GetIndexCapacity() < sizeof(kFlareIndices))
        pFlare->SetDynamicCapacity(sizeof(kFlareIndices), sizeof(m_aFlareQuad));
    g_pAPI3D->GetTexture(m_pSunFlareTexture, m_sSunFlareTex, TextureLoadParams());
    m_flareChunk = DynamicMeshChunk();
    m_flareChunk.AddStream(m_aFlareQuad, sizeof(m_aFlareQuad), sizeof(FlareVertex));
    m_flareChunk.pIndices = kFlareIndices;
    m_flareChunk.nIndexCount = 6;
    m_flareChunk.nPrimitiveCount = 2;
    m_flareChunk.nVertexCount = 4;
    m_flareChunk.vcMin = float3(-kFlareBounds, -kFlareBounds, -kFlareBounds);
    m_flareChunk.vcMax = float3(kFlareBounds, kFlareBounds, kFlareBounds);
    m_flareSubset.m_pMaterial = m_pSunFlareMaterial;
    m_flareSubset.m_aTextures.SetSize(0);
    m_flareSubset.m_aTextures.Add(m_pSunFlareTexture);
}

void CWater1::DestroyReflectCameras()
{
    WorldServices& services = WorldServices::Get();
    if (m_pReflectCamera)
        services.DestroyCamera(m_pReflectCamera);
    if (m_pFlareCamera)
        services.DestroyCamera(m_pFlareCamera);
    m_pReflectCamera = m_pFlareCamera = nullptr;
    m_reflectTargets.Clear();
    m_flareTargets.Clear();
}

void CWater1::AddSunFlare()
{
    auto* pFlare = dynamic_cast<CCamera*>(m_pFlareCamera);
    if (!pFlare || !pFlare->GetDynamicObject())
        return;
    const uint32_t dwColor = PackFlareColor(m_vcSunFlareColor);
    const float2 corners[4] = {{-1.0f, -1.0f}, {1.0f, -1.0f}, {-1.0f, 1.0f}, {1.0f, 1.0f}};
    for (uint32_t i = 0; i < 4; ++i)
        m_aFlareQuad[i] = FlareVertex{float3(corners[i].x, corners[i].y, 0.0f), dwColor,
                                      float2(corners[i].x > 0.0f ? 1.0f : 0.0f, corners[i].y > 0.0f ? 1.0f : 0.0f)};
    // Toward the sun: against the direction its light travels.
    const IEnvironment* pEnvironment = CurrentFrame().pEnvironment;
    const float3 d = Normalize(pEnvironment ? -pEnvironment->GetSunDirection() : float3(0.0f, 1.0f, 0.0f));
    const float fFar = pFlare->m_fFar;
    const float3 centre = pFlare->m_vcEye - CurrentFrame().vcOrigin + d * (fFar * 0.5f);
    const float3 up = std::fabs(d.y) > 0.999f ? float3(0.0f, 0.0f, 1.0f) : float3(0.0f, 1.0f, 0.0f);
    const float4x3 frame = BuildDirectionMatrix(centre - d, centre, up);
    const float sx = m_vcSunFlareScale.x * fFar, sy = m_vcSunFlareScale.y * fFar;
    m_flareChunk.mxWorld = float4x3(frame.Row(0) * sx, frame.Row(1) * sy, frame.Row(2) * sx, centre);
    m_flareChunk.pRoot = CRootObject::Current();
    m_flareChunk.pSubset = &m_flareSubset;
    pFlare->GetDynamicObject()->AddChunk(*pFlare, m_flareChunk);
}
