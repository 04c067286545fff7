/*
 * Builds a crew from its template and runs its members from frame to frame. ApplyTemplate reads
 * the file, sets the reserve counts and creates the first members, who wait in the free list until
 * GetFreeMember hands them out; CallUp draws further ones from the counts. Removals and hand-overs
 * are only queued when asked for, and FullUpdate carries them out after the children have been
 * updated. The crew's lists hold plain pointers, so each person's release signal leads to
 * ForgetHuman, which drops him from them. One global crew, made on first use, takes in people
 * handed over by other crews and owns the clean-up of the shared meshes.
 */
#include "crew/CCrewManager.h"

#include "crew/CAirController.h"
#include "crew/CDriftController.h"

#include "crew/CGroundController.h"
#include "crew/CHeadController.h"
#include "crew/CHumanMesh.h"
#include "crew/CHumanObject.h"
#include "crew/CLookTarget.h"
#include "crew/CPathMap.h"
#include "crew/CrewDuty.h"
#include "crew/HUMAN_MOVER.h"
#include "crew/LookTargetQueue.h"
#include "crew/PathMapMesh.h"

#include "config/FrameValues.h"
#include "config/ISceneRoot.h"
#include "core/State.h"
#include "core/FileSystem.h"
#include "core/Logger.h"
#include "core/XmlDocument.h"
#include "edax/EdaxTransport.h"
#include "edax/RecordField.h"
#include "physics/PhysModelManager.h"
#include "physics/PhysicsAPI.h"
#include "platform/os/Random.h"
#include "scene/SceneObjectRegistry.h"
#include "naval/CNavalObject.h"
#include "world/CArmedInteractiveObject.h"

#include <sigc++/adaptors/bind.h>
#include <sigc++/functors/mem_fun.h>

#include <algorithm>
#include <climits>
#include <cmath>

const char CCrewManager::TYPEID[] = "CCrewManager::TYPEID";

namespace {

// Set at the end of GetGlobalCrew and cleared by the destructor of that same crew.
CCrewManager* s_pGlobalCrew = nullptr;
// The body, the low-poly body and the first-person mesh every person is built on.
CSceneObject* s_apShared[3] = {};

// Turns a mesh kind into an index of s_apShared. An unknown kind gives -1, which GetSharedMesh
// answers with null.
int SharedSlot(int nKind)
{
    switch (nKind) {
    case CHumanMesh::kMainBody: return 0;
    case CHumanMesh::kLowPoly: return 1;
    case CHumanMesh::kFirstPerson: return 2;
    default: return -1;
    }
}

StringA Trimmed(const StringA& s)
{
    // Cuts blanks at both ends only: " peace\n" becomes "peace", and a text of nothing but blanks
    // becomes empty.
    std::string text = s.c_str();
    const char* kBlanks = " \t\r\n";
    const size_t first = text.find_first_not_of(kBlanks);
    if (first == std::string::npos)
        return StringA();
    const size_t last = text.find_last_not_of(kBlanks);
    return StringA(text.substr(first, last - first + 1).c_str());
}

// The template's counts are unsigned. Clamping keeps a large one from turning negative: 3000000000
// becomes 2147483647.
int32_t CountOf(uint32_t dwCount) { return int32_t(std::min<uint32_t>(dwCount, INT32_MAX)); }

} // namespace

void CCrewManager::RegisterKind()
{
    // The factory uses the empty constructor, so the new crew has no members until LoadXml applies
    // its template.
    CArmedInteractiveObject::Items().Register(kBasicKind, [](EdaxStruct&) -> EdaxStruct* { return new CCrewManager(); });
}

CCrewManager::CCrewManager() : m_pPathMap(std::make_unique<CPathMap>())
{
    m_pTypeId = TYPEID;
    // The first death would read the rag doll's file mid-fight: the cache
    // keeps it from now on.
    if (PhysicsAPI::HasInstance())
        if (PhysModelManager* pCache = PhysicsAPI::Instance().GetModelCache())
            pCache->GetContainer(GetGameDataPath() + CHumanObject::kRagDollFile);
}

