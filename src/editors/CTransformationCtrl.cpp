/*
 * Shows nine number boxes in three columns of x, y and z and builds a matrix from the position and
 * rotation columns. OnCreate computes the column width and row height that the icons, bracket and
 * labels are later painted with, so it must run before painting. A change in a box arrives in
 * OnMessage and goes to the parent as one data-changed message, after which GetMatrix gives the
 * current state from the boxes' text.
 */
#include "editors/CTransformationCtrl.h"

#include "editors/CVectorCtrl.h"
#include "editors/EditorColors.h"

#include "platform/dialogs/DrawList.h"

#include <cmath>

namespace {

constexpr float kDegreesToRadians = 0.017453292f;
constexpr dialogs::ColorRef kIconColor = dialogs::Rgb(40, 40, 40);

// Plain row by column product, so the order of the arguments matters.
float3x3 Multiply(const float3x3& a, const float3x3& b) {
    float3x3 r;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            r.m[i][j] = a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j];
    return r;
}

// Each row is the image of one axis for row vectors: RotZ of 90 degrees has (0, 1, 0) as its first
// row, turning x into y. RotY and RotX follow the same layout.
float3x3 RotZ(float a) { return {{std::cos(a), std::sin(a), 0}, {-std::sin(a), std::cos(a), 0}, {0, 0, 1}}; }
float3x3 RotY(float a) { return {{std::cos(a), 0, -std::sin(a)}, {0, 1, 0}, {std::sin(a), 0, std::cos(a)}}; }
float3x3 RotX(float a) { return {{1, 0, 0}, {0, std::cos(a), std::sin(a)}, {0, -std::sin(a), std::cos(a)}}; }

} // namespace

void CTransformationCtrl::OnCreate() {
    const dialogs::Rect client = GetClientRect();
    m_nColumnWidth = (client.Width() - CVectorCtrl::kEditLeft) / 3;
    m_nRowHeight = (client.Height() - kRowsTop) / 3;
    // Boxes are filled column by column: k = 5 is column 1, row 2, with the id 6. GetMatrix
    // depends on this order when it looks up column * 3 + row.
    for (int k = 0; k < 9; ++k) {
        const int column = k / 3, row = k % 3;
        const int left = CVectorCtrl::kEditLeft + column * m_nColumnWidth;
        const int top = kRowsTop + row * m_nRowHeight;
        // The 2 pixels taken off the right and bottom leave a gap between neighbouring boxes.
        m_edits[static_cast<size_t>(k)].Create({left, top, left + m_nColumnWidth - 2, top + m_nRowHeight - 2}, this,
                                               k + 1);
    }
}

void CTransformationCtrl::OnDestroy() {
    for (CSpinEditEx& edit : m_edits)
        edit.DestroyWindow();
}

dialogs::Rect CTransformationCtrl::IconRect(int column) const noexcept {
    // With columns 62 wide, the icons start at x 54, 116 and 178.
    const int left = 24 + (m_nColumnWidth - 2) / 2 + column * m_nColumnWidth;
    return {left, 0, left + kIconSize, kIconSize};
}

void CTransformationCtrl::GetMatrix(float4x3& out) const {
    auto value = [&](int column, int row) { return m_edits[static_cast<size_t>(column * 3 + row)].GetValue(); };
    float3x3 rotation = float3x3::Identity();
    // The boxes hold degrees. The product is built as Z, then Y, then X, and swapping the factors
    // would give another orientation for the same three numbers unless at most one of them is
    // nonzero.
    rotation = Multiply(rotation, RotZ(value(Rotation, 2) * kDegreesToRadians));
    rotation = Multiply(rotation, RotY(value(Rotation, 1) * kDegreesToRadians));
    rotation = Multiply(rotation, RotX(value(Rotation, 0) * kDegreesToRadians));
    out = float4x3(rotation, {value(Position, 0), value(Position, 1), value(Position, 2)});
}

void CTransformationCtrl::PaintIcon(dialogs::DrawList& list, int column) const {
    const dialogs::Rect r = IconRect(column);
    // The shapes are drawn from the icon's centre and edges with fixed pixel offsets, so changing
    // kIconSize moves the arrowheads but does not scale them.
    const int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
    switch (column) {
    case Position: // an arrow
        list.Line({r.left + 6, cy}, {r.right - 6, cy}, kIconColor);
        list.FillTriangle({r.right - 6, cy - 5}, {r.right - 6, cy + 5}, {r.right - 1, cy}, kIconColor);
        break;
    case Rotation: // a circular arrow
        list.Circle(r.Deflate(6), kIconColor);
        list.FillTriangle({r.right - 10, cy - 4}, {r.right - 2, cy - 4}, {r.right - 6, cy + 2}, kIconColor);
        break;
    default: // four outward arrows
        list.Line({r.left + 4, cy}, {r.right - 4, cy}, kIconColor);
        list.Line({cx, r.top + 4}, {cx, r.bottom - 4}, kIconColor);
        list.FillTriangle({r.left + 1, cy}, {r.left + 6, cy - 4}, {r.left + 6, cy + 4}, kIconColor);
        list.FillTriangle({r.right - 1, cy}, {r.right - 6, cy - 4}, {r.right - 6, cy + 4}, kIconColor);
        list.FillTriangle({cx, r.top + 1}, {cx - 4, r.top + 6}, {cx + 4, r.top + 6}, kIconColor);
        list.FillTriangle({cx, r.bottom - 1}, {cx - 4, r.bottom - 6}, {cx + 4, r.bottom - 6}, kIconColor);
        break;
    }
}

void CTransformationCtrl::OnPaint(dialogs::DrawList& list) {
    const dialogs::Rect client = GetClientRect();
    list.FillRect(client, editorcolors::kFace);
    for (int column = 0; column < 3; ++column)
        PaintIcon(list, column);
    CVectorCtrl::PaintBracket(list, {client.left, kRowsTop, client.right, kRowsTop + 3 * m_nRowHeight});
    CVectorCtrl::PaintLabels(list, 3, kRowsTop, m_nRowHeight);
}

intptr_t CTransformationCtrl::OnMessage(unsigned uMsg, dialogs::Wnd*, intptr_t) {
    // The sender is not passed on, so the parent can't tell which box changed and has to read the
    // whole matrix again.
    if (uMsg == CSpinEditEx::s_uMsgValueChanged)
        NotifyParent(s_msgDataChanged, 0);
    return 0;
}
