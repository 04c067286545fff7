#pragma once
#include "config/BriefingData.h"
#include "config/CampainsDesc.h"
#include "app/Mission.h"
#include "core/List.h"
#include "core/RefPtr.h"
#include "core/StringA.h"
#include "core/XmlDocumentCache.h"

#include <sigc++/sigc++.h>

#include <mutex>


// The one holder of the current mission, the scene root of the current
// scene, the campaign description and the briefing cache. While a mission
// is current, XML documents are shared through its resource cache (files
// of the user folder excepted: they are re-read after every save).
class CMissionManager : public sigc::trackable {
public:
    static constexpr const char* kSceneRootName = "CURRENT_SCENE";

    // The instance, created on first use.
    static CMissionManager& Instance();
    // The instance when it exists; never creates it.
    static CMissionManager* PeekInstance() noexcept;
    static void DestroyInstance();

    CMissionManager(const CMissionManager&) = delete;
    CMissionManager& operator=(const CMissionManager&) = delete;

    // The current mission with a reference added; null when none.
    RefPtr<CMission> GetMission() const { return m_pMission; }
    bool HasMission() const noexcept { return static_cast<bool>(m_pMission); }
    // Makes a mission current: input blocks re-registered, statistics
    // started, the scene root bound. A null mission is refused (level 5).
    bool SetMission(const RefPtr<CMission>& pMission);
    // Drops the current mission, makes sure a scene root exists and emits
    // signalReleaseCurrentMission (also when no mission was current).
    void ReleaseCurrentMission();
    // The mission a switch should make current: the named one, else
    // "empty", else the menu holder; null (after a level-5 line) when none
    // loads, and the caller ends the game.
    RefPtr<CMission> CreateMissionForSwitch(const StringA& sName);

    // The briefing of a mission: from the cache (campaign missions are
    // named "<folder>/<file>"), else read from "/MISSIONS/<name>.xml" and
    // cached; null when there is no such file.
    const BriefingData* LoadBriefing(const StringA& sName);
    // Appends a copy unless the cache holds the same mission already.
    void AddBriefing(const BriefingData& briefing);
    // Caches the localised briefings of one side's missions with their
    // campaign fields (the campaign menu does this when a side is chosen).
    void PrepareSideBriefings(const CampainsDesc::Episod& episode, const CampainsDesc::Episod::Side& side);

    ISceneRoot* CreateSceneRoot();
    void DestroySceneRoot(ISceneRoot* pRoot);
    ISceneRoot* GetSceneRoot() const noexcept { return m_pSceneRoot; }
    // Used by a mission that destroyed the manager's root itself.
    void ForgetSceneRoot() noexcept { m_pSceneRoot = nullptr; }
    // Set while a scene root and its mission's objects are torn down.
    bool IsUnloading() const noexcept { return m_bUnloading; }

    LIST<BriefingData>& GetBriefings() noexcept { return m_lstBriefings; }
    CampainsDesc& GetCampaign() noexcept { return m_campaign; }
    LIST<CampainsDesc::Episod>& GetEpisodes() noexcept { return m_campaign.m_lstEpisode; }

    sigc::signal<void()> signalReleaseCurrentMission;

private:
    // Documents come from the current mission's cache.
    class XmlCache final : public IXmlDocumentCache {
    public:
        explicit XmlCache(CMissionManager& manager) : m_manager(manager) {}
        bool FindDocument(const StringA& sName, bool bSearch, XmlCacheEntry& entry) override;

    private:
        CMissionManager& m_manager;
    };

    CMissionManager();
    ~CMissionManager();
    const BriefingData* FindBriefing(const StringA& sName) const;

    std::recursive_mutex m_briefingLock;
    LIST<BriefingData> m_lstBriefings;
    CampainsDesc m_campaign;
    ISceneRoot* m_pSceneRoot = nullptr;
    bool m_bUnloading = false;
    RefPtr<CMission> m_pMission;
    XmlCache m_xmlCache{*this};
};

// The process-wide manager (created on first use).
CMissionManager* getMissionManager();
// Destroys the manager; the game client does this at shut-down.
void DestroyMissionManager();