CCrewManager::CCrewManager(const StringA& sTemplate) : CCrewManager()
{
    // The delegated constructor leaves run mode on; a crew made directly from a template name
    // starts with it off.
    m_bRunMode = 0;
    m_sTemplate = sTemplate;
    ApplyTemplate(true);
    m_fNextFullUpdate = 0.0f;
    m_fNextLightUpdate = 0.0f;
}

CCrewManager::~CCrewManager()
{
    // After Release the lists are already empty and this does nothing more. It matters when a crew
    // is destroyed without Release: the teams are not owned here and must not keep a pointer to
    // it.
    ReleaseDuties();
    for (CTeam* pTeam : m_teams) {
        pTeam->ForgetCrew();
        pTeam->SetOwner(nullptr);
    }
    if (s_pGlobalCrew == this) {
        s_pGlobalCrew = nullptr;
        ReleaseSharedMeshes();
    }
}

void CCrewManager::ReleaseSharedMeshes() noexcept
{
    // Clearing each entry lets TakeSharedMeshes fetch that mesh again for the next template.
    for (CSceneObject*& pShared : s_apShared)
        if (pShared) {
            UnrefSceneObject(pShared);
            pShared = nullptr;
        }
}

float CCrewManager::Now() { return CurrentFrame().fGameTime; }

float CCrewManager::Draw() { return float(os::Random::Next()) / float(os::Random::kMax); }

// ---- the object --------------------------------------------------------------------------

void CCrewManager::Release()
{
    // The order matters. The lists are emptied before the children go, because each person's
    // release calls ForgetHuman, which searches those lists. Nothing may touch the crew after the
    // last line.
    ReleaseDuties();
    for (CTeam* pTeam : m_teams) {
        pTeam->ForgetCrew();
        pTeam->SetOwner(nullptr);
    }
    m_teams.clear();
    m_handOver.clear();
    m_removal.clear();
    m_delayed.clear();
    m_free.clear();
    m_occupancy.clear();
    // The walkers let go of their passages while the path map is there.
    while (GetChildCount() > 0)
        ReleaseChildAt(0);
    m_pPathMap.reset();
    DetachFromParent();
    delete this;
}

void CCrewManager::ReleaseDuties()
{
    // m_duties owns the duties and the other three lists only point into it, so they are emptied
    // first and never hold a dead pointer.
    m_reserve.clear();
    m_open.clear();
    m_held.clear();
    m_duties.clear();
}

void CCrewManager::Transfer(EdaxArchive& ar)
{
    CAbstract3DObject::Transfer(ar);
    RecordField(ar, m_sTemplate, "template");
    RecordField(ar, m_sName, "name");
    RecordField(ar, m_fMinEvacTime, "minEvacTime");
    RecordField(ar, m_fMaxEvacTime, "maxEvacTime");
    RecordField(ar, m_fMinTeamEvacTime, "minTeamEvacTime");
    RecordField(ar, m_fMaxTeamEvacTime, "maxTeamEvacTime");
}

void CCrewManager::LoadXml(XmlDocument& doc)
{
    CAbstract3DObject::LoadXml(doc);
    // A maximum too small to be meant keeps the usual spread.
    if (!(m_fMaxEvacTime >= 0.1f))
        m_fMaxEvacTime = 20.0f;
    // The negated comparison also catches a value that is not a number. A maximum of 0.05 becomes
    // 5, while 0.1 is kept.
    if (!(m_fMaxTeamEvacTime >= 0.1f))
        m_fMaxTeamEvacTime = 5.0f;
    ApplyTemplate(false);
}

