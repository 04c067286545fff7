// The sky: the sky sphere with its material and texture, the stars of the
// star catalogue and the planet, all drawn as one sky object.
#include "environment/EnvironmentObject.h"

#include "config/ICamera.h"
#include "core/FileSystem.h"
#include "core/Logger.h"
#include "core/XmlDocument.h"
#include "edax/EdaxTransport.h"
#include "edax/MemberKey.h"
#include "environment/SkyObject.h"
#include "environment/StarsTable.h"
#include "platform/os/PathResolver.h"
#include "render/API3DIndexBuffer.h"
#include "render/CAPID3D.h"
#include "render/TextureLoadParams.h"
#include "scene/CSceneObject.h"
#include "scene/SceneObjectRegistry.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string_view>
#include <vector>

namespace environmentsky {

constexpr uint32_t kPointList = 1;
constexpr uint32_t kTriangleList = 4;
constexpr uint32_t kStaticBuffer = 0x10200000;
constexpr const char* kSimpleFolder = "/Environments/Sky/Simple/";
constexpr const char* kCompressedFolder = "/Environments/Sky/Compressed/";

// The name cut before its last "." (the whole name without one).
StringA WithoutExtension(const StringA& sName)
{
    // Only the last dot counts, so "a.b.dds" becomes "a.b".
    const size_t nDot = sName.View().rfind('.');
    return nDot == std::string_view::npos ? sName : sName.Left(uint32_t(nDot));
}

// Copies nCount consecutive floats from pValues into a new channel. Callers pass the address of a
// vector's x, so the vector's components must lie next to each other in memory.
void SetChannel(ARRAY<NamedFloatArray>& channels, const char* pszSemantic, const float* pValues, uint32_t nCount)
{
    NamedFloatArray& channel = *channels.AddNew();
    channel.m_sName = pszSemantic;
    for (uint32_t i = 0; i < nCount; ++i)
        channel.m_Values.Add(pValues[i]);
}

// Whether the compressed twin of the sky texture is in the game data; the
// Direct3D 10 path draws the simple sky without it.
bool CompressedSkyShipped(const StringA& sTexture)
{
    // The folder is searched only while this object lives, so the caller's search path is back as
    // it was on return.
    ScopedSearchPath folder{StringA(kCompressedFolder)};
    const StringA sFile = CFileSystem::Instance().FindFile(sTexture, true);
    return CFileSystem::Instance().IsFilePathExist(sFile, false);
}

} // namespace environmentsky

CEnvironmentObject::SKY::SKY() = default;

CEnvironmentObject::SKY::~SKY()
{
    Release();
}

void CEnvironmentObject::SKY::Transfer(EdaxArchive& ar)
{
    MemberField(ar, m_sTechnique, "m_sTechnique", EDAX_F_KEEP);
    MemberField(ar, m_sMesh, "m_sMesh", EDAX_F_KEEP | EDAX_F_FILENAME);
    MemberField(ar, m_sTextureName, "m_sTextureName", EDAX_F_KEEP | EDAX_F_FILENAME);
    MemberField(ar, m_vcSize, "m_vcSize", EDAX_F_KEEP);
    MemberField(ar, m_bShowDebugSun, "m_bShowDebugSun", EDAX_F_KEEP);
    MemberField(ar, m_bShowStars, "m_bShowStars", EDAX_F_KEEP);
    MemberField(ar, m_fStarsIntensity, "m_fStarsIntensity", EDAX_F_KEEP);
    MemberField(ar, m_bShowPlanet, "m_bShowPlanet", EDAX_F_KEEP);
    MemberField(ar, m_sPlanetTextureName, "m_sPlanetTextureName", EDAX_F_KEEP | EDAX_F_FILENAME);
    MemberField(ar, m_vcPlanetSize, "m_vcPlanetSize", EDAX_F_KEEP);
    MemberField(ar, m_vcPlanetDirection, "m_vcPlanetDirection", EDAX_F_KEEP);
    MemberField(ar, m_fYRotate, "m_fYRotate", EDAX_F_KEEP);
}

