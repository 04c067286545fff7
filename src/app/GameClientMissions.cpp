// Loading, switching and stepping missions.
#include "app/GameClient.h"

#include "config/FrameValues.h"
#include "app/seams/ClientSeams.h"
#include "config/ISceneRoot.h"
#include "config/Forum.h"
#include "config/AutomaticMode.h"
#include "core/Logger.h"
#include "script/SignalBridge.h"

namespace {

constexpr const char* kGameClientMissionsLog = "GAMERELEASE\\GameClient";

// Restores the in-logic flag however the switch ends.
class InLogicScope {
public:
    // The old value is saved before the flag is raised, so a scope opened inside another one puts
    // back true, and the flag falls only when the outermost scope ends.
    explicit InLogicScope(CGameClient& client) : m_client(client), m_bWas(client.IsInLogic()) {
        client.SetInLogic(true);
    }
    ~InLogicScope() { m_client.SetInLogic(m_bWas); }
    InLogicScope(const InLogicScope&) = delete;
    InLogicScope& operator=(const InLogicScope&) = delete;

private:
    CGameClient& m_client;
    bool m_bWas;
};

} // namespace

// Runs a whole load in one call: the GUI is prepared, SwitchMission replaces the mission, then the
// loading screen gives way to the mission's own. Initialize has to come before signalBeforeLoad,
// because the GUI seam connects its handlers for that signal there.
void CGameClient::LoadMission(const StringA& sName, bool bFlag) {
    Logger::Instance().Log(Logger::Notice, kGameClientMissionsLog, __LINE__, "Load new mission \"%s\"", sName.c_str());
    GuiSeam& gui = ClientSeams::Gui();
    gui.ShowNoScreen();
    gui.HideCursor();
    gui.Initialize(sName);
    // While this is true StepMissions returns at once, so no mission thinks and no pending load
    // starts in the middle of this one.
    CurrentFrame().bMissionLoading = true;
    gui.signalBeforeLoad.emit(sName);
    SwitchMission(sName);
    gui.signalAfterLoad.emit(sName);
    // A joining client skips this block and keeps its flag set, so its loading screen is not
    // closed here; EndNetMissionLoad does both later.
    if (!ClientSeams::Network().IsJoiningClient() && CurrentFrame().bMissionLoading) {
        CurrentFrame().bMissionLoading = false;
        // A mission that failed to set up is not waited for: the menu follows.
        gui.CloseLoadingScreen(bFlag && m_sPendingNotice.IsEmpty());
        ShowMissionScreen();
    }
    Logger::Instance().Log(Logger::Notice, kGameClientMissionsLog, __LINE__, "Mission loaded");
    TellPendingNotice();
}

// The notice waits until the menu is the current mission and no further load is pending. After a
// failed set-up the first call, at the end of that same load, therefore returns early, and the
// call that ends the menu's load shows the text.
void CGameClient::TellPendingNotice() {
    if (m_sPendingNotice.IsEmpty() || m_bPendingLoad || !m_pMission || m_pMission->GetKind() != IMission::Menu)
        return;
    ClientSeams::Gui().TellPlayer(m_sPendingNotice);
    // Emptied once told, so it appears a single time and later loads pass their own bFlag to
    // CloseLoadingScreen again.
    m_sPendingNotice = StringA();
}

// Does only the first half of a network load: bMissionLoading is still true on return, which holds
// StepMissions back until EndNetMissionLoad clears it and emits signalAfterLoad.
void CGameClient::LoadNetMission(const StringA& sName) {
    Logger::Instance().Log(Logger::Notice, kGameClientMissionsLog, __LINE__, "Load new NET mission");
    GuiSeam& gui = ClientSeams::Gui();
    NetworkSeam& network = ClientSeams::Network();
    gui.ShowNoScreen();
    gui.HideCursor();
    gui.Initialize(StringA());
    gui.signalBeforeLoad.emit(sName);
    CurrentFrame().bMissionLoading = true;
    if (network.HasPeer())
        network.ClearSwitchFlag();
    SwitchMission(sName);
    network.SetSwitchFlag();
}

void CGameClient::EndNetMissionLoad() {
    GuiSeam& gui = ClientSeams::Gui();
    CurrentFrame().bMissionLoading = false;
    gui.signalAfterLoad.emit(m_sCurrentMission);
    gui.CloseLoadingScreen(false);
    gui.ShowIngameScreen();
    Logger::Instance().Log(Logger::Notice, kGameClientMissionsLog, __LINE__, "NET mission loaded");
}

// Also runs when there is no mission, as on the first load: only the list and pointer work depends
// on m_pMission, the resets do not.
void CGameClient::TearDownMission() {
    SoundSeam& sound = ClientSeams::Sound();
    sound.FadeOutMusicForSwitch();
    sound.ReleaseSecondSound();
    if (m_pMission) {
        for (auto it = m_lRunning.begin(); it != m_lRunning.end(); ++it) {
            // Matched by object, not by name. The loop stops right after the erase, as it must not
            // step on from a node that has left the list.
            if (it->Get() == m_pMission.Get()) {
                m_lRunning.Erase(it.GetNode());
                break;
            }
        }
        m_pMission.Reset();
    }
    ClientSeams::Missions().ReleaseCurrentMission();
    ClientSeams::Gui().ResetMinimap();
    m_bNotDrawn = false;
    m_bPrevNotDrawn = false;
    ClientSeams::Physics().Reset();
    ClientSeams::Particles().DropState();
    ClientSeams::Gui().signalCleared.emit();
}

