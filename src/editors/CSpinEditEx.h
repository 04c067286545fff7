#pragma once
// An edit box for a float with a fixed number of decimals and its own spin
// button at the right edge. The value lives in the text: every read parses
// it, every write formats it, so each step rounds to the shown decimals.
#include "editors/CEditEx.h"
#include "editors/CSpinEx.h"

#include <cstdint>

class CSpinEditEx : public CEditEx {
public:
    static inline const unsigned s_uMsgValueChanged = dialogs::RegisterWindowMessage("CSpinEditEx::s_uMsgValueChanged");
    static inline const unsigned s_uMsgBeginSpin = dialogs::RegisterWindowMessage("CSpinEditEx::s_uMsgBeginSpin");
    static inline const unsigned s_uMsgEndSpin = dialogs::RegisterWindowMessage("CSpinEditEx::s_uMsgEndSpin");
    static constexpr int kSpinId = 10001;
    // The width of the spin button: a vertical scroll bar's.
    static constexpr int kSpinWidth = 17;

    void NotifyChange() override;
    virtual bool Create(const dialogs::Rect& rect, dialogs::Wnd* pParent, int nId);
    void SetFineStep() noexcept { m_spin.SetStep(CSpinEx::kFineStep); }
    float GetValue() const;
    void SetValue(float fValue);
    int GetPrecision() const noexcept { return m_nPrecision; }
    CSpinEx& Spin() noexcept { return m_spin; }

    void OnCreate() override;
    void OnSize(int width, int height) override;
    void OnDestroy() override;

protected:
    bool Accepts(unsigned ch) const override;
    int TextRight() const override { return GetClientRect().right - kSpinWidth; }

private:
    CSpinEx m_spin;
    int32_t m_nPrecision = 3;
};