bool CCrewManager::TransferState(SaveLoadSystem::State* pState)
{
    if (!CAbstract3DObject::TransferState(pState))
        return false;
    // Only the mode flags and the reserve counts are written here; the state, the timers and the
    // member lists are not.
    pState->TransferInt("m_bGodMode", &m_bGodMode);
    pState->TransferInt("m_bRunMode", &m_bRunMode);
    pState->TransferInt("m_bCautionMode", &m_bCautionMode);
    pState->TransferInt("m_nRemainOfficers", &m_nRemainOfficers);
    pState->TransferInt("m_nRemainPrivates", &m_nRemainPrivates);
    return true;
}

std::set<StringA>& CCrewManager::GetPropertyNames(std::set<StringA>& names) const
{
    CAbstract3DObject::GetPropertyNames(names);
    for (const char* psz : {"alarm", "peace", "panic", "hide", "evac"})
        names.insert(StringA(psz));
    return names;
}

bool CCrewManager::SetProperty(const StringA& sLine)
{
    // Accepts the words that GetPropertyNames adds for the crew. Any other word returns false and
    // changes nothing.
    const StringA sWord = Trimmed(sLine);
    if (sWord == "alarm")
        Alarm();
    else if (sWord == "peace")
        Peace();
    else if (sWord == "panic")
        Panic();
    else if (sWord == "hide")
        SetHidden(true);
    else if (sWord == "evac")
        Evacuate();
    else
        return false;
    return true;
}

int32_t CCrewManager::AddToRenderCycle(ICamera& camera, int32_t nVisibility, int32_t nLod)
{
    return m_bShown ? CAbstract3DObject::AddToRenderCycle(camera, nVisibility, nLod) : 0;
}

void CCrewManager::Render(ICamera& camera, int32_t nVisibility, int32_t nLod, bool bCollect)
{
    if (m_bShown)
        CAbstract3DObject::Render(camera, nVisibility, nLod, bCollect);
}

// ---- the template ------------------------------------------------------------------------

void CCrewManager::ApplyTemplate(bool bFixedFolder)
{
    // Without a template name the crew stays as it is, including its present members and counts.
    if (m_sTemplate.IsEmpty())
        return;
    const StringA sFile = bFixedFolder ? GetGameDataPath() + "HUMANS\\" + m_sTemplate + ".xml"
                                       : CFileSystem::Instance().FindFile(m_sTemplate + ".xml", true);
    // Starting from a fresh record keeps values of an earlier template from showing through where
    // the new file is silent.
    m_template = CREW_MANAGER();
    {
        // A file that cannot be read leaves the defaults (the open logs why).
        XmlDocument doc(sFile, false);
        if (doc.IsOpen())
            m_template.LoadXml(doc);
    }
    // The counts are those still to be called up. The members listed by name in the template are
    // created in addition and are not subtracted.
    m_nRemainOfficers = CountOf(m_template.num_officers);
    m_nRemainPrivates = CountOf(m_template.num_privates);
    m_nNextMemberId = 0;
    const StringA sPathMap = Trimmed(m_template.path_map);
    // A template without a path map gets an empty map, not a null pointer, as in the constructor.
    m_pPathMap = sPathMap.IsEmpty() ? std::make_unique<CPathMap>() : LoadPathMap(sPathMap);
    for (const CREW_ORDER& order : m_template.order)
        AddDuty(CrewDuty::MakeOrder(order));
    // A name in the template replaces the one recorded with the crew; an empty one leaves it.
    if (!m_template.name.IsEmpty())
        m_sName = m_template.name;
    m_deathSamples.Clear();
    for (const CREW_SOUND& sound : m_template.sound_dead)
        m_deathSamples.AddTail(sound.name);
    m_splashSamples.Clear();
    for (const CREW_SOUND& sound : m_template.sound_splash)
        m_splashSamples.AddTail(sound.name);
    // Comes last, since it reads the template's meshes and member list, and the new people can
    // then find the path map in place.
    CreateInitialMembers();
}

