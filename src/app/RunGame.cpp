/*
 * Runs the whole game process: it checks that the game can start, loads parameters and settings,
 * shows the launcher, starts Python, makes the window, device and renderer, connects the services
 * and enters the main loop. GameSession owns what these steps make, and its ShutDown takes it down
 * from whichever step was reached. The parts find each other largely through process-wide
 * registrations holding plain pointers into the session, so those have to be cleared before their
 * objects go. The order of steps in RunGame matters, because later ones read what earlier ones
 * stored.
 */
#include "app/RunGame.h"

#include "ambient/CBase.h"
#include "app/ApiGraphicsSeam.h"
#include "app/AutoMissionSwitch.h"
#include "app/CampaignMenuLink.h"
#include "app/DeviceCallbacks.h"
#include "app/DisplayModeSources.h"
#include "app/GameAssetLoader.h"
#include "app/GuiFrameworkSeam.h"
#include "app/LogConsoleSeam.h"
#include "app/EditorLayerHost.h"
#include "app/ScriptCommandsSeam.h"
#include "core/FileSystem.h"
#include "editors/CComboAndFileDlg.h"
#include "app/GameServices.h"
#include "app/GameClient.h"
#include "app/IntroVideo.h"
#include "app/MissionCameraSeams.h"
#include "app/MissionHost.h"
#include "app/NavalServicesSeam.h"
#include "app/NetworkWiring.h"
#include "app/MissionManager.h"
#include "app/MissionManagerScript.h"
#include "app/MissionStatsRecorder.h"
#include "app/MissionStatsScript.h"
#include "app/ParticleSystemSeam.h"
#include "app/PhysicsSystemSeam.h"
#include "physics/HullMeshSource.h"
#include "app/SpringSeams.h"
#include "springs/FlagTextureSource.h"
#include "app/SoundEngineSeam.h"
#include "app/RootSceneGraph.h"
#include "app/StartupContext.h"
#include "app/StartupDialog.h"
#include "app/ViewCameraSeam.h"
#include "app/VideoServicesSeam.h"
#include "app/seams/ClientSeams.h"
#include "app/seams/SoundSeam.h"
#include "world/CubeReflectCameras.h"
#include "app/seams/StartupSeams.h"
#include "config/CrashGuardSetup.h"
#include "config/ProfileManager.h"
#include "config/StartParameters.h"
#include "config/StartupSettings.h"
#include "crew/CNavalCrew.h"
#include "crew/CrewKinds.h"
#include "environment/CloudShadowProviders.h"
#include "naval/CNavalBubbleEmitter.h"
#include "naval/CNavalCannonHatch.h"
#include "naval/CNavalCockpit.h"
#include "naval/CNavalDoor.h"
#include "naval/CNavalGadget.h"
#include "naval/CNavalPhysicsComponent.h"
#include "naval/CNavalPlaneCatapult.h"
#include "naval/CNavalRangeFinder.h"
#include "naval/NavalPolicySeam.h"
#include "naval/NavalServices.h"
#include "naval/CNavalRadarAntenna.h"
#include "net/NetScriptBindings.h"
#include "config/UserFolder.h"
#include "menu/NetWidgetRecordsScript.h"
#include "core/Logger.h"
#include "core/SystemUtils.h"
#include "gui/VideoServices.h"
#include "menu/FrameworkScreensHost.h"
#include "screens/GroupsScript.h"
#include "screens/HudSeams.h"
#include "weapons/TorpedoSightSeam.h"
#include "menu/GuiFrameworkScript.h"
#include "screens/IngameScreenScript.h"
#include "screens/Hud1pScript.h"
#include "screens/MapScript.h"
#include "screens/IngameScriptScreens.h"
#include "app/ScreensClientSeam.h"
#include "platform/gpu/Device.h"
#include "platform/os/MessageBox.h"
#include "platform/os/Processors.h"
#include "platform/os/Folders.h"
#include "platform/os/SingleInstance.h"
#include "platform/window/Dxut.h"
#include "render/ShaderConstantProviders.h"
#include "render/dx10/CAPID3Ddx10.h"
#include "render/dx9/CAPID3Ddx9c.h"
#include "script/PythonInterpreter.h"
#include "view/CCamera.h"
#include "view/CParticleEmitter.h"
#include "view/ParticleSystem.h"
#include "view/ParticleWorldBridge.h"
#include "view/CShadowMap.h"
#include "view/PostEffectQueue.h"
#include "weapons/CNavalSmokeTender.h"
#include "weapons/CNavalWeaponSocket.h"
#include "weapons/ExplosionMaker.h"
#include "weapons/CExplosion.h"
#include "weapons/CTorpedoSight.h"
#include "weapons/CSearchlightObject.h"
#include "weapons/SignalFlareObject.h"
#include "weapons/CWeaponObject.h"
#include "water/WaterWorldBridge.h"
#include "weapons/WeaponProjectileLaunchers.h"
#include "world/CRootObject.h"
#include "world/RootExplosions.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <algorithm>
#include <string>
#include <vector>

