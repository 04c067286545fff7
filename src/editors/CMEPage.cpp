/*
 * Paints the labels and group boxes of the mesh editor's pages from plain lists and finds the main
 * window two parents up.
 */
#include "editors/CMEPage.h"

#include "editors/CMEMainDlg.h"
#include "editors/EditorColors.h"
#include "editors/MeshEditorLayout.h"

#include "platform/dialogs/DrawList.h"

CMEMainDlg* CMEPage::MainDlg() const
{
    // The cast gives null when the grandparent is missing or of another type, so callers test the
    // result.
    return GetParent() ? dynamic_cast<CMEMainDlg*>(GetParent()->GetParent()) : nullptr;
}

void CMEPage::OnPaint(dialogs::DrawList& list)
{
    list.FillRect(GetClientRect(), editorcolors::kFace);
    for (const Group& group : m_groups) {
        // The frame starts 4 dialog units down, so the title at group.y sits across its top edge.
        list.FrameRect(meshlayout::DuRect(group.x, group.y + 4, group.w, group.h - 4), editorcolors::kShadow);
        const dialogs::Point at = meshlayout::Du(group.x + 6, group.y);
        list.Text({at.x, at.y - 2}, group.text, editorcolors::kText, editorcolors::kFontSize);
    }
    for (const Label& label : m_labels) {
        const dialogs::Point at = meshlayout::Du(label.x, label.y);
        list.Text(at, label.text, editorcolors::kText, editorcolors::kFontSize);
    }
}
