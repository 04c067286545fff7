#pragma once
// The in-game screen with its dialogs, made while a framework side that
// switches screens and a client side with a mission of the test's own are
// registered.
#include "ScreenFixture.h"

#include "config/BriefingData.h"
#include "config/InputSystem.h"
#include "config/MissionAggregatedStats.h"
#include "gui/Cursor.h"
#include "screens/Hud.h"

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace screenstest {

// The framework as the dialogs see it: which screen is up (-1 the in-game
// screen, else the kind of screen shown), its cursor and its teardown.
class DialogsFramework : public TestFrameworkSide {
public:
    static constexpr int kIngame = -1;
    static constexpr int kPause = 0;
    static constexpr int kHelp = 6;
    static constexpr int kOptions = 7;

    Gui::Cursor* cursor() const override { return pCursor; }
    bool isIngameScreenCurrent() const override { return shown == kIngame; }
    void returnToIngameScreen() override
    {
        ++returns;
        shown = kIngame;
    }
    void showPauseDialog() override { shown = kPause; }
    void showHelpScreen() override { shown = kHelp; }
    void showOptionsScreen() override { shown = kOptions; }
    bool isHelpOrPauseMenuVisible() const override { return shown == kPause || shown == kHelp; }
    sigc::signal<void()>* missionTeardownSignal() override { return &teardown; }

    Gui::Cursor* pCursor = nullptr;
    int shown = kIngame;
    sigc::signal<void()> teardown;
};

// The client with a pause flag, a network role and a mission whose tasks
// and briefing the test gives; no mission while stats is empty.
class DialogsClient : public Gui::ScreensHost::Client {
public:
    void requestPause(bool pause) override { paused = pause; }
    bool isPaused() const override { return paused; }
    bool isNetworkGame() const override { return network; }
    bool loadBriefing(const StringA& name, BriefingData& out) const override
    {
        if (!briefing || name != briefingFor)
            return false;
        out = *briefing;
        return true;
    }
    bool currentMissionStats(CMissionAggregatedStats& out) const override
    {
        if (!stats)
            return false;
        out = *stats;
        return true;
    }
    // A mission whose tasks are these labels with their completion times.
    void SetTasks(const std::vector<std::pair<const char*, float>>& tasks)
    {
        stats.emplace();
        for (const auto& [label, time] : tasks) {
            CMissionTaskStats task;
            task.missionTaskLabel = label;
            task.taskCompletionTime = time;
            stats->missionTask.AddTail(task);
        }
    }
    void SetBriefing(const char* pszMission, const char* pszName, const std::vector<const char*>& lines)
    {
        briefing.emplace();
        briefing->m_sName = pszName;
        for (const char* pszLine : lines)
            briefing->m_lstDescription.AddTail(StringA(pszLine));
        briefingFor = pszMission;
    }

    bool paused = false;
    bool network = false;
    std::optional<CMissionAggregatedStats> stats;
    std::optional<BriefingData> briefing;
    StringA briefingFor;
};

class DialogsFixture : public ScreenFixture {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(ScreenFixture::SetUp());
        m_input = std::make_unique<InputSystem>();
        m_cursor = Gui::Cursor::create();
        m_dialogs.pCursor = m_cursor.Get();
        Gui::ScreensHost::setFramework(&m_dialogs);
        Gui::ScreensHost::setClient(&m_client);
        // A screen of its own, made while these sides are registered, so
        // that its panels hear this framework's teardown.
        m_screen = Gui::IngameScreen::create();
        m_dialogs.screen = m_screen.Get();
    }
    void TearDown() override
    {
        m_screen.Reset();
        Gui::ScreensHost::setClient(nullptr);
        Gui::ScreensHost::setFramework(nullptr);
        m_cursor.Reset();
        m_input.reset();
        ScreenFixture::TearDown();
    }

    Gui::Hud& Context() const { return *m_screen->getContext(); }

    DialogsFramework m_dialogs;
    DialogsClient m_client;
    std::unique_ptr<InputSystem> m_input;
    RefPtr<Gui::Cursor> m_cursor;
};

} // namespace screenstest
