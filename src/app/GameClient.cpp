/*
 * Runs the game from the creation of its services through its frames to tear-down. The constructor
 * sets up services and input, while GUI start and the first mission load wait for the first Frame
 * call. Frame advances the clock in Tick, runs FrameUpdate and then, unless a mission is loading,
 * handles screenshots, ticks the scheduler and presents. Input arrives as key messages on two
 * block channels and as window key events held in three queues; ProcessInput passes both on.
 * Clock, loading flag and current camera are shared through CurrentFrame.
 */
#include "app/GameClient.h"

#include "app/EditorLayerHost.h"
#include "view/CameraPolicyInput.h"

#include "config/FrameValues.h"
#include "app/MissionInput.h"
#include "app/Multithreading/FrameScheduler.h"
#include "app/seams/ClientSeams.h"
#include "config/ICamera.h"
#include "config/ISceneRoot.h"
#include "config/Dictionary.h"
#include "config/FMIKey.h"
#include "config/ForumReader.h"
#include "config/GameSettings.h"
#include "config/InputSettings.h"
#include "config/InputSystem.h"
#include "config/Profile.h"
#include "config/ProfileManager.h"
#include "config/AutomaticMode.h"
#include "core/FileSystem.h"
#include "core/Logger.h"
#include "core/ObjectIdCounter.h"
#include "menu/Framework.h"
#include "platform/os/Files.h"
#include "platform/os/Random.h"
#include "platform/window/Messages.h"
#include "water/WaterTrackPresetManager.h"

#include <ctime>

namespace {

constexpr const char* kGameClientLog = "GAMERELEASE\\GameClient";
// Marks an edit key in the GUI key queues, where typed characters have this bit clear.
constexpr uint32_t kHighBit = 0x80000000u;
// The random generator's seed for runs at a constant frame time.
constexpr uint32_t kRepeatableSeed = 1;
// Keyboard scan codes for the input blocks, a different numbering from the virtual-key codes that
// IsEditKey takes.
constexpr int32_t kKeyF11 = 87, kKeyF12 = 88, kKeyPause = 197, kKeyU = 22;
constexpr int32_t kLeftCtrl = 29, kRightCtrl = 157, kLeftAlt = 56, kRightAlt = 184;

// localtime_r fills the caller's struct, so the result does not depend on a buffer shared with
// other time calls.
struct tm LocalNow() {
    const std::time_t now = std::time(nullptr);
    struct tm local {};
    localtime_r(&now, &local);
    return local;
}

// The formatted text must fit in 127 characters plus the terminator.
StringA FormatTime(const char* pszFormat, const struct tm& local) {
    char szText[128] = {};
    std::strftime(szText, sizeof(szText), pszFormat, &local);
    return StringA(szText);
}

// The loaded input settings, for the mission code's block lookup.
InputSettings* s_pInputSettings = nullptr;

// The camera policies scroll by the player's camera keys.
std::pair<int32_t, int32_t> CameraPolicyCommandKeys(uint32_t dwCommand) {
    // The pair -1, -1 stands for "no keys" while no settings are loaded.
    return s_pInputSettings ? s_pInputSettings->GetCommandKeys(dwCommand) : std::pair<int32_t, int32_t>{-1, -1};
}

// A click the GUI takes (the tactical map's) is not also a command of the game.
bool GuiTakesClick(float fDx, float fDy) {
    return ClientSeams::HasGui() && ClientSeams::Gui().TakesClickAfterMove(fDx, fDy);
}

INPUT_BLOCK* FindLoadedInputBlock(const StringA& sName) {
    return s_pInputSettings ? s_pInputSettings->FindBlock(sName) : nullptr;
}

// The current profile's folder; empty when there is no profile.
StringA CurrentProfileFolder() {
    CProfileManager* pManager = CProfileManager::HasInstance() ? CProfileManager::Instance() : nullptr;
    const RefPtr<CProfile> pProfile = pManager ? pManager->GetCurrentProfile() : RefPtr<CProfile>();
    return pProfile ? pProfile->GetFolder() : StringA();
}

// Hands every key message waiting on a channel to the callback; the channel
// is closed again before returning.
template <class OnKey>
void ReadKeyMessages(uint32_t dwChannel, OnKey onKey) {
    ForumReader reader(dwChannel);
    ForumKind kind = nullptr;
    CForumMessage* pMessage = nullptr;
    while (reader.Next(kind, pMessage)) {
        // The kind is tested before the cast, since a message of another kind need not be a
        // CFMIKey; such messages are read and passed over.
        if (kind == FCOM_INPUT_KEY)
            onKey(*static_cast<const CFMIKey*>(pMessage));
    }
}

} // namespace

