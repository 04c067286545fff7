/*
 * Answers the in-game screens' questions about the running game and carries out their requests by
 * passing each to the client, the mission manager, the mission's script or the network mode.
 * Nothing is cached here: the source is looked up again on each call, so a mission that has ended
 * shows up as false, null or default figures. The script calls and the mission figures go through
 * mission().
 */
#include "app/ScreensClientSeam.h"

#include "app/GameClient.h"
#include "app/Mission.h"
#include "app/MissionManager.h"
#include "app/MissionServices.h"
#include "app/seams/ClientSeams.h"
#include "app/seams/NetworkSeam.h"
#include "config/FrameValues.h"
#include "config/ISceneRoot.h"
#include "naval/CSubmarine.h"
#include "net/CommonNetMode.h"
#include "net/NetSystem.h"
#include "script/PythonWrapperMap.h"

void ScreensClientSeam::requestPause(bool bPause)
{
    ISceneRoot* pRoot = m_client.GetMissionRoot();
    // Without a scene root the request is dropped; it is not remembered for a later root.
    if (!pRoot)
        return;
    if (bPause)
        pRoot->Pause();
    else
        pRoot->Resume();
}

bool ScreensClientSeam::isPaused() const
{
    const ISceneRoot* pRoot = m_client.GetMissionRoot();
    return pRoot && pRoot->Clock().bPaused;
}

StringA ScreensClientSeam::currentMissionName() const
{
    return m_client.GetCurrentMissionName();
}

bool ScreensClientSeam::loadBriefing(const StringA& name, BriefingData& briefing) const
{
    CMissionManager* pManager = CMissionManager::PeekInstance();
    const BriefingData* pBriefing = pManager ? pManager->LoadBriefing(name) : nullptr;
    if (!pBriefing)
        return false;
    // The caller gets its own copy; on failure its briefing is left untouched.
    briefing = *pBriefing;
    return true;
}

bool ScreensClientSeam::currentMissionStats(CMissionAggregatedStats& stats) const
{
    const CMissionManager* pManager = CMissionManager::PeekInstance();
    // The reference keeps the mission, and with it the recorder, alive until the copy is done.
    const RefPtr<CMission> pMission = pManager ? pManager->GetMission() : RefPtr<CMission>();
    if (!pMission)
        return false;
    MissionStatsRecorder& recorder = pMission->GetStatistics();
    // Held across the copy so that the figures belong together. Declared after pMission, the lock
    // is released before the mission reference.
    const std::lock_guard lock(recorder.GetLock());
    stats = recorder.GetStatistics();
    return true;
}

void ScreensClientSeam::restartMission()
{
    m_client.RestartCurrentMission();
}

bool ScreensClientSeam::isNetworkGame() const
{
    return ClientSeams::Network().IsNetworkGame();
}

Gui::ScreensHost::MissionFigures ScreensClientSeam::missionFigures() const
{
    Gui::ScreensHost::MissionFigures figures;
    const FrameRateStats& rate = m_client.GetFrameRate();
    figures.fps = rate.GetCurrent();
    figures.maxFps = rate.GetMaximum();
    figures.minFps = rate.GetMinimum();
    // The frame rates are filled in even without a mission; the two mission fields then keep their
    // defaults.
    if (const CMission* pMission = mission()) {
        figures.missionSeconds = CurrentFrame().fGameTime - pMission->GetStartTime();
        const auto pfnFrameCount = GetMissionServices().pfnFrameCount;
        const uint32_t dwFrames = pfnFrameCount ? pfnFrameCount() : 0;
        // Frames since the mission began: at frame 1500 with start frame 1200 this gives 300.
        figures.missionFrames = int32_t(dwFrames - pMission->GetStartFrame());
    }
    return figures;
}

bool ScreensClientSeam::isMissionUnloading() const
{
    const CMissionManager* pManager = CMissionManager::PeekInstance();
    return pManager && pManager->IsUnloading();
}

CMission* ScreensClientSeam::mission() const
{
    // Null both without a mission and for one of another type. The raw pointer holds no reference,
    // so callers use it at once and do not store it.
    return dynamic_cast<CMission*>(m_client.GetMission().Get());
}

bool ScreensClientSeam::runInMissionNamespace(const StringA& text)
{
    CMission* pMission = mission();
    return pMission && CCommonScript::RunString(text, pMission->GetScript());
}

void ScreensClientSeam::setMissionVariable(const StringA& name, CAbstract3DObject* pObject)
{
    CMission* pMission = mission();
    if (!pMission)
        return;
    namespace bp = boost::python;
    // A default bp::object is None, so a null or non-naval object sets the variable to None.
    bp::object value;
    if (auto* pSubmarine = dynamic_cast<CSubmarine*>(pObject))
        value = PythonWrapperMap::Instance().Get(pSubmarine);
    else if (auto* pVessel = dynamic_cast<CNavalObject*>(pObject))
        value = PythonWrapperMap::Instance().Get(pVessel);
    // value owns the Python reference; ptr() only lends it for the call.
    pMission->GetScript().SetVariable(name, value.ptr());
}

void ScreensClientSeam::addPendingCode(const StringA& text)
{
    if (CMission* pMission = mission())
        pMission->GetScript().AddPendingCode(text);
}

bool ScreensClientSeam::isQuitRequested() const
{
    return m_client.IsQuitRequested();
}

const InputSettings* ScreensClientSeam::inputSettings() const
{
    return &m_client.GetInputSettings();
}

Gui::Widget* ScreensClientSeam::netStatisticsPanel() const
{
    Net::NetSystem* pSystem = Net::NetSystem::instance();
    // Null when there is no network system, no game mode or a mode of another kind.
    auto* pMode = pSystem ? dynamic_cast<Net::CommonNetMode*>(pSystem->getGameMode()) : nullptr;
    return pMode ? pMode->statPanel() : nullptr;
}
