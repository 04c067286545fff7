#pragma once
#include "app/seams/GuiSeam.h"

#include <vector>

// The client's GUI seam over the menu framework: the framework is made by
// the first initialisation (the client's first frame) and its quit and load
// requests reach the client through the seam's signals.
class GuiFrameworkSeam final : public GuiSeam {
public:
    GuiFrameworkSeam() = default;
    ~GuiFrameworkSeam() override;
    GuiFrameworkSeam(const GuiFrameworkSeam&) = delete;
    GuiFrameworkSeam& operator=(const GuiFrameworkSeam&) = delete;

    bool IsReady() const override;
    void Initialize(const StringA& sMissionName) override;
    void ShowNoScreen() override;
    void HideCursor() override;
    void CloseLoadingScreen(bool bFlag) override;
    void ShowScreenForKind(int32_t nKind) override;
    void ShowIngameScreen() override;
    void TellPlayer(const StringA& sKey) override;
    void ShowLoadingStage(const StringA& sText) override;
    bool IsSceneVisible() const override;
    void RunFrame() override;

    void MoveCursor(float fDx, float fDy) override;
    void Wheel(float fDelta) override;
    void MouseButton(int32_t nButton, bool bPressed) override;
    void KeyPress(uint32_t dwKey) override;
    bool KeyRelease(uint32_t dwKey) override;
    bool KeyCode(uint32_t dwCode) override;
    bool FocusCapturesKeyboard() const override;
    bool TakesClickAfterMove(float fDx, float fDy) const override;
    // The in-game screen's static panel steps the game speed.
    bool PauseFromHud(ISceneRoot& root) override;
    // The in-game screen's tactical map back to its reset view.
    void ResetMinimap() override;
    // The waypoint buoys' registry goes with the client.
    void DeleteWaypointCache() override;
    void OnBrowserMessage(uintptr_t wParam, intptr_t lParam) override;
    void Destroy() override;

private:
    // Both ways between the seam's signals and the framework's.
    void Connect();
    void Disconnect();

    bool m_bInitialized = false;
    StringA m_sLoading;
    std::vector<sigc::connection> m_connections;
};
