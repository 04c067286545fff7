#pragma once
// A colour swatch that a click selects: through its group, which keeps at
// most one box selected, or on its own by taking the focus.
#include "editors/CHls.h"

#include "platform/dialogs/Wnd.h"

#include <cstdint>

class CColorBoxGroup;

class CColorBox : public dialogs::Wnd {
public:
    explicit CColorBox(CColorBoxGroup* pGroup = nullptr) : m_pGroup(pGroup) {}
    ~CColorBox() override;

    void SetSelected(bool bSelected);
    bool IsSelected() const noexcept { return m_bSelected != 0; }
    void SetColor(const CHls& color);
    const CHls& GetColor() const noexcept { return m_color; }
    const dialogs::Rect& SwatchRect() const noexcept { return m_swatch; }

    void OnSize(int width, int height) override;
    void OnPaint(dialogs::DrawList& list) override;
    void OnLButtonDown(dialogs::Point client) override;
    void OnKillFocus() override;
    bool TakesFocus() const override { return m_pGroup == nullptr; }

private:
    CColorBoxGroup* m_pGroup = nullptr;
    dialogs::Rect m_swatch;
    CHls m_color;
    int32_t m_bSelected = 0;
};
