/*
 * Turns the flare list into textured sprites and queues them for cameras that have the sun in
 * view. Init builds one vertex and one index buffer, loads texture and material and sizes the
 * measuring stages in m_intensity; ReleaseResources drops all of it, and m_bInitialized tells
 * which state holds. For a camera, AddToRenderCycle asks Collects, fits the screen stage to the
 * camera's target, then queues the stages and after them the sprites. DrawQueuedItem later hands
 * the matrix, sun axis, cloud fade and measured pixel to the effect and draws all the sprites in
 * one call.
 */
#include "environment/CLensFlare.h"

#include "config/FrameValues.h"
#include "config/ICamera.h"
#include "core/FileSystem.h"
#include "core/Logger.h"
#include "edax/RecordField.h"
#include "environment/CloudShadow.h"
#include "environment/EnvironmentObject.h"
#include "render/API3DEffect.h"
#include "render/CAPID3D.h"
#include "render/TextureLoadParams.h"
#include "render/VERTEXDECLARATION.h"
#include "view/CCamera.h"
#include "world/CRootObject.h"
#include "world/RenderList.h"

#include <algorithm>
#include <cmath>

namespace lensflare {

constexpr uint32_t kTriangleList = 4;
constexpr uint32_t kStaticBuffer = 0x10200000;

// The material's name without the file's ending: the effect cache adds it.
StringA MaterialName(const StringA& sTechnique)
{
    const uint32_t n = sTechnique.GetLength();
    // The length test comes first because n - 3 would wrap for shorter names. "LensFlare.fx" has
    // 12 characters, so the first 9 are kept.
    if (n >= 3 && strcasecmp(sTechnique.c_str() + n - 3, ".fx") == 0)
        return StringA(sTechnique.c_str(), n - 3);
    return sTechnique;
}

uint32_t StrideOf(const RefPtr<API3DMaterial>& pMaterial, uint32_t dwFallback)
{
    if (!pMaterial || !pMaterial->m_pDecl)
        return dwFallback;
    const uint32_t dwStride = GetStreamStride(*pMaterial->m_pDecl, 0);
    return dwStride ? dwStride : dwFallback;
}

// The size of the picture a camera draws into: its own first target, or
// the device's when it has none.
bool CameraTargetDesc(const CCamera& camera, API3DLevelDesc& desc)
{
    const RenderTargetSet* pSet = &camera.GetSceneTargets();
    // Without a device the camera's empty set stays chosen, and the next test returns false with
    // desc untouched.
    if (!pSet->GetTargetCount() && g_pAPI3D)
        pSet = &g_pAPI3D->m_DefaultTargets;
    if (!pSet->GetTargetCount() || !pSet->GetTarget(0))
        return false;
    pSet->GetTarget(0)->GetLevelDesc(0, desc);
    return desc.Width > 0 && desc.Height > 0;
}

} // namespace lensflare

const char CLensFlare::TYPEID[] = "CLensFlare::TYPEID";

// ---- the description --------------------------------------------------------

void CLensFlare::ONELENSFLARE::Transfer(EdaxArchive& ar)
{
    RecordField(ar, diffuse_color, "diffuse_color");
    RecordField(ar, lense_position, "lense_position");
    RecordField(ar, rotate, "rotate");
    RecordField(ar, tex_num, "tex_num");
}

void CLensFlare::ONELENSFLARE::ReadFromEditor(uint32_t dwFieldId, void* pControl)
{
    // Init rebuilds the buffers from the sprite list, so the base call has to come before it.
    EdaxStruct::ReadFromEditor(dwFieldId, pControl);
    if (CEnvironmentObject* pEnvironment = CEnvironmentObject::GetCurrent())
        pEnvironment->GetLensFlare()->Init();
}

CLensFlare::CLensFlare(CEnvironmentObject* pEnvironment) : m_pEnvironment(pEnvironment)
{
    m_pTypeId = TYPEID;
    // The intensity stage passes the environment on to its screen stage, so both stages measure
    // the same environment's sun.
    m_intensity.SetEnvironment(pEnvironment);
}

CLensFlare::~CLensFlare()
{
    ReleaseResources();
}