CGameClient::CGameClient(const INITIAL_PARAMS& params) : m_params(params) {
    // Stays set until the first mission has been loaded, so Frame takes its short loading path and
    // ProcessInput does nothing before then.
    CurrentFrame().bMissionLoading = true;
    InputSystem::SetPointerClaimSource(&GuiTakesClick);
    GameServicesSeam& services = ClientSeams::Services();
    PolicyCommandKeys::SetSource(&CameraPolicyCommandKeys);
    services.RegisterLayerMask("MAIN", 0x0F);
    services.RegisterLayerMask("REFLECT", 0xF0);
    m_pGameSettings = std::make_unique<GameSettings>();
    m_pGameSettings->Load();
    // No mission exists yet, so this call loads the settings and sets the block finder without
    // detaching or attaching any blocks.
    ReloadInputSettings(false);
    ClientSeams::Physics().Create(*m_pGameSettings);
    ClientSeams::Particles().Configure(*m_pGameSettings);
    ClientSeams::Sound().ResumeThread();
    ClientSeams::Missions().Create();
    // Seeds from the clock so that runs differ; a later SetConstantFrameTime with a step above 0
    // replaces this seed with the fixed one.
    os::Random::Seed(static_cast<uint32_t>(std::time(nullptr)));
    m_pScheduler = CreateFrameScheduler(this);
    BuildInputBlocks();
    ClientSeams::Sound().EnsureVideoTable();
    m_bFirstFrame = true;
    Gui::Framework::setClientLink(&m_menuLink);
    Logger::Instance().Log(Logger::Notice, kGameClientLog, __LINE__, "GameClient created");
}

CGameClient::~CGameClient() {
    // The process-wide hooks go first, so that nothing during the tear-down calls back into a
    // client that is being taken apart.
    InputSystem::SetPointerClaimSource(nullptr);
    Gui::Framework::setClientLink(nullptr);
    PolicyCommandKeys::SetSource(nullptr);
    ClientSeams::Sound().ClientDestroying();
    SetInLogic(true);
    m_bQuit = true;
    // The connected lambdas capture this client, so both connections must be cut before its
    // members go.
    m_quitConnection.disconnect();
    m_loadConnection.disconnect();
    GuiSeam& gui = ClientSeams::Gui();
    SoundSeam& sound = ClientSeams::Sound();
    NetworkSeam& network = ClientSeams::Network();
    GameServicesSeam& services = ClientSeams::Services();
    gui.DeleteWaypointCache();
    // The blocks are members registered by address; they must leave the input system while they
    // still exist.
    GetInputSystem().RemoveBlock(&m_guiBlock);
    GetInputSystem().RemoveBlock(&m_commonBlock);
    sound.ReleaseNavalPresets();
    CWaterTrackPresetManager::DestroyInstance();
    sound.DestroyVideoTable();
    if (network.HasGameMode())
        network.LeaveGame(0);
    else
        network.Disconnect(1);
    // The client lets go of its own mission references before the mission host is destroyed.
    m_lRunning.Clear();
    m_pMission.Reset();
    ClientSeams::Missions().Destroy();
    services.ReleaseCurrentProfile();
    // The list owns its cameras through raw pointers. After the deletes both the list and the
    // frame's camera pointer are cleared, so neither is left pointing at freed memory.
    for (ICamera* pCamera : m_lCameras)
        delete pCamera;
    m_lCameras.Clear();
    CurrentFrame().pCamera = nullptr;
    services.ReleaseDecals();
    services.ReleaseAmmoTypes();
    ClientSeams::Particles().ReleaseDescriptions();
    gui.Destroy();
    sound.Stop();
    services.DestroyProfileManager();
    services.ReleaseAllSceneObjects();
    Gui::Dictionary::DestroyInstance();
    CFileSystem::DestroyInstance();
    // The finder and the raw pointer are cleared before the settings they lead to are freed.
    SetInputBlockFinder(nullptr);
    s_pInputSettings = nullptr;
    m_pInputSettings.reset();
    m_pGameSettings.reset();
    ClientSeams::Physics().Shutdown();
    m_pScheduler.reset();
    // The flags are process-wide; the next client starts from clear ones.
    SetInLogic(false);
    CurrentFrame().bMissionLoading = false;
    Logger::Instance().Log(Logger::Notice, kGameClientLog, __LINE__, "Client destroyed");
}

