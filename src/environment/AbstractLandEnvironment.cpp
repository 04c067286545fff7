/*
 * Holds what the ground cover kinds share: the description fields, the material, the buffers and
 * the loading of mesh and texture. Init drops whatever an earlier initialisation left and fetches
 * the material again. LoadMesh and LoadTexture are helpers that Init here does not call. Both
 * depend on m_sMeshName, the first for the file itself and the second for the folder in which the
 * texture is searched.
 */
#include "environment/AbstractLandEnvironment.h"

#include "core/FileSystem.h"
#include "core/Logger.h"
#include "edax/MemberKey.h"
#include "environment/EnvironmentObject.h"
#include "environment/LandObject.h"
#include "render/API3DIndexBuffer.h"
#include "render/API3DMaterial.h"
#include "render/API3DVertexBuffer.h"
#include "render/CAPID3D.h"
#include "render/TextureLoadParams.h"
#include "scene/XMesh.h"

#include <cstring>

uint32_t LandEnvironmentKindFromName(const StringA& sName)
{
    if (std::strcmp(sName.c_str(), "Grass") == 0)
        return 8;
    if (std::strcmp(sName.c_str(), "Stones") == 0)
        return 16;
    if (std::strcmp(sName.c_str(), "Trees") == 0)
        return 4;
    return 0xffff;
}

CAbstractLandEnvironment::CAbstractLandEnvironment(const StringA& sName, const char* pszTechnique)
    : m_sTechnique(pszTechnique), m_sEnvironmentName(sName), m_dwKind(LandEnvironmentKindFromName(sName))
{
    m_sName = sName;
}

CAbstractLandEnvironment::~CAbstractLandEnvironment()
{
    // The qualified name makes plain that this class's version runs: in a destructor a virtual
    // call no longer reaches an override, so a derived class has to free its own resources itself.
    CAbstractLandEnvironment::FreeResources();
}

void CAbstractLandEnvironment::Transfer(EdaxArchive& ar)
{
    MemberField(ar, m_dwVisibilityMask, "m_dwVisibilityMask", EDAX_F_FLAGS,
                FormatString("Land:%d;Floor:%d", int(LandBit), int(FloorBit)));
    MemberField(ar, m_sTechnique, "m_sTechnique");
    MemberField(ar, m_sMeshName, "m_sMeshName");
    MemberField(ar, m_vcDistance, "m_vcDistance");
    MemberField(ar, m_vcScale, "m_vcScale");
}

void CAbstractLandEnvironment::ReadFromEditor(uint32_t dwFieldId, void* pControl)
{
    CAbstract3DObject::ReadFromEditor(dwFieldId, pControl);
}

CLandObject* CAbstractLandEnvironment::GetLand() const
{
    if (m_pLand)
        return m_pLand;
    const CEnvironmentObject* pEnvironment = CEnvironmentObject::GetCurrent();
    return pEnvironment ? pEnvironment->GetLand() : nullptr;
}

void CAbstractLandEnvironment::Init()
{
    FreeResources();
    // Without a graphics device the material stays null, yet the object still counts as
    // initialised.
    if (g_pAPI3D)
        m_pMaterial = g_pAPI3D->GetMaterial(m_sTechnique, nullptr);
    m_bInitialized = true;
}

void CAbstractLandEnvironment::FreeResources()
{
    m_bInitialized = false;
    m_pVertexBuffer = nullptr;
    m_pIndexBuffer = nullptr;
    m_pMaterial = nullptr;
    m_pTexture = nullptr;
    m_aTextures.SetSize(0);
}

std::unique_ptr<XMesh> CAbstractLandEnvironment::LoadMesh() const
{
    if (m_sMeshName.IsEmpty())
        return nullptr;
    auto pMesh = std::make_unique<XMesh>();
    // A file that loads but holds no levels is treated as a failure too, so a non-null result has
    // at least one level.
    if (!pMesh->LoadFromFile(m_sMeshName) || pMesh->m_aLevels.IsEmpty()) {
        Logger::Instance().Log(Logger::Error, kLogSource, __LINE__, "%s: mesh '%s' could not be read",
                               m_sEnvironmentName.c_str(), m_sMeshName.c_str());
        return nullptr;
    }
    return pMesh;
}

void CAbstractLandEnvironment::LoadTexture(const StringA& sTextureName)
{
    m_pTexture = nullptr;
    m_aTextures.SetSize(0);
    if (g_pAPI3D && !sTextureName.IsEmpty()) {
        // The search path is scoped to this block, so the lookup has to happen before the block
        // ends.
        ScopedSearchPath folder(m_sMeshName);
        g_pAPI3D->GetTexture(m_pTexture, sTextureName, TextureLoadParams());
    }
    // Added even when null, so after a call the array holds exactly one entry and index 0 exists.
    m_aTextures.Add(m_pTexture);
}
