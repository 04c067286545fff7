// Building a person from its type: the bodies with their head, skin, cap
// and texture swaps, the corpse's body parts, the carried items, the mover
// and the controllers; and the choice of the body it shows.
#include "crew/CHumanObject.h"

#include "crew/CExpresser.h"
#include "crew/CHumanAIController.h"
#include "crew/CHumanMesh.h"
#include "crew/HUMAN_MOVER.h"
#include "crew/HumanRandom.h"
#include "crew/HumanTypeRecords.h"
#include "crew/IHumanCrew.h"
#include "crew/LookTargetQueue.h"

#include "core/FileSystem.h"
#include "core/XmlDocument.h"
#include "naval/CNavalObject.h"
#include "render/CAPID3D.h"
#include "scene/CSceneObject.h"
#include "scene/SceneObjectRegistry.h"

namespace {

// Turns a HUMAN_TYPE record into a living person. BuildFromType draws his looks at random, has
// MakeMesh create each body, hangs parts and texture swaps on it, and then makes the mover and the
// controllers. ApplyMeshMode and UseFirstPersonMesh decide which body is attached as
// m_pActiveMesh, and RebindMeshUsers passes each change on to the carried items and the expresser.
// Controller makers have to be registered before a person is built, because a kind without a maker
// gets no controller.
const AABB kBodyBox{{-0.5f, 0.0f, -0.5f}, {0.5f, 1.8f, 0.5f}};
// The first-person mesh is never culled.
const AABB kFirstPersonBox{{-20000.0f, -20000.0f, -20000.0f}, {20000.0f, 20000.0f, 20000.0f}};
constexpr const char* kHumansFolder = "HUMANS\\";
constexpr const char* kLowSkinLevel = "SKIN_LOWPOLY";

CHumanObject::ControllerMaker s_aControllerMakers[3] = {};

StringA HumansFile(const StringA& sName)
{
    return GetGameDataPath() + kHumansFolder + sName + ".xml";
}

// Whatever extension a swap names, the texture loaded is the ".dds" of it.
RefPtr<API3DBaseTexture> SwapTexture(const StringA& sName)
{
    RefPtr<API3DBaseTexture> pTexture;
    const StringA sFound = CFileSystem::Instance().FindFile(sName, true);
    g_pAPI3D->GetTexture(pTexture, RemoveFileExtension(sFound) + ".dds", TextureLoadParams());
    return pTexture;
}

// The whole list is skipped without a graphics device, because SwapTexture loads both textures of
// a change through it.
void ApplyTexChanges(CHumanMesh& mesh, const LIST<TEX_CHANGE>& changes)
{
    if (!g_pAPI3D)
        return;
    for (const TEX_CHANGE& change : changes)
        mesh.ReplaceTextureRef(SwapTexture(change.from), SwapTexture(change.to));
}

} // namespace

// A kind outside the range is ignored, since it would index past the three makers. The table is
// read while a person is built, so a new maker changes nothing for people who already exist.
void CHumanObject::SetControllerMaker(ControllerKind eKind, ControllerMaker pfnMaker) noexcept
{
    if (eKind >= kGroundController && eKind <= kDriftController)
        s_aControllerMakers[eKind] = pfnMaker;
}

// Gives null when there is no crew, when the crew has no shared mesh of this kind, or when the
// registry finds none by that name. A person may therefore lack any of his bodies, and code that
// uses one tests for it first.
CHumanMesh* CHumanObject::MakeMesh(int nKind) const
{
    const CSceneObject* pShared = m_pCrew ? m_pCrew->GetSharedHumanMesh(nKind) : nullptr;
    if (!pShared)
        return nullptr;
    // One use of the shared mesh per body made on it.
    CSceneObject* pUse = GetSceneObject(pShared->m_sName.c_str());
    if (!pUse)
        return nullptr;
    auto* pMesh = new CHumanMesh(pUse, nKind);
    pMesh->SetOwnBox(nKind == CHumanMesh::kFirstPerson ? kFirstPersonBox : kBodyBox);
    return pMesh;
}