// Null when there is no current client or when it is of another type, so callers must check.
CGameClient* CGameClient::Current() { return dynamic_cast<CGameClient*>(CClient::Current()); }

bool CGameClient::TransferState(SaveLoadSystem::State* pNode) {
    CClient::TransferState(pNode);
    return true;
}

bool CGameClient::IsSoundDisabled() const { return m_params.disable_sound; }

float CGameClient::GetTime() const { return CurrentFrame().fRealTime; }

void CGameClient::SetFrameScheduler(std::unique_ptr<FrameScheduler> pScheduler) {
    m_pScheduler = std::move(pScheduler);
}

void CGameClient::BuildInputBlocks() {
    // Each block gets a channel of its own, which lets ReadCommonBlock and ReadGuiInput read their
    // messages independently. The common block lists the client's command keys; the GUI block
    // lists none, and its reader picks out the mouse buttons by code.
    m_commonBlock.m_sName = "Common";
    m_commonBlock.m_dwDeviceMask = INPUT_DEVICE_KEYBOARD;
    m_commonBlock.m_dwChannel = ObjectIdCounter::Next();
    m_commonBlock.m_aKey.Add(INPUT_KEY(kCmdSnapShot, kKeyF12));
    m_commonBlock.m_aKey.Add(INPUT_KEY(kCmdPause, kKeyPause));
    m_commonBlock.m_aKey.Add(INPUT_KEY(kCmdSeries, kKeyF11));
    m_commonBlock.m_aKey.Add(INPUT_KEY(kCmdToggleGui, kKeyU));
    m_guiBlock.m_sName = "Gui";
    m_guiBlock.m_dwDeviceMask = INPUT_DEVICE_KEYBOARD | INPUT_DEVICE_MOUSE_BUTTONS;
    m_guiBlock.m_dwChannel = ObjectIdCounter::Next();
    GetInputSystem().AddBlock(&m_commonBlock);
    GetInputSystem().AddBlock(&m_guiBlock);
}

bool CGameClient::Frame() {
    GraphicsSeam& graphics = ClientSeams::Graphics();
    graphics.BeginFrame();
    // The heavy start-up runs inside the first frame, after BeginFrame, and the flag is cleared
    // only once it has returned.
    if (m_bFirstFrame) {
        InitializeFirstFrame();
        m_bFirstFrame = false;
    }
    Tick();
    FrameUpdate();
    if (!m_bNotDrawn) {
        ClientSeams::Sound().UpdateListener(GetMissionRoot());
        ClientSeams::Sound().EnsureVideoTable();
    }
    // While loading, the frame ends here: no screenshot, scheduler tick or Present, and
    // m_bPrevNotDrawn keeps its value. OnCamera still steps a network game, which has to go on
    // during the load.
    if (CurrentFrame().bMissionLoading) {
        OnCamera(CurrentFrame().pCamera);
        return !m_bQuit;
    }
    // Tested before it is overwritten below, so it speaks of the preceding frame. If that one was
    // not drawn, a requested screenshot stays pending for a later frame.
    if (!m_bPrevNotDrawn)
        TakeScreenShots();
    m_bPrevNotDrawn = m_bNotDrawn;
    if (m_pScheduler)
        m_pScheduler->Tick();
    if (!m_bNotDrawn)
        graphics.Present();
    return !m_bQuit;
}

