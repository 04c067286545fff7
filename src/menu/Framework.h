#pragma once
#include "core/RefClass.h"
#include "core/RefPtr.h"
#include "core/StringA.h"
#include "core/Vector.h"

#include <sigc++/sigc++.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

namespace Gui {

class Button;
class CampainsMenu;
class ClientLink;
class Container;
class Cursor;
class DebugLayer;
class GenericContainer;
class IngameScreen;
class Label;
class LoadingScreen;
class NetMenu;
class NetRespawn;
class Renderer;
class TooltipGenCont;
class VideoScreen;
class Widget;
struct ParagraphStyle;

// Told about every typed character, after the focused widget.
class InputListener {
public:
    virtual ~InputListener() = default;
    virtual void onKey(int character) = 0;
};

// Owns every full-screen page of the game, decides which one is current,
// stacks modal and popup layers above it, routes mouse and keyboard input
// into the widget tree, draws the GUI once a frame and tells the game client
// when the player wants to load a mission or quit. One instance, reached
// through getInstance. GUI space is 100 x 100 units.
class Framework : public sigc::trackable {
public:
    // Seconds of real time; the double click is measured on it.
    using Clock = std::function<float()>;

    static Framework& getInstance();
    static bool exists() noexcept;
    // Deletes the framework, then the skin.
    static void destroy();

    Framework(const Framework&) = delete;
    Framework& operator=(const Framework&) = delete;

    // Emitted by a screen to start a mission.
    sigc::signal<void(const StringA&)> signalLoadMission;
    sigc::signal<void()> signalQuit;
    // Emitted by the game client around the switch of a mission.
    sigc::signal<void(const StringA&)> signalMissionLoading;
    sigc::signal<void(const StringA&)> signalMissionLoaded;
    sigc::signal<void()> signalMissionUnloaded;

    // Input, in the order of the client's input step.
    void onMouseMove(float dx, float dy);
    // Whether a click of the pointer, moved on by dx, dy as onMouseMove
    // moves it, is the GUI's own on the in-game screen (the tactical map's)
    // and so no command of the game.
    bool takesClickAfterMove(float dx, float dy) const;
    void onWheelScroll(float delta);
    void onLButtonPress();
    void onLButtonRelease();
    void onRButtonPress();
    void onRButtonRelease();
    void onMButtonPress();
    void onMButtonRelease();
    void onKeyPress(uint32_t character);
    void onVirtualKeyPress(uint32_t key);
    void onKeyRelease(uint32_t key);
    bool isKeyboardCaptured() const;

    void addInputListener(InputListener* pListener);
    void removeInputListener(InputListener* pListener);

    // Draws the current screen, the layers, the frame rate and the cursor.
    // Also called by the loader thread while a mission loads.
    void render();

    // Page set-ups.
    void showScreen(Widget* pWidget);
    void setupNothing();
    void setupIntro();
    void setupLoadingScreen();
    // A loading phase a script opens: it lasts while the script works and
    // ends at the next frame the main thread draws (endScriptLoadingPhase),
    // the loading screen staying the page until another is set up.
    void setupLoadingScreenForScript();
    void endScriptLoadingPhase();
    bool isScriptLoadingPhase() const noexcept { return scriptLoadingPhase; }
    void setupIngameScreen();
    void setupIngameScreen(const StringA& sName);
    void showMainMenu();
    void setupMainMenu();
    void setupCampainsMenu(bool bPlayMusic);
    void setupOptionsMenu(bool bInGame);
    void setupAboutMenu();
    void setupNetMenu();
    void showNetRespawnScreen();
    // Only while the respawn screen is the current one.
    void closeNetRespawnScreen();
    // Hides the cursor when it is shown.
    void hideCursor();

    // Layers and focus.
    void pushModal(Widget* pWidget, bool bUnparentOnHide);
    RefPtr<GenericContainer> pushFadeModal(Widget* pWidget);
    // Shows the dialog in a darkened layer that goes when the dialog hides
    // (and the dialog leaves it).
    void layerDialog(Widget& dialog);
    void pushPopup(Widget* pWidget, float2 point);
    void removeModalLayer(Container* pLayer);
    void removePopup(Container* pLayer);
    Widget* getInputRoot() const;
    void setFocus(Widget* pWidget);
    bool isFocused(Widget* pWidget) const;

    // Objects made by scripts (widgets and widget lists), each held once
    // until cleared. Clearing lets go of the list; a listed widget tree that
    // only its own script handlers keep alive after that (they refer back
    // to it) has those handlers ended, so the tree goes. A tree a script
    // still holds keeps its handlers.
    void registerGuiObject(RefClass<0>* pObject);
    void clearGuiObjects();

    // Loading phases and the in-game dialogs.
    void initialize(const StringA& sName);
    void closeLoadingScreen(bool bWaitForKey);
    void setLoadingStage(const StringA& sText);
    void setLoadingProgress(float fFraction);
    void waitForKeyPress();
    void showPauseDialog();
    void showHelpDialog();
    bool isHelpOrPauseVisible() const;
    void showExitMission(int32_t nMode);
    void returnToCampaign();
    void leaveMission();
    void onMissionLoading(const StringA& sName);
    void onMissionLoaded(const StringA& sName);
    // The pause dialog's restart, exit and leave buttons: each asks its
    // question in the yes/no box.
    void askRestartMission();
    void askExit();
    void askLeaveMission();
    // What the framework asks of the game client, which registers itself
    // (null: the framework asks nothing).
    static void setClientLink(ClientLink* pLink) noexcept;
    static ClientLink* clientLink();
    // Waits for the next window event and hands it on; false once the
    // program is closing. The window's own unless one is given (tests).
    using EventWait = std::function<bool()>;
    void setEventWait(EventWait wait);
    // The pause dialog, which the in-game screens build; tests give a
    // stand-in.
    void setPauseDialog(Widget* pDialog);

