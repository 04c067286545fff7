/*
 * Lays out a column of spin edits, paints a bracket and coloured labels beside them, and passes
 * value changes on to the parent. OnCreate fixes the row height from the client area and OnPaint
 * uses the same height, which keeps labels level with their edits.
 */
#include "editors/CVectorCtrl.h"

#include "editors/EditorColors.h"

#include "platform/dialogs/DrawList.h"

namespace {

constexpr dialogs::ColorRef kBracketColor = dialogs::Rgb(66, 66, 66);

struct RowLabel {
    const char* text;
    dialogs::ColorRef color;
};
constexpr RowLabel kRowLabels[CVectorCtrl::kMaxComponents] = {
    {"x:", dialogs::Rgb(255, 0, 0)},
    {"y:", dialogs::Rgb(0, 150, 0)},
    {"z:", dialogs::Rgb(0, 0, 220)},
    {"w:", dialogs::Rgb(0, 0, 0)},
};

} // namespace

void CVectorCtrl::OnCreate() {
    const dialogs::Rect client = GetClientRect();
    // Integer division: a client height of 70 with three components gives rows of 23 and leaves
    // one pixel over at the bottom.
    m_nRowHeight = client.Height() / m_nComponents;
    for (int i = 0; i < m_nComponents; ++i) {
        const int top = i * m_nRowHeight;
        m_edits[static_cast<size_t>(i)].Create({kEditLeft, top, client.right, top + m_nRowHeight - 2}, this, i + 1);
    }
}

// Goes over all four array slots, including those that a two- or three-component control did not
// create.
void CVectorCtrl::OnDestroy() {
    for (CSpinEditEx& edit : m_edits)
        edit.DestroyWindow();
}

void CVectorCtrl::PaintBracket(dialogs::DrawList& list, const dialogs::Rect& client) {
    list.Line({client.left + 10, client.top + 1}, {client.left + 5, client.top + 1}, kBracketColor);
    list.Line({client.left + 5, client.top + 1}, {client.left + 5, client.bottom - 1}, kBracketColor);
    list.Line({client.left + 5, client.bottom - 1}, {client.left + 10, client.bottom - 1}, kBracketColor);
}

void CVectorCtrl::PaintLabels(dialogs::DrawList& list, int nRows, int top, int rowHeight) {
    for (int i = 0; i < nRows && i < kMaxComponents; ++i) {
        const int rowTop = top + i * rowHeight;
        // Centred in x 24 .. 40 and in the row's edit height.
        const int textTop = rowTop + (rowHeight - 2 - static_cast<int>(editorcolors::kFontSize)) / 2;
        list.Text({27, textTop}, kRowLabels[i].text, kRowLabels[i].color, editorcolors::kFontSize);
    }
}

void CVectorCtrl::OnPaint(dialogs::DrawList& list) {
    const dialogs::Rect client = GetClientRect();
    list.FillRect(client, editorcolors::kFace);
    PaintBracket(list, client);
    PaintLabels(list, m_nComponents, 0, m_nRowHeight);
}

// The message number comes from the derived class through the constructor. It carries no value, so
// the parent has to read the components itself.
intptr_t CVectorCtrl::OnMessage(unsigned uMsg, dialogs::Wnd*, intptr_t) {
    if (uMsg == CSpinEditEx::s_uMsgValueChanged)
        NotifyParent(m_uMsg, 0);
    return 0;
}
