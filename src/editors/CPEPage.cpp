/*
 * Creates a hidden page window and paints its captions and group boxes from two lists that the
 * derived page fills while it is being built. Entries are only appended, so building the same page
 * twice would paint them twice.
 */
#include "editors/CPEPage.h"

#include "editors/EditorColors.h"
#include "editors/ParticleEditorLayout.h"

#include "platform/dialogs/DrawList.h"

bool CPEPage::CreatePage(dialogs::Wnd* pParent, int nTemplateId, int nWidthDu, int nHeightDu)
{
    if (!CreateWnd(pParent, pelayout::DuRect(0, 0, nWidthDu, nHeightDu), nTemplateId))
        return false;
    ShowWindow(false);
    return true;
}

void CPEPage::AddLabel(int xDu, int yDu, const std::string& text) { m_labels.push_back({pelayout::Du(xDu, yDu), text}); }

void CPEPage::AddGroup(int xDu, int yDu, int wDu, int hDu, const std::string& text)
{
    m_groups.push_back({pelayout::DuRect(xDu, yDu, wDu, hDu), text});
}

void CPEPage::AddGroupPixels(const dialogs::Rect& rect, const std::string& text) { m_groups.push_back({rect, text}); }

void CPEPage::OnPaint(dialogs::DrawList& list)
{
    list.FillRect(GetClientRect(), editorcolors::kFace);
    for (const Group& group : m_groups) {
        // The frame starts 6 pixels below the group's top and the title 2 above it, so the title
        // sits across the upper edge: a top of 10 puts the frame at 16 and the text at 8.
        list.FrameRect({group.rect.left, group.rect.top + 6, group.rect.right, group.rect.bottom}, editorcolors::kShadow);
        list.Text({group.rect.left + 9, group.rect.top - 2}, group.text, editorcolors::kText, editorcolors::kFontSize);
    }
    for (const Label& label : m_labels)
        list.Text(label.at, label.text, editorcolors::kText, editorcolors::kFontSize);
}
