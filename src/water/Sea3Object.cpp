/*
 * Sets up and draws a sea surface as a grid projected from the camera, with a reflection cube, a
 * Fresnel table and patches for trails, foam and drops. Init publishes the grid size, creates the
 * textures and buffers and starts the helper, which relies on that grid. For a camera pass,
 * AddToRenderCycle fits the shared projector, gathers the patches and queues the helper's screen
 * pass and then the surface. DrawQueuedItem draws the surface and its patches and empties the
 * patch list for the next pass.
 */
#include "water/Sea3Object.h"

#include "config/FrameValues.h"
#include "config/ICamera.h"
#include "config/IEnvironment.h"
#include "core/Logger.h"
#include "edax/EdaxStruct.h"
#include "edax/FieldKey.h"
#include "edax/RecordField.h"
#include "render/CAPID3D.h"
#include "render/TextureLoadParams.h"
#include "view/CSpotLight.h"
#include "view/TargetParams.h"
#include "water/HeightDesigner.h"
#include "water/Sea3Helper.h"
#include "water/SeaGridValues.h"
#include "water/SeaProjector.h"
#include "water/WaterObject.h"
#include "water/WaterQuality.h"
#include "world/CLight.h"
#include "world/CRootObject.h"
#include "world/CubeReflectCameras.h"
#include "world/RenderList.h"
#include "world/WorldServices.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace sea3object {

constexpr uint32_t kStaticAccess = 0x10200000;
constexpr uint32_t kCubeFormat = 113;
constexpr uint32_t kDepth16 = 80;
constexpr uint32_t kL8 = 28;
constexpr uint32_t kTriangleList = 4;
constexpr uint32_t kBeginFlags = 6;
// In Direct3D's face order number 3 looks down (-Y). It is left out and keeps the colour that
// CreateReflection clears the cube to.
constexpr int32_t kCubeFaces[5] = {0, 1, 2, 4, 5};

// A single-channel texture, with the mip levels stored in the file or with one level only.
TextureLoadParams MapParams(bool bFileMips)
{
    TextureLoadParams params;
    params.MipLevels = bFileMips ? TextureLoadParams::kFromFile : 1;
    params.Format = int32_t(kL8);
    return params;
}

} // namespace sea3object

CSea3Object::CSea3Object(CWaterObject* pOwner) : CSea3Object(pOwner, std::make_unique<CSea3Helper>(), 3) {}

// Takes the helper and the slot count from a derived sea. This class fills slot 0 with the screen
// texture, 1 with the reflection cube and 2 with the Fresnel table, so nTextures must be at least
// 3 where its methods are used.
CSea3Object::CSea3Object(CWaterObject* pOwner, std::unique_ptr<CSea3Helper> pHelper, uint32_t nTextures)
    : m_nTextures(nTextures), m_pHelper(std::move(pHelper)), m_pOwner(pOwner)
{
    m_sName = "Sea";
    m_Textures.SetSize(m_nTextures);
}

CSea3Object::~CSea3Object()
{
    // Runs while the helper still exists, since the release passes through it.
    CSea3Object::ReleaseResources();
    m_pHelper.reset();
}

// Without an owner the current water object stands in; the result can still be null, so callers
// check it.
CWaterObject* CSea3Object::GetWater() const noexcept { return m_pOwner ? m_pOwner : CWaterObject::GetCurrent(); }

SeaPatchIndexPool* CSea3Object::GetPatchIndexPool() { return m_pHelper ? &m_pHelper->GetPatchIndexPool() : nullptr; }

// Makes size + 1, the number of vertices along a side, a multiple of 4. 64 becomes 63, 239 stays,
// and the lower bound 5 ends up as 3. The largest grid has 240 * 240 = 57600 vertices, which
// 16-bit indices can still address.
uint32_t CSea3Object::ClampQuadSize(uint32_t dwSize) noexcept
{
    uint32_t v = std::clamp(dwSize, 5u, 240u);
    if ((v + 1) % 4 != 0)
        v = 4 * (v / 4) - 1;
    return v;
}