namespace {

constexpr const char* kRunGameLog = "GAMERELEASE\\GameRelease";
constexpr const char* kTitle = "Korvane";
constexpr const char* kInitCaption = "Initialization error";
// Goes into the failure text only; the probe is not told which version to expect.
constexpr int kPhysicsVersion[3] = {2, 8, 1};

// The text goes through "%s", so a percent sign in it is printed and not read as a format.
// __LINE__ is this helper's own line, so the text has to tell which step failed.
void LogCritical(const char* pszText) {
    Logger::Instance().Log(Logger::Critical, kRunGameLog, __LINE__, "%s", pszText);
}

void ShowInitError(const StringA& sText) {
    // The logger takes the box's text when no box can be shown.
    Logger::Instance();
    os::ShowMessageBox(kInitCaption, std::string(sText.c_str()));
}

StringA StartupProfileFolder() {
    const RefPtr<CProfile> pProfile = CProfileManager::Instance()->GetCurrentProfile();
    return pProfile ? pProfile->GetFolder() : StringA();
}

// The launcher's resolution replaces the size from start.ini when the
// display has a mode of that index.
void ApplyDisplayMode(const StartupSettings& settings, INITIAL_PARAMS& params) {
    const std::vector<dxut::DisplayMode> modes = dxut::EnumDisplayModes();
    // Indices count from zero: with 5 modes, 4 picks the last one, while 5 leaves the size in
    // params as it was. An empty list therefore changes nothing.
    if (settings.resolutionModeIndex >= modes.size())
        return;
    const dxut::DisplayMode& mode = modes[settings.resolutionModeIndex];
    params.creation_width = uint32_t(mode.width);
    params.creation_height = uint32_t(mode.height);
}

// Both renderers are declared; the launcher's choice decides which the
// framework offers first, and -forceapi overrides it.
void ChooseGraphicsBackEnd(StartupSettings& settings) {
    // The framework's final pick is not known yet. CreateGraphicsApi asks dxut::GetApi once the
    // device exists and writes the answer back to use_dx10.
    dxut::SetD3DVersionSupport(true, settings.use_dx10);
}

// Everything the start-up made, taken down in the reverse order whichever
// step it stops at.
class GameSession {
public:
    // Each early return from RunGame ends here, and after a normal run this follows RunGame's own
    // call. ShutDown must therefore bear being run twice and being run on a half-built session,
    // where owned pointers are null and registrations may not have been made.
    ~GameSession() { ShutDown(); }

    // Holds plain pointers to objects owned by the members below. The device callbacks get its
    // address, so it must stay in place, and ShutDown nulls each of those pointers before the
    // object behind it goes.
    StartupContext m_context;
    std::unique_ptr<StartupSettings> m_pSettings;
    std::unique_ptr<os::SingleInstance> m_pInstanceGuard;
    std::unique_ptr<gpu::Device> m_pDevice;
    std::unique_ptr<CAPID3D> m_pApi;
    std::unique_ptr<ApiGraphicsSeam> m_pGraphicsSeam;
    std::unique_ptr<GameAssetLoader> m_pAssetLoader;
    GameServices m_services;
    MissionHost m_missionHost;
    PhysicsSystemSeam m_physics;
    RootSceneGraph m_sceneGraph;
    ClientWorldServices m_worldServices;
    ClientEnvironmentServices m_environmentServices;
    ParticleWorldBridge m_particleBridge;
    WaterWorldBridge m_waterBridge;
    ParticleSystem m_particleSystem;
    // Bound to m_particleSystem, so it has to be declared after it.
    ParticleSystemSeam m_particleSeam{m_particleSystem};
    ViewCameraSeam m_cameraSeam;
    WeaponProjectileLaunchers m_projectileLaunchers;
    ExplosionMaker m_explosionMaker;
    NavalServicesSeam m_navalServices;
    // Outlives the client, which leaves its network game when it goes.
    std::unique_ptr<NetworkWiring> m_pNetwork;
    GuiFrameworkSeam m_gui;
    CampaignMenuLink m_campaignLink;
    VideoServicesSeam m_videoServices;
    std::unique_ptr<SoundSeam> m_pSound;
    std::unique_ptr<CGameClient> m_pClient;
    // What the in-game screens ask of the framework and the client, and
    // the scripts' reels and cursor through them.
    Gui::FrameworkScreensHost m_screensFramework;
    std::unique_ptr<ScreensClientSeam> m_pScreensClient;
    Gui::IngameScriptScreens m_scriptScreens;
    // The torpedo sight's view of the HUD context.
    Gui::HudTorpedoSightSeam m_torpedoSightSeam;
    EditorLayerHost m_editorLayer;
    ScriptCommandsSeam m_scriptCommands;
    // Raised once StartPython has succeeded and lowered after finalizing, which keeps a second
    // ShutDown from finalizing the interpreter again.
    bool m_bPythonStarted = false;

