#pragma once
#include "core/StringA.h"

#include <sigc++/sigc++.h>

#include <cstdint>

class BriefingData;
class CAbstract3DObject;
class CMissionAggregatedStats;
class InputSettings;

namespace Gui {

class Cursor;
class ExitMission;
class IngameScreen;
class Widget;

// What the in-game screens need of the libraries above them: the GUI
// framework's share (screen switching, its mission signals, its pause and
// debriefing pages) and the game client's (pause, the current mission,
// restart, the network role). The framework and the client register their
// sides at start-up; until then every question has the answer of "no
// framework, no mission, no network game" and every request does nothing.
class ScreensHost {
public:
    class Framework {
    public:
        virtual ~Framework() = default;
        // The one in-game screen; null before the GUI has started.
        virtual IngameScreen* ingameScreen() const { return nullptr; }
        virtual Cursor* cursor() const { return nullptr; }
        virtual bool isIngameScreenCurrent() const { return false; }
        // Makes the in-game screen current again.
        virtual void returnToIngameScreen() {}
        virtual void showPauseDialog() {}
        // Whether there is a debriefing screen to show.
        virtual bool hasDebriefing() const { return false; }
        // 1 report of a won mission, 2 of a lost one, 3 the statistics table.
        virtual void showDebriefing(int kind) { (void)kind; }
        // The debriefing screen; null while there is none.
        virtual ExitMission* debriefing() const { return nullptr; }
        virtual void showHelpScreen() {}
        virtual void showOptionsScreen() {}
        // Leaves the mission through the framework's exit screen.
        virtual void showExitScreen() {}
        virtual bool isHelpOrPauseMenuVisible() const { return false; }
        // The focused widget is an edit box taking the keys as text.
        virtual bool isTextEntryFocused() const { return false; }
        // Closes the network game's respawn screen when it is the current one.
        virtual void closeRespawnScreen() {}
        // Whether the 3D scene is drawn under the GUI and takes the mouse;
        // the maximised map draws it into its frame instead.
        virtual void setSceneInput(bool flag) { (void)flag; }
        virtual bool sceneInput() const { return true; }
        // Emitted after a mission has loaded (its name) and when it is torn down.
        virtual sigc::signal<void(const StringA&)>* missionLoadedSignal() { return nullptr; }
        virtual sigc::signal<void()>* missionTeardownSignal() { return nullptr; }
        // Emitted when the client begins to load a mission (its name).
        virtual sigc::signal<void(const StringA&)>* missionLoadingSignal() { return nullptr; }
    };

    // The figures of the scripts' statistics table: frame rates per second,
    // and the game time and frames since the mission began.
    struct MissionFigures {
        float fps = 0.0f;
        float maxFps = 0.0f;
        float minFps = 0.0f;
        float missionSeconds = 0.0f;
        int32_t missionFrames = 0;
    };

    class Client {
    public:
        virtual ~Client() = default;
        virtual void requestPause(bool pause) { (void)pause; }
        // The running mission stands paused.
        virtual bool isPaused() const { return false; }
        virtual StringA currentMissionName() const { return {}; }
        virtual StringA currentMissionBriefing() const { return {}; }
        // The mission's briefing; false (the record untouched) when it has none.
        virtual bool loadBriefing(const StringA& name, BriefingData& briefing) const
        {
            (void)name;
            (void)briefing;
            return false;
        }
        // The current mission's statistics as recorded so far, its tasks in
        // order; false (the record untouched) without a current mission.
        virtual bool currentMissionStats(CMissionAggregatedStats& stats) const
        {
            (void)stats;
            return false;
        }
        // Runs a line of script text in the current mission's namespace;
        // false without a mission or when the text fails.
        virtual bool runInMissionNamespace(const StringA& text) { (void)text; return false; }
        // Stores the object's script object under the name in the current
        // mission's namespace (None for null); nothing without a mission.
        virtual void setMissionVariable(const StringA& name, CAbstract3DObject* pObject)
        {
            (void)name;
            (void)pObject;
        }
        // Queues code for the mission script's next step.
        virtual void addPendingCode(const StringA& text) { (void)text; }
        // The game's key bindings; null before the client has read them.
        virtual const InputSettings* inputSettings() const { return nullptr; }
        // The player asked the program to quit.
        virtual bool isQuitRequested() const { return false; }
        virtual void restartMission() {}
        // A mission is being torn down: its objects die without a fight.
        virtual bool isMissionUnloading() const { return false; }
        virtual bool isNetworkGame() const { return false; }
        // All 0 without a mission.
        virtual MissionFigures missionFigures() const { return {}; }
        // The network game's statistics panel; null outside a network game
        // or when its game mode has none.
        virtual Widget* netStatisticsPanel() const { return nullptr; }
    };

    static Framework& framework() noexcept;
    static Client& client() noexcept;
    // Null goes back to the defaults; registration passes no ownership.
    static void setFramework(Framework* pFramework) noexcept;
    static void setClient(Client* pClient) noexcept;
};

} // namespace Gui