// Takes a quarter, a third or all of the shorter screen side, caps it at 1024 and rounds down to a
// power of two. For 1920 by 1080, quality 0 gives 270 and then 256, quality 1 gives 360 and then
// 256, and higher values give 1024. A zero or negative side gives 1.
uint32_t CSea3Object::ReflectionSize(int32_t nWidth, int32_t nHeight, uint32_t dwQuality) noexcept
{
    uint32_t s = uint32_t(std::max(std::min(nWidth, nHeight), 0));
    s = dwQuality == 0 ? s / 4 : dwQuality == 1 ? s / 3 : s;
    s = std::min(s, 1024u);
    if (s <= 1)
        return 1;
    uint32_t p = 1;
    while (p * 2 <= s)
        p *= 2;
    return p;
}

float CSea3Object::FresnelTerm(float c, float n) noexcept
{
    // Unpolarised reflectance of a surface of relative index n at cosine c.
    const float g = std::sqrt(std::max(n * n + c * c - 1.0f, 0.0f));
    // For n = 1.33 and c = 1, g is 1.33, a about 0.14 and b 1, which gives about 0.02. At c = 0
    // both squares are 1, so the result is 1, full reflection.
    const float a = (g - c) / (g + c);
    const float b = (c * (g + c) - 1.0f) / (c * (g - c) + 1.0f);
    return 0.5f * a * a * (1.0f + b * b);
}

std::array<uint8_t, 256> CSea3Object::BuildFresnelTable() noexcept
{
    std::array<uint8_t, 256> table{};
    for (uint32_t i = 0; i < 256; ++i) {
        // Spreads the 256 entries over cosines from -1 to 1. Entries 0 to 127 are negative, seen
        // from behind the surface, and store full reflection.
        const float c = float(i) * (1.0f / 255.0f) * 2.0f - 1.0f;
        const float f = c >= 0.0f ? FresnelTerm(c, kFresnelIndex) : 1.0f;
        table[i] = uint8_t(std::clamp(f * 255.0f, 0.0f, 255.0f));
    }
    return table;
}

// Places each vertex at the centre of a texel of an (X + 1) by (Z + 1) texture, row by row, as two
// floats. For X = 3 the first coordinates are 0.125, 0.375, 0.625 and 0.875.
std::vector<float> CSea3Object::BuildGridVertices(uint32_t X, uint32_t Z)
{
    std::vector<float> v;
    v.reserve(size_t(X + 1) * (Z + 1) * 2);
    for (uint32_t j = 0; j <= Z; ++j)
        for (uint32_t i = 0; i <= X; ++i) {
            v.push_back((float(i) + 0.5f) / float(X + 1));
            v.push_back((float(j) + 0.5f) / float(Z + 1));
        }
    return v;
}

std::vector<uint16_t> CSea3Object::BuildGridIndices(uint32_t X, uint32_t Z)
{
    std::vector<uint16_t> out;
    out.reserve(size_t(6) * X * Z);
    const uint32_t W = X + 1;
    // The test comes before the decrement, so the unsigned row counter runs from Z - 1 down to 0
    // and stops there.
    for (uint32_t j = Z; j-- > 0;)
        for (uint32_t i = 0; i < X; ++i) {
            const uint32_t v = j * W + i;
            // Two triangles that share the diagonal and turn the same way. For X = Z = 3 the first
            // cell has v = 8 and gives 9, 8, 12 and 12, 13, 9.
            for (uint32_t k : {v + 1, v, v + W, v + W, v + W + 1, v + 1})
                out.push_back(uint16_t(k));
        }
    return out;
}

void CSea3Object::SetScreenTexture(const RefPtr<API3DBaseTexture>& pTexture)
{
    // Makes sure slot 0 exists; the helper calls this whenever it creates a new screen target.
    m_Textures.SetSize(m_nTextures);
    m_Textures[0] = pTexture;
}