void CCrewManager::TakeSharedMeshes() const
{
    // The order must match SharedSlot: body, low-poly, first-person. Without a low-poly name the
    // body serves for both. Only empty entries are filled, so the first template to name a mesh
    // decides it for all crews until ReleaseSharedMeshes.
    const StringA* apNames[3] = {&m_template.body, m_template.lowpoly.IsEmpty() ? &m_template.body : &m_template.lowpoly,
                                 &m_template.fp_mesh};
    for (int i = 0; i < 3; ++i)
        if (!s_apShared[i] && !apNames[i]->IsEmpty())
            s_apShared[i] = GetSceneObject(Trimmed(*apNames[i]).c_str());
}

CSceneObject* CCrewManager::GetSharedMesh(int nKind) noexcept
{
    const int n = SharedSlot(nKind);
    return n < 0 ? nullptr : s_apShared[n];
}

void CCrewManager::CreateInitialMembers()
{
    // Unlike CreateHuman, this puts each person in the free list and sends no network message.
    m_handOver.clear();
    m_delayed.clear();
    TakeSharedMeshes();
    for (const CREW_MEMBER& member : m_template.human) {
        // Taken before the man joins: his unset id must not count as worn.
        const int32_t nId = NextMemberId();
        auto* pHuman = new CHumanObject(member.type, this);
        pHuman->SetImmortal(m_bGodMode != 0);
        AttachChild(pHuman);
        m_free.push_back(pHuman);
        pHuman->SetHumanId(nId);
    }
}

// ---- members -----------------------------------------------------------------------------

CHumanObject* CCrewManager::CreateHuman(const StringA& sTypeName)
{
    // The id is drawn before the person becomes a child, as for the initial members. He is not put
    // in the free list: whoever asked for him decides what he does.
    const int32_t nId = NextMemberId();
    auto* pHuman = new CHumanObject(sTypeName, this);
    pHuman->SetImmortal(m_bGodMode != 0);
    AttachChild(pHuman);
    pHuman->SetHumanId(nId);
    pHuman->SetRunMode(m_bRunMode);
    if (auto* pGround = dynamic_cast<CGroundController*>(pHuman->GetGroundController()))
        pGround->SetRun(m_bRunMode);
    // Sent after the id is set, because the message carries it.
    SendCreateHuman(pHuman->GetHumanId(), !pHuman->IsPrivate());
    return pHuman;
}

CHumanObject* CCrewManager::CreateMemberOfKind(bool bOfficer)
{
    return CreateHuman(bOfficer ? m_template.officer_type : m_template.private_type);
}

int64_t CCrewManager::ReservedCount() const
{
    // Counts everyone, called up or not, so calling a person up leaves the total unchanged: one
    // count falls and the children grow by one. The result is rounded down: 2 officers, 3 privates
    // and 5 children at 25 percent give 2.5, so 2. The sum is 64-bit because two large counts
    // could overflow 32 bits.
    const int64_t nTotal = int64_t(m_nRemainOfficers) + GetChildCount() + m_nRemainPrivates;
    return int64_t(double(nTotal) * m_fReservePercent * 0.01);
}

CHumanObject* CCrewManager::CallUp(bool bOfficer)
{
    // An officer may come while officers and privates together exceed the reserve; a private only
    // while the privates alone exceed it. With 5 reserved, 3 officers and 4 privates left, 3 > 5 -
    // 4 frees an officer, but 4 > 5 fails for a private. A request for a private then yields an
    // officer, since the other kind is tried second.
    const int64_t nReserved = ReservedCount();
    const bool bOfficerFree = m_nRemainOfficers > 0 && m_nRemainOfficers > nReserved - m_nRemainPrivates;
    const bool bPrivateFree = m_nRemainPrivates > 0 && m_nRemainPrivates > nReserved;
    for (const bool bTryOfficer : {bOfficer, !bOfficer}) {
        if (bTryOfficer && bOfficerFree) {
            --m_nRemainOfficers;
            return CreateMemberOfKind(true);
        }
        if (!bTryOfficer && bPrivateFree) {
            --m_nRemainPrivates;
            return CreateMemberOfKind(false);
        }
    }
    return nullptr;
}

