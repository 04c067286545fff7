#pragma once
// What the particle editor's pages share: a captionless child of the host
// panel whose labels and group boxes are painted, not windows, and that
// tells its parent of a change with its own message.
#include "platform/dialogs/Wnd.h"

#include <string>
#include <vector>

class CPEPage : public dialogs::Wnd {
public:
    void OnPaint(dialogs::DrawList& list) override;

protected:
    struct Label {
        dialogs::Point at;   // pixels
        std::string text;
    };
    struct Group {
        dialogs::Rect rect;   // pixels
        std::string text;
    };
    // The page's window at its size in dialog units, hidden until shown.
    bool CreatePage(dialogs::Wnd* pParent, int nTemplateId, int nWidthDu, int nHeightDu);
    void AddLabel(int xDu, int yDu, const std::string& text);
    void AddGroup(int xDu, int yDu, int wDu, int hDu, const std::string& text);
    void AddGroupPixels(const dialogs::Rect& rect, const std::string& text);

    std::vector<Label> m_labels;
    std::vector<Group> m_groups;
};
