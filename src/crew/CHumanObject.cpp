/*
 * Builds a person from a type file, ties him to crew, station, goal and duty, and takes it all
 * apart again. The type record fills the meshes and controllers; later calls go through
 * GetActiveController, which picks one controller by control mode, or fan out over the meshes that
 * exist. Station, goal and duty are plain pointers to things owned elsewhere, so a going post
 * reports through a signal to LeaveStation, and DetachFromHolders cuts the links from this side.
 * Teardown may run twice, from Release and from the destructor, so each step leaves its pointers
 * null or its lists empty.
 */
#include "crew/CHumanObject.h"

#include "crew/CExpresser.h"
#include "crew/CGroundController.h"
#include "crew/CHumanAIController.h"
#include "crew/CHumanMesh.h"
#include "crew/HUMAN_MOVER.h"
#include "crew/HumanRandom.h"
#include "crew/HumanTypeRecords.h"
#include "crew/HumanCarrySet.h"
#include "crew/IHumanCrew.h"
#include "crew/LookTargetQueue.h"
#include "crew/IHumanStation.h"
#include "crew/CTeamSlot.h"

#include "config/FrameValues.h"
#include "core/FileSystem.h"
#include "core/Logger.h"
#include "core/XmlDocument.h"

#include <sigc++/adaptors/bind.h>
#include <sigc++/functors/mem_fun.h>
#include "naval/CNavalObject.h"
#include "physics/RagDoll.h"
#include "soundscene/C3DSound.h"

const char CHumanObject::TYPEID[] = "CHumanObject::TYPEID";

namespace {

constexpr float kLodThresholds[] = {128.0f, 16.0f};

// A one-shot scene sound at a point.
constexpr uint32_t kOneShotFlags = 0x4000;

} // namespace

// The type record is a local that dies with the constructor, so BuildFromType has to copy whatever
// the person keeps. An unreadable file still yields a person, built from the record's defaults.
CHumanObject::CHumanObject(const StringA& sTypeName, IHumanCrew* pCrew) : CAbstractInteractiveObject(kCollisionGroup)
{
    m_pTypeId = TYPEID;
    m_stuff.SetOwner(this);
    HUMAN_TYPE type;
    LoadType(sTypeName, type);
    m_lodTreshold.Reserve(3);
    for (const float fThreshold : kLodThresholds)
        m_lodTreshold.Add(fThreshold);
    m_fBoundingRadius = 1.0f;
    BuildFromType(type, pCrew);
}

void CHumanObject::LoadType(const StringA& sTypeName, HUMAN_TYPE& type) const
{
    // A file that cannot be read leaves the type's defaults (the open logs why).
    const StringA sFile = sTypeName + ".xml";
    XmlDocument doc(CFileSystem::Instance().FindFile(sFile, true), false);
    if (doc.IsOpen())
        type.LoadXml(doc);
}

// After an earlier Release most of this finds nothing left to do. The holders are cut first here,
// while the person still has his meshes and controllers.
CHumanObject::~CHumanObject()
{
    ForgetCapsule();
    DetachFromHolders();
    m_stuff.ReleaseAll();
    m_commands.Clear();
    // Whatever Release did not reach (a person destroyed without it).
    ReleaseCompanions();
}

void CHumanObject::ForgetCapsule() noexcept
{
    // No physics step may place a capsule with this person's freed meshes.
    if (CarrySet* pSet = CarrySet::GetIfAny())
        pSet->Remove(this);
    // The handlers behind these links are bound to this person, so they are cut before the things
    // they touch go. A second call finds the list empty.
    for (sigc::connection& link : m_capsuleLinks)
        link.disconnect();
    m_capsuleLinks.clear();
}

void CHumanObject::ReleaseCompanions()
{
    ForgetCapsule();
    ReleaseExpresser();
    if (LookTargetQueue* pLook = m_pLookTargets) {
        m_pLookTargets = nullptr;
        delete pLook;
    }
    m_stuff.ReleaseAll();
    // The active mesh is one of the three bodies released below, so here it is just taken off the
    // child list; releasing it here too would release it twice.
    if (m_pActiveMesh) {
        DetachChild(m_pActiveMesh);
        m_pActiveMesh = nullptr;
    }
    // The loop runs over the addresses of the members so that each is null before its mesh is
    // released, and code reached from that Release cannot pick up a dying mesh.
    for (CHumanMesh** ppMesh : {&m_pMesh, &m_pLowMesh, &m_pFpMesh})
        if (CHumanMesh* pMesh = *ppMesh) {
            *ppMesh = nullptr;
            pMesh->Release();
        }
    m_pRagDoll = nullptr;
    m_pMover.reset();
    m_pGroundController.reset();
    m_pAirController.reset();
    m_pDriftController.reset();
    ReleaseHead();
    ReleaseHands();
}