void CEnvironmentObject::SKY::ReadFromEditor(uint32_t dwFieldId, void* pControl)
{
    EdaxStruct::ReadFromEditor(dwFieldId, pControl);
    const float3& d = m_vcPlanetDirection;
    // A vector of no length cannot be normalized, so when all three components are below 1e-5 the
    // direction becomes straight up. Otherwise only its length changes: (0, 0, 5) becomes (0, 0,
    // 1).
    if (std::fabs(d.x) < 1e-5f && std::fabs(d.y) < 1e-5f && std::fabs(d.z) < 1e-5f)
        m_vcPlanetDirection = float3(0.0f, 1.0f, 0.0f);
    else
        m_vcPlanetDirection = Normalize(d);
    ApplyTransform();
}

// Asks the current environment, not the owner of this sky, and is false when there is no device or
// no current environment. Init may still fall back to the simple sky after a true answer.
bool CEnvironmentObject::SKY::IsCompressed()
{
    const CEnvironmentObject* pEnvironment = CEnvironmentObject::GetCurrent();
    return g_pAPI3D && g_pAPI3D->GetShaderModel() == 40 && pEnvironment &&
           (pEnvironment->m_eBehaviour & CEnvironmentObject::PostProcessing) != 0;
}

// Scales both components by one factor so that the larger becomes kLargestSize and the proportions
// stay: (4, 2) gives a factor of kLargestSize / 4 and so (kLargestSize, kLargestSize / 2).
float2 CEnvironmentObject::SKY::RescaledSize(const float2& vcSize)
{
    const float fLarger = std::max(vcSize.x, vcSize.y);
    // Zero stays zero: the larger component is divided as sign / max(|x|, 1e-20).
    const float fInverse = (fLarger < 0.0f ? -1.0f : 1.0f) / std::max(std::fabs(fLarger), 1e-20f);
    const float fScale = fLarger == 0.0f ? 0.0f : fInverse * kLargestSize;
    return float2(vcSize.x * fScale, vcSize.y * fScale);
}

// Builds a turn about the vertical axis, given in degrees, combined with the scale. The size's x
// serves both horizontal axes and its y the height. At 90 degrees the cosine is about 0 and the
// sine 1, so the first row becomes (0, 0, -x) and the third (x, 0, 0).
float4x3 CEnvironmentObject::SKY::Transform() const
{
    const float a = m_fYRotate * 3.14159265358979f / 180.0f;
    const float c = std::cos(a), n = std::sin(a);
    float4x3 m = float4x3::Identity();
    m.m[0][0] = c * m_vcSize.x;
    m.m[0][1] = 0.0f;
    m.m[0][2] = -n * m_vcSize.x;
    m.m[1][1] = m_vcSize.y;
    m.m[2][0] = n * m_vcSize.x;
    m.m[2][2] = c * m_vcSize.x;
    return m;
}

void CEnvironmentObject::SKY::ApplyTransform()
{
    // Before Init has built the object there is nothing to place; Init calls this itself once the
    // size is final.
    if (m_pObject)
        m_pObject->Place(Transform());
}

// Writes straight into the sky object, so m_pObject must exist before the call. If the file is
// missing or does not open, the object keeps the coefficients it has.
void CEnvironmentObject::SKY::ReadCompressedCoefficients()
{
    const StringA sFile = ProgramFolder + "GameData/Environments/Sky/Compressed/" +
                          environmentsky::WithoutExtension(m_sTextureName) + ".xml";
    if (!os::PathExists(sFile.View()))
        return;
    XmlDocument doc(sFile, false);
    if (doc.IsOpen())
        doc.ReadHdrCoeffs(m_pObject->vcHDRCoeffs);
}

