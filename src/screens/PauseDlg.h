#pragma once
#include "gui/GenericContainer.h"

#include <array>
#include <cstdint>

namespace Gui {

class Button;

// The pause menu over a running mission: a centred panel of five big
// buttons, from the top "Continue", "Restart", "Options", "Leave mission"
// and "Quit game". The dialog wires "Continue" and "Options" itself; the
// framework wires the other three to its confirmations.
class PauseDlg : public GenericContainer {
public:
    // Bottom to top, the order in which the buttons are built.
    enum ButtonIndex : int32_t { kQuit = 0, kLeave = 1, kOptions = 2, kRestart = 3, kContinue = 4, kButtonCount = 5 };
    static constexpr const char* kButtonTexts[kButtonCount] = {"Quit game", "Leave mission", "Options", "Restart",
                                                               "Continue"};
    static constexpr float kPanelWidth = 26.0f;
    static constexpr float kPanelHeight = 34.0f;
    static constexpr float kPanelBorder = 0.3f;
    static constexpr float kButtonStepX = 6.0f;
    static constexpr float kButtonStepY = 5.5f;
    // The lowest button's bottom edge above the panel's bottom edge.
    static constexpr float kButtonBase = 2.0f;
    static constexpr float kBackgroundDrop = 24.0f;

    static RefPtr<PauseDlg> create();
    ~PauseDlg() override;

    float optimalWidth(float height) override;
    float optimalHeight(float width) override;
    void init() override;
    void onHide() override;

    // Shown by the framework with the pause menu: the arrow cursor, and a
    // full-screen map back in its frame.
    void open();
    void onContinue();
    void onOptions();

    bool isOpen() const noexcept { return m_bOpen; }
    GenericContainer* getPanel() const noexcept { return m_pPanel.Get(); }
    Button* getButton(ButtonIndex index) const noexcept { return m_buttons[index].Get(); }

protected:
    PauseDlg();

private:
    void buildButtons();

    bool m_bOpen = false;
    RefPtr<GenericContainer> m_pPanel;
    std::array<RefPtr<Button>, kButtonCount> m_buttons;
};

} // namespace Gui