    void ShutDown();
};

// Works broadly backwards through the start-up. For an owned object the registered pointers are
// cleared first and the object is reset afterwards, so code run by a destructor does not look up
// something already gone. Users go before what they use: the client before the network, the asset
// loader before the renderer, the renderer before the device. Keep that order when adding a
// member.
void GameSession::ShutDown() {
    // Its textures and buffers go while the device's context is current.
    m_editorLayer.Stop();
    IScriptCommands::Register(nullptr);
    // The explosions and crews were given the address of settings inside the client, which would
    // dangle after m_pClient is reset below.
    CExplosion::SetGameSettings(nullptr);
    CNavalCrew::SetGameSettings(nullptr);
    // Cleared early because the device callbacks reach the client through the context.
    m_context.m_pGameClient = nullptr;
    ScriptScreens::Set(nullptr);
    TorpedoSightSeam::Register(nullptr);
    MissionStatsRecorder::SetResultScreen(nullptr);
    Gui::ScreensHost::setClient(nullptr);
    Gui::ScreensHost::setFramework(nullptr);
    // It refers to *m_pClient, so it goes first.
    m_pScreensClient.reset();
    m_pClient.reset();
    // Null when the start stopped before CreateGameServices made it. Unregistering comes before
    // the reset because the registered pointers lead to the wiring's own members.
    if (m_pNetwork)
        m_pNetwork->Unregister(m_navalServices);
    m_pNetwork.reset();
    ClientSeams::SetGui(nullptr);
    Gui::CampaignLink::set(nullptr);
    LogConsoleSeam::Unregister();
    Gui::setVideoServices(nullptr);
    if (CProfileManager::HasInstance())
        CProfileManager::DestroyInstance();
    // Missions are gone with the client; their assets went back through the loader.
    SetMissionAssetLoader(nullptr);
    // The loader was built on *m_pApi and so must not outlive it.
    m_pAssetLoader.reset();
    ClientSeams::SetServices(nullptr);
    m_context.m_pAPI = nullptr;
    // The renderer cleans up while its device still exists. After that go the seam that refers to
    // it, the renderer itself and then the device.
    if (m_pApi)
        m_pApi->CleanUp();
    ClientSeams::SetGraphics(nullptr);
    m_pGraphicsSeam.reset();
    m_pApi.reset();
    m_context.m_pDevice = nullptr;
    m_pDevice.reset();
    UnregisterDeviceContext();
    // The framework's own device release comes last and finds no context.
    dxut::Cleanup();
    if (m_bPythonStarted)
        FinalizePythonInterpreter();
    m_bPythonStarted = false;
    ClientSeams::SetSound(nullptr);
    m_pSound.reset();
    ClientSeams::SetMissions(nullptr);
    ClientSeams::SetPhysics(nullptr);
    StartupSeams::SetPhysicsProbe(nullptr);
    HullMeshSource::Set(nullptr);
    FlagTextureSource::Set(nullptr);
    StartupSeams::SetSoundFactory(nullptr);
    RegisterDisplayModeSources(false);
    SetMissionSceneGraph(nullptr);
    WorldServices::Set(nullptr);
    SetCubeReflectCameraMaker(nullptr);
    RootExplosions::Set(nullptr);
    ProjectileLaunchers::Set(nullptr);
    EnvironmentServices::Set(nullptr);
    PolicyVesselSeam::Unregister(&NavalPolicySeam::Instance());
    NavalServices::Register(nullptr);
    WorldParticles::Set(nullptr);
    WorldWater::Set(nullptr);
    ClientSeams::SetParticles(nullptr);
    API3DSemanticBackBufTexture::SetTextureSource(nullptr);
    CameraPostEffects::SetMaker(nullptr);
    CameraShadowMap::SetMaker(nullptr);
    ClientSeams::SetCameras(nullptr);
    ParticleServices::Set(nullptr);
    // The renderer was given the address of these settings, so they are kept until after it has
    // gone.
    m_context.m_pStartupSettings = nullptr;
    m_pSettings.reset();
    ResetStartParameters();
    // The guard is released at the very end, so that a second copy is turned away while this one
    // is still taking things down.
    m_context.m_pInstanceGuard = nullptr;
    m_pInstanceGuard.reset();
}

// The launcher's choices have to be in place before CreateDevice: the back end is declared and the
// size is written into params, from which the client is later built too. A failure is logged and
// reported to the caller, while cleaning up is left to ShutDown.
bool CreateWindowAndDevice(GameSession& session) {
    StartupSettings& settings = *session.m_pSettings;
    INITIAL_PARAMS& params = session.m_context.m_params;
    if (!dxut::CreateWindow(kTitle)) {
        LogCritical("Can't initialize DXUT application");
        return false;
    }
    ChooseGraphicsBackEnd(settings);
    ApplyDisplayMode(settings, params);
    if (!dxut::CreateDevice(settings.m_bWindowed, int(params.creation_width), int(params.creation_height))) {
        LogCritical("Can't create Direct3D device");
        return false;
    }
    dxut::SetHotkeyHandling(false, false, false);
    return true;
}

bool CreateGraphicsApi(GameSession& session, const std::string& sScreenshotPath) {
    // The size the framework really gave, which need not be the one CreateWindowAndDevice asked
    // for.
    const dxut::BackBufferDesc backBuffer = dxut::GetBackBufferDesc();
    std::string sError;
    session.m_pDevice = gpu::Device::Create(uint32_t(backBuffer.width), uint32_t(backBuffer.height), &sError);
    if (!session.m_pDevice) {
        Logger::Instance().Log(Logger::Critical, kRunGameLog, __LINE__, "Can't create Direct3D device: %s",
                               sError.c_str());
        return false;
    }
    // The frame goes straight into the window where the GL can draw it there.
    session.m_pDevice->DrawIntoWindow(true);
    session.m_context.m_pDevice = session.m_pDevice.get();
    // The framework's device decides the back end (a forced one included).
    session.m_pSettings->use_dx10 = dxut::GetApi() == dxut::Api::D3D10;
    // Each branch pairs a renderer with the attach call of the same Direct3D version, so the two
    // have to be changed together.
    if (session.m_pSettings->use_dx10) {
        session.m_pApi = std::make_unique<CAPID3Ddx10>(session.m_pSettings.get());
        AttachDeviceD3D10(session.m_pDevice.get(), nullptr, session.m_pApi.get());
    } else {
        session.m_pApi = std::make_unique<CAPID3Ddx9c>(session.m_pSettings.get());
        AttachDeviceD3D9(session.m_pDevice.get(), nullptr, session.m_pApi.get());
    }
    Logger::Instance().Log(Logger::Notice, kRunGameLog, __LINE__, "Renderer: Direct3D %d",
                           session.m_pSettings->use_dx10 ? 10 : 9);
    session.m_context.m_pAPI = session.m_pApi.get();
    session.m_pGraphicsSeam = std::make_unique<ApiGraphicsSeam>(*session.m_pApi, sScreenshotPath);
    ClientSeams::SetGraphics(session.m_pGraphicsSeam.get());
    return true;
}

// Needs the renderer, since the asset loader is built on it. The services are registered before
// the client is constructed, so that they are there when it looks for them; what is taken from the
// client, such as its game settings, has to follow it. A new registration that points into the
// session needs its counterpart in ShutDown.
void CreateGameServices(GameSession& session) {
    session.m_pSound = StartupSeams::CreateSound(*session.m_pSettings);
    // The factory may give nothing. No sound seam is set then, and the start goes on.
    if (session.m_pSound)
        ClientSeams::SetSound(session.m_pSound.get());
    ClientSeams::SetMissions(&session.m_missionHost);
    ClientSeams::SetPhysics(&session.m_physics);
    ClientSeams::SetServices(&session.m_services);
    ClientSeams::SetGui(&session.m_gui);
    Gui::CampaignLink::set(&session.m_campaignLink);
    LogConsoleSeam::Register();
    // The script box's code goes to the current mission; chosen files
    // inside the game data become relative to it.
    IScriptCommands::Register(&session.m_scriptCommands);
    CComboAndFileDlg::SetBaseFolder(GetGameDataPath().c_str());
    Gui::setVideoServices(&session.m_videoServices);
    session.m_pAssetLoader = std::make_unique<GameAssetLoader>(*session.m_pApi);
    SetMissionAssetLoader(session.m_pAssetLoader.get());
    SetMissionSceneGraph(&session.m_sceneGraph);
    WorldServices::Set(&session.m_worldServices);
    SetCubeReflectCameraMaker([](const RenderTargetSet& targets, ICamera* pSource) -> ICamera* {
        // The client is looked up at each call because it does not exist yet when this is
        // registered. Without one there is no camera.
        CClient* pClient = CClient::Current();
        return pClient ? pClient->CreateCubeReflectCamera(&targets, pSource) : nullptr;
    });
    EnvironmentServices::Set(&session.m_environmentServices);
    // The cloud shadows' shader constants bind to every effect that reads them.
    EnsureCloudShadowProviders();
    WorldParticles::Set(&session.m_particleBridge);
    WorldWater::Set(&session.m_waterBridge);
    CWeaponObject::RegisterCarrierKinds();
    CNavalWeaponSocket::RegisterKind();
    ProjectileLaunchers::Set(&session.m_projectileLaunchers);
    RootExplosions::Set(&session.m_explosionMaker);
    CTorpedoSight::RegisterKind();
    CNavalRadarAntenna::RegisterKind();
    CNavalBubbleEmitter::RegisterKind();
    CSearchlightObject::RegisterKind();
    SignalFlareObject::RegisterLaunch();
    // The vessels' deck fittings.
    CNavalDoor::RegisterKind();
    CNavalCannonHatch::RegisterKind();
    CNavalGadget::RegisterKind();
    CNavalRangeFinder::RegisterKind();
    CNavalPhysicsComponent::RegisterKind();
    CNavalPlaneCatapult::RegisterKind();
    CNavalCockpit::RegisterKind();
    CNavalSmokeTender::RegisterKind();
    // The gun and helm crews, the people's controllers and the crews of
    // armed objects and vessels: their gunners hide and come back, blasts and
    // collisions throw their people about, a breaking vessel splits its crew
    // and a sinking one sends it overboard.
    RegisterCrewKinds();
    // Islands that carry a shore base build it, and it fights for its side.
    CBase::RegisterKind();
    ParticleServices::Set(&session.m_particleSystem);
    ClientSeams::SetParticles(&session.m_particleSeam);
    API3DSemanticBackBufTexture::SetTextureSource(&CCamera::CurrentBackBufferCopy);
    PostEffectQueue::Register();
    CShadowMap::Register();
    ClientSeams::SetCameras(&session.m_cameraSeam);
    CParticleEmitter::SetQuality(static_cast<int32_t>(session.m_pSettings->image_quality));
    NavalQuality::Set(session.m_pSettings->image_quality, session.m_pSettings->water_quality);
    PolicyVesselSeam::Register(&NavalPolicySeam::Instance());
    NavalServices::Register(&session.m_navalServices);
    // The wiring gives m_navalServices the network system and is in place before the client is
    // made. ShutDown removes the two in the opposite order.
    session.m_pNetwork = std::make_unique<NetworkWiring>();
    session.m_pNetwork->Register(session.m_navalServices);
    session.m_pClient = std::make_unique<CGameClient>(session.m_context.m_params);
    session.m_pClient->SetConstantFrameTime(dxut::GetCommandLine().constantFrameTime);
    CExplosion::SetGameSettings(&session.m_pClient->GetGameSettings().game_setting);
    CNavalCrew::SetGameSettings(&session.m_pClient->GetGameSettings().game_setting);
    session.m_context.m_pGameClient = session.m_pClient.get();
    session.m_pScreensClient = std::make_unique<ScreensClientSeam>(*session.m_pClient);
    Gui::ScreensHost::setFramework(&session.m_screensFramework);
    Gui::ScreensHost::setClient(session.m_pScreensClient.get());
    ScriptScreens::Set(&session.m_scriptScreens);
    TorpedoSightSeam::Register(&session.m_torpedoSightSeam);
    MissionStatsRecorder::SetResultScreen(&Gui::HudSeams::ShowResultScreen);
}

std::string ScreenshotPath() {
    const char* pszPath = std::getenv("KORVANE_SCREENSHOT");
    // An unset variable gives a null pointer, from which a std::string must not be built.
    return pszPath ? pszPath : "";
}

} // namespace

