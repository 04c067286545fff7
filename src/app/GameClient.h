#pragma once
#include "app/Client.h"
#include "app/KeyQueue.h"
#include "app/MenuClientLink.h"
#include "app/seams/IMission.h"
#include "config/FrameValues.h"
#include "config/InitialParams.h"
#include "config/InputBlock.h"
#include "core/RefPtr.h"

#include <sigc++/connection.h>

#include <ctime>
#include <memory>

class FrameScheduler;
class GameSettings;

// The game: creates the game's services, runs the first frame, drives one
// frame from the frame-render callback, loads, switches and restarts
// missions, dispatches the frame's input, takes screenshots and tears
// everything down in its destructor.
class InputSettings;

class CGameClient : public CClient {
public:
    // The client's own commands in its "Common" block.
    enum Command : uint32_t {
        kCmdSnapShot = 5000,
        kCmdPause = 5001,
        kCmdSeries = 5004,
        kCmdToggleGui = 5005,
    };
    enum GuiMode : int32_t { GuiHidden = 0, GuiDrawn = 1, GuiDrawnFromNextFrame = 2 };
    static constexpr float kSeriesStep = 1.0f / 30.0f;
    static constexpr float kMinFrameTime = 0.0001f;

    explicit CGameClient(const INITIAL_PARAMS& params);
    ~CGameClient() override;

    static CGameClient* Current();

    bool TransferState(SaveLoadSystem::State* pNode) override;

    // One frame; false once a quit was requested.
    bool Frame();
    void Tick() override;
    void OnCamera(ICamera* pCamera) override;
    void InitializeFirstFrame();

    void LoadMission(const StringA& sName, bool bFlag);
    void LoadNetMission(const StringA& sName);
    void EndNetMissionLoad();
    void SwitchMission(const StringA& sName);
    void StepMissions();
    void StepGui();
    void ProcessInput();
    void ReloadInputSettings(bool bDefaults);

    void RequestMissionLoad(const StringA& sName);
    // Loads the current mission again through the full tear-down and creation.
    void RestartCurrentMission();
    // Ends the game after this frame; the program exits with the code.
    void RequestQuit(int nExitCode = 0) {
        m_bQuit = true;
        m_nExitCode = nExitCode;
    }
    // Starts a screenshot series, or stops the running one.
    void ToggleSeries();
    bool IsQuitRequested() const { return m_bQuit; }
    // A step above 0 replaces the timer: every frame then lasts exactly that
    // many seconds of real time, so a run repeats frame for frame.
    // A constant frame time also starts the clock at 0, so that the game
    // clock is the frame count times the step, and seeds the random
    // generator with a fixed value in place of the clock's second, so that
    // what is drawn at random (the clouds' places) repeats as well.
    void SetConstantFrameTime(float fStep);
    int GetExitCode() const { return m_nExitCode; }

    // The window procedure's GUI keys: edit keys (virtual-key codes) and
    // typed characters; entries that do not fit are dropped.
    static bool IsEditKey(uint32_t dwVirtualKey);
    void OnKeyDown(uint32_t dwVirtualKey, int32_t nKeyCode);
    void OnKeyUp(uint32_t dwVirtualKey);
    void OnChar(uint32_t dwCharacter);
    const KeyQueue& GetKeyDownQueue() const { return m_keyDown; }
    const KeyQueue& GetKeyUpQueue() const { return m_keyUp; }
    const KeyQueue& GetKeyCodeQueue() const { return m_keyCode; }
    // Empties the three queues (a loading phase ends).
    void ClearKeyQueues();

    const RefPtr<IMission>& GetMission() const { return m_pMission; }
    const LIST<RefPtr<IMission>>& GetRunningMissions() const { return m_lRunning; }
    const StringA& GetCurrentMissionName() const { return m_sCurrentMission; }
    bool IsMissionLoading() const { return CurrentFrame().bMissionLoading; }
    bool IsFirstFramePending() const { return m_bFirstFrame; }
    bool IsInLogic() const { return CurrentFrame().bInLogic; }
    void SetInLogic(bool bInLogic) { CurrentFrame().bInLogic = bInLogic; }
    int32_t GetGuiMode() const { return m_nGuiMode; }
    void SetGuiMode(int32_t nMode) { m_nGuiMode = nMode; }
    bool IsMainMenuShown() const { return m_bMainMenuShown; }
    // The current mission's scene root, or the mission manager's.
    ISceneRoot* GetMissionRoot() const;
    void SetMainMenuShown(bool bShown) { m_bMainMenuShown = bShown; }
    const INITIAL_PARAMS& GetParams() const { return m_params; }
    GameSettings& GetGameSettings() { return *m_pGameSettings; }
    InputSettings& GetInputSettings() { return *m_pInputSettings; }
    const INPUT_BLOCK& GetCommonBlock() const { return m_commonBlock; }
    const INPUT_BLOCK& GetGuiBlock() const { return m_guiBlock; }
    float GetTime() const;

    FrameScheduler* GetFrameScheduler() { return m_pScheduler.get(); }
    // Replaces the scheduler chosen at construction (tools and tests).
    void SetFrameScheduler(std::unique_ptr<FrameScheduler> pScheduler);

    // The picture names of a single screenshot and of a series frame.
    static StringA SnapShotFileName(const struct tm& localTime);
    static StringA SeriesBaseName(const struct tm& localTime);
    static StringA SeriesFileName(const StringA& sBase, int32_t nCounter);

private:
    bool IsSoundDisabled() const override;
    void BuildInputBlocks();
    void TakeScreenShots();
    void HandleCommand(uint32_t dwCommand);
    void HandlePause();
    void ReadCommonBlock();
    void ReadGuiInput();
    void TearDownMission();
    void StartMission(const RefPtr<IMission>& pMission);
    void ReturnToMenuAfterFailedSetUp(const StringA& sName);
    void TellPendingNotice();
    void ShowMissionScreen();
    StringA GetSnapshotFolder() const;

    int32_t m_nGuiMode = GuiDrawn;
    bool m_bMainMenuShown = false;
    RefPtr<IMission> m_pMission;
    LIST<RefPtr<IMission>> m_lRunning;
    bool m_bQuit = false;
    int m_nExitCode = 0;
    float m_fConstantFrameTime = 0.0f;
    INPUT_BLOCK m_guiBlock;
    INPUT_BLOCK m_commonBlock;
    INITIAL_PARAMS m_params;
    bool m_bFirstFrame = false;
    std::unique_ptr<FrameScheduler> m_pScheduler;
    KeyQueue m_keyDown;
    KeyQueue m_keyUp;
    KeyQueue m_keyCode;
    StringA m_sCurrentMission;
    StringA m_sPendingMission;
    // What the player is told once the menu is back (a dictionary key).
    StringA m_sPendingNotice;
    bool m_bPendingLoad = false;
    std::unique_ptr<GameSettings> m_pGameSettings;
    std::unique_ptr<InputSettings> m_pInputSettings;
    sigc::connection m_quitConnection;
    sigc::connection m_loadConnection;
    // How the menus reach this client, registered for its life.
    MenuClientLink m_menuLink{*this};
};