CHumanObject* CCrewManager::GetFreeMember(bool bOfficer, bool bCreate)
{
    // The test picks the wanted kind: an officer is wanted and the man is no private, or the
    // reverse. Whoever is returned has left the free list, so he cannot be handed out twice.
    for (auto it = m_free.begin(); it != m_free.end(); ++it)
        if ((*it)->IsPrivate() != bOfficer) {
            CHumanObject* pHuman = *it;
            m_free.erase(it);
            return pHuman;
        }
    if (!m_free.empty()) {
        CHumanObject* pHuman = m_free.front();
        m_free.erase(m_free.begin());
        return pHuman;
    }
    return bCreate ? CallUp(bOfficer) : nullptr;
}

CCrewManager* CCrewManager::GetGlobalCrewIfAny() noexcept { return s_pGlobalCrew; }

CCrewManager* CCrewManager::GetGlobalCrew()
{
    if (s_pGlobalCrew)
        return s_pGlobalCrew;
    // Without a scene root of the right type the crew is still made and kept, but has no parent to
    // update it.
    auto* pCrew = new CCrewManager(StringA(kGlobalTemplate));
    if (auto* pRoot = dynamic_cast<CAbstract3DObject*>(CurrentFrame().pRoot))
        pRoot->AttachChild(pCrew);
    pCrew->DetachAllHumans();
    s_pGlobalCrew = pCrew;
    return pCrew;
}

namespace {

// A person of the global crew is seen from afar: the whole body at every
// distance, in a box that a canopy or a fall does not leave.
void ShowAtAnyDistance(CHumanObject& human)
{
    human.SetHidden(false);
    human.SetMeshLod(1);
    human.LodThresholds().SetSize(0);
    human.SetBoundingRadius(10.0f);
    if (CHumanMesh* pMesh = human.GetMainMesh())
        pMesh->SetOwnBox(AABB{{-10.0f, -10.0f, -10.0f}, {10.0f, 10.0f, 10.0f}});
}

} // namespace

CHumanObject* CCrewManager::CreateParachutist(const StringA& sTypeName, const float3& vcPosition,
                                             const float3& vcDirection, const float3& vcVelocity)
{
    CHumanObject* pHuman = GetGlobalCrew()->CreateHuman(sTypeName);
    if (!pHuman)
        return nullptr;
    ShowAtAnyDistance(*pHuman);
    // A type whose air controller is of another class is still created and returned, but no jump
    // is started.
    if (auto* pAir = dynamic_cast<CAirController*>(pHuman->GetAirController()))
        pAir->StartParachuteJump(vcPosition, vcDirection, vcVelocity);
    return pHuman;
}

CHumanObject* CCrewManager::PlaceHuman(const StringA& sTypeName, const float3& vcOrigin, const float3& vcOffset)
{
    CHumanObject* pHuman = GetGlobalCrew()->CreateHuman(sTypeName);
    if (!pHuman)
        return nullptr;
    ShowAtAnyDistance(*pHuman);
    const float3 vcAt = vcOrigin + vcOffset;
    if (HUMAN_MOVER* pMover = pHuman->GetMover())
        pMover->m_vcPos = vcAt;
    // The choice depends on the offset alone, not on the final height: an origin at 3 with an
    // offset of -2 puts the man at 1 and starts him drifting. An offset of -0.5 makes him fall,
    // facing along z and without speed.
    if (vcOffset.y > -1.0f) {
        if (CHumanAIController* pAir = pHuman->GetAirController())
            pAir->JumpOut(vcAt, float3{0.0f, 0.0f, 1.0f}, float3{}, 0);
    } else if (auto* pDrift = dynamic_cast<CDriftController*>(pHuman->GetDriftController())) {
        float4x3 mx = float4x3::Identity();
        mx.SetTranslation(vcAt);
        pDrift->StartDrift(mx, float3{});
    }
    return pHuman;
}

