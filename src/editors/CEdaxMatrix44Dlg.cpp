/*
 * Splits a matrix into the numbers shown in the edits and the axis directions kept in m_axes, and
 * joins them again. SetValue fills both, and GetValue multiplies each kept direction by its scale
 * edit, so its result depends on the last SetValue. Until one is made, the directions are the
 * coordinate axes.
 */
#include "editors/CEdaxMatrix44Dlg.h"

#include "platform/dialogs/DrawList.h"

#include <cmath>

namespace {
constexpr int kMatrixColumnX[3] = {15, 74, 133};
constexpr int kMatrixRowY[3] = {28, 46, 63};
constexpr const char* kMatrixColumnNames[3] = {"Move", "Turn", "Scale"};
constexpr const char* kMatrixRowNames[3] = {"x", "y", "z"};

float AxisLength(const float3& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }
} // namespace

void CEdaxMatrix44Dlg::OnCreate() {
    // The edits are stored column by column: 0..2 hold the translation, 3..5 the middle column and
    // 6..8 the scale. GetValue and OnMessage rely on these indexes.
    const int* ids[3] = {kTranslationIds, kMiddleIds, kScaleIds};
    for (int column = 0; column < 3; ++column)
        for (int row = 0; row < 3; ++row)
            m_edits[static_cast<size_t>(column * 3 + row)].Create(
                dialogs::DluRect(kMatrixColumnX[column], kMatrixRowY[row], 57, 14), this, ids[column][row]);
}

void CEdaxMatrix44Dlg::SetValue(const float4x3& m) {
    for (int i = 0; i < 3; ++i) {
        const float3 axis = m.Row(i);
        // An axis of (0, 3, 4) gives a scale of 5 and the direction (0, 0.6, 0.8). A length is
        // never negative, so a mirrored axis keeps its sign in the direction.
        const float scale = AxisLength(axis);
        // An axis of length 0 has no direction and would divide by zero. The earlier direction
        // stays, so a scale entered later has one to work with.
        if (scale > 0.0f)
            m_axes[i] = {axis.x / scale, axis.y / scale, axis.z / scale};
        Scale(i).SetValue(scale);
    }
    const float3 t = m.Translation();
    Translation(0).SetValue(t.x);
    Translation(1).SetValue(t.y);
    Translation(2).SetValue(t.z);
}

float4x3 CEdaxMatrix44Dlg::GetValue() const {
    float4x3 m;
    for (int i = 0; i < 3; ++i) {
        const float scale = m_edits[static_cast<size_t>(6 + i)].GetValue();
        // With the direction (0, 0.6, 0.8), a scale changed from 5 to 10 gives the axis (0, 6, 8).
        m.SetRow(i, {m_axes[i].x * scale, m_axes[i].y * scale, m_axes[i].z * scale});
    }
    m.SetTranslation({m_edits[0].GetValue(), m_edits[1].GetValue(), m_edits[2].GetValue()});
    return m;
}

void CEdaxMatrix44Dlg::OnPaint(dialogs::DrawList& list) {
    CEdaxDialog::OnPaint(list);
    const dialogs::ColorRef black = dialogs::Rgb(0, 0, 0);
    for (int column = 0; column < 3; ++column)
        list.Text({dialogs::DluToPixelsX(kMatrixColumnX[column] + 18), dialogs::DluToPixelsY(10)}, kMatrixColumnNames[column], black,
                  kFontSize);
    for (int row = 0; row < 3; ++row)
        list.Text({dialogs::DluToPixelsX(6), dialogs::DluToPixelsY(kMatrixRowY[row] + 2)}, kMatrixRowNames[row], black, kFontSize);
}

intptr_t CEdaxMatrix44Dlg::OnMessage(unsigned uMsg, dialogs::Wnd* pSender, intptr_t) {
    if (uMsg != CSpinEditEx::s_uMsgValueChanged)
        return 0;
    // Dividing the index by 3 gives the column, so a change in edits 3..5 is not read back.
    for (size_t i = 0; i < m_edits.size(); ++i)
        if (pSender == &m_edits[i] && i / 3 != 1)
            ReadBack();
    return 0;
}