// Stops at the first check that fails, before any window or mission exists. The caller must keep
// the guard alive for the whole run, which is why the session owns it.
bool CheckSingleInstanceAndPrerequisites(os::SingleInstance& instanceGuard) {
    // A second copy stops before it touches the log: the first copy's log
    // would be started afresh.
    if (!instanceGuard.Acquire()) {
        // Said on the terminal: the running copy may have no window to raise
        // (a hung exit), and the player must learn why nothing starts.
        if (instanceGuard.RunningPid() > 0)
            std::fprintf(stderr, "Korvane is already running (pid %d)\n", instanceGuard.RunningPid());
        else
            std::fprintf(stderr, "Korvane is already running\n");
        return false;
    }
    if (!dxut::ProbeVideo()) {
        ShowInitError(FormatString(
            "Graphics (OpenGL 3.3 core) initialization failed!\nPlease install the latest OpenGL graphics driver"));
        return false;
    }
    int nError = 0;
    // RunGame has to register the probe before this. With the error number 1 the box reads "PhysX
    // (ver 2.8.1) initialization failed (err=1)!" above its advice.
    if (!StartupSeams::ProbePhysics(nError)) {
        ShowInitError(FormatString(
            "PhysX (ver %i.%i.%i) initialization failed (err=%i)!\nPlease install latest Ageia PhysX drivers!",
            kPhysicsVersion[0], kPhysicsVersion[1], kPhysicsVersion[2], nError));
        return false;
    }
    return true;
}