CHumanObject* CCrewManager::CreateHumanAt(const StringA& sTypeName, const float3& vcPosition,
                                          const float3& vcDirection, const float3& vcVelocity)
{
    CHumanObject* pHuman = GetGlobalCrew()->CreateHuman(sTypeName);
    if (!pHuman)
        return nullptr;
    ShowAtAnyDistance(*pHuman);
    if (HUMAN_MOVER* pMover = pHuman->GetMover())
        pMover->m_vcPos = vcPosition;
    // Here the height itself decides, unlike in PlaceHuman: -0.5 starts a fall, -1 starts the
    // drift.
    if (vcPosition.y > -1.0f) {
        if (CHumanAIController* pAir = pHuman->GetAirController())
            pAir->JumpOut(vcPosition, vcDirection, vcVelocity, 0);
    } else if (auto* pDrift = dynamic_cast<CDriftController*>(pHuman->GetDriftController())) {
        // Only the horizontal part of the direction counts. Along z the angle is 0, along x it is
        // a quarter turn, and a purely vertical direction gives 0.
        const bool bFacing = vcDirection.x != 0.0f || vcDirection.z != 0.0f;
        pDrift->StartDrift(MakeYRotation(vcPosition, bFacing ? std::atan2(vcDirection.x, vcDirection.z) : 0.0f), float3{});
    }
    return pHuman;
}

// Only raises the flag that IsAbandoned reports; no person is moved.
void CCrewManager::DetachAllHumans() { m_bAbandoned = 1; }

void CCrewManager::SetRunMode(bool bRun)
{
    // The stored flag serves people created later by CreateHuman; the loop reaches those already
    // here.
    m_bRunMode = bRun ? 1 : 0;
    for (uint32_t i = 0; i < GetChildCount(); ++i)
        if (auto* pHuman = dynamic_cast<CHumanObject*>(GetChild(i)))
            if (auto* pGround = dynamic_cast<CGroundController*>(pHuman->GetGroundController()))
                pGround->SetRun(m_bRunMode);
}

void CCrewManager::MarkForRemoval(CHumanObject* pHuman)
{
    // The mark keeps a person from being queued twice, which would release him twice. The release
    // itself waits for FullUpdate, so this may be called while the children are being updated.
    if (!pHuman || pHuman->IsRemoved())
        return;
    pHuman->MarkRemoved();
    m_removal.push_back(pHuman);
}

void CCrewManager::HandOver(CHumanObject* pHuman)
{
    // Queued once at most; PassToGlobalCrew does the move during the next full update.
    if (pHuman && std::find(m_handOver.begin(), m_handOver.end(), pHuman) == m_handOver.end())
        m_handOver.push_back(pHuman);
}

void CCrewManager::OnMemberKilled(CHumanObject& human, const HUMAN_HIT* pHit)
{
    if (pHit)
        SendKill(human.GetHumanId(), *pHit);
    // The neighbours turn to look at the fallen man's head: the node his
    // head controller turns.
    CHumanMesh* pDeadMesh = human.GetMainMesh();
    const CHeadController* pDeadHead = human.GetHeadController();
    if (pDeadMesh && pDeadHead) {
        const float3 vcDead = human.GetPosition();
        for (uint32_t i = 0; i < GetChildCount(); ++i) {
            auto* pOther = dynamic_cast<CHumanObject*>(GetChild(i));
            if (!pOther || pOther == &human || !pOther->GetLookTargets() || !pOther->IsVisible())
                continue;
            // The distance limit is inclusive, so a witness exactly 5 away still looks, for 2
            // seconds.
            if (Length(pOther->GetPosition() - vcDead) <= kWitnessDistance)
                pOther->GetLookTargets()->PushBack(new CLookTarget(*pDeadMesh, pDeadHead->GetHeadBone(), kWitnessLookTime));
        }
    }
    // This class has no vessel and returns null, so casualties are counted only for a derived crew
    // that names one.
    if (CNavalObject* pVessel = GetCrewVessel())
        pVessel->CountCasualty(human.CasualtyRecord(), true);
}

