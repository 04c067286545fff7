#pragma once
#include "config/BriefingData.h"
#include "app/MissionScript.h"
#include "app/MissionStatsRecorder.h"
#include "app/seams/IMission.h"
#include "config/PythonRef.h"
#include "core/List.h"
#include "core/RefClass.h"
#include "core/RefPtr.h"
#include "core/StringA.h"

#include <sigc++/sigc++.h>

#include <cstdint>
#include <memory>

class CAbstract3DObject;
class MissionResourceCache;

// One loaded mission: its script, briefing, resource cache and the scene
// objects its script made, which end with it. Created by CMission::Create,
// made current by the mission manager, stepped by the game client; main
// thread only, so its last reference is dropped there.
class CMission : public IMission {
public:
    static constexpr const char* kEmptyMission = "empty";

    // Loads the mission's script and briefing; a mission without script is
    // replaced by "empty". Null only when "empty" cannot be loaded either.
    static RefPtr<CMission> Create(const StringA& sName);

    // One frame of the script, with the mission's root bound.
    bool Think() override;
    // Hands this frame's messages of the player's binding blocks to the script.
    void ProcessScriptInput() override;
    // Runs the script once, when the mission is switched in.
    void RunScript() override { m_script.Run(); }
    bool SetUpFailed() const override { return m_script.RunFailed(); }
    bool HasThinkHook() const override { return m_script.HasThink(); }

    // The mission owns the object from now on (once per object).
    void GetObjectHandle(CAbstract3DObject* pObject);
    // Ends every owned object that still exists; kept as they are when the
    // mission has no root.
    void ReleaseTrackedObjects();

    void AttachRoot(ISceneRoot* pRoot);
    void DetachRoot();

    // Takes the start frame and time and fills the statistics header from
    // the briefing.
    void InitStatistics() { m_statistics.InitStatistics(m_briefing); }

    // A new placeholder for script references to ended engine objects,
    // released with the mission; null without a script bridge.
    _object* CreateReleasedObjectWarner();

    const StringA& GetName() const override { return m_sName; }
    int32_t GetKind() const override { return m_nKind; }
    void SetKind(int32_t nKind) override { m_nKind = nKind; }
    ISceneRoot* GetRoot() const override { return m_pRoot; }
    MissionResourceCache* GetResourceCache() const noexcept { return m_pResourceCache.get(); }
    CMissionScript& GetScript() noexcept { return m_script; }
    BriefingData& GetBriefing() noexcept { return m_briefing; }
    uint32_t GetTrackedObjectCount() const noexcept { return m_lstTracked.GetSize(); }
    MissionStatsRecorder& GetStatistics() noexcept { return m_statistics; }
    uint32_t GetStartFrame() const noexcept { return m_statistics.GetStartFrame(); }
    float GetStartTime() const noexcept { return m_statistics.GetStartTime(); }

private:
    // An owned scene object, emptied when the object is destroyed.
    class TrackedObject : public sigc::trackable {
    public:
        explicit TrackedObject(CAbstract3DObject* pObject);
        ~TrackedObject();
        TrackedObject(const TrackedObject&) = delete;
        TrackedObject& operator=(const TrackedObject&) = delete;
        CAbstract3DObject* Get() const noexcept { return m_pObject; }

    private:
        void OnRelease() noexcept;
        CAbstract3DObject* m_pObject;
        sigc::connection m_connection;
    };

    explicit CMission(const StringA& sName);
    ~CMission() override;
    void BindRootAsCurrent(bool bMoveCamera) const;
    void ReleaseTrackedObject(CAbstract3DObject* pObject);

    LIST<PythonRef> m_lstScriptObjects;
    MissionStatsRecorder m_statistics;   // with its own lock for vessel changes
    int32_t m_nKind = Ordinary;
    std::unique_ptr<MissionResourceCache> m_pResourceCache;
    StringA m_sName;
    CMissionScript m_script;
    BriefingData m_briefing;
    ISceneRoot* m_pRoot = nullptr;
    LIST<std::unique_ptr<TrackedObject>> m_lstTracked;
};
