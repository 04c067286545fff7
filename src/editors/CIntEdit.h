#pragma once
// An edit box for whole numbers: digits, signs and control keys only.
#include "editors/CEditEx.h"

class CIntEdit : public CEditEx {
public:
    static inline const unsigned s_uMsgValueChanged = dialogs::RegisterWindowMessage("CIntEdit::s_uMsgValueChanged");

    void NotifyChange() override;
    virtual bool Create(const dialogs::Rect& rect, dialogs::Wnd* pParent, int nId);
    void OnCreate() override;

protected:
    bool Accepts(unsigned ch) const override;
};