// Builds the sky anew from the fields and can be called again, because it releases the previous
// object first. Without a device the object is still created and placed, but with no material,
// texture, stars or planet, and the result is still true. Only a missing mesh makes it fail.
bool CEnvironmentObject::SKY::Init()
{
    Release();
    if (g_pAPI3D) {
        m_pMaterial = g_pAPI3D->GetMaterial(m_sTechnique, nullptr);
        g_pAPI3D->GetEffectCache().SetMaterialRedirect(RedirectEntry{"SKY", m_sTechnique});
    }
    // Replaces whatever mesh name Transfer read, so the stored name does not choose the mesh.
    m_sMesh = kMeshFile;
    CSceneObject* pMesh = GetSceneObject(m_sMesh.c_str());
    if (!pMesh) {
        Logger::Instance().Log(Logger::Error, kLogSource, __LINE__, "Sky mesh '%s' not found: no sky", m_sMesh.c_str());
        // Release returns early when there is no object, so the material fetched above has to be
        // dropped here.
        m_pMaterial.Reset();
        return false;
    }
    m_pObject = new SkyObject(pMesh);
    bool bCompressed = IsCompressed();
    if (bCompressed && !environmentsky::CompressedSkyShipped(m_sTextureName)) {
        Logger::Instance().Log(Logger::Warning, kLogSource, __LINE__,
                               "No compressed sky '%s': the simple sky is drawn", m_sTextureName.c_str());
        bCompressed = false;
    }
    m_sTextureFolder = environmentsky::kSimpleFolder;
    if (bCompressed) {
        ReadCompressedCoefficients();
        m_sTextureFolder = environmentsky::kCompressedFolder;
    }
    // Stays in force until Init returns, so BuildStars and BuildPlanet also run with this folder
    // on the search path.
    ScopedSearchPath folder(m_sTextureFolder);
    if (g_pAPI3D)
        g_pAPI3D->GetTexture(m_pTexture, m_sTextureName, TextureLoadParams());
    if (m_pMaterial)
        m_pMaterial->SetTechnique(StringA(bCompressed ? "compressedHDRSky" : "simpleSky"));
    // Every subset of the mesh gets the same material, and its texture list is emptied first so
    // that the sky texture is the only entry.
    for (GameObjectSubset& subset : m_pObject->MutableRenderSubsets()) {
        subset.m_pMaterial = m_pMaterial;
        subset.m_aTextures.SetSize(0);
        subset.m_aTextures.Add(m_pTexture);
    }
    if (m_bShowStars)
        BuildStars();
    if (m_bShowPlanet)
        BuildPlanet();
    // The rescaled size is written back to the field, and must be final before the transform is
    // computed from it. An edit in ReadFromEditor is applied without this rescaling.
    m_vcSize = RescaledSize(m_vcSize);
    ApplyTransform();
    return true;
}

void CEnvironmentObject::SKY::BuildStars()
{
    // The sky's texture folder is on top of the search stack here, the
    // environments folder below it.
    const StringA sFile = CFileSystem::Instance().FindFile(StringA(kStarsFile), true);
    if (!CFileSystem::Instance().IsFilePathExist(sFile, false)) {
        Logger::Instance().Log(Logger::Warning, kLogSource, __LINE__, "No star table '%s': no stars", kStarsFile);
        return;
    }
    // The intensity goes in while the table is loaded, so a later change of m_fStarsIntensity
    // shows only after the stars are built again.
    std::vector<StarVertex> starList;
    stars::LoadTable(sFile, m_fStarsIntensity, starList);
    if (!m_pObject || starList.empty() || !g_pAPI3D)
        return;
    SkyObject::AddedSubset& subset = m_pObject->AddSubset(0);
    subset.pMaterial = g_pAPI3D->GetMaterial(StringA("Environment/stars"), nullptr);
    subset.dwPrimitive = environmentsky::kPointList;
    subset.nVertices = uint32_t(starList.size());
    // In a point list each vertex is a primitive of its own, so both counts are the number of
    // stars.
    subset.nPrimitives = uint32_t(starList.size());
    VertexStreamSlot& slot = *subset.aStreams.AddNew();
    g_pAPI3D->CreateVertexBuffer(slot.pBuffer, uint32_t(starList.size() * sizeof(StarVertex)),
                                 environmentsky::kStaticBuffer, starList.data());
    slot.dwStride = sizeof(StarVertex);
}

