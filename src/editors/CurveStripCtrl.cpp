/*
 * Paints curves as a strip of colours and edits their keys with the mouse. Mouse moves store the
 * pointer in m_mouse, and the press, release and hover code tests keys against that stored point.
 * The first curve decides hits and whether a move is accepted; the change is then repeated by
 * index on the other curves. Edits and selections reach the parent as two separate messages.
 */
#include "editors/CurveStripCtrl.h"

#include "editors/CurveDrawing.h"
#include "editors/EditorColors.h"

#include "platform/dialogs/DrawList.h"

#include <algorithm>
#include <cstdlib>

namespace {
constexpr dialogs::ColorRef kKeyFrame = dialogs::Rgb(0, 0, 0);
constexpr dialogs::ColorRef kSelectedFrame = dialogs::Rgb(255, 128, 0);
constexpr dialogs::ColorRef kInnerFrame = dialogs::Rgb(255, 255, 255);
constexpr dialogs::ColorRef kHoverFrame = dialogs::Rgb(0, 128, 255);
} // namespace

void CurveStripCtrl::SetCurve(int i, const typedModifier<float>& curve) {
    if (i < 0 || i >= m_nCurves)
        return;
    m_curves[static_cast<size_t>(i)] = curve;
    // Key positions come from the first curve, so its count alone decides whether the selected
    // index still exists.
    if (m_nSelected >= m_curves[0].GetCount())
        m_nSelected = -1;
    Invalidate();
}

void CurveStripCtrl::Layout(const dialogs::Rect& client) noexcept {
    m_client = client;
    m_strip = {client.left + 4, client.top + 1, client.right - 4, client.bottom - 1};
    m_nWidth = std::max(m_strip.Width(), 0);
    m_nHeight = std::max(m_strip.Height(), 0);
}

void CurveStripCtrl::OnSize(int, int) { Layout(GetClientRect()); }

int CurveStripCtrl::KeyX(int i) const noexcept {
    // With the strip's left at 4 and a width of 200, a key at time 0.25 lies at x 54.
    return curvedrawing::ToPixel(m_strip.left + static_cast<double>(m_nWidth) * m_curves[0].m_keys[i].time);
}

float CurveStripCtrl::TimeAt(int x) const noexcept {
    // The inverse of KeyX, without clamping: an x left of the strip gives a negative time. An
    // empty strip gives 0 instead of dividing by zero.
    return m_nWidth ? static_cast<float>(x - m_strip.left) / static_cast<float>(m_nWidth) : 0.0f;
}

// Where frames overlap the higher index wins, which is also the frame painted later.
int CurveStripCtrl::HitKey(int x) const noexcept {
    for (int i = m_curves[0].GetCount() - 1; i >= 0; --i)
        if (std::abs(KeyX(i) - x) < 5)
            return i;
    return -1;
}

void CurveStripCtrl::Select(int i) {
    m_nSelected = i;
    NotifyParent(m_uMsgSelection, i);
}

void CurveStripCtrl::ValuesChanged() {
    for (int c = 0; c < m_nCurves; ++c)
        Curve(c).Prepare();
    NotifyParent(m_uMsgData, 0);
    Invalidate();
}

void CurveStripCtrl::OnLButtonDown(dialogs::Point) {
    const int hit = HitKey(m_mouse.x);
    if (hit >= 0) {
        m_nDragged = hit;
        Select(hit);
        m_bDragging = true;
    }
    Invalidate();
}

void CurveStripCtrl::OnMouseMove(dialogs::Point client, unsigned flags) {
    m_mouse = client;
    // A move without the left button held ends the drag, so a release this window did not receive
    // cannot leave a key following the pointer.
    if (!(flags & dialogs::mk::kLButton))
        m_bDragging = false;
    if (m_bDragging) {
        const float t = TimeAt(client.x);
        const int i = m_nDragged;
        // The first curve decides; the others follow with their own values.
        if (i < m_curves[0].GetCount() && m_curves[0].MoveKey(i, t, m_curves[0].m_keys[i].value))
            for (int c = 1; c < m_nCurves; ++c)
                if (i < Curve(c).GetCount())
                    Curve(c).MoveKey(i, t, Curve(c).m_keys[i].value);
        // Sent for each move during a drag, even when the new time was refused.
        NotifyParent(m_uMsgData, 0);
    }
    Invalidate();
}

void CurveStripCtrl::OnLButtonUp(dialogs::Point client) {
    // The release that ends a drag must not also add a key under the pointer.
    if (m_bDragging) {
        m_bDragging = false;
        return;
    }
    if (!m_strip.Contains(client))
        return;
    // A full curve takes no further key.
    if (m_curves[0].GetCount() < typedModifier<float>::kMaxKeys) {
        const float t = TimeAt(client.x);
        // Evaluate runs before AddKey is entered, so the new key takes the value the curve had at
        // t without it.
        for (int c = 0; c < m_nCurves; ++c)
            if (Curve(c).GetCount() < typedModifier<float>::kMaxKeys)
                Curve(c).AddKey(t, Curve(c).Evaluate(t));
        NotifyParent(m_uMsgData, 0);
    }
    // Tested after the insertion so that the new key can be found and selected. On a full curve
    // this can still select an existing key.
    const int hit = HitKey(m_mouse.x);
    if (hit >= 0)
        Select(hit);
    Invalidate();
}

void CurveStripCtrl::OnRButtonDown(dialogs::Point) {
    const int hit = HitKey(m_mouse.x);
    if (hit >= 0) {
        const float removedTime = m_curves[0].m_keys[hit].time;
        // Keeps the selection on the same key when an earlier one goes: with keys at 0.1, 0.5 and
        // 0.9 and index 2 selected, removing index 1 makes it 1. Removing the selected key selects
        // the one before it, or gives -1 for the first.
        if (m_nSelected >= 0 && m_nSelected < m_curves[0].GetCount() &&
            !(m_curves[0].m_keys[m_nSelected].time < removedTime))
            --m_nSelected;
        for (int c = 0; c < m_nCurves; ++c)
            Curve(c).RemoveKey(hit);
        NotifyParent(m_uMsgData, 0);
    }
    Invalidate();
}

void CurveStripCtrl::OnPaint(dialogs::DrawList& list) {
    // Repeated here so that painting and later hit tests use the current client size.
    Layout(GetClientRect());
    list.FillRect(m_client, editorcolors::kFace);
    for (int x = m_strip.left; x < m_strip.right; ++x)
        list.FillRect({x, m_strip.top + 2, x + 1, m_strip.bottom - 2}, ColorAt(TimeAt(x)));
    auto outer = [&](int i, dialogs::ColorRef color) {
        const int x = KeyX(i);
        list.FrameRect({x - 3, m_strip.top, x + 4, m_strip.bottom}, color);
    };
    for (int i = 0; i < m_curves[0].GetCount(); ++i) {
        outer(i, i == m_nSelected ? kSelectedFrame : kKeyFrame);
        const int x = KeyX(i);
        list.FrameRect({x - 2, m_strip.top + 1, x + 3, m_strip.bottom - 1}, kInnerFrame);
    }
    const int hover = HitKey(m_mouse.x);
    if (hover >= 0 && hover != m_nSelected)
        outer(hover, kHoverFrame);
}
