#pragma once
#include "app/MissionSceneGraph.h"
#include "environment/EnvironmentServices.h"
#include "world/WorldServices.h"

// The scene roots and world objects as missions reach them, over the game
// object model; the start-up registers it.
class RootSceneGraph final : public IMissionSceneGraph {
public:
    ISceneRoot* CreateRoot(const char* pszName) override;
    void DestroyRoot(ISceneRoot* pRoot) override;
    void BindRoot(ISceneRoot* pRoot, bool bMoveCamera) override;
    CMission* GetRootMission(ISceneRoot* pRoot) override;
    void SetRootMission(ISceneRoot* pRoot, CMission* pMission) override;
    sigc::connection TrackRelease(CAbstract3DObject* pObject, sigc::slot<void()> slot) override;
    CAbstract3DObject* GetParent(CAbstract3DObject* pObject) override;
    bool IsRootChild(ISceneRoot* pRoot, CAbstract3DObject* pObject) override;
    void DetachFromRoot(ISceneRoot* pRoot, CAbstract3DObject* pObject) override;
    void ReleaseObject(CAbstract3DObject* pObject) override;
};

// What the object model needs of the game client: the client's binding of
// the current values, its network state, and the sound system.
class ClientWorldServices final : public WorldServices {
public:
    void MakeCurrent(CRootObject& root) override;
    // Binds for the queued draws: the camera keeps its origin.
    void MakeCurrentForDraw(CRootObject& root) override;
    bool IsNetworkGame() const override;
    // The running game mode decides between two vessels.
    bool DecideEnemies(const CAbstractInteractiveObject* pA, const CAbstractInteractiveObject* pB,
                       bool& bEnemies) const override;
    CAbstractInteractiveObject* GetPlayerUnit() const override;
    void SetSoundTimeScale(float fScale) override;
    void PlayInterfaceSound(CMission* pMission, const char* pszPath) override;
    // A mission owns its own timers.
    void* GetTimerOwner(CMission* pMission) override { return pMission; }
    void ShowLoadingStage(const StringA& sText) override;
    void TrackMissionObject(CAbstract3DObject* pObject) override;
    void RunMissionScriptLine(const char* pszLine) override;
    ICamera* CreateReflectCamera(uint32_t dwGroup, const RenderTargetSet& targets, ICamera* pSource) override;
    // A camera the client no longer lists (the client went first) is only forgotten.
    void DestroyCamera(ICamera*& pCamera) override;
};

// What the environment needs of the client: the loading screen's stage text,
// the in-game screen's view and the client's post-effect state.
class ClientEnvironmentServices final : public EnvironmentServices {
public:
    void ShowLoadingStage(const StringA& sText) override;
    bool IsTacticView() const override;
    bool IsRainHeard() const override;
    void SetPostEffectState(int nState) override { m_nPostEffectState = nState; }
    int GetPostEffectState() const noexcept { return m_nPostEffectState; }

private:
    int m_nPostEffectState = 0;
};
