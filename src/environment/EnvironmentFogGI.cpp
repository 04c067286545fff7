/*
 * Draws the environment's fog mesh, prepares its image-based ambient light and hands the
 * environment's constants to the shared effect. FOG::Init builds a game object from the named
 * mesh, and AddToRenderCycle then moves, colours and queues it. GI::Project loads the cube map and
 * its spherical harmonics, from which Rescale derives the working coefficients by the two
 * intensities. SetEnvironmentShaderConstants sends the cube map only after Project has succeeded,
 * while the sun, ambient, scattering and surface textures go out regardless.
 */
#include "environment/EnvironmentObject.h"

#include "config/FrameValues.h"
#include "config/ICamera.h"
#include "core/FileSystem.h"
#include "core/Logger.h"
#include "core/XmlDocument.h"
#include "edax/EdaxTransport.h"
#include "edax/FieldName.h"
#include "edax/MemberKey.h"
#include "edax/RecordField.h"
#include "platform/os/PathResolver.h"
#include "render/API3DEffect.h"
#include "render/CAPID3D.h"
#include "render/TextureLoadParams.h"
#include "scene/SceneObjectRegistry.h"
#include "world/CGameObject.h"

#include <string_view>

namespace environmentfog {

constexpr const char* kFogColorChannel = "SS_FOG_COLOR";

// The fog mesh: a game object whose subsets carry the fog colour.
class FogMeshObject : public CGameObject {
public:
    explicit FogMeshObject(CSceneObject* pMesh) : CGameObject(pMesh) {}

    void Place(const float4x3& mWorld)
    {
        // Local and world matrices are set alike because the mesh is placed directly, with no
        // parent transform in between.
        m_mxLocal = mWorld;
        m_mxWorld = mWorld;
    }

    // Each subset's parameters hold only the fog colour; once set up, a
    // frame changes the values in place.
    void SetFogColor(const float4& vcColor)
    {
        for (GameObjectSubset& subset : m_aSubsets) {
            ARRAY<NamedFloatArray>& channels = subset.m_aChannels;
            // Anything other than exactly one channel of this name is rebuilt. A channel that
            // passes the test is taken to hold its four values already, so other code must not
            // resize it.
            if (channels.GetSize() != 1 || channels[0].m_sName != kFogColorChannel) {
                channels.SetSize(0);
                NamedFloatArray* pChannel = channels.AddNew();
                pChannel->m_sName = kFogColorChannel;
                pChannel->m_Values.SetSize(4);
            }
            float* p = channels[0].m_Values.GetData();
            p[0] = vcColor.x;
            p[1] = vcColor.y;
            p[2] = vcColor.z;
            p[3] = vcColor.w;
        }
    }
};

bool LoadTexture(RefPtr<API3DBaseTexture>& out, const StringA& sName)
{
    // Clearing the output first means that a failed load, or a missing device, leaves null and not
    // the previous texture.
    out.Reset();
    if (g_pAPI3D)
        g_pAPI3D->GetTexture(out, sName, TextureLoadParams());
    return bool(out);
}

void SetEffectTexture(API3DEffect& effect, const char* pszName, API3DBaseTexture* pTexture)
{
    const API3DHANDLE h = effect.GetParameterByName(StringA(pszName), API3DHANDLE::None());
    // An effect that does not declare the parameter is skipped silently, so callers need not know
    // which names it uses.
    if (h.IsValid())
        effect.SetTextureParameter(h, pTexture);
}

// The name cut before its last "." (the whole name without one).
StringA WithoutExtension(const StringA& sName)
{
    // Only the last dot counts: "noon.hdr.dds" becomes "noon.hdr".
    const size_t nDot = sName.View().rfind('.');
    return nDot == std::string_view::npos ? sName : sName.Left(uint32_t(nDot));
}

} // namespace environmentfog

// ---- fog mesh ---------------------------------------------------------------

CEnvironmentObject::FOG::FOG() = default;

CEnvironmentObject::FOG::~FOG()
{
    ReleaseObject();
}

void CEnvironmentObject::FOG::Transfer(EdaxArchive& ar)
{
    MemberField(ar, m_sMesh, "m_sMesh", EDAX_F_KEEP | EDAX_F_FILENAME);
    MemberField(ar, m_fTransparency, "m_fTransparency", EDAX_F_KEEP);
}