void CHumanObject::Release()
{
    // A walker lets go of the passage it holds and leaves the queue it waits
    // in, while the crew's path map that owns them is still there.
    if (auto* pGround = dynamic_cast<CGroundController*>(m_pGroundController.get()); pGround && GetCrewPathMap())
        pGround->Reset();
    // The carry entry first, then items, the bodies they hang on and what
    // drives the bodies.
    ForgetCapsule();
    ReleaseCompanions();
    DetachFromHolders();
    CAbstractInteractiveObject::Release();
}

// The slot is freed only if this man is still its occupant; a post already given to someone else
// keeps its new man. The duty is dropped without listing him as free, since he is going away.
void CHumanObject::DetachFromHolders()
{
    if (m_pTeamSlot && m_pTeamSlot->GetOccupant() == this)
        m_pTeamSlot->ReleaseOccupant();
    m_pTeamSlot = nullptr;
    SetTargetSlot(nullptr);
    m_stationGone.disconnect();
    ClearOrder(false);
}

// The old goal's link is cut first, then slot and team change together. Null clears the goal. The
// slot is bound as its IHumanStation base because LeaveStation compares it with the station
// pointer as well.
void CHumanObject::SetTargetSlot(CTeamSlot* pSlot)
{
    m_targetGone.disconnect();
    m_pTargetSlot = pSlot;
    m_pTargetTeam = pSlot ? pSlot->GetTeam() : nullptr;
    if (pSlot)
        m_targetGone = pSlot->signalGone.connect(
            sigc::bind(sigc::mem_fun(*this, &CHumanObject::LeaveStation), static_cast<const IHumanStation*>(pSlot)));
}

float CHumanObject::GetWaterDisplacement() const
{
    const CNavalObject* pVessel = m_pCrew ? m_pCrew->GetCrewVessel() : nullptr;
    return pVessel ? pVessel->GetWaterDisplacement() : kOwnWaterDisplacement;
}

// ---- controllers, station, duty, crew ----------------------------------------------------

CHumanAIController* CHumanObject::GetActiveController() const
{
    switch (m_nControlMode) {
    case kGround: return m_pGroundController.get();
    case kAir: return m_pAirController.get();
    // This controller belongs to the station, unlike the others, so it changes with the post.
    // Callers must expect null, as when the mode is still kStation but no post is held.
    case kStation: return m_pTeamSlot ? &m_pTeamSlot->GetStationController() : nullptr;
    case kDrift: return m_pDriftController.get();
    default: return nullptr;
    }
}

// Overwrites the mesh level too: -1 when hidden, 1 when shown, whatever SetMeshLod had put there.
void CHumanObject::SetHidden(bool bHidden) noexcept
{
    m_bHidden = bHidden ? 1 : 0;
    m_nMeshLod = bHidden ? -1 : 1;
}

// Gives up the old post before taking the new one. With null it stops there: name, visibility and
// duty are left as they were. The duty comes last, because SetOrder restarts its commands and the
// man should by then be placed and shown.
void CHumanObject::AssignToStation(IHumanStation* pSlot)
{
    if (m_pTeamSlot && m_pTeamSlot->GetOccupant() == this)
        m_pTeamSlot->ReleaseOccupant();
    m_pTeamSlot = pSlot;
    m_stationGone.disconnect();
    if (!pSlot)
        return;
    if (sigc::signal<void()>* pGone = pSlot->GetGoneSignal())
        m_stationGone = pGone->connect(
            sigc::bind(sigc::mem_fun(*this, &CHumanObject::LeaveStation), static_cast<const IHumanStation*>(pSlot)));
    pSlot->PlaceReady(*this);
    m_sName = pSlot->GetStationName();
    SetHidden(false);
    SetOrder(pSlot->GetStationDuty());
}

// The pointer serves as an identity to compare. Null is turned away because it would match an
// empty m_pTeamSlot and could switch off the control mode. A post that is both station and goal is
// cleared in both roles. The mode falls to kNoControl only from kStation, so a man walking to the
// post keeps his ground controller.
void CHumanObject::LeaveStation(const IHumanStation* pSlot) noexcept
{
    if (!pSlot)
        return;
    if (m_pTeamSlot == pSlot) {
        m_pTeamSlot = nullptr;
        m_stationGone.disconnect();
        if (m_nControlMode == kStation)
            m_nControlMode = kNoControl;
    }
    if (static_cast<const IHumanStation*>(m_pTargetSlot) == pSlot) {
        m_targetGone.disconnect();
        m_pTargetSlot = nullptr;
        m_pTargetTeam = nullptr;
    }
}