void CLensFlare::Transfer(EdaxArchive& ar)
{
    RecordField(ar, visible_angle, "visible_angle");
    RecordField(ar, flare_texture, "flare_texture");
    RecordField(ar, flare_technique, "flare_technique");
    RecordField(ar, lens_fade, "lens_fade");
    RecordField(ar, flare, "flare");
}

void CLensFlare::ReadFromEditor(uint32_t dwFieldId, void* pControl)
{
    EdaxStruct::ReadFromEditor(dwFieldId, pControl);
}

// ---- building ---------------------------------------------------------------

uint32_t CLensFlare::ColourByte(float fComponent)
{
    if (fComponent >= 1.0f)
        return 255;
    // Written as a negated comparison so that NaN also ends as 0 and never reaches the integer
    // conversion.
    if (!(fComponent > 0.0f))
        return 0;
    // The added half rounds to the nearest byte: 0.5 gives 127.5 + 0.5 = 128.
    return uint32_t(fComponent * 255.0f + 0.5f);
}

void CLensFlare::BuildSprites(const ARRAY<ONELENSFLARE>& flares, ARRAY<LensFlareVertex>& vertices,
                              ARRAY<uint16_t>& indices)
{
    static constexpr float kSideX[4] = {-1.0f, -1.0f, 1.0f, 1.0f};
    static constexpr float kSideY[4] = {-1.0f, 1.0f, -1.0f, 1.0f};
    // Both triangles share the edge from corner 1 to corner 2 and wind the same way, so they face
    // the same side.
    static constexpr uint16_t kQuad[6] = {0, 1, 2, 2, 1, 3};
    // The cap keeps the indices in 16 bits: the last sprite, 16383, ends at corner 4 * 16383 + 3 =
    // 65535.
    const uint32_t n = std::min(flares.GetSize(), kMaxSprites);
    vertices.SetSize(4 * n, false);
    indices.SetSize(6 * n, false);
    for (uint32_t i = 0; i < n; ++i) {
        const ONELENSFLARE& one = flares[i];
        const float4& c = one.diffuse_color;
        // Alpha comes from w and takes the top byte, followed by red, green and blue from x, y and
        // z.
        const uint32_t dwColour = ColourByte(c.w) << 24 | ColourByte(c.x) << 16 | ColourByte(c.y) << 8 | ColourByte(c.z);
        for (uint32_t k = 0; k < 4; ++k) {
            LensFlareVertex& v = vertices[4 * i + k];
            v.position = float3(one.lense_position.x * 0.5f * kSideX[k], one.lense_position.y * 0.5f * kSideY[k],
                                one.lense_position.z);
            // The strip is divided into as many cells as there are sprites. With n = 4 and tex_num
            // = 1, u runs from 0.25 at corners 0 and 1 to 0.5 at corners 2 and 3, in step with
            // kSideX.
            v.uv = float2(float(one.tex_num + k / 2) / float(n), float(k % 2));
            v.fRotate = float(one.rotate);
            v.dwColour = dwColour;
        }
        for (uint32_t k = 0; k < 6; ++k)
            indices[6 * i + k] = uint16_t(4 * i + kQuad[k]);
    }
}

