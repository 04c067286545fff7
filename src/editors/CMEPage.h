#pragma once
// What the mesh editor's pages share: they live in the host panel under the
// main window's tree and call back into the main window (their parent's
// parent); their labels and group boxes are painted, not windows.
#include "platform/dialogs/Wnd.h"

#include <string>
#include <vector>

class CMEMainDlg;

class CMEPage : public dialogs::Wnd {
public:
    // The main window, or null for a page outside one.
    CMEMainDlg* MainDlg() const;
    void OnPaint(dialogs::DrawList& list) override;

protected:
    struct Label {
        int x = 0, y = 0;   // dialog units
        std::string text;
    };
    struct Group {
        int x = 0, y = 0, w = 0, h = 0;   // dialog units
        std::string text;
    };
    std::vector<Label> m_labels;
    std::vector<Group> m_groups;
};
