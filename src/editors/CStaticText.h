#pragma once
// A label: its window text painted at its top left.
#include "platform/dialogs/Wnd.h"

#include <string>

class CStaticText : public dialogs::Wnd {
public:
    bool Create(const std::string& text, const dialogs::Rect& rect, dialogs::Wnd* pParent, int nId);
    void OnPaint(dialogs::DrawList& list) override;
};
