#pragma once
// What the open and save dialogs share: a framed panel with a file explorer
// over a row of the dialog's own, and OK and Cancel buttons at the right end
// of the bottom row. A dialog neither closes nor hides itself: its owner
// listens to accepted and cancelled and combines the chosen name with the
// explorer's path.

#include "gui/Bin.h"
#include "gui/Box.h"

namespace Gui {

class Button;
class FileExplorer;

class FileDialog : public Bin {
public:
    // By OK when a file name is chosen.
    sigc::signal<void()> signalAccepted;
    // By the Cancel button.
    sigc::signal<void()> signalCancelled;

    ~FileDialog() override;

    // Emits accepted when a name is chosen; otherwise nothing.
    virtual void onOk() = 0;

    FileExplorer* getExplorer() const noexcept { return explorer.Get(); }
    Button* getOkButton() const noexcept { return okButton.Get(); }
    Button* getCancelButton() const noexcept { return cancelButton.Get(); }

protected:
    FileDialog() = default;

    // The dialog's row goes between the explorer and the buttons; the OK
    // button's caption is the translation of okKey.
    void build(Widget& middleRow, float middlePad1, float middlePad2, const char* okKey);

    RefPtr<FileExplorer> explorer;

private:
    RefPtr<Button> okButton;
    RefPtr<Button> cancelButton;
};

} // namespace Gui