// The former holder must let go before SetHuman(this), because his ClearOrder sets the duty's
// human to null. If B holds a duty and A receives it, B is unlinked and listed as free, then A is
// linked and the commands restart. Passing null drops the duty without listing this man as free.
void CHumanObject::SetOrder(IHumanDuty* pOrder)
{
    if (m_pOrder)
        m_pOrder->SetHuman(nullptr);
    // One duty, one holder: a man who held it before lets it go and is free.
    if (CHumanObject* pHolder = pOrder ? pOrder->GetHolder() : nullptr;
        pHolder && pHolder != this && pHolder->m_pOrder == pOrder)
        pHolder->ClearOrder(true);
    m_pOrder = pOrder;
    if (pOrder) {
        pOrder->SetHuman(this);
        pOrder->RestartCommands();
    }
}

void CHumanObject::ClearOrder(bool bAppend)
{
    if (!m_pOrder)
        return;
    m_pOrder->SetHuman(nullptr);
    // Cleared before the crew is told, so a duty given to him during AddFreeHuman would stand.
    m_pOrder = nullptr;
    if (bAppend && m_pCrew)
        m_pCrew->AddFreeHuman(*this);
}

void CHumanObject::SetCrew(IHumanCrew* pCrew)
{
    // The passages he holds or waits for belong to his old crew's path map,
    // which may go before he does: he lets go of them while it is there.
    if (pCrew != m_pCrew && GetCrewPathMap())
        if (auto* pGround = dynamic_cast<CGroundController*>(m_pGroundController.get()))
            pGround->Reset();
    if (pCrew) {
        // Unless AdoptHuman rebinds him itself, GetCrew still names the old crew during this call.
        pCrew->AdoptHuman(*this);
        m_pCrew = pCrew;
        // The vessel that carries him comes from his crew, so the carry entry has to follow the
        // change.
        RebuildCarryEntry();
    } else if (m_pCrew) {
        m_pCrew->AddDetachedHuman(*this);
    }
}

// Swaps the pointer and the carry entry and nothing more: unlike SetCrew it neither calls the crew
// nor resets the ground controller's passages.
void CHumanObject::RebindCrew(IHumanCrew* pCrew)
{
    m_pCrew = pCrew;
    RebuildCarryEntry();
}

CPathMap* CHumanObject::GetCrewPathMap() const
{
    return m_pCrew ? m_pCrew->GetCrewPathMap() : nullptr;
}

bool CHumanObject::IsImmune() const
{
    return m_bImmortal || (m_pTeamSlot && m_pTeamSlot->IsImmune());
}

// One-sided: this man gives way to the other, who needs a call of his own to do the same.
void CHumanObject::AvoidOther(CHumanObject& other)
{
    if (m_bHidden || other.m_bHidden)
        return;
    if (CHumanAIController* pController = GetActiveController())
        pController->AvoidOthers(&other);
}

float CHumanObject::GetCorpseLifetime() const noexcept
{
    // A splashed body gets 2 even where m_fCorpseLifetime is longer, such as its default of 10.
    return m_bSplashed ? kSplashedCorpseLifetime : m_fCorpseLifetime;
}

// ---- meshes -----------------------------------------------------------------------------

void CHumanObject::PlayMeshAnimation(const StringA& sAnimation, uint32_t dwKinds, float fStart, float fLength,
                                     float fBlendIn)
{
    // The mask picks bodies by kind bit: 6 (2 + 4) plays on the main and low-poly meshes and skips
    // the first-person one, whose bit is 8.
    for (CHumanMesh* pMesh : {m_pMesh, m_pLowMesh, m_pFpMesh})
        if (pMesh && (uint32_t(pMesh->GetKind()) & dwKinds))
            pMesh->PlayAnimation(sAnimation.c_str(), -1, fStart, fLength, fBlendIn);
}

void CHumanObject::PlayMeshScaledAni(const SCALED_ANI& ani, uint32_t dwKinds, uint32_t dwFlags, float fStart,
                                     float fBlendIn)
{
    for (CHumanMesh* pMesh : {m_pMesh, m_pLowMesh, m_pFpMesh})
        if (pMesh && (uint32_t(pMesh->GetKind()) & dwKinds))
            pMesh->PlayScaledAni(ani, dwFlags, fStart, fBlendIn);
}