void CGameClient::SetConstantFrameTime(float fStep) {
    m_fConstantFrameTime = fStep;
    // Zero or less goes back to the timer and leaves the clock and the random seed as they are.
    if (fStep <= 0.0f)
        return;
    os::Random::Seed(kRepeatableSeed);
    FrameValues& v = CurrentFrame();
    v.fRealTime = 0.0f;
    v.fPrevRealTime = 0.0f;
    v.fRealStep = 0.0f;
}

void CGameClient::Tick() {
    FrameValues& v = CurrentFrame();
    // Must come before the clock moves, because the step below is the difference of the two
    // values.
    v.fPrevRealTime = v.fRealTime;
    // A running series takes precedence over a constant frame time, and that over the timer. At
    // 1/30 s a picture, 90 pictures cover 3 s of game clock.
    if (m_nSeriesCounter >= 0) {
        // A series advances by exactly one picture's time, however long the frame took.
        v.fRealTime += kSeriesStep;
    } else if (m_fConstantFrameTime > 0.0f) {
        v.fRealTime += m_fConstantFrameTime;
    } else {
        RealTimeSource& timer = GetTimeSource();
        v.fRealTime = static_cast<float>(timer.Now());
        // Waits until at least 0.0001 s have passed, so the timer path never gives a zero or
        // negative step.
        while (v.fRealTime - v.fPrevRealTime < kMinFrameTime) {
            timer.SleepOneMillisecond();
            v.fRealTime = static_cast<float>(timer.Now());
        }
    }
    v.fRealStep = v.fRealTime - v.fPrevRealTime;
    AdvanceLogClock(v.fRealStep);
    Logger::Instance().FlushIfDue();
    CClient::Tick();
}

void CGameClient::OnCamera(ICamera* pCamera) {
    (void)pCamera;
    // Only a network game that is still loading needs this step; otherwise the call does nothing.
    if (CurrentFrame().bMissionLoading && ClientSeams::Network().IsNetworkGame())
        ClientSeams::Network().GameModeStep();
}

void CGameClient::InitializeFirstFrame() {
    GuiSeam& gui = ClientSeams::Gui();
    GameServicesSeam& services = ClientSeams::Services();
    gui.Initialize(StringA());
    // The GUI's signals are connected once it is initialized and before the first load, so a quit
    // or load request from it reaches this client from then on.
    m_quitConnection = gui.signalQuit.connect([this] { RequestQuit(); });
    m_loadConnection = gui.signalLoadMission.connect([this](const StringA& sName) { LoadMission(sName, true); });
    CurrentFrame().bMissionLoading = true;
    gui.ShowLoadingStage(Gui::Dictionary::Instance().Translate("Initializing Particle System..."));
    ClientSeams::Particles().Load();
    gui.ShowLoadingStage(StringA());
    services.LoadDecalMaterials();
    ClientSeams::Sound().InitForRoot(CurrentFrame().pRoot);
    gui.ShowLoadingStage(Gui::Dictionary::Instance().Translate("Initialize weapons..."));
    services.LoadAmmoTypes();
    gui.ShowLoadingStage(StringA());

    // An automission, when given, replaces the menu mission, and the automatic mode follows the
    // same test.
    const StringA sName = m_params.auto_mission.IsEmpty() ? m_params.menu_mission_holder : m_params.auto_mission;
    SetAutomaticMode(!m_params.auto_mission.IsEmpty());
    Logger::Instance().Log(Logger::Notice, kGameClientLog, __LINE__, "Loading menu or automission \"%s\"", sName.c_str());
    // Noted before the switch, so that RestartCurrentMission has a name to fall back on even if no
    // mission comes of it.
    m_sCurrentMission = sName;
    gui.signalBeforeLoad.emit(sName);
    SwitchMission(sName);
    gui.signalAfterLoad.emit(sName);
    // A client joining a network game keeps the loading screen and the loading flag here, so Frame
    // stays on its loading path until the flag is cleared at the end of that load.
    if (!ClientSeams::Network().IsJoiningClient()) {
        gui.CloseLoadingScreen(false);
        ShowMissionScreen();
        CurrentFrame().bMissionLoading = false;
    }
}

