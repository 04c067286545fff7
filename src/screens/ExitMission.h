#pragma once
#include "core/RefPtr.h"
#include "core/StringA.h"
#include "gui/Bin.h"

namespace Gui {

class Button;
class GenericContainer;
class ListContainer;

// The debriefing: a framed window over the game with a scrolling HTML page
// and up to three buttons. It shows either the report of the mission just
// played, from the current profile's record of it, or a plain table of
// figures the scripts add. The GUI framework makes one and keeps it.
class ExitMission : public Bin {
public:
    // The window, and its buttons' size and spacing.
    static constexpr float kWidth = 76.07f;
    static constexpr float kHeight = 69.79f;
    static constexpr float kButtonWidth = 0.285f * kWidth;
    static constexpr float kButtonHeight = 0.08f * kHeight;
    static constexpr float kButtonOffset = 0.315f * kWidth;
    static constexpr float kListHeight = 54.5f;
    static constexpr float kListTop = 4.0f;
    static constexpr float kPictureTop = 6.0f;
    // Of the list: the page's width and height, and the height above which
    // the scroll bars show.
    static constexpr float kPageShare = 0.97f;
    static constexpr float kScrollSlack = 1.01f;

    ~ExitMission() override;
    static RefPtr<ExitMission> create();

    void render(Renderer& renderer) override;
    void init() override;

    // Reads the table template: the table page starts again from it. A
    // template that cannot be read keeps both as they were.
    void loadTableTemplate();
    void addStatRow(const StringA& name, const StringA& value);
    // The report of the current profile's last mission, with or without
    // Continue, and its victory or defeat theme.
    void showReport(bool bWithContinue);
    void showTable();
    void setPage(const StringA& text);

    const StringA& tablePage() const noexcept { return m_sTablePage; }
    const StringA& page() const noexcept { return m_sPage; }
    ListContainer* list() const noexcept { return m_pList.Get(); }
    GenericContainer* frame() const noexcept { return m_pFrame.Get(); }
    Button* closeButton() const noexcept { return m_pCloseButton.Get(); }
    Button* replayButton() const noexcept { return m_pReplayButton.Get(); }
    Button* continueButton() const noexcept { return m_pContinueButton.Get(); }

    // Reads a page template of the locale's html folder; false when it
    // cannot be read.
    static bool readTemplate(const char* pszName, StringA& text);

protected:
    ExitMission() = default;

private:
    RefPtr<Button> makeButton(const char* pszName, void (ExitMission::*action)());
    void placeReportButtons(bool bWithContinue);
    void playTheme(const char* pszTheme);
    void showScreen();
    void onContinue();
    void onClose();
    void onReplay();

    StringA m_sTablePage;
    StringA m_sStatRow;
    RefPtr<GenericContainer> m_pFrame;
    RefPtr<GenericContainer> m_pRoot;
    RefPtr<ListContainer> m_pList;
    RefPtr<Button> m_pCloseButton;
    RefPtr<Button> m_pReplayButton;
    RefPtr<Button> m_pContinueButton;
    RefPtr<GenericContainer> m_pButtonBar;
    // The text last put into the list.
    StringA m_sPage;
};

} // namespace Gui