void CHumanObject::BuildFromType(const HUMAN_TYPE& type, IHumanCrew* pOwner)
{
    // The crew is set before any body is built, because MakeMesh gets the shared meshes from it.
    m_pCrew = pOwner;
    m_bRenderEnabled = 1;
    m_bHidden = 1;
    m_nMeshLod = -1;
    // The skin is drawn once and passed to both the main body and the first-person mesh, so that
    // the hands match the body. With an empty skin list the index is -1, and both leave the skin
    // out.
    const int nSkin = type.skin.IsEmpty() ? -1 : int(RandomIndex(type.skin.GetSize()));
    const CNavalObject* pVessel = pOwner ? pOwner->GetCrewVessel() : nullptr;
    // A person without a vessel gets full detail. On a low-detail vessel the main body, head and
    // hands are not built at all, so m_pMesh may be null for the person's whole life.
    m_bLowDetail = pVessel && pVessel->IsLowDetail() ? 1 : 0;
    if (!m_bLowDetail) {
        BuildMainBody(type, nSkin);
        BuildHeadAndHands();
    }
    BuildLowBody();
    BuildFirstPersonMesh(type, nSkin);
    // Has to follow the building of the bodies, as it attaches one of them and does nothing if the
    // one it wants is missing.
    ApplyMeshMode();
    for (const HUMAN_STUFF& stuff : type.stuff)
        m_stuff.Add(stuff);
    m_pMover = std::make_unique<HUMAN_MOVER>();
    m_pMover->m_pHuman = this;
    m_pMover->m_vcPos = float3{};
    BuildControllers(type);
    BuildExpresser();
    m_pMover->m_bFree = 0;
    m_bPrivate = type.officer == 0 ? 1 : 0;
    // Only a person with a face turns it to what he is told to look at.
    if (m_pMesh && !m_pLookTargets)
        m_pLookTargets = new LookTargetQueue();
    AttachPhysicsBody();
}

void CHumanObject::BuildMainBody(const HUMAN_TYPE& type, int nSkin)
{
    m_pMesh = MakeMesh(CHumanMesh::kMainBody);
    if (!m_pMesh)
        return;
    m_nHipsNode = m_pMesh->FindNode("Hips");
    if (!type.head.IsEmpty()) {
        const HUMAN_HEAD& head = PickRandom(type.head);
        m_nHead = m_pMesh->FindLevelUpper(head.head_level);
        // The names "Head", "Skin", "Palms" and "LowSkin" are the ones ShowFullBody switches by,
        // so a part renamed here must be renamed there too.
        m_pMesh->AddPart("Head", m_nHead, true);
        ApplyTexChanges(*m_pMesh, head.head_tex);
    }
    if (nSkin >= 0) {
        const HUMAN_SKIN& skin = ListItemAt(type.skin, uint32_t(nSkin));
        m_pMesh->AddPart("Skin", m_pMesh->FindLevelUpper(skin.skin_level), true);
        if (!skin.palms_level.IsEmpty())
            m_pMesh->AddPart("Palms", m_pMesh->FindLevelUpper(skin.palms_level), true);
        ApplyTexChanges(*m_pMesh, skin.main_tex);
        ApplyTexChanges(*m_pMesh, skin.corpse_tex);
        ApplyTexChanges(*m_pMesh, skin.lod_tex);
        if (!type.parts.IsEmpty()) {
            // If the file cannot be opened, the tree keeps its defaults and the body parts are
            // still built from it.
            HUMAN_PART tree;
            XmlDocument doc(HumansFile(type.parts), false);
            if (doc.IsOpen())
                tree.LoadXml(doc);
            const CSceneObject& shared = *m_pMesh->GetMesh();
            m_pMesh->BuildBodyParts(tree, shared, shared.FindLevel(skin.corpse_level));
        }
    }
    if (!type.cap.IsEmpty())
        m_pMesh->AddPart("Cap", m_pMesh->FindLevelUpper(PickRandom(type.cap).level), true);
    m_pMesh->AddPart("LowSkin", m_pMesh->FindLevelUpper(kLowSkinLevel), false);
}

void CHumanObject::BuildLowBody()
{
    m_pLowMesh = MakeMesh(CHumanMesh::kLowPoly);
    if (!m_pLowMesh)
        return;
    m_nHipsNode = m_pLowMesh->FindNode("Hips");
    m_pLowMesh->AddPart("LowSkin", m_pLowMesh->FindLevelUpper(kLowSkinLevel), false);
}