bool CLensFlare::Init()
{
    // The old resources go before the checks, so an emptied list leaves no earlier sprites behind.
    ReleaseResources();
    // Has to stay in scope until the texture and the material below have been requested.
    ScopedSearchPath folder(kFolder);
    if (flare.IsEmpty() || !g_pAPI3D)
        return false;
    if (flare.GetSize() > kMaxSprites)
        Logger::Instance().Log(Logger::Warning, kLogSource, __LINE__, "Lens flare: %u sprites are too many, %u are drawn",
                               flare.GetSize(), kMaxSprites);
    ARRAY<LensFlareVertex> vertices;
    ARRAY<uint16_t> indices;
    BuildSprites(flare, vertices, indices);
    API3DLevelDesc desc;
    CCamera* pCamera = m_pEnvironment ? m_pEnvironment->GetCurrentCamera() : dynamic_cast<CCamera*>(CurrentFrame().pCamera);
    // CameraTargetDesc may have filled desc and still return false, so desc is reset.
    // FollowTargetSize corrects the size once a camera with a usable target collects the flare.
    if (!pCamera || !lensflare::CameraTargetDesc(*pCamera, desc))
        desc = API3DLevelDesc();
    m_intensity.Init(desc.Width, desc.Height, desc.MultiSampleType, desc.MultiSampleQuality);
    g_pAPI3D->GetTexture(m_pTexture, flare_texture, TextureLoadParams());
    m_pMaterial = g_pAPI3D->GetMaterial(lensflare::MaterialName(flare_technique), nullptr);
    g_pAPI3D->CreateIndexBuffer(m_pIndexBuffer, API3DIndexBuffer::kFormatIndex16, indices.GetSize(),
                                lensflare::kStaticBuffer, indices.GetData());
    g_pAPI3D->CreateVertexBuffer(m_slot.pBuffer, vertices.GetSize() * uint32_t(sizeof(LensFlareVertex)),
                                 lensflare::kStaticBuffer, vertices.GetData());
    // The stride follows the loaded material's declaration, so the material has to be fetched
    // first; 28 bytes is the fallback.
    m_slot.dwStride = lensflare::StrideOf(m_pMaterial, sizeof(LensFlareVertex));
    m_slot.dwOffset = 0;
    // Counted from the vertices, not from the list, so the draw call respects the cap of
    // kMaxSprites.
    m_nSprites = vertices.GetSize() / 4;
    m_bInitialized = true;
    return true;
}

void CLensFlare::ReleaseResources()
{
    // Makes a second call do nothing, for instance from the destructor after an explicit release.
    if (!m_bInitialized)
        return;
    m_intensity.ReleaseResources();
    m_slot = VertexStreamSlot();
    m_pMaterial.Reset();
    m_pTexture.Reset();
    m_pIndexBuffer.Reset();
    m_nSprites = 0;
    m_bInitialized = false;
}

// ---- the frame --------------------------------------------------------------

bool CLensFlare::Update(const float4x3& mParentWorld)
{
    if (m_bInitialized)
        m_mxWorld = mParentWorld;
    return true;
}

void CLensFlare::ApplyLights(const LightList& lights)
{
    (void)lights;
}

float3 CLensFlare::SunLight() const
{
    // The direction in which the light travels. Without an environment it points straight down,
    // which passes the horizon test in Collects.
    return m_pEnvironment ? m_pEnvironment->m_DirLight.Direction : float3(0.0f, -1.0f, 0.0f);
}

float CLensFlare::CloudFactor(const ICamera& camera) const
{
    const CCloudShadow* pShadows = m_pEnvironment ? m_pEnvironment->GetCloudShadows() : nullptr;
    return pShadows ? pShadows->GetShadowAt(camera.GetEyePosition()) : 1.0f;
}

bool CLensFlare::SunInFrame(const float3& vcSunLight, const float4x3& mView, const float4x4& mProj, float2* pScreen)
{
    // The sun is opposite to the light's travel. Only the direction is transformed, so the
    // camera's position has no influence, as for a light infinitely far away.
    const float3 v = TransformDirection(-vcSunLight, mView);
    const float4 clip = Transform(float4(v.x, v.y, v.z, 1.0f), mProj);
    // Together s / d is 1 / w without a division by zero: w = -2 gives -1 / 2, and w = 0 gives 0,
    // which puts the point at the centre.
    const float s = clip.w > 0.0f ? 1.0f : (clip.w < 0.0f ? -1.0f : 0.0f);
    const float d = std::max(std::fabs(clip.w), 1e-20f);
    const float2 screen(clip.x * s / d, clip.y * s / d);
    if (pScreen)
        *pScreen = screen;
    // The camera looks along negative z. A direction behind it can still project into -1..1, so
    // the sign of v.z has to be tested too; pScreen is written in either case.
    return v.z < 0.0f && screen.x >= -1.0f && screen.x <= 1.0f && screen.y >= -1.0f && screen.y <= 1.0f;
}