// The order matters: the sizes are clamped before they are published, and the grid is published
// before FinishInit starts the helper, which sizes its buffers by it. Returns false without vertex
// texture support, or when the grid cannot be published or the helper fails.
bool CSea3Object::Init()
{
    ReleaseResources();
    m_dwRenderFlags = 0;
    if (!g_pAPI3D || !(g_pAPI3D->m_dwCaps & CWaterObject::kVertexTextureCaps)) {
        // Without any device nothing is drawn (a server, a tool): falling
        // back to the first sea is no fault there.
        Logger::Instance().Log(g_pAPI3D ? Logger::Error : Logger::Warning, kLogSource, __LINE__,
                               "Sea3 isn't supported by current software!");
        return false;
    }
    // Written back into the fields themselves, so the rest of the code and a later save see the
    // size in use.
    quad_size_x = ClampQuadSize(quad_size_x);
    quad_size_z = ClampQuadSize(quad_size_z);
    if (!PublishSeaGrid(quad_size_x, quad_size_z))
        return false;
    SetCurrentSea3(this);
    // Loaded into the helper before the helper's own Init, which therefore must not release it.
    g_pAPI3D->GetTexture(m_pHelper->m_pWindMap, m_Properties.sWindMapTexture, sea3object::MapParams(false));
    CreateReflection();
    LoadMaterials("Environment/Sea3");
    return FinishInit();
}

// A material whose effect file does not exist is left empty and does not make Init fail.
void CSea3Object::LoadMaterials(const char* pszFolder)
{
    const std::string folder = std::string(pszFolder) + "/";
    for (auto [pMaterial, pszName] : {std::pair{&m_pSeaMaterial, "Sea"},
                                      {&m_PassMaterials.pPaths, "Details/Paths"},
                                      {&m_PassMaterials.pFoamTrail, "Details/FoamTrail"},
                                      {&m_PassMaterials.pFoamTrail2, "Details/FoamTrail2"},
                                      {&m_PassMaterials.pWaveTrail2h, "HeightDesign/WaveTrail2h"},
                                      {&m_PassMaterials.pWaveTrail2n, "HeightDesign/WaveTrail2n"},
                                      {&m_PassMaterials.pDrops, "Details/Drops"}}) {
        const StringA sName((folder + pszName).c_str());
        *pMaterial = g_pAPI3D->EffectFileExists(sName) ? g_pAPI3D->GetMaterial(sName, nullptr)
                                                       : RefPtr<API3DMaterial>();
    }
}

bool CSea3Object::FinishInit()
{
    BuildGrid();
    if (!m_pHelper->Init(*this))
        return false;
    // These two materials come from the designer, which the helper creates in its Init, so they
    // cannot be fetched with the others in LoadMaterials.
    if (const HeightDesigner* pDesigner = m_pHelper->GetDesigner()) {
        m_PassMaterials.pWaveHeights = pDesigner->GetWaveHeights();
        m_PassMaterials.pDropHeights = pDesigner->GetDropHeights();
    }
    g_pAPI3D->GetTexture(m_pHelper->m_pFloorMap, Properties().sFloorMapTexture, sea3object::MapParams(true));
    CreateFresnelTexture();
    return true;
}

// Creates the cube, one depth surface shared by its faces, and a camera for each face listed in
// kCubeFaces. If the cube cannot be made, slot 1 stays empty and no cameras are created.
void CSea3Object::CreateReflection()
{
    const uint32_t n = ReflectionSize(g_pAPI3D->m_nBackBufferWidth, g_pAPI3D->m_nBackBufferHeight,
                                      WaterQuality::Get());
    g_pAPI3D->CreateCubeTextureDesc(m_Textures[1], MakeTargetParams(n, n, sea3object::kCubeFormat));
    if (!m_Textures[1])
        return;
    const float4 zero(0.0f, 0.0f, 0.0f, 0.0f);
    g_pAPI3D->ClearTexture(m_Textures[1].Get(), &zero, nullptr);
    g_pAPI3D->CreateDepthStencilSurface(m_pCubeDepth, n, n, sea3object::kDepth16, 0, 0, true);
    ICamera* pSource = CurrentFrame().pCamera;
    for (int32_t face : sea3object::kCubeFaces)
        if (ICamera* pCamera =
                CreateCubeReflectCamera(RenderTargetSet(m_Textures[1], m_pCubeDepth, face), pSource))
            m_CubeCameras.Add(pCamera);
}

