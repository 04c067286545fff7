#pragma once
// The script box's text: Enter starts a new line (kept as CR LF, as typed
// text is) and the text stops growing at its limit.
#include "editors/CEditEx.h"

#include <cstddef>

class CScriptTextBox : public CEditEx {
public:
    void SetLimitText(size_t nLimit) noexcept { m_nLimit = nLimit; }
    size_t GetLimitText() const noexcept { return m_nLimit; }

    void OnKeyDown(int vk) override;

protected:
    bool Accepts(unsigned ch) const override;

private:
    size_t m_nLimit = 30000;
};