// ---- the lists ---------------------------------------------------------------------------

void CCrewManager::Erase(std::vector<CHumanObject*>& list, CHumanObject* pHuman)
{
    list.erase(std::remove(list.begin(), list.end(), pHuman), list.end());
}

void CCrewManager::AdoptHuman(CHumanObject& human)
{
    // Someone who is already a child is left alone, so he is not attached a second time.
    if (human.GetParent() != this)
        AttachChild(&human);
}

void CCrewManager::AddFreeHuman(CHumanObject& human)
{
    if (std::find(m_free.begin(), m_free.end(), &human) == m_free.end())
        m_free.push_back(&human);
}

void CCrewManager::RemoveFromNode(int32_t nNode, CHumanObject& human)
{
    // Looked up with find, because indexing the map would add an empty entry for an unknown node.
    const auto it = m_occupancy.find(nNode);
    if (it != m_occupancy.end())
        it->second.erase(&human);
}

void CCrewManager::Unlist(CHumanObject& human)
{
    // For a person who is still alive: nodes, free list and delayed commands. His duty is not
    // touched here, so the callers follow up with ClearOrder.
    for (auto& [nNode, people] : m_occupancy)
        people.erase(&human);
    Erase(m_free, &human);
    std::erase_if(m_delayed, [&](const DelayedCommand& c) { return c.pHuman == &human; });
}

void CCrewManager::OnChildAppended(uint32_t dwIndex)
{
    // The pointer is bound now, so that ForgetHuman receives the address at release without having
    // to ask the person for anything.
    if (auto* pHuman = dynamic_cast<CHumanObject*>(GetChild(dwIndex)))
        pHuman->signalRelease.connect(sigc::bind(sigc::mem_fun(*this, &CCrewManager::ForgetHuman), pHuman));
}

void CCrewManager::ForgetHuman(CHumanObject* pHuman)
{
    for (auto& [nNode, people] : m_occupancy)
        people.erase(pHuman);
    Erase(m_free, pHuman);
    std::erase_if(m_delayed, [&](const DelayedCommand& c) { return c.pHuman == pHuman; });
    Erase(m_removal, pHuman);
    Erase(m_handOver, pHuman);
    // FullUpdate, PassToGlobalCrew or the delayed commands may be working through these two lists
    // right now. Entries are set to null instead of erased, so positions do not shift and the
    // loops can skip them.
    std::replace(m_batch.begin(), m_batch.end(), pHuman, static_cast<CHumanObject*>(nullptr));
    for (DelayedCommand& command : m_due)
        if (command.pHuman == pHuman)
            command.pHuman = nullptr;
    // The duty itself stays and merely becomes vacant.
    for (const std::unique_ptr<CrewDuty>& pDuty : m_duties)
        if (pDuty->m_pHuman == pHuman)
            pDuty->m_pHuman = nullptr;
}

const LIST<StringA>& CCrewManager::GetDeathSounds() const
{
    // Once a global crew exists its samples serve every crew; before that each crew uses its own.
    const CCrewManager* pGlobal = s_pGlobalCrew ? s_pGlobalCrew : this;
    return pGlobal->m_deathSamples;
}

const LIST<StringA>& CCrewManager::GetSplashSounds() const
{
    const CCrewManager* pGlobal = s_pGlobalCrew ? s_pGlobalCrew : this;
    return pGlobal->m_splashSamples;
}

// ---- the update --------------------------------------------------------------------------