// Adds the planet as a textured quad. It goes by the folder Init settled on, not by IsCompressed,
// which would still answer true after Init had fallen back to the simple sky.
void CEnvironmentObject::SKY::BuildPlanet()
{
    // The planet is drawn in the range of the sky it stands in.
    const bool bCompressed = m_sTextureFolder == StringA(environmentsky::kCompressedFolder);
    ScopedSearchPath folder(StringA(bCompressed ? "/Environments/Sky/Planet/HDR/" : "/Environments/Sky/Planet/LDR/"));
    if (!m_pObject || !g_pAPI3D)
        return;
    // Four corners of two floats each, hence the stride of 8 bytes. The triangles 0, 1, 2 and 2,
    // 1, 3 share the edge between corners 1 and 2.
    static const float s_afCorners[8] = {0, 0, 1, 0, 0, 1, 1, 1};
    static const uint16_t s_awIndices[6] = {0, 1, 2, 2, 1, 3};
    // Filled as a local because the same description may be added to two levels.
    SkyObject::AddedSubset planet;
    planet.pMaterial = g_pAPI3D->GetMaterial(StringA("Environment/planet"), nullptr);
    planet.dwPrimitive = environmentsky::kTriangleList;
    planet.nVertices = 4;
    planet.nPrimitives = 2;
    g_pAPI3D->CreateIndexBuffer(planet.pIndexBuffer, API3DIndexBuffer::kFormatIndex16, 6,
                                environmentsky::kStaticBuffer, s_awIndices);
    VertexStreamSlot& slot = *planet.aStreams.AddNew();
    g_pAPI3D->CreateVertexBuffer(slot.pBuffer, sizeof(s_afCorners), environmentsky::kStaticBuffer, s_afCorners);
    slot.dwStride = 8;
    RefPtr<API3DBaseTexture> pTexture;
    g_pAPI3D->GetTexture(pTexture, m_sPlanetTextureName, TextureLoadParams());
    planet.aTextures.Add(pTexture);
    environmentsky::SetChannel(planet.aChannels, "SS_PLANET_DIRECTION", &m_vcPlanetDirection.x, 3);
    environmentsky::SetChannel(planet.aChannels, "SS_PLANET_SIZE", &m_vcPlanetSize.x, 2);
    m_pObject->AddSubset(0) = planet;
    // The last level shows it as well; a sphere of one level shows it once.
    const int32_t nLast = m_pObject->GetLevelCount() - 1;
    if (nLast > 0) {
        // The level is set before the copy, since the assignment overwrites the whole added
        // subset. With three levels nLast is 2, so levels 0 and 2 get the planet.
        planet.nLevel = nLast;
        m_pObject->AddSubset(nLast) = planet;
    }
}

// An underwater camera skips the sky only in passes with one of the low four flag bits set; with
// flags 0x10 the mask gives 0 and the sky is still added.
void CEnvironmentObject::SKY::AddToRenderCycle(ICamera& camera)
{
    if (!m_pObject || ((camera.GetPassFlags() & 0xFu) && camera.IsUnderWater()))
        return;
    m_pObject->AddToRenderCycle(camera, 1, -1);
}

// Does nothing without an object, so Init and the destructor can both call it at any time.
void CEnvironmentObject::SKY::Release()
{
    if (!m_pObject)
        return;
    m_pTexture.Reset();
    m_pMaterial.Reset();
    SkyObject* pObject = m_pObject;
    // The member is cleared before the reference is given up, so it never points at an object that
    // may already be gone.
    m_pObject = nullptr;
    pObject->Release();
}
