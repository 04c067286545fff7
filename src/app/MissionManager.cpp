/*
 * Holds the current mission and the scene root it runs in, and keeps both valid across switches.
 * SetMission hands the root from the old mission to the new one, while ReleaseCurrentMission lets
 * the mission take the root down with it and then makes a fresh one. Briefings are cached under a
 * recursive lock, since loading one also adds one. The XML cache registered by the constructor
 * forwards lookups to the current mission's resource cache.
 */
#include "app/MissionManager.h"

#include "app/MissionInput.h"
#include "app/MissionResourceCache.h"
#include "app/MissionSceneGraph.h"
#include "config/StartParameters.h"
#include "core/FileSystem.h"
#include "core/Logger.h"
#include "core/RecursiveSpinLock.h"
#include "core/SpinLockGuard.h"
#include "core/XmlDocument.h"
#include "platform/os/PathResolver.h"

#include <atomic>

namespace {

constexpr const char* kMissionManagerLog = "GAMERELEASE\\MissionManager";

std::atomic<CMissionManager*> s_pInstance{nullptr};

RecursiveSpinLock& InstanceLock() {
    static RecursiveSpinLock s_lock;
    return s_lock;
}

char FoldPathChar(char c) {
    if (c == '/')
        return '\\';
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

// Whether the path lies in the user folder (profiles, bindings, settings).
bool IsUserFile(const StringA& sPath) {
    const StringA sUser = GetUserFolderPath();
    // An empty user folder would otherwise be a prefix of every path; the length test also keeps
    // the index below inside sPath.
    if (sUser.IsEmpty() || sPath.GetLength() < sUser.GetLength())
        return false;
    for (uint32_t i = 0; i < sUser.GetLength(); ++i)
        if (FoldPathChar(sPath[i]) != FoldPathChar(sUser[i]))
            return false;
    return true;
}

void LogCritical(int nLine, const char* pszFormat, const char* pszName) {
    Logger& log = Logger::Instance();
    if (log.IsEnabled(Logger::Critical))
        log.Log(Logger::Critical, kMissionManagerLog, nLine, pszFormat, pszName);
}

} // namespace

// ---- Instance --------------------------------------------------------------

CMissionManager& CMissionManager::Instance() {
    if (CMissionManager* pManager = s_pInstance.load(std::memory_order_acquire))
        return *pManager;
    // Two threads may both have seen null above, so the pointer is tested again under the lock and
    // only the first creates the manager.
    SpinLockGuard guard(InstanceLock());
    if (!s_pInstance.load(std::memory_order_relaxed))
        s_pInstance.store(new CMissionManager(), std::memory_order_release);
    return *s_pInstance.load(std::memory_order_relaxed);
}

CMissionManager* CMissionManager::PeekInstance() noexcept {
    return s_pInstance.load(std::memory_order_acquire);
}

void CMissionManager::DestroyInstance() {
    SpinLockGuard guard(InstanceLock());
    // The pointer is cleared after the delete, not before: the destructor drops the mission, whose
    // own destructor peeks at the manager to destroy the root.
    delete s_pInstance.load(std::memory_order_relaxed);
    s_pInstance.store(nullptr, std::memory_order_release);
}

CMissionManager* getMissionManager() {
    return &CMissionManager::Instance();
}

void DestroyMissionManager() {
    CMissionManager::DestroyInstance();
}

CMissionManager::CMissionManager() {
    // Until a mission is set, FindDocument answers false, so registering this early is harmless to
    // documents read before then.
    XmlDocument::SetDocumentCache(&m_xmlCache);
    CreateSceneRoot();
}

CMissionManager::~CMissionManager() {
    // Unregistered first, so that documents read while the mission ends no longer come to this
    // manager.
    XmlDocument::SetDocumentCache(nullptr);
    m_pMission.Reset();
    // A root no mission holds would outlive every owner.
    IMissionSceneGraph* pGraph = GetMissionSceneGraph();
    // A root that still names a mission is left alone: someone else holds that mission, and its
    // destructor will destroy the root.
    if (m_pSceneRoot && pGraph && !pGraph->GetRootMission(m_pSceneRoot))
        DestroySceneRoot(m_pSceneRoot);
}

namespace {

// Raises the manager's unloading flag while a mission's objects end.
class UnloadingScope {
public:
    // Restores the earlier value rather than false because scopes nest: ReleaseCurrentMission
    // raises the flag, the mission's destructor enters DestroySceneRoot, which raises it again,
    // and the flag must stay up when the inner scope ends.
    explicit UnloadingScope(bool& bFlag) : m_bFlag(bFlag), m_bWas(bFlag) { m_bFlag = true; }
    ~UnloadingScope() { m_bFlag = m_bWas; }
    UnloadingScope(const UnloadingScope&) = delete;
    UnloadingScope& operator=(const UnloadingScope&) = delete;

private:
    bool& m_bFlag;
    bool m_bWas;
};

} // namespace

// ---- Current mission -------------------------------------------------------

bool CMissionManager::SetMission(const RefPtr<CMission>& pMission) {
    if (!pMission) {
        LogCritical(__LINE__, "%s", "No mission to make current.");
        return false;
    }
    if (m_pMission) {
        DetachMissionInputBlocks();
        // The old mission must give up the root before its reference is dropped below; otherwise
        // its destructor would destroy the root that the new mission is about to take.
        m_pMission->DetachRoot();
    }
    m_pMission = pMission;
    AttachMissionInputBlocks();
    m_pMission->InitStatistics();
    // Vessels report to the current mission's statistics.
    IMissionStatsSink::SetCurrent(&m_pMission->GetStatistics());
    // A mission that brings its own root keeps it.
    if (!m_pMission->GetRoot())
        m_pMission->AttachRoot(m_pSceneRoot);
    return true;
}

void CMissionManager::ReleaseCurrentMission() {
    if (m_pMission) {
        // The sink points into the mission, so it is cleared before the mission can go, but only
        // if it is this mission's.
        if (IMissionStatsSink::GetCurrent() == &m_pMission->GetStatistics())
            IMissionStatsSink::SetCurrent(nullptr);
        {
            const UnloadingScope unloading(m_bUnloading);
            // If this was the last reference, the mission's destructor destroys its root and
            // m_pSceneRoot becomes null when it was the same one. If someone else still holds the
            // mission, the root stays and no new one is made.
            m_pMission.Reset();
        }
        if (!m_pSceneRoot)
            CreateSceneRoot();
    }
    signalReleaseCurrentMission.emit();
}

RefPtr<CMission> CMissionManager::CreateMissionForSwitch(const StringA& sName) {
    RefPtr<CMission> pMission = CMission::Create(sName);
    if (pMission)
        return pMission;
    const INITIAL_PARAMS* pParams = GetLoadedStartParameters();
    const StringA sMenu = pParams ? pParams->menu_mission_holder : StringA("menu");
    // Create has already tried "empty", so a menu holder equal to that or to sName has just failed
    // and is not tried again. For "m1" without start parameters the order is "m1", "empty",
    // "menu", then "empty" once more from within Create.
    if (!sMenu.IsEmpty() && !(sMenu == sName) && !(sMenu == CMission::kEmptyMission)) {
        LogCritical(__LINE__, "Mission '%s' cannot be loaded; returning to the menu.", sName.c_str());
        pMission = CMission::Create(sMenu);
    }
    if (!pMission)
        LogCritical(__LINE__, "No mission can be loaded after '%s'; the game ends.", sName.c_str());
    return pMission;
}

// ---- Briefings -------------------------------------------------------------

const BriefingData* CMissionManager::FindBriefing(const StringA& sName) const {
    for (const BriefingData& briefing : m_lstBriefings) {
        // Folder "ep1" and file "m3" answer to "ep1/m3". A briefing read from disk is also found
        // by the exact name it was requested under.
        if (briefing.m_sEpisodeFolder + "/" + briefing.m_sMissionFileName == sName)
            return &briefing;
        if (!briefing.m_sLoadedFor.IsEmpty() && briefing.m_sLoadedFor == sName)
            return &briefing;
    }
    return nullptr;
}

const BriefingData* CMissionManager::LoadBriefing(const StringA& sName) {
    std::lock_guard lock(m_briefingLock);
    if (const BriefingData* pCached = FindBriefing(sName))
        return pCached;
    const StringA sPath = CFileSystem::Instance().FindFile("/MISSIONS/" + sName + ".xml", true);
    if (!os::PathExists(sPath.View()))
        return nullptr;
    BriefingData briefing;
    {
        XmlDocument doc(sPath, false);
        briefing.LoadXml(doc);
    }
    // Set before adding, because the lookup after it may have no other way to recognise this
    // entry.
    briefing.m_sLoadedFor = sName;
    AddBriefing(briefing);
    // Looked up again so that the caller gets the cached copy's address and not that of the local.
    return FindBriefing(sName);
}

void CMissionManager::AddBriefing(const BriefingData& briefing) {
    // LoadBriefing already holds this lock when it calls here, so the mutex has to be recursive.
    std::lock_guard lock(m_briefingLock);
    // Both tests are needed: the same mission requested under another name gets its own entry, or
    // LoadBriefing would not find what it just added.
    for (const BriefingData& cached : m_lstBriefings)
        if (cached.IsSameMission(briefing) && cached.m_sLoadedFor == briefing.m_sLoadedFor)
            return;
    m_lstBriefings.AddTail(briefing);
}

void CMissionManager::PrepareSideBriefings(const CampainsDesc::Episod& episode,
                                           const CampainsDesc::Episod::Side& side) {
    for (const CampainsDesc::Episod::Side::Mission& mission : side.m_lstMission) {
        BriefingData briefing;
        // A mission whose briefing cannot be read is left out of the cache.
        if (CampainsDesc::ReadBriefing(episode, side, mission, briefing))
            AddBriefing(briefing);
    }
}

// ---- Scene root ------------------------------------------------------------

ISceneRoot* CMissionManager::CreateSceneRoot() {
    IMissionSceneGraph* pGraph = GetMissionSceneGraph();
    // Overwrites the pointer without destroying an earlier root, so call it only when none is
    // held. The result is null without a scene graph.
    m_pSceneRoot = pGraph ? pGraph->CreateRoot(kSceneRootName) : nullptr;
    return m_pSceneRoot;
}

void CMissionManager::DestroySceneRoot(ISceneRoot* pRoot) {
    IMissionSceneGraph* pGraph = GetMissionSceneGraph();
    if (!pRoot || !pGraph)
        return;
    pGraph->BindRoot(pRoot, false);
    const UnloadingScope unloading(m_bUnloading);
    if (CMission* pMission = pGraph->GetRootMission(pRoot)) {
        // Objects must go before the detach, since a mission without a root only forgets them.
        pMission->ReleaseTrackedObjects();
        pMission->DetachRoot();
    }
    pGraph->DestroyRoot(pRoot);
    if (m_pSceneRoot == pRoot)
        m_pSceneRoot = nullptr;
}

// ---- Shared documents ------------------------------------------------------

bool CMissionManager::XmlCache::FindDocument(const StringA& sName, bool bSearch, XmlCacheEntry& entry) {
    CMission* pMission = m_manager.m_pMission.Get();
    if (!pMission || !pMission->GetResourceCache())
        return false;
    const StringA sPath = bSearch ? CFileSystem::Instance().FindFile(sName, true) : sName;
    // The test uses the resolved path, because a searched name alone need not show that the file
    // lies in the user folder.
    if (IsUserFile(sPath))
        return false;
    // The cache is asked with the original name and search flag; the path resolved above only
    // stands in when it returns an empty key.
    auto [sKey, pDocument] = pMission->GetResourceCache()->GetXml(sName, bSearch, &entry.sFault);
    entry.sPath = sKey.IsEmpty() ? sPath : sKey;
    entry.pDocument = pDocument;
    return true;
}