bool CCrewManager::Update(const float4x3& mParentWorld)
{
    // A shown crew does everything on each call. A hidden one does a full pass every 2 seconds and
    // in between only updates its children, at most every half second: after a full pass at time
    // 10, duties, removals and hand-overs wait until 12.
    const float fNow = Now();
    m_mxWorld = mParentWorld;
    if (!m_bShown) {
        if (m_fNextFullUpdate > fNow) {
            if (m_fNextLightUpdate <= fNow) {
                m_fNextLightUpdate = fNow + kLightUpdatePeriod;
                UpdateChildren();
            }
            return true;
        }
        m_fNextFullUpdate = fNow + kFullUpdatePeriod;
    }
    // A next time beyond any real clock value is turned into -1, which means at once, so duties
    // are handed out in this very pass.
    if (m_fNextDistribution > 1e19f)
        m_fNextDistribution = -1.0f;
    if (m_fNextDistribution < 0.0f || fNow >= m_fNextDistribution) {
        m_fNextDistribution = fNow + kDistributionPeriod;
        DistributeDuties();
    }
    // The children go first, so anyone marked for removal or handed over during their update is
    // dealt with in the same call.
    UpdateChildren();
    FullUpdate();
    return true;
}

void CCrewManager::FullUpdate()
{
    // Each list is taken whole first: a release tells the crew, which drops
    // the person from its lists. The buffers only change hands.
    m_batch.clear();
    m_batch.swap(m_removal);
    for (size_t i = 0; i < m_batch.size(); ++i) {
        CHumanObject* pHuman = m_batch[i];
        if (!pHuman)
            continue;
        // Both steps need the whole person, so they come before Release. That call reaches
        // ForgetHuman, which sets his entry in the batch to null.
        Unlist(*pHuman);
        pHuman->ClearOrder(false);
        pHuman->Release();
    }
    // Removal comes first: a person on both lists is released there and ForgetHuman takes him off
    // the hand-over list, so he is not passed on afterwards.
    PassToGlobalCrew();
    RunDelayedCommands();
    ResolveCrowding();
}

void CCrewManager::PassToGlobalCrew()
{
    m_batch.clear();
    m_batch.swap(m_handOver);
    // The global crew is created only when there is someone to pass to it.
    CCrewManager* pGlobal = m_batch.empty() ? nullptr : GetGlobalCrew();
    for (size_t i = 0; i < m_batch.size(); ++i) {
        CHumanObject* pHuman = m_batch[i];
        if (!pHuman)
            continue;
        Unlist(*pHuman);
        pHuman->ClearOrder(false);
        // Within the global crew itself a person handed over only loses his order and list entries
        // and stays a child.
        if (pGlobal == this)
            continue;
        // He leaves the old parent before joining the new one, and his crew pointer follows. The
        // immediate update places him with the new crew's matrix instead of leaving him with the
        // old one until its next pass.
        DetachChild(pHuman);
        pGlobal->AttachChild(pHuman);
        pHuman->RebindCrew(pGlobal);
        pHuman->Update(pGlobal->GetWorldMatrixRelative());
    }
    m_batch.clear();
}

void CCrewManager::ResolveCrowding()
{
    // Both orders of a pair are visited, so each of two neighbours is asked to avoid the other.
    // Heights of 1.0 and 1.1 are close enough; 1.0 and 1.3 are not. The sets are walked directly,
    // so AvoidOthers must not take anyone off a node.
    for (auto& [nNode, people] : m_occupancy) {
        if (people.size() < 2)
            continue;
        for (CHumanObject* a : people)
            for (CHumanObject* b : people) {
                if (a == b || !a->GetMover() || !b->GetMover())
                    continue;
                if (std::fabs(a->GetMover()->m_vcPos.y - b->GetMover()->m_vcPos.y) >= kCrowdHeight)
                    continue;
                if (a->IsHidden() || b->IsHidden())
                    continue;
                if (CHumanAIController* pController = a->GetActiveController())
                    pController->AvoidOthers(b);
            }
    }
}