// Two triangles per cell: with X = Z = 63 that is 7938 triangles on 4096 vertices. The counts are
// kept for the draw calls here and in the helper.
void CSea3Object::BuildGrid()
{
    const uint32_t X = quad_size_x, Z = quad_size_z;
    m_nTriangles = 2 * X * Z;
    m_nVertices = (X + 1) * (Z + 1);
    const std::vector<uint16_t> indices = BuildGridIndices(X, Z);
    g_pAPI3D->CreateIndexBuffer(m_pGridIndices, API3DIndexBuffer::kFormatIndex16, uint32_t(indices.size()),
                                sea3object::kStaticAccess, indices.data());
    const std::vector<float> vertices = BuildGridVertices(X, Z);
    RefPtr<API3DVertexBuffer> pBuffer;
    g_pAPI3D->CreateVertexBuffer(pBuffer, uint32_t(vertices.size() * sizeof(float)), sea3object::kStaticAccess,
                                 vertices.data());
    // The stride of 8 bytes is the two floats that BuildGridVertices writes per vertex.
    m_GridStream = VertexStreamSlot{pBuffer, 0, 0, 8};
}

void CSea3Object::CreateFresnelTexture()
{
    const std::array<uint8_t, 256> table = BuildFresnelTable();
    // One byte per texel, so a row of 256 texels takes 256 bytes.
    const TextureInitialData data{table.data(), 256, 256};
    TextureLoadParams params;
    params.Width = 256;
    params.Height = 1;
    params.Depth = 1;
    params.MipLevels = 1;
    params.Format = int32_t(sea3object::kL8);
    params.InitialData = &data;
    g_pAPI3D->CreateTextureDesc(m_Textures[2], params);
}

void CSea3Object::ReleaseResources()
{
    ClearSeaGrid();
    // Only this sea's own registration is withdrawn; if another sea is current by now, it stays
    // so.
    if (SeaGrid().pCurrentSea3 == this)
        SetCurrentSea3(nullptr);
    if (m_pHelper)
        m_pHelper->ReleaseResources();
    // The cameras draw into the cube and its depth surface, so they go before both are let go.
    DestroyCubeCameras();
    m_Textures = ARRAY<RefPtr<API3DBaseTexture>>();
    m_Textures.SetSize(m_nTextures);
    m_pCubeDepth.Reset();
}

// Hands the cameras back to the world services, then empties the list, so that a second release
// finds nothing to destroy.
void CSea3Object::DestroyCubeCameras()
{
    for (ICamera*& pCamera : m_CubeCameras)
        WorldServices::Get().DestroyCamera(pCamera);
    m_CubeCameras.SetSize(0);
}

void CSea3Object::Transfer(EdaxArchive& ar)
{
    RecordField(ar, quad_size_x, "quad_size_x");
    RecordField(ar, quad_size_z, "quad_size_z");
    Properties().Transfer(ar);
    // Comes after the transfer because a direction that was just read may have any length.
    Properties().NormalizeWaveDir();
}

// The base class stores the edited value first; what depends on it is then brought up to date. A
// normalised wave direction is written back so that the control shows the value in use. The two
// bump sequences hold copies of their periods, which are refreshed here.
void CSea3Object::ReadFromEditor(uint32_t dwFieldId, void* pControl)
{
    CAbstract3DObject::ReadFromEditor(dwFieldId, pControl);
    // Compares the low 15 bits of the identifiers only, so the higher bits of either side play no
    // part.
    auto is = [dwFieldId](const char* pszField) { return (dwFieldId & 0x7FFF) == (EdaxFieldId(pszField) & 0x7FFF); };
    SeaProperties& props = Properties();
    if (is("wave_dir")) {
        props.NormalizeWaveDir();
        WriteToEditor(dwFieldId, pControl);
    } else if (is("far_bump_period")) {
        m_pHelper->GetFarBumpSequence().fPeriod = props.fFarBumpPeriod;
    } else if (is("detail_bump_period")) {
        m_pHelper->GetDetailBumpSequence().fPeriod = props.fDetailBumpPeriod;
    }
}

bool CSea3Object::Update(const float4x3& mParentWorld)
{
    (void)mParentWorld;
    return false;
}