    // The pointer of the GUI; initialize makes one while none is set.
    void setCursor(Cursor* pCursor);

    // Queries.
    Cursor* getCursor() const noexcept { return cursor.Get(); }
    Widget* getRoot() const noexcept { return currentScreen.Get(); }
    bool isRoot(const Widget* pWidget) const noexcept { return pWidget && pWidget == currentScreen.Get(); }
    Widget* getFocused() const noexcept { return focused.Get(); }
    LoadingScreen* getLoadingScreen() const noexcept { return loadingScreen.Get(); }
    DebugLayer* getDebugLayer() const noexcept { return debugLayer.Get(); }
    VideoScreen* getVideoScreen() const noexcept { return videoScreen.Get(); }
    CampainsMenu* getCampainsMenu() const noexcept { return campainsMenu.Get(); }
    // The network menu; null before the GUI has started.
    NetMenu* getNetMenu() const noexcept { return netMenuScreen.Get(); }
    // The network respawn screen; null before the GUI has started.
    NetRespawn* getNetRespawn() const noexcept { return netRespawnScreen.Get(); }
    const std::vector<RefPtr<GenericContainer>>& modalLayers() const noexcept { return modals; }
    const std::vector<RefPtr<GenericContainer>>& popupLayers() const noexcept { return popups; }
    const std::vector<RefPtr<RefClass<0>>>& guiObjects() const noexcept { return scriptObjects; }
    // Null until the GUI has started.
    IngameScreen* getIngameScreen() const noexcept { return ingameScreen.Get(); }
    // The debriefing screen; null while none is built.
    Widget* getExitMission() const noexcept { return exitMission.Get(); }
    Renderer* getRenderer() const noexcept { return renderer.get(); }

    // Tests measure double clicks on a clock of their own.
    void setClock(Clock clock);

    // True while the page on screen lets the 3D scene show behind the GUI.
    bool m_bSceneUnderGui = true;

private:
    Framework();
    ~Framework();

    float realTime() const;
    void moveCursor(float2 point);
    // Where the pointer stands once moved by dx, dy (within the screen).
    float2 cursorAfterMove(float dx, float dy) const;
    void releasePages();
    // Whether the framework keeps the widget as a page, the screen or the
    // pointer's own.
    bool holdsTree(const Widget* pTop) const;
    // Delivers a pointer event to the cursor, the input root and the debug
    // layer while it is shown.
    template <class Deliver>
    void dispatch(Deliver&& deliver);
    void detectDoubleClick();
    // Loading phases and dialogs.
    void createPages();
    // The main menu and the credits, wired to their set-ups.
    void createTitlePages();
    void buildMessageBox();
    // The pause menu, its quit, leave and restart buttons asking first.
    void createPauseDialog();
    // Hides the help window and gives the keys back to the game.
    void closeHelpDialog();
    bool waitForWindowEvent();
    void showInGameDialog(Widget* pDialog);
    void swapModalDialog(Widget* pShown, Widget* pHidden);
    void ask(const char* pszQuestion, const sigc::slot<void()>& action);
    void confirmRestart();

    std::vector<InputListener*> inputListeners;

    // Pages, created once and kept for the framework's life; a page that
    // could not be made (a page script that failed) stays null and is
    // skipped.
    RefPtr<Cursor> cursor;
    RefPtr<VideoScreen> videoScreen;
    RefPtr<LoadingScreen> loadingScreen;
    RefPtr<Widget> mainMenu;
    RefPtr<DebugLayer> debugLayer;
    RefPtr<IngameScreen> ingameScreen;
    RefPtr<Widget> optionsMenu;
    RefPtr<Widget> aboutMenu;
    RefPtr<Widget> pauseDialog;
    RefPtr<GenericContainer> messageBox;
    RefPtr<Label> messageText;
    RefPtr<Button> messageYes;
    RefPtr<Button> messageNo;
    RefPtr<Widget> helpDialog;
    RefPtr<Widget> exitMission;
    RefPtr<CampainsMenu> campainsMenu;
    RefPtr<NetMenu> netMenuScreen;
    RefPtr<NetRespawn> netRespawnScreen;
    RefPtr<Widget> netMenu;
    RefPtr<Widget> netRespawn;
    // Where widgets place their tooltip windows, drawn with the popups.
    RefPtr<TooltipGenCont> tooltipLayer;

    RefPtr<Widget> currentScreen;
    std::vector<RefPtr<GenericContainer>> modals;
    std::vector<RefPtr<GenericContainer>> popups;
    RefPtr<Widget> focused;
    std::unique_ptr<Renderer> renderer;
    const ParagraphStyle* fpsStyle = nullptr;
    std::vector<RefPtr<RefClass<0>>> scriptObjects;
    // No click yet: no release is taken for the second of a pair.
    float lastClickTime = -std::numeric_limits<float>::infinity();
    float2 lastReleasePoint{0.0f, 0.0f};

    Clock clock;
    EventWait eventWait;
    bool scriptLoadingPhase = false;
    std::vector<sigc::connection> widgetSignalSlots;
};

} // namespace Gui