// Functions are first collected under their module names, then RegisterPythonModules acts on them,
// and only then does the start-up script run. Several functions may share a module, and their
// order counts where one extends a class that another defines.
bool StartPython() {
    if (!InitPythonInterpreter()) {
        LogCritical("Can't initialize Python interpreter");
        ShowInitError("Can't initialize Python interpreter");
        return false;
    }
    AddPythonModule("_common", &RegisterMissionManagerScript);
    AddPythonModule("_common", &Net::RegisterCommonNetBindings);
    AddPythonModule("_map", &RegisterMapScript);
    AddPythonModule("_map", &RegisterMissionStatsScript);
    AddPythonModule("_hud", &RegisterIngameScreenScript);
    // The first-person HUD's methods join the "Hud" class defined above.
    AddPythonModule("_hud", &RegisterHud1pScript);
    AddPythonModule("_hud", &RegisterGroupsScript);
    AddPythonModule("_hud", &RegisterGuiFrameworkScript);
    // The records' functions follow the framework's class in "_hud".
    AddPythonModule("_hud", &RegisterNetWidgetRecordsScript);
    ConnectMissionCameraSeams();
    ConnectMissionScriptServices();
    RegisterPythonModules();
    RunStartupScript();
    return true;
}

namespace {

// Nothing the player does can be saved: said at once, on the terminal and in
// a box, and the game goes on.
void ReportUnwritableUserFolder(const std::string& sReason) {
    const std::string sText = "The user folder '" + os::UserDataFolder() + "' cannot be written (" + sReason +
                              "): settings, profiles and the log will not be saved.";
    std::fprintf(stderr, "korvane: %s\n", sText.c_str());
    Logger::Instance().Log(Logger::Error, kRunGameLog, __LINE__, "%s", sText.c_str());
    // Unattended runs can switch the boxes off; the line on the terminal is printed either way.
    if (!dxut::GetCommandLine().noErrorMsgBoxes)
        os::ShowMessageBox(kTitle, sText);
}

// The switch outranks start.ini's key: tests and unattended runs choose the
// mission that plays itself. A malformed one stops the start as the
// framework's own switches do.
bool ApplyAutoMissionSwitch(int argc, char** argv, INITIAL_PARAMS& params) {
    std::string sMission, sError;
    // Skips the program's name: argc 3 passes argv[1] and argv[2]. With argc 0 or below both ends
    // of the range are argv itself, so the list is empty and no pointer before or past the array
    // is formed.
    if (!ReadAutoMissionSwitch(std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + std::max(argc, 0)), sMission,
                               sError)) {
        Logger::Instance().Log(Logger::Critical, kRunGameLog, __LINE__, "%s", sError.c_str());
        std::fprintf(stderr, "korvane: %s\n", sError.c_str());
        return false;
    }
    // Without the switch the mission already in params stays.
    if (!sMission.empty())
        params.auto_mission = StringA(sMission.c_str());
    return true;
}

} // namespace

