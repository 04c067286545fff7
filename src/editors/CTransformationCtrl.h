#pragma once
// A placement edited as nine spin edits in three columns (position, rotation
// in degrees, scale) under an icon each, rows x, y and z. The matrix rotates
// about Z, then Y, then X, and then translates; the scale column is shown and
// edited but takes no part in it.
#include "editors/CSpinEditEx.h"

#include "core/Matrix.h"

#include "platform/dialogs/Wnd.h"

#include <array>

class CTransformationCtrl : public dialogs::Wnd {
public:
    static inline const unsigned s_msgDataChanged = dialogs::RegisterWindowMessage("CTransformationCtrl::s_msgDataChanged");
    static constexpr int kIconSize = 32;
    static constexpr int kRowsTop = 42;
    enum Column { Position, Rotation, Scale };

    virtual bool Create(const dialogs::Rect& rect, dialogs::Wnd* pParent, int nId) {
        return CreateWnd(pParent, rect, nId);
    }
    void GetMatrix(float4x3& out) const;
    // Column then row (x, y, z).
    CSpinEditEx& Edit(int column, int row) noexcept { return m_edits[static_cast<size_t>(column * 3 + row)]; }
    dialogs::Rect IconRect(int column) const noexcept;

    void OnCreate() override;
    void OnDestroy() override;
    void OnPaint(dialogs::DrawList& list) override;
    intptr_t OnMessage(unsigned uMsg, dialogs::Wnd* pSender, intptr_t lParam) override;

private:
    void PaintIcon(dialogs::DrawList& list, int column) const;

    std::array<CSpinEditEx, 9> m_edits;
    int m_nColumnWidth = 0;
    int m_nRowHeight = 0;
};