void CHumanObject::BuildFirstPersonMesh(const HUMAN_TYPE& type, int nSkin)
{
    m_pFpMesh = MakeMesh(CHumanMesh::kFirstPerson);
    if (!m_pFpMesh)
        return;
    m_pFpMesh->AddPart("Main", 0, true);
    m_pFpMesh->m_nPassMask = 10;
    if (nSkin >= 0)
        ApplyTexChanges(*m_pFpMesh, ListItemAt(type.skin, uint32_t(nSkin)).hands_tex);
}

// Each row ties a file name of the type to a controller kind and to the member that will own the
// controller. The members are held by reference, so the reset in the loop fills them directly. A
// kind is left out when the type names no file for it, or when its maker is missing or returns
// null.
void CHumanObject::BuildControllers(const HUMAN_TYPE& type)
{
    const struct {
        const StringA& sFile;
        ControllerKind eKind;
        std::unique_ptr<CHumanAIController>& pController;
    } kControllers[] = {
        {type.ground_controller, kGroundController, m_pGroundController},
        {type.air_controller, kAirController, m_pAirController},
        {type.drift_controller, kDriftController, m_pDriftController},
    };
    for (const auto& entry : kControllers) {
        const ControllerMaker pfnMake = s_aControllerMakers[entry.eKind];
        if (entry.sFile.IsEmpty() || !pfnMake)
            continue;
        entry.pController.reset(pfnMake());
        if (!entry.pController)
            continue;
        // Through the mission's cache: one parse per file and mission.
        XmlDocument doc(HumansFile(entry.sFile), false);
        // A file that cannot be read leaves the controller with its defaults, and it still gets
        // its owner.
        if (doc.IsOpen())
            entry.pController->LoadXml(doc);
        entry.pController->SetOwner(this);
    }
    // A person who can walk starts under ground control and hidden, which the route commands treat
    // as being below deck.
    if (m_pGroundController) {
        m_pGroundController->SetActive(1);
        m_nControlMode = kGround;
        SetHidden(true);
    }
}

// Chooses by m_bLowDetail alone: the main body at level 0 or the low one at level 2. If the wanted
// body was never built, neither the active mesh nor the level changes.
void CHumanObject::ApplyMeshMode()
{
    const int32_t nWanted = m_bLowDetail ? 2 : 0;
    // An equal level ends the call before any body is looked at. Whoever needs the body attached
    // again must first set m_nDetailLevel to something else, as UseFirstPersonMesh does with -1.
    if (nWanted == m_nDetailLevel)
        return;
    CHumanMesh* pWanted = nWanted == 0 ? m_pMesh : m_pLowMesh;
    if (!pWanted)
        return;
    if (pWanted != m_pActiveMesh) {
        if (m_pActiveMesh)
            DetachChild(m_pActiveMesh);
        AttachChild(pWanted);
        m_pActiveMesh = pWanted;
    }
    if (nWanted == 0)
        EnableCompanions(true, true);
    m_nDetailLevel = nWanted;
    RebindMeshUsers();
}

// Going in swaps whatever body is active for the first-person mesh. Going out does nothing unless
// that mesh is the active one, so repeated calls either way are harmless to the attachment.
void CHumanObject::UseFirstPersonMesh(bool bFirstPerson)
{
    if (!m_pFpMesh)
        return;
    if (bFirstPerson) {
        if (m_pActiveMesh == m_pFpMesh)
            return;
        if (m_pActiveMesh)
            DetachChild(m_pActiveMesh);
        AttachChild(m_pFpMesh);
        m_pActiveMesh = m_pFpMesh;
        RebindMeshUsers();
        return;
    }
    if (m_pActiveMesh != m_pFpMesh)
        return;
    DetachChild(m_pFpMesh);
    // Cleared because ApplyMeshMode detaches the active mesh before it attaches another, and this
    // one is detached already.
    m_pActiveMesh = nullptr;
    // The level is chosen afresh: the body that fits the detail comes back.
    m_nDetailLevel = -1;
    ApplyMeshMode();
}

// Has to run after every change of m_pActiveMesh, or the carried items and the expresser would
// stay with the body put away.
void CHumanObject::RebindMeshUsers()
{
    if (m_pActiveMesh)
        m_stuff.AttachAll(uint32_t(m_pActiveMesh->GetKind()), *m_pActiveMesh);
    if (m_pExpresser && m_pActiveMesh)
        m_pExpresser->OnActiveMeshChanged(m_pActiveMesh, m_pActiveMesh->GetKind());
    RefreshCarryEntry();
}
