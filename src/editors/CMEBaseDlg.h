#pragma once
// The scrolling panel under the mesh editor's tree that holds the page of
// the selected record: one page shown at a time, scrolled vertically four
// pixels per step.
#include "platform/dialogs/Wnd.h"

#include <cstdint>

class CMEBaseDlg : public dialogs::Wnd {
public:
    enum class Scroll { LineUp, LineDown, PageUp, PageDown, ThumbTrack, Top, Bottom };
    static constexpr int kPixelsPerStep = 4;

    // Hides the current page, keeps the new one and shows it (null: none).
    void SetPage(dialogs::Wnd* pPage);
    dialogs::Wnd* GetPage() const noexcept { return m_pPage; }
    void HidePage();

    void SetScrollRange(int32_t nRange, int32_t nPageSize) noexcept;
    // Moves the scroll position within 0..range; the contents move with it.
    void OnVScroll(Scroll code, int32_t nThumb = 0);
    int32_t GetScrollPos() const noexcept { return m_nScrollPos; }

    void OnPaint(dialogs::DrawList& list) override;

private:
    dialogs::Wnd* m_pPage = nullptr;
    int32_t m_nScrollPos = 0;
    int32_t m_nScrollRange = 50;
    int32_t m_nPageSize = 10;
};