void CGameClient::ShowMissionScreen() {
    // Without a mission the screen for an ordinary one is shown.
    ClientSeams::Gui().ShowScreenForKind(m_pMission ? m_pMission->GetKind() : IMission::Ordinary);
}

ISceneRoot* CGameClient::GetMissionRoot() const {
    // Falls back to the mission host's root when there is no mission or it has no root yet.
    // Callers still check the result for null.
    if (m_pMission && m_pMission->GetRoot())
        return m_pMission->GetRoot();
    return ClientSeams::Missions().GetSceneRoot();
}

StringA CGameClient::GetSnapshotFolder() const {
    const StringA sFolder = GetDocumentsFolderPath() + "SNAPSHOTS/";
    // A missing folder would make every picture fail to save.
    os::CreateFolders(sFolder.View());
    return sFolder;
}

StringA CGameClient::SnapShotFileName(const struct tm& localTime) {
    // Gives names such as "March 05 - 14.07.09.bmp". Dots separate the time because Windows allows
    // no colons in file names.
    return FormatTime("%B %d - %H.%M.%S.bmp", localTime);
}

StringA CGameClient::SeriesBaseName(const struct tm& localTime) {
    return FormatTime("Video - %Y.%m.%d - %H.%M.%S", localTime);
}

StringA CGameClient::SeriesFileName(const StringA& sBase, int32_t nCounter) {
    char szSuffix[32] = {};
    // Counter 7 gives " - shot0007.bmp". The zero padding keeps names in picture order up to 9999;
    // later numbers simply grow a digit.
    std::snprintf(szSuffix, sizeof(szSuffix), " - shot%04d.bmp", static_cast<int>(nCounter));
    return sBase + szSuffix;
}

void CGameClient::TakeScreenShots() {
    GraphicsSeam& graphics = ClientSeams::Graphics();
    if (m_bSnapShot) {
        const StringA sPath = GetSnapshotFolder() + SnapShotFileName(LocalNow());
        if (!graphics.SaveBackBuffer(sPath))
            Logger::Instance().Log(Logger::Warning, kGameClientLog, __LINE__, "Screenshot \"%s\" was not saved",
                                   sPath.c_str());
        // Cleared even when saving failed, so one request gives one attempt and one warning rather
        // than one in every frame.
        m_bSnapShot = false;
    }
    // The counter is also the series' state: -1 means none is running, 0 or more is the number of
    // the next picture.
    if (m_nSeriesCounter >= 0) {
        graphics.SaveBackBuffer(GetSnapshotFolder() + SeriesFileName(m_sSeriesName, m_nSeriesCounter));
        ++m_nSeriesCounter;
    }
}

void CGameClient::ToggleSeries() {
    if (m_nSeriesCounter >= 0) {
        m_nSeriesCounter = -1;
        return;
    }
    // The base name is taken once at the start, so the pictures of one series share it however
    // long it runs.
    m_sSeriesName = SeriesBaseName(LocalNow());
    m_nSeriesCounter = 0;
}

