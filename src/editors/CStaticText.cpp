/*
 * Paints a label straight from its window text, which Create sets before the window exists, so no
 * second copy is kept.
 */
#include "editors/CStaticText.h"

#include "editors/EditorColors.h"

#include "platform/dialogs/DrawList.h"

bool CStaticText::Create(const std::string& text, const dialogs::Rect& rect, dialogs::Wnd* pParent, int nId) {
    SetWindowText(text);
    return CreateWnd(pParent, rect, nId);
}

void CStaticText::OnPaint(dialogs::DrawList& list) {
    list.Text({0, 0}, GetWindowText(), editorcolors::kText, editorcolors::kFontSize);
}
