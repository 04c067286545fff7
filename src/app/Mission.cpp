/*
 * Runs one mission from loading to teardown. Create loads the script and copies in a briefing; the
 * client then calls Think and ProcessScriptInput, which bind the mission's root before any script
 * code runs. Objects passed to GetObjectHandle are held in entries that empty themselves when the
 * scene graph reports the object's end. The link between mission and root is kept on both sides,
 * in m_pRoot and in the graph, and AttachRoot and DetachRoot change the two together. The
 * destructor depends on that link to decide whether the root is its own to destroy.
 */
#include "app/Mission.h"

#include "app/MissionInput.h"
#include "app/MissionManager.h"
#include "app/MissionResourceCache.h"
#include "app/MissionSceneGraph.h"
#include "app/MissionServices.h"
#include "app/seams/ClientSeams.h"
#include "config/ExplosionSignal.h"
#include "config/FMIDeflection.h"
#include "config/FMIKey.h"
#include "config/ForumReader.h"
#include "config/InputSettings.h"
#include "core/Logger.h"
#include "crew/HumanCarrySet.h"

namespace {

constexpr const char* kMissionLog = "GAMERELEASE\\Mission";

} // namespace

// ---- Tracked objects -------------------------------------------------------

CMission::TrackedObject::TrackedObject(CAbstract3DObject* pObject) : m_pObject(pObject) {
    // The slot holds this entry's address, so an entry must not move once made; the list therefore
    // stores entries through unique_ptr.
    IMissionSceneGraph* pGraph = GetMissionSceneGraph();
    if (pObject && pGraph)
        m_connection = pGraph->TrackRelease(pObject, sigc::mem_fun(*this, &TrackedObject::OnRelease));
}

CMission::TrackedObject::~TrackedObject() {
    m_connection.disconnect();
}

// Runs while the object is ending, so the pointer is only cleared, not used. From then on Get
// returns null and ReleaseTrackedObjects passes over the entry.
void CMission::TrackedObject::OnRelease() noexcept {
    m_connection.disconnect();
    m_pObject = nullptr;
}

// ---- Life ------------------------------------------------------------------

CMission::CMission(const StringA& sName) : m_pResourceCache(std::make_unique<MissionResourceCache>()), m_sName(sName) {}

CMission::~CMission() {
    // From here GetResourceCache returns null, and the manager's FindDocument answers false for a
    // mission without a cache.
    m_pResourceCache.reset();
    // Must come before the root is detached: without m_pRoot the list is merely cleared and the
    // objects stay.
    ReleaseTrackedObjects();
    // Copied because both branches below end in DetachRoot, which nulls m_pRoot, while the root's
    // address is still needed afterwards.
    ISceneRoot* pRoot = m_pRoot;
    IMissionSceneGraph* pGraph = GetMissionSceneGraph();
    CMissionManager* pManager = CMissionManager::PeekInstance();
    if (pRoot && pGraph && pGraph->GetRootMission(pRoot) == this) {
        if (pManager) {
            // This calls back into the mission: ReleaseTrackedObjects finds an empty list by now,
            // and DetachRoot unlinks the root before the graph destroys it.
            pManager->DestroySceneRoot(pRoot);
        } else {
            DetachRoot();
            pGraph->DestroyRoot(pRoot);
        }
    }
    // Compares addresses only, as the root may be gone already. DestroySceneRoot clears the
    // manager's pointer itself, so this matters when that call was not made.
    if (pManager && pRoot && pManager->GetSceneRoot() == pRoot)
        pManager->ForgetSceneRoot();
    m_lstScriptObjects.Clear();
    GetMissionServices().signalClearScriptConnections.emit();
    // Cameras that outlive the mission no longer react to explosions.
    DisconnectExplosionSlots();
    // The people's capsules went with the scene; the physics steps no longer
    // carry any.
    CarrySet::Destroy();
}

RefPtr<CMission> CMission::Create(const StringA& sName) {
    RefPtr<CMission> pMission(new CMission(sName));
    if (pMission->m_script.Load(sName)) {
        // The pointer leads into the manager's cache, so the mission takes its own copy. Without a
        // briefing file the default one stays.
        if (const BriefingData* pBriefing = getMissionManager()->LoadBriefing(sName))
            pMission->m_briefing = *pBriefing;
        return pMission;
    }
    Logger& log = Logger::Instance();
    if (log.IsEnabled(Logger::Error))
        log.Log(Logger::Error, kMissionLog, __LINE__, "Unable to load mission script: '%s'. Load 'empty' mission.",
                sName.c_str());
    // Ends the failed mission before its replacement is made. Its destructor clears script
    // connections and the carry set, which are shared, so running it later would hit the new
    // mission's.
    pMission.Reset();
    // Stops the recursion: a failed "m1" calls Create("empty"), and if that fails too the result
    // is null instead of another attempt.
    if (sName == kEmptyMission) {
        if (log.IsEnabled(Logger::Critical))
            log.Log(Logger::Critical, kMissionLog, __LINE__, "Can't load empty mission.");
        return nullptr;
    }
    return Create(kEmptyMission);
}

// ---- Frame -----------------------------------------------------------------

void CMission::BindRootAsCurrent(bool bMoveCamera) const {
    IMissionSceneGraph* pGraph = GetMissionSceneGraph();
    if (pGraph && m_pRoot)
        pGraph->BindRoot(m_pRoot, bMoveCamera);
}