// Rebuilds the spot light list from nothing on each call, skipping null entries and other kinds of
// light. The flag is set as soon as one spot light is found and goes along with the draw that
// AddToRenderCycle queues.
void CSea3Object::ApplyLights(const LightList& lights)
{
    m_SpotLights.SetSize(0);
    m_dwRenderFlags = 0;
    for (CLight* pLight : lights) {
        if (!pLight || pLight->GetTypeId() != CSpotLight::TYPEID)
            continue;
        m_SpotLights.Add(static_cast<CSpotLight*>(pLight)->m_world);
        m_dwRenderFlags |= kSpotLightFlag;
    }
}

// The returned object is a short-lived builder: the patches it adds go into the helper's list and
// outlast it.
SeaPatchPasses CSea3Object::MakePasses(const ICamera& camera)
{
    return SeaPatchPasses(GetSeaProperties().look, m_PassMaterials, m_pHelper->GetPatches(), camera);
}

void CSea3Object::AddProjectedEffectPatches(const ICamera& camera)
{
    if (CWaterObject* pWater = GetWater())
        MakePasses(camera).AddProjectedEffects(pWater->m_aRenderItems);
}

void CSea3Object::AddFoamTrailPatches(const ICamera& camera)
{
    if (CWaterObject* pWater = GetWater())
        MakePasses(camera).AddFoamTrails(pWater->m_lstFoamTrails);
}

void CSea3Object::AddFoamSpotPatches(const ICamera& camera, FOAM_TRAIL& trail) { MakePasses(camera).AddFoamSpots(trail); }

void CSea3Object::AddWaveTrailPatches(const ICamera& camera)
{
    if (CWaterObject* pWater = GetWater())
        MakePasses(camera).AddWaveTrails(pWater->m_lstWaveTrails);
}

void CSea3Object::AddDropPatches(const ICamera& camera)
{
    CWaterObject* pWater = GetWater();
    if (!pWater)
        return;
    // The snapshot is a member that is filled anew for each pass; CollectWaveSources puts the
    // playing drops into it, and the patches are made from those.
    pWater->MakeHeightSnapshot(m_DropSnapshot, CurrentFrame().fGameTime);
    pWater->CollectWaveSources(m_DropSnapshot);
    MakePasses(camera).AddDrops(m_DropSnapshot.aWaveSources);
}

// The projector is fitted before anything is collected, and if that fails the camera gets neither
// patches nor draws. Passes with none of the low four flags set, and a sea without its index
// buffer, are skipped as well.
int32_t CSea3Object::AddToRenderCycle(ICamera& camera, int32_t nVisibility, int32_t nLod)
{
    (void)nVisibility;
    (void)nLod;
    if ((camera.GetPassFlags() & 0xF) == 0 || !m_pGridIndices)
        return 0;
    const CWaterObject* pWater = GetWater();
    // Starts from the wave amplitude, so the projector allows for the crests; GetUpperSeaLevel can
    // then adjust the level.
    float level = pWater ? pWater->m_fAmplitude : 0.0f;
    GetUpperSeaLevel(camera, level);
    if (!UpdateSeaProjector(camera, level, m_Properties.fMinProjAspect))
        return 0;
    AddProjectedEffectPatches(camera);
    AddFoamTrailPatches(camera);
    AddWaveTrailPatches(camera);
    AddDropPatches(camera);
    m_pHelper->AddToRenderCycle(camera, 1, -1);
    // Has to follow the helper's AddToRenderCycle, which adds the bump patches, the last ones to
    // take indices from the shared pool.
    m_pHelper->UploadPatchIndices();
    if (RenderList* pList = camera.GetRenderList())
        SubmitDrawStream(*pList, m_pSeaMaterial, m_Textures, m_pGridIndices, this, CRootObject::Current(), 0, 0,
                         m_dwRenderFlags | kGridMask, m_GridStream);
    return 0;
}