// Returns 1 when a step fails, 0 when the start-up settings are not confirmed, and otherwise the
// main loop's exit code. The session is a local object, so a return at any step also takes down
// what was made up to there.
int RunGame(int argc, char** argv) {
    InstallCrashGuards();
    os::WidenAffinity();
    GameSession session;
    // Set before the steps that use them: the physics probe is run by the check a few lines below,
    // the sound factory later by CreateGameServices.
    StartupSeams::SetPhysicsProbe(&PhysicsSystemSeam::Probe);
    HullMeshSource::Set(&PhysicsSystemSeam::MissionHullMesh);
    FlagTextureSource::Set(&SpringSeams::MissionFlagTexture);
    StartupSeams::SetSoundFactory(&SoundEngineSeam::Create);
    RegisterDisplayModeSources(true);
    session.m_pInstanceGuard = std::make_unique<os::SingleInstance>(os::UserDataFolder());
    if (!CheckSingleInstanceAndPrerequisites(*session.m_pInstanceGuard))
        return 1;
    session.m_context.m_pInstanceGuard = session.m_pInstanceGuard.get();
    // The error is only kept for now. It is reported after dxut::Init, because
    // ReportUnwritableUserFolder asks the command line whether message boxes are wanted.
    const std::string sUserFolderError = PrepareUserFolder();
    // The guard may have been acquired and still have something to tell; that is only a warning.
    if (!session.m_pInstanceGuard->LastError().empty())
        Logger::Instance().Log(Logger::Warning, kRunGameLog, __LINE__, "%s",
                               session.m_pInstanceGuard->LastError().c_str());
    DetectProcessorCount();
    CProfileManager::RegisterStartupHook();
    LoadStartParameters(session.m_context.m_params);
    if (!dxut::Init(argc, argv)) {
        Logger::Instance().Log(Logger::Critical, kRunGameLog, __LINE__, "%s", dxut::LastError().c_str());
        std::fprintf(stderr, "korvane: %s\n", dxut::LastError().c_str());
        return 1;
    }
    // Comes after LoadStartParameters, whose auto_mission value it may replace; the other way
    // round the file would win over the switch.
    if (!ApplyAutoMissionSwitch(argc, argv, session.m_context.m_params))
        return 1;
    if (!sUserFolderError.empty())
        ReportUnwritableUserFolder(sUserFolderError);
    session.m_pSettings = std::make_unique<StartupSettings>(StartupProfileFolder());
    if (!ConfirmStartupSettings(*session.m_pSettings))
        return 0;
    if (session.m_context.m_params.play_intro)
        RunIntroVideo();
    session.m_context.m_pStartupSettings = session.m_pSettings.get();
    session.m_context.m_frameReport = FrameReport(std::getenv("KORVANE_FRAME_REPORT"));
    // The callbacks get the context before the window exists, so they can run while its device,
    // renderer and client are not yet set.
    RegisterDeviceCallbacks(&session.m_context);
    if (!StartPython())
        return 1;
    session.m_bPythonStarted = true;
    // The second call reads the back buffer of the first one's device, so it runs only when that
    // one succeeded.
    if (!CreateWindowAndDevice(session) || !CreateGraphicsApi(session, ScreenshotPath()))
        return 1;
    CreateGameServices(session);
    // Handed over before Start, so the layer has the particle system from the beginning.
    session.m_editorLayer.SetParticleSystem(&session.m_particleSystem);
    session.m_editorLayer.Start(EditorLayerHost::WantsControls(argc, argv));
    const int nExitCode = dxut::MainLoop();
    session.ShutDown();
    return nExitCode;
}