bool CEnvironmentObject::FOG::Init()
{
    // The old object goes first, so Init can be repeated. If the mesh is not found, no object
    // remains and AddToRenderCycle draws nothing.
    ReleaseObject();
    CSceneObject* pMesh = GetSceneObject(m_sMesh.c_str());
    if (!pMesh)
        return false;
    m_pObject = new environmentfog::FogMeshObject(pMesh);
    return true;
}

void CEnvironmentObject::FOG::ReleaseObject()
{
    if (!m_pObject)
        return;
    CGameObject* pObject = m_pObject;
    // The member is cleared before the release, so nothing reached from Release can find the
    // outgoing object through it.
    m_pObject = nullptr;
    pObject->Release();
}

void CEnvironmentObject::FOG::AddToRenderCycle(ICamera& camera, const CEnvironmentObject& environment)
{
    // The cast relies on Init having stored a FogMeshObject here.
    auto* pObject = static_cast<environmentfog::FogMeshObject*>(m_pObject);
    if (!pObject)
        return;
    const float3& size = environment.m_vcFogSize;
    float4x3 m = float4x3::Identity();
    // The x size scales both horizontal axes, so a size of 500 by 80 gives scales of 500, 80 and
    // 500.
    m.m[0][0] = size.x;
    m.m[1][1] = size.y;
    m.m[2][2] = size.x;
    // The mesh follows the camera across the sea, never up or down.
    const float3 eye = camera.GetEyePosition() - CurrentFrame().vcOrigin;
    // The translation is origin relative: an eye at x = 1200 with the origin at x = 1000 gives
    // 200. The y entry keeps the identity's 0.
    m.m[3][0] = eye.x;
    m.m[3][2] = eye.z;
    pObject->Place(m);
    const UnifiedFogParams& fog = environment.GetAboveWaterFog();
    // The transparency travels in the fourth component of the colour. Placement and colour are
    // both set before queuing, so the item is queued with current values.
    pObject->SetFogColor(float4(fog.vcColor.x, fog.vcColor.y, fog.vcColor.z, m_fTransparency));
    pObject->AddToRenderCycle(camera, 1, -1);
}

// ---- global illumination ------------------------------------------------------

void CEnvironmentObject::GI::Transfer(EdaxArchive& ar)
{
    MemberField(ar, sHDRTexName, "sHDRTexName", EDAX_F_KEEP | EDAX_F_FILENAME);
    MemberField(ar, fAmbientIntensity, "fAmbientIntensity", EDAX_F_KEEP);
    MemberField(ar, fDiffuseIntensity, "fDiffuseIntensity", EDAX_F_KEEP);
}

void CEnvironmentObject::GI::ReadFromEditor(uint32_t dwFieldId, void* pControl)
{
    // The base class stores the edited value first; the tests below read the new intensities.
    EdaxStruct::ReadFromEditor(dwFieldId, pControl);
    // These names must match the ones Transfer uses, or an edit to an intensity would no longer be
    // recognised here.
    const bool bDiffuse = dwFieldId == MemberKey("fDiffuseIntensity").Id();
    const bool bAmbient = dwFieldId == MemberKey("fAmbientIntensity").Id();
    // A non-zero intensity edit needs only a rescale of the coefficients already projected. Any
    // other edit, such as a new texture name, goes through the full reload.
    if ((bDiffuse && fDiffuseIntensity != 0.0f) || (bAmbient && fAmbientIntensity != 0.0f))
        Rescale();
    else
        Project();
}

void CEnvironmentObject::GI::Rescale()
{
    for (uint32_t c = 0; c < 3; ++c) {
        // The order matters, since the diffuse factor covers the whole set including term 0, which
        // the ambient factor then overwrites. With a projected term 0 of 2, diffuse 0.5 and
        // ambient 3, it becomes 1 and then 6. Reading from the projected set keeps repeated edits
        // from compounding.
        if (fDiffuseIntensity != 0.0f)
            ScaleSHCoefficients(m_afWorking[c], m_afProjected[c], kCoefficients, fDiffuseIntensity);
        if (fAmbientIntensity != 0.0f)
            m_afWorking[c][0] = m_afProjected[c][0] * fAmbientIntensity;
    }
}