// The old mission is torn down and one Tick runs before the new one is created. InLogicScope
// covers all of it, including the early return on failure.
void CGameClient::SwitchMission(const StringA& sName) {
    InLogicScope inLogic(*this);
    TearDownMission();
    Tick();
    NetworkSeam& network = ClientSeams::Network();
    if (network.IsJoiningClient() && network.HasPeer())
        network.ClearSwitchFlag();
    // Set before creation, so it names the requested mission even if that fails; EndNetMissionLoad
    // hands it to signalAfterLoad.
    m_sCurrentMission = sName;
    RefPtr<IMission> pMission = ClientSeams::Missions().CreateMission(sName);
    if (!pMission) {
        // Not even the empty mission loads: the game ends as a failed start does.
        Logger::Instance().Log(Logger::Error, kGameClientMissionsLog, __LINE__, "Mission \"%s\" could not be created",
                               sName.c_str());
        RequestQuit(1);
        return;
    }
    m_pMission = pMission;
    StartMission(pMission);
    // Joins the list only after StartMission has run its script, so StepMissions cannot call Think
    // on a mission whose script has not run yet.
    m_lRunning.AddTail(pMission);
    // A mission that comes back under another name counts as failed too, since the requested one
    // was not delivered. The menu and the empty mission are exempt: a failing menu would otherwise
    // request itself again on every step.
    if (!network.IsNetworkGame() && sName != m_params.menu_mission_holder && sName != m_params.empty_mission_holder &&
        (pMission->SetUpFailed() || pMission->GetName() != sName))
        ReturnToMenuAfterFailedSetUp(sName);
    if (network.IsJoiningClient())
        network.CompleteJoinLoad();
    ClientSeams::Services().ReleaseIdleSceneObjects();
    ClientSeams::Graphics().ReleaseUnusedTextures();
}

void CGameClient::ReturnToMenuAfterFailedSetUp(const StringA& sName) {
    // A half-built mission (vessels missing, a HUD never filled) is no game:
    // the player is told and taken back to the menu in the next frame.
    Logger::Instance().Log(Logger::Error, kGameClientMissionsLog, __LINE__,
                           "Mission \"%s\" could not be set up; back to the main menu", sName.c_str());
    // Only stored here, for TellPendingNotice. Being non-empty, it also makes LoadMission pass
    // false to CloseLoadingScreen for this load and for the menu's.
    m_sPendingNotice = "Mission_setup_failed";
    RequestMissionLoad(m_params.menu_mission_holder);
}

void CGameClient::StartMission(const RefPtr<IMission>& pMission) {
    SoundSeam& sound = ClientSeams::Sound();
    IMissionHost& missions = ClientSeams::Missions();
    const StringA& sName = pMission->GetName();
    // The kind follows the name the mission itself reports, not the one requested: if the empty
    // mission is delivered in place of another, it is started as Empty.
    int32_t nKind = IMission::Ordinary;
    if (sName == m_params.menu_mission_holder)
        nKind = IMission::Menu;
    else if (sName == m_params.empty_mission_holder)
        nKind = IMission::Empty;
    pMission->SetKind(nKind);
    // The player has the game from the menu on: no mission plays itself.
    if (nKind == IMission::Menu)
        SetAutomaticMode(false);
    if (nKind == IMission::Ordinary)
        sound.FadeOutMusic();
    sound.ResetForMission();

    missions.SetMission(pMission);
    // May be null: the clock steps and the bullet manager are then skipped, while MakeCurrent and
    // the physics set-up still receive the null.
    ISceneRoot* pRoot = GetMissionRoot();
    MakeCurrent(pRoot, true);

    m_bPause = false;
    if (pRoot) {
        // Game time 0.01 and running; both calls leave a fixed-time root alone.
        pRoot->ResetClock();
        pRoot->Resume();
        // Must come last, since ResetClock and Resume have no effect on a root already in fixed
        // time. A network game forces the mode whatever the parameter says.
        pRoot->SetFixedTimeMode(m_params.fixed_time_mode || ClientSeams::Network().IsNetworkGame());
    }
    sound.SetGameSoundScale(nKind == IMission::Menu ? 0.0f : 1.0f);
    ClientSeams::Particles().ReleaseEmitters();

    ClientSeams::Physics().SetUp(pRoot);
    ClientSeams::Services().EnsureCrewAndTracers();
    missions.FlagRootCamera();
    // The script runs once the root is current and the clock, physics and tracers are in place, so
    // it can rely on them.
    pMission->RunScript();
    if (pRoot)
        ClientSeams::Services().AttachBulletManager(*pRoot);
}

void CGameClient::StepMissions() {
    if (CurrentFrame().bMissionLoading)
        return;
    // Script callbacks that signals on worker tasks queued run before think().
    RunQueuedScriptCalls();
    // Each mission is held while it thinks, and the list is walked by index,
    // so a script that ends missions cannot pull the list from under the walk.
    for (uint32_t i = 0; i < m_lRunning.GetSize(); ++i) {
        RefPtr<IMission> pMission = m_lRunning.At(i);
        if (pMission && pMission->HasThinkHook())
            pMission->Think();
    }
    // If the current mission is gone while others still run, the oldest entry in the list takes
    // its place.
    if (!m_lRunning.IsEmpty() && !m_pMission)
        m_pMission = m_lRunning.GetHead()->value;
    if (m_bPendingLoad) {
        // Cleared before the load, so a request made during it, such as the return to the menu,
        // survives until the next step. TellPendingNotice would also stay silent if the flag were
        // still set.
        m_bPendingLoad = false;
        // A copy, because a request made during the load may overwrite m_sPendingMission while
        // LoadMission still uses its reference.
        const StringA sName = m_sPendingMission;
        LoadMission(sName, false);
    }
    if (Forum* pForum = Forum::Instance())
        pForum->Update(CurrentFrame().fRealTime);
}