void CGameClient::StepGui() {
    GuiSeam& gui = ClientSeams::Gui();
    GraphicsSeam& graphics = ClientSeams::Graphics();
    if (!m_bNotDrawn) {
        // Tells RestoreDefaultTargets whether the scene was copied to the back buffer; it stays
        // false when the GUI covers the scene or there is no camera.
        bool bCopy = false;
        // Without a GUI nothing covers the scene.
        if (gui.IsSceneVisible() || !ClientSeams::HasGui() || m_nGuiMode == GuiHidden) {
            if (ICamera* pCamera = CurrentFrame().pCamera) {
                graphics.CopyCameraToBackBuffer(*pCamera);
                bCopy = true;
            }
        }
        graphics.RestoreDefaultTargets(bCopy);
    }
    // Showing the GUI again waits for a drawn frame; until then the mode stays pending and
    // RunFrame is not called.
    if (m_nGuiMode == GuiDrawnFromNextFrame && !m_bNotDrawn)
        m_nGuiMode = GuiDrawn;
    if (m_nGuiMode == GuiDrawn)
        gui.RunFrame();
    // The editor windows lie over everything the game draws.
    if (!m_bNotDrawn)
        if (EditorLayerHost* pEditors = EditorLayerHost::Current())
            pEditors->Frame(CurrentFrame().fRealStep);
}

void CGameClient::ProcessInput() {
    GuiSeam& gui = ClientSeams::Gui();
    // A registered GUI takes input once it is ready; with none the mission
    // gets it at once.
    if (CurrentFrame().bMissionLoading || (ClientSeams::HasGui() && !gui.IsReady()))
        return;
    const float* pfDelta = GetInputSystem().GetFrameDelta();
    // The cursor moves before ReadGuiInput delivers the mouse buttons, so a click counts at this
    // frame's cursor position.
    gui.MoveCursor(-pfDelta[0], -pfDelta[1]);
    gui.Wheel(pfDelta[2]);
    // While the GUI's focus has the keyboard, the client's own commands are not carried out, so
    // typing a text cannot pause the game or start a series.
    if (!gui.FocusCapturesKeyboard())
        ReadCommonBlock();
    // Held while it runs: the script may load another mission meanwhile.
    if (const RefPtr<IMission> pMission = m_pMission)
        pMission->ProcessScriptInput();
    ReadGuiInput();
}

void CGameClient::ReadCommonBlock() {
    ReadKeyMessages(m_commonBlock.m_dwChannel, [this](const CFMIKey& key) {
        // Only presses count; acting on the release too would undo each toggle at once.
        if (key.m_nState != 0)
            HandleCommand(key.m_dwCode);
    });
}

void CGameClient::HandleCommand(uint32_t dwCommand) {
    switch (dwCommand) {
    case kCmdSnapShot:
        RequestSnapShot();
        break;
    case kCmdPause:
        HandlePause();
        break;
    case kCmdSeries:
        ToggleSeries();
        break;
    case kCmdToggleGui: {
        const InputSystem& input = GetInputSystem();
        const bool bCtrl = input.IsKeyPairDown({kLeftCtrl, kRightCtrl});
        const bool bAlt = input.IsKeyPairDown({kLeftAlt, kRightAlt});
        // The U key alone does nothing: either Ctrl and either Alt must be held with it. A GUI in
        // any mode but hidden becomes hidden, a pending one included.
        if (bCtrl && bAlt)
            m_nGuiMode = m_nGuiMode == GuiHidden ? GuiDrawnFromNextFrame : GuiHidden;
        break;
    }
    default:
        break;
    }
}

void CGameClient::HandlePause() {
    ISceneRoot* pRoot = GetMissionRoot();
    // The HUD gets the first chance. If it handles the pause, the client's own pause flag and the
    // time scale stay untouched.
    if (pRoot && ClientSeams::Gui().PauseFromHud(*pRoot))
        return;
    if (pRoot)
        pRoot->SetTimeScale(1.0f);
    m_bPause = !m_bPause;
}