bool CEnvironmentObject::GI::Project()
{
    Release();
    ScopedSearchPath folder("/Environments/");
    // "Dawn.dds" leads to "Dawnorig.dds", which serves only for the projection and is dropped on
    // return. If it cannot be loaded, the projected coefficients stay as they were and the work
    // goes on.
    const StringA sSource = environmentfog::WithoutExtension(sHDRTexName) + "orig.dds";
    RefPtr<API3DBaseTexture> pSource;
    if (environmentfog::LoadTexture(pSource, sSource) &&
        !g_pAPI3D->ProjectCubeMapSH(pSource.Get(), m_afProjected[0], m_afProjected[1], m_afProjected[2]))
        Logger::Instance().Log(Logger::Error, kLogSource, __LINE__, "Unable to project HDR original texture \"%s\" for PRT",
                               sSource.c_str());
    const StringA sCoeffs = CFileSystem::Instance().GetTopSearchPath() + environmentfog::WithoutExtension(sHDRTexName) +
                            ".xml";
    // The coefficient file is optional; without it the earlier decompression values remain.
    if (os::PathExists(CFileSystem::Instance().FindFile(sCoeffs, false).View())) {
        XmlDocument doc(sCoeffs, false);
        if (doc.IsOpen())
            doc.ReadHdrCoeffs(m_vcHDRCoeffs);
    }
    // Only this texture decides success. On failure the flag stays false from Release, so the cube
    // map is not sent to the shaders.
    if (!environmentfog::LoadTexture(m_pCubeMap, sHDRTexName))
        return false;
    Rescale();
    m_bProjected = true;
    return true;
}

void CEnvironmentObject::GI::Release()
{
    // The coefficient arrays survive; just the texture reference and the flag are given up.
    m_pCubeMap.Reset();
    m_bProjected = false;
}

// ---- shared constants ---------------------------------------------------------

void ScaleSHCoefficients(float* pOut, const float* pIn, uint32_t nCount, float fFactor)
{
    // Each element depends on its own input alone, so input and output may be the same array.
    for (uint32_t i = 0; i < nCount; ++i)
        pOut[i] = pIn[i] * fFactor;
}

void SetEnvironmentShaderConstants()
{
    CEnvironmentObject* pEnvironment = CEnvironmentObject::GetCurrent();
    RefPtr<API3DEffect> pEffect = g_pAPI3D ? g_pAPI3D->GetSharedEffect() : RefPtr<API3DEffect>();
    if (!pEnvironment || !pEffect)
        return;
    API3DEffect& effect = *pEffect;
    const CEnvironmentObject::GI& gi = pEnvironment->m_gi;
    if (gi.m_bProjected) {
        environmentfog::SetEffectTexture(effect, "ENVIRONMENT_CUBEMAP", gi.m_pCubeMap.Get());
        effect.SetValueByName("ENV_HDR_DECOMPRESS", &gi.m_vcHDRCoeffs, 2);
    }
    static const char* const s_factures[][2] = {
        {"METAL_FACTURE_BUMP", "Materials/Factures/Metal.dds"},
        {"WOOD_FACTURE_BUMP", "Materials/Factures/Wood.dds"},
        {"PAINT_FACTURE_BUMP", "Materials/Factures/Paint.dds"},
    };
    for (const auto& facture : s_factures) {
        RefPtr<API3DBaseTexture> pBump;
        // The result is not checked: a texture that fails to load is passed on as null.
        environmentfog::LoadTexture(pBump, StringA(facture[1]));
        environmentfog::SetEffectTexture(effect, facture[0], pBump.Get());
    }
    effect.SetValueByName("ENV_SCATTERING_POWER", &pEnvironment->m_scatteringPower, 1);
    const API3DDIRECTIONLIGHT& sun = pEnvironment->m_DirLight;
    // Direction, diffuse and specular are packed as three floats each, without padding. The order
    // is part of the contract with the shader's "DirLight" parameter.
    const float afSun[9] = {sun.Direction.x, sun.Direction.y, sun.Direction.z, sun.Diffuse.x,  sun.Diffuse.y,
                            sun.Diffuse.z,   sun.Specular.x,  sun.Specular.y,  sun.Specular.z};
    effect.SetValueByName("DirLight", afSun, 9);
    effect.SetValueByName("EnvironmentAmbient", &pEnvironment->m_vcAmbient, 4);
}
