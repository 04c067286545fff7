#pragma once
// The particle editor's host panel under the tree: it shows one page at a
// time, scrolled vertically four pixels per unit, and passes every page's
// change on to the main window under its own message.
#include "editors/CPEScrollBar.h"

#include "platform/dialogs/WindowMessages.h"
#include "platform/dialogs/Wnd.h"

#include <cstdint>

class CPEBaseDlg : public dialogs::Wnd {
public:
    static inline const unsigned s_msgDataChanged = dialogs::RegisterWindowMessage("CPEBaseDlg::s_msgDataChanged");
    static constexpr int kTemplateId = 102;
    static constexpr int kPixelsPerUnit = 4;
    enum class Scroll { LineUp, LineDown, PageUp, PageDown, ThumbTrack, Top, Bottom };

    bool Create(dialogs::Wnd* pParent, const dialogs::Rect& rect);
    // After the pages, so the bar lies over them.
    void CreateScrollBar();
    // Hides the current page, shows the new one from its top; the range
    // covers what of it does not fit.
    void SetPage(dialogs::Wnd* pPage);
    dialogs::Wnd* GetPage() const noexcept { return m_pPage; }
    void OnVScroll(Scroll code, int32_t nThumb = 0);
    int32_t GetScrollPos() const noexcept { return m_nScrollPos; }
    int32_t GetScrollRange() const noexcept { return m_nScrollRange; }
    int32_t GetPageHeight() const noexcept { return m_nPageSize; }
    CPEScrollBar& ScrollBar() noexcept { return m_scrollBar; }

    intptr_t OnMessage(unsigned uMsg, dialogs::Wnd* pSender, intptr_t lParam) override;
    void OnPaint(dialogs::DrawList& list) override;

private:
    dialogs::Wnd* m_pPage = nullptr;
    int32_t m_nScrollRange = 0;
    int32_t m_nPageSize = 0;
    int32_t m_nScrollPos = 0;
    CPEScrollBar m_scrollBar;
};