void CGameClient::ReadGuiInput() {
    GuiSeam& gui = ClientSeams::Gui();
    ReadKeyMessages(m_guiBlock.m_dwChannel, [&gui](const CFMIKey& key) {
        // Maps the first three mouse codes to buttons 0 to 2; other codes in this block are
        // ignored. The lower bound also keeps the unsigned subtraction from wrapping.
        if (key.m_dwCode >= IMOUSE_KEY0 && key.m_dwCode <= IMOUSE_KEY0 + 2)
            gui.MouseButton(static_cast<int32_t>(key.m_dwCode - IMOUSE_KEY0), key.m_nState != 0);
    });
    // Presses go out before releases, so a key pressed and released within one frame still arrives
    // in that order. The order between different keys is not kept across the queues.
    m_keyDown.Drain([&gui](uint32_t dwKey) { gui.KeyPress(dwKey); });
    m_keyUp.Drain([&gui](uint32_t dwKey) { gui.KeyRelease(dwKey); });
    m_keyCode.Drain([&gui](uint32_t dwCode) { gui.KeyCode(dwCode); });
}

void CGameClient::ReloadInputSettings(bool bDefaults) {
    // The running mission's blocks live in the old record: take them out of
    // the input system before it goes, whatever the flag, and put the new
    // ones in afterwards.
    IMissionHost& missions = ClientSeams::Missions();
    const bool bReattach = m_pMission != nullptr;
    if (bReattach)
        missions.DetachInputBlocks();
    // Cleared before the assignment below frees the old record, so a lookup made meanwhile finds
    // no settings instead of stale ones.
    s_pInputSettings = nullptr;
    m_pInputSettings = std::make_unique<InputSettings>(CurrentProfileFolder(), bDefaults);
    s_pInputSettings = m_pInputSettings.get();
    SetInputBlockFinder(&FindLoadedInputBlock);
    if (bReattach)
        missions.AttachInputBlocks();
}

// Keys that reach the GUI as virtual-key codes; OnKeyDown and OnKeyUp drop others, and text comes
// through OnChar.
bool CGameClient::IsEditKey(uint32_t dwVirtualKey) {
    switch (dwVirtualKey) {
    case dxut::VK_LEFT:
    case dxut::VK_RIGHT:
    case dxut::VK_UP:
    case dxut::VK_DOWN:
    case dxut::VK_HOME:
    case dxut::VK_END:
    case dxut::VK_DELETE:
    case dxut::VK_ESCAPE:
    case dxut::VK_SHIFT:
    case dxut::VK_CONTROL:
    case dxut::VK_INSERT:
        return true;
    default:
        return false;
    }
}

void CGameClient::OnKeyDown(uint32_t dwVirtualKey, int32_t nKeyCode) {
    // The high bit keeps edit keys apart from characters in the same queue: Windows' VK_LEFT,
    // 0x25, is stored as 0x80000025, while a typed "%" is plain 0x25.
    if (IsEditKey(dwVirtualKey))
        m_keyDown.Push(dwVirtualKey | kHighBit);
    // Zero or a negative value means there is no key code to pass on. This queue is filled
    // independently of the edit-key test.
    if (nKeyCode > 0)
        m_keyCode.Push(static_cast<uint32_t>(nKeyCode));
}

void CGameClient::OnKeyUp(uint32_t dwVirtualKey) {
    if (IsEditKey(dwVirtualKey))
        m_keyUp.Push(dwVirtualKey | kHighBit);
}

// Shares the key-down queue with the edit keys, so the mark bit is forced clear here.
void CGameClient::OnChar(uint32_t dwCharacter) { m_keyDown.Push(dwCharacter & ~kHighBit); }

// Notes the request and loads nothing itself, so it can be called while the current mission is
// still running. A second call before the load replaces the first name.
void CGameClient::RequestMissionLoad(const StringA& sName) {
    m_sPendingMission = sName;
    m_bPendingLoad = true;
}

void CGameClient::ClearKeyQueues() {
    m_keyDown.Clear();
    m_keyUp.Clear();
    m_keyCode.Clear();
}

void CGameClient::RestartCurrentMission() {
    // Prefers the running mission's own name; without one, the name last noted as current is
    // loaded.
    RequestMissionLoad(m_pMission ? m_pMission->GetName() : m_sCurrentMission);
}