void CHumanObject::StartMeshChannel(const StringA& sAnimation, uint32_t dwFlags, float fStart, float fLength,
                                    float fBlendIn)
{
    for (CHumanMesh* pMesh : {m_pMesh, m_pLowMesh})
        if (pMesh)
            pMesh->StartChannel(0, sAnimation.c_str(), -1, dwFlags, fStart, fLength, fBlendIn);
}

void CHumanObject::StopAllMeshAnimations(const StringA& sAnimation)
{
    for (CHumanMesh* pMesh : {m_pMesh, m_pLowMesh, m_pFpMesh})
        if (pMesh)
            pMesh->StopAnimation(sAnimation.c_str(), -1);
}

void CHumanObject::StopAllChannels()
{
    // Includes the first-person mesh, which StartMeshChannel leaves out but PlayMeshScaledAni can
    // reach.
    for (CHumanMesh* pMesh : {m_pMesh, m_pLowMesh, m_pFpMesh})
        if (pMesh)
            pMesh->StopAllChannels();
}

// Both early returns come before the capsule is touched, so a person without a rag doll keeps his
// capsule and carry entry.
CRagDoll* CHumanObject::ActivateRagDoll()
{
    if (!m_pMesh)
        return nullptr;
    m_pRagDoll = m_pMesh->CreateRagDoll(GetGameDataPath() + kRagDollFile);
    if (!m_pRagDoll)
        return nullptr;
    m_pRagDoll->SetOwner(this);
    float3 vcBody;
    // Walking pace counts only while the ground controller is active. The vessel's velocity is
    // added on top, so a body falling on a moving deck keeps the ship's motion.
    if (m_pGroundController && m_pGroundController->IsActive() && m_pMover)
        vcBody = vcBody + GetWorldMatrixRelative().Row(2) * m_pMover->m_fSpeed;
    if (const CNavalObject* pVessel = m_pCrew ? m_pCrew->GetCrewVessel() : nullptr)
        vcBody = vcBody + pVessel->GetVelocity();
    m_pMesh->HandOverVelocities(vcBody);
    // The rag doll takes the hits from now on: the capsule goes, and with
    // it its carry entry.
    ForgetCapsule();
    if (CPhysModel* pCapsule = GetPhysModel())
        pCapsule->Release();
    return m_pRagDoll;
}

void CHumanObject::GetHipsWorldMatrix(float4x3& mxOut) const
{
    // Hips relative to the person first, then the person's world matrix; swapping the factors
    // would give a wrong place.
    mxOut = m_mxHips * GetWorldMatrix();
}

// ---- sounds -----------------------------------------------------------------------------

void CHumanObject::PlayCrewSound(const LIST<StringA>& samples)
{
    float3 vcEye;
    // The empty list is ruled out first, so PickRandom has something to choose from. Without a
    // main mesh or an eye point there is no place to play at, and the call stays silent.
    if (samples.GetSize() == 0 || !m_pMesh || !GetEyePoint(vcEye))
        return;
    C3DSound sound;
    sound.SetSampleName(PickRandom(samples));
    sound.PlayEffect(vcEye, kOneShotFlags, nullptr, 0);
}

void CHumanObject::PlaySplashSound()
{
    if (m_pCrew)
        PlayCrewSound(m_pCrew->GetSplashSounds());
}

void CHumanObject::PlayDeathSound()
{
    if (m_pCrew)
        PlayCrewSound(m_pCrew->GetDeathSounds());
}

// ---- script operations ------------------------------------------------------------------

bool CHumanObject::IsVisible() const
{
    // Speaking or being forced visible each win over the first group: a hidden man at detail level
    // 2 still counts as visible while his expresser speaks.
    return (!m_bHidden && m_bInFrustrum && m_nDetailLevel != 2) || (m_pExpresser && m_pExpresser->IsSpeaking())
           || m_bForceVisible;
}

int32_t CHumanObject::PlayScript(const StringA& sName, int32_t nParam)
{
    // Scripts may ask a person no controller drives (none, or mode 2
    // without an air controller): nothing happens.
    CHumanAIController* pController = GetActiveController();
    return pController ? pController->PlayScript(sName, nParam) : 0;
}

int32_t CHumanObject::PushScript(const StringA& sName, int32_t nParam)
{
    // Looked up on each call, since the mode or the station may have changed since the last
    // script.
    CHumanAIController* pController = GetActiveController();
    return pController ? pController->PushScript(sName, nParam) : 0;
}