// Compares the sun's direction with the camera's, both on the water plane. The result is 1 when
// looking against the sun and falls to 1 - fScatterDirDependance when looking across or away. With
// a dependence of 0.4, s = 1 gives 1, s = 0.5 gives 0.8 and s = 0 gives 0.6.
float CSea3Object::ScatteringIntensity() const
{
    // Looking against the sun shows the light scattered in the water.
    const SEA_PROJECTOR& proj = SeaProjector();
    const IEnvironment* pEnv = CurrentFrame().pEnvironment;
    const float3 sun = pEnv ? pEnv->GetSunDirection() : float3(0.0f, -1.0f, 0.0f);
    const float2 sunFlat = float2(sun.x, sun.z) * SafeReciprocal(Length(float2(sun.x, sun.z)));
    const float s = std::clamp(-(sunFlat.x * proj.vcForward[0].x + sunFlat.y * proj.vcForward[0].y), 0.0f, 1.0f);
    return 1.0f + (s - 1.0f) * GetSeaProperties().look.fScatterDirDependance;
}

void CSea3Object::SetCommonValues(API3DEffect& effect) const
{
    float props[SeaProperties::kMaxConstantCount];
    const uint32_t n = GetSeaProperties().PackConstants(props);
    effect.SetValueBySemantic("SS_SEA_PROPERTIES", props, n);
    effect.SetValueBySemantic("SS_MIN_SEA_DISTANCE", &SeaProjector().fMinSeaDistance, 1);
}

// Like the helper's draw, it receives the effect with pass 0 begun and returns it that way. In
// between the pass is ended so that the patches can use their own effects.
void CSea3Object::DrawQueuedItem(ICamera& camera, API3DEffect* pEffect, uint32_t dwWord, uint32_t dwSubset)
{
    (void)dwWord;
    (void)dwSubset;
    HeightDesigner* pDesigner = m_pHelper->GetDesigner();
    if (!pEffect || !g_pAPI3D || !pDesigner)
        return;
    const float3 look = camera.GetLookVector();
    // Done before ScatteringIntensity and the effect values below read the shared projector.
    ComputeSeaRotation(look.x, look.z);
    const SEA_PROJECTOR& proj = SeaProjector();
    const float scattering = ScatteringIntensity();
    pDesigner->BindHeightTexture(*pEffect);
    pEffect->SetValueBySemantic("SS_SEA_SCATTERING_INTENSITY", &scattering, 1);
    const float3 delta = m_Properties.look.vcWaterTopColor - m_Properties.look.vcWaterBottomColor;
    pEffect->SetValueBySemantic("SS_SEA_DELTA_COLOR", &delta, 3);
    // Stays zero when the helper has no screen target.
    float resolution[2] = {0.0f, 0.0f};
    if (m_pHelper->GetScreenTarget().GetTargetCount() > 0) {
        const API3DLevelDesc& desc = m_pHelper->GetScreenTarget().GetTargetDesc(0);
        resolution[0] = float(desc.Width);
        resolution[1] = float(desc.Height);
    }
    pEffect->SetValueBySemantic("SS_SCREEN_RESOLUTION", resolution, 2);
    SetCommonValues(*pEffect);
    pEffect->SetValueBySemantic("SS_HORIZON_PROJ_MX", &proj.vcHorizonProj, 4);
    pEffect->SetValueBySemantic("SS_PROJ_MX", &proj.mxProj, 9);
    const CWaterObject* pWater = GetWater();
    const float amp = pWater ? pWater->m_fAmplitude : 0.0f;
    pEffect->SetValueBySemantic("SS_SEA_AMP", &amp, 1);
    SemanticValues values;
    values.pSpotLights = &m_SpotLights;
    pEffect->ApplySemanticValues(values);
    pDesigner->BeginGridStreams(m_GridStream);
    g_pAPI3D->DrawIndexedPrimitive(sea3object::kTriangleList, 0, 0, m_nVertices, 0, m_nTriangles);
    pEffect->EndPass();
    pEffect->End();
    // Drawn before EndGridStreams because the patches index the same grid vertices.
    DrawSurfacePatches(camera);
    pDesigner->EndGridStreams();
    // The helper's bump pass reads the same list, so its queued item has to be drawn before this
    // one. Without the clearing, the next camera pass would draw these patches again.
    m_pHelper->ClearPatches();
    uint32_t nPasses = 0;
    pEffect->Begin(&nPasses, sea3object::kBeginFlags);
    pEffect->BeginPass(0);
}
