#pragma once
#include "core/StringA.h"

#include <sigc++/sigc++.h>

#include <cstdint>

class ISceneRoot;

// The GUI framework, its cursor, the focused widget, the loading screen and
// the in-game screens as the client drives them.
class GuiSeam {
public:
    virtual ~GuiSeam() = default;

    // Whether the framework exists and has been initialised (input goes to it only then).
    virtual bool IsReady() const { return false; }
    // (Re)builds the GUI; with a mission name it opens the loading screen.
    virtual void Initialize(const StringA& sMissionName) { (void)sMissionName; }
    virtual void ShowNoScreen() {}
    // Hides the cursor and emits its hidden signal when it is visible.
    virtual void HideCursor() {}
    virtual void CloseLoadingScreen(bool bFlag) { (void)bFlag; }
    // The main menu (kind 1), the empty screen (kind 2) or the mission's in-game start.
    virtual void ShowScreenForKind(int32_t nKind) { (void)nKind; }
    virtual void ShowIngameScreen() {}
    // A notice over the screen shown, with one button that closes it; the
    // text is a dictionary key.
    virtual void TellPlayer(const StringA& sKey) { (void)sKey; }
    // Shows a stage text on the loading screen when there is one (empty: refresh).
    virtual void ShowLoadingStage(const StringA& sText) { (void)sText; }
    // The current screen shows the 3D scene behind it.
    virtual bool IsSceneVisible() const { return false; }
    // Updates and draws the GUI.
    virtual void RunFrame() {}

    virtual void MoveCursor(float fDx, float fDy) { (void)fDx; (void)fDy; }
    virtual void Wheel(float fDelta) { (void)fDelta; }
    virtual void MouseButton(int32_t nButton, bool bPressed) { (void)nButton; (void)bPressed; }
    virtual void KeyPress(uint32_t dwKey) { (void)dwKey; }
    // To the focused widget's handler and signal; false without a focused widget.
    virtual bool KeyRelease(uint32_t dwKey) { (void)dwKey; return false; }
    virtual bool KeyCode(uint32_t dwCode) { (void)dwCode; return false; }
    virtual bool FocusCapturesKeyboard() const { return false; }
    // Whether a click of the pointer, moved on by fDx, fDy, is the GUI's
    // own (the tactical map's) and so no command of the game.
    virtual bool TakesClickAfterMove(float fDx, float fDy) const { (void)fDx; (void)fDy; return false; }

    // The Pause command in the in-game screen with a world: the head-up
    // display's time control takes it. False elsewhere.
    virtual bool PauseFromHud(ISceneRoot& root) { (void)root; return false; }
    virtual void ResetMinimap() {}
    virtual void DeleteWaypointCache() {}
    // A message for the network game browser, when the framework has one.
    virtual void OnBrowserMessage(uintptr_t wParam, intptr_t lParam) { (void)wParam; (void)lParam; }
    // Destroys the framework, then the skin.
    virtual void Destroy() {}

    sigc::signal<void()> signalQuit;
    sigc::signal<void(const StringA&)> signalLoadMission;
    sigc::signal<void(const StringA&)> signalBeforeLoad;
    sigc::signal<void(const StringA&)> signalAfterLoad;
    sigc::signal<void()> signalCleared;
};
