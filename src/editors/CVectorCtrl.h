#pragma once
// Two to four spin edits stacked under a bracket, labelled x, y, z and w; a
// change in any of them is announced with the control's own message. The
// values live in the edits, which start at zero.
#include "editors/CSpinEditEx.h"

#include "platform/dialogs/Wnd.h"

#include <array>

class CVectorCtrl : public dialogs::Wnd {
public:
    static constexpr int kMaxComponents = 4;
    // Spin edits start this far from the left; the labels stand before them.
    static constexpr int kEditLeft = 40;

    virtual bool Create(const dialogs::Rect& rect, dialogs::Wnd* pParent, int nId) {
        return CreateWnd(pParent, rect, nId);
    }
    int Components() const noexcept { return m_nComponents; }
    float GetComponent(int i) const { return m_edits[static_cast<size_t>(i)].GetValue(); }
    CSpinEditEx& Edit(int i) noexcept { return m_edits[static_cast<size_t>(i)]; }
    int RowHeight() const noexcept { return m_nRowHeight; }

    void OnCreate() override;
    void OnDestroy() override;
    void OnPaint(dialogs::DrawList& list) override;
    intptr_t OnMessage(unsigned uMsg, dialogs::Wnd* pSender, intptr_t lParam) override;

    // The row labels and their colours, x first.
    static void PaintLabels(dialogs::DrawList& list, int nRows, int top, int rowHeight);
    static void PaintBracket(dialogs::DrawList& list, const dialogs::Rect& client);

protected:
    CVectorCtrl(int nComponents, unsigned uMsgDataChanged) : m_nComponents(nComponents), m_uMsg(uMsgDataChanged) {}

private:
    int m_nComponents;
    unsigned m_uMsg;
    int m_nRowHeight = 0;
    std::array<CSpinEditEx, kMaxComponents> m_edits;
};