bool CLensFlare::Collects(ICamera& camera) const
{
    if (!m_bInitialized || (camera.GetPassFlags() & 0xFu) == 0 || camera.IsUnderWater())
        return false;
    // The current sun decides: light going up means the sun is below the
    // horizon. A stored axis would keep a sun that set once out for good.
    const float3 vcSun = SunLight();
    if (vcSun.y > 0.0f)
        return false;
    const auto* pCamera = dynamic_cast<const CCamera*>(&camera);
    if (!pCamera || !SunInFrame(vcSun, pCamera->m_mxView, pCamera->m_mxProj, nullptr))
        return false;
    // With no light through the clouds the fade in DrawQueuedItem would be practically 0, so
    // neither the stages nor the sprites are queued.
    return std::fabs(CloudFactor(camera)) >= 1e-6f;
}

void CLensFlare::FollowTargetSize(const CCamera& camera)
{
    API3DLevelDesc desc;
    // Only the screen stage is built again, and only when the size differs; a camera without a
    // usable target leaves it as it is.
    if (lensflare::CameraTargetDesc(camera, desc) && m_intensity.GetScreen().IsSizeOtherThan(desc))
        m_intensity.GetScreen().Init(desc.Width, desc.Height, desc.MultiSampleType, desc.MultiSampleQuality);
}

int32_t CLensFlare::AddToRenderCycle(ICamera& camera, int32_t nVisibility, int32_t nLod)
{
    RenderList* pList = camera.GetRenderList();
    if (!pList || !Collects(camera))
        return 0;
    // Collects has already proved by dynamic_cast that this is a CCamera, which the static_cast
    // relies on. The size must fit before the stages are queued.
    FollowTargetSize(static_cast<CCamera&>(camera));
    m_intensity.AddToRenderCycle(camera, nVisibility, nLod);
    SubmitDrawSlotTexture(*pList, m_pMaterial, m_pTexture, m_pIndexBuffer, this, CRootObject::Current(), m_slot);
    return 0;
}

void CLensFlare::DrawQueuedItem(ICamera& camera, API3DEffect* pEffect, uint32_t dwParam1, uint32_t dwSubset)
{
    (void)dwParam1;
    (void)dwSubset;
    // A flare released between queueing and drawing has no sprites left to draw.
    if (!m_bInitialized || !pEffect || !g_pAPI3D)
        return;
    const float3 vcSun = SunLight();
    m_vcFlareAxis = float4(vcSun.x, vcSun.y, vcSun.z, camera.GetAspect());
    float4x4 mViewProj;
    camera.GetViewProjection(mViewProj);
    // Vectors are rows here, so the world matrix stands on the left and applies first.
    const float4x4 mWvp = float4x4(m_mxWorld) * mViewProj;
    pEffect->SetValueBySemantic("SS_WVPMATRIX", &mWvp.m[0][0], 16);
    pEffect->SetValueBySemantic("SS_FLAREAXIS", &m_vcFlareAxis.x, 4);
    // The exponent makes thin cloud count strongly: with lens_fade at 10.4, a factor of 0.9 fades
    // to about 0.33 and 0.5 to less than 0.001.
    const float fFade = std::pow(CloudFactor(camera), lens_fade);
    pEffect->SetValueBySemantic("SS_EXTINFL", &fFade, 1);
    const RefPtr<API3DBaseTexture> pIntensity = m_intensity.GetTexture();
    const API3DHANDLE hIntensity = pEffect->GetParameterByName("TEX_INTENSITY", API3DHANDLE::None());
    if (hIntensity.IsValid())
        pEffect->SetTextureParameter(hIntensity, pIntensity.Get());
    pEffect->ApplySemanticValues(SemanticValues());
    pEffect->CommitChanges();
    // Four corners and two triangles per sprite: 3 sprites draw 12 vertices and 6 triangles.
    g_pAPI3D->DrawIndexedPrimitive(lensflare::kTriangleList, 0, 0, 4 * m_nSprites, 0, 2 * m_nSprites);
    // The shared effect must not keep a target this flare may let go.
    if (hIntensity.IsValid())
        pEffect->SetTextureParameter(hIntensity, nullptr);
}