// Returns true with or without a think hook, so the result does not tell whether script code ran.
bool CMission::Think() {
    if (!m_script.HasThink())
        return true;
    BindRootAsCurrent(true);
    m_script.Think();
    return true;
}

void CMission::ProcessScriptInput() {
    if (!m_script.HasProcessInput())
        return;
    BindRootAsCurrent(true);
    IMissionInput& input = GetMissionInput();
    // By index: a script may reload the bindings while its input is read.
    for (size_t i = 0; i < input.GetLoadedBlockNames().size(); ++i) {
        const INPUT_BLOCK* pBlock = input.FindBlock(input.GetLoadedBlockNames()[i]);
        if (!pBlock)
            continue;
        // The channel is all that is taken from the block; pBlock is not touched again once script
        // code runs.
        ForumReader reader(pBlock->m_dwChannel);
        ForumKind kind = nullptr;
        CForumMessage* pMessage = nullptr;
        while (reader.Next(kind, pMessage)) {
            // The kind decides which type the message is cast to, so it must be tested before the
            // cast.
            if (kind == FCOM_INPUT_KEY) {
                const auto* pKey = static_cast<const CFMIKey*>(pMessage);
                // The script sees presses and releases alike, and before the client does. A fire
                // key with state 0 reaches the script but does not ask for a respawn.
                m_script.ProcessKey(pKey->m_dwCode, pKey->m_nState);
                // The fire click also answers a network game's respawn prompt.
                if (pKey->m_dwCode == InputSettings::IUK_WEAPON_FIRE && pKey->m_nState != 0)
                    ClientSeams::Network().RespawnOnClick();
                else if (pKey->m_dwCode == InputSettings::IUK_SYS_ESCAPE && pKey->m_nState != 0)
                    ClientSeams::Network().OpenGameMenu();
            } else if (kind == FCOM_INPUT_DEFLECTION) {
                const auto* pAxis = static_cast<const CFMIDeflection*>(pMessage);
                m_script.ProcessDeflection(pAxis->m_dwCommand, pAxis->m_fValue, pAxis->m_fDelta);
            }
        }
    }
}

// ---- Owned scene objects ---------------------------------------------------

void CMission::GetObjectHandle(CAbstract3DObject* pObject) {
    if (!pObject)
        return;
    // Emptied entries hold null and cannot match, so a new object at a reused address gets an
    // entry of its own.
    for (const auto& pTracked : m_lstTracked)
        if (pTracked->Get() == pObject)
            return;
    m_lstTracked.AddTail(std::make_unique<TrackedObject>(pObject));
}

void CMission::ReleaseTrackedObjects() {
    IMissionSceneGraph* pGraph = GetMissionSceneGraph();
    if (m_pRoot && pGraph) {
        // Releasing one object may end others (its children): each entry is
        // read only when its turn comes.
        for (auto it = m_lstTracked.begin(); it != m_lstTracked.end(); ++it)
            if (CAbstract3DObject* pObject = (*it)->Get())
                ReleaseTrackedObject(pObject);
    }
    m_lstTracked.Clear();
}

// Needs a scene graph, which the caller has checked. A parentless object directly under this
// mission's root is detached from it; one with a parent, or outside this root, goes through
// ReleaseObject.
void CMission::ReleaseTrackedObject(CAbstract3DObject* pObject) {
    IMissionSceneGraph& graph = *GetMissionSceneGraph();
    if (!graph.GetParent(pObject) && graph.IsRootChild(m_pRoot, pObject))
        graph.DetachFromRoot(m_pRoot, pObject);
    else
        graph.ReleaseObject(pObject);
}

// ---- Root ------------------------------------------------------------------

void CMission::AttachRoot(ISceneRoot* pRoot) {
    if (m_pRoot == pRoot)
        return;
    DetachRoot();
    m_pRoot = pRoot;
    IMissionSceneGraph* pGraph = GetMissionSceneGraph();
    if (!pRoot || !pGraph)
        return;
    CMission* pOther = pGraph->GetRootMission(pRoot);
    // The previous holder loses its pointer, so its destructor will not destroy a root that now
    // belongs to this mission.
    if (pOther && pOther != this)
        pOther->m_pRoot = nullptr;
    pGraph->SetRootMission(pRoot, this);
}

void CMission::DetachRoot() {
    if (!m_pRoot)
        return;
    IMissionSceneGraph* pGraph = GetMissionSceneGraph();
    // The graph's entry is cleared only while it still names this mission; a root taken over by
    // another keeps its new owner.
    if (pGraph && pGraph->GetRootMission(m_pRoot) == this)
        pGraph->SetRootMission(m_pRoot, nullptr);
    m_pRoot = nullptr;
}

// ---- Script objects -----------------------------------------

_object* CMission::CreateReleasedObjectWarner() {
    MissionServices& services = GetMissionServices();
    if (!services.pfnCreateReleasedObjectWarner)
        return nullptr;
    PythonRef warner = PythonRef::Steal(services.pfnCreateReleasedObjectWarner());
    if (!warner)
        return nullptr;
    // The list entry keeps the reference until the destructor clears m_lstScriptObjects, so the
    // returned pointer is good only as long as the mission.
    return m_lstScriptObjects.AddTail(warner)->value.Get();
}
