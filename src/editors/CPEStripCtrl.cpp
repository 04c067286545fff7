/*
 * Maps key times to pixels and back, and turns mouse input into selecting, dragging, adding and
 * removing keys through the virtual methods of the derived strip. Changes go to the parent as a
 * data message, selections as a message with the key's index. Layout sets the geometry that the
 * mapping and hit tests rely on, so it runs on both sizing and painting.
 */
#include "editors/CPEStripCtrl.h"

#include "editors/CurveDrawing.h"
#include "editors/EditorColors.h"

#include "platform/dialogs/DrawList.h"

#include <algorithm>
#include <cstdlib>

namespace {
constexpr dialogs::ColorRef kPEKeyFrame = dialogs::Rgb(0, 0, 0);
constexpr dialogs::ColorRef kPESelectedFrame = dialogs::Rgb(255, 128, 0);
constexpr dialogs::ColorRef kPEInnerFrame = dialogs::Rgb(255, 255, 255);
constexpr dialogs::ColorRef kPEHoverFrame = dialogs::Rgb(0, 128, 255);
} // namespace

void CPEStripCtrl::Layout(const dialogs::Rect& client) noexcept
{
    m_client = client;
    // The 4 pixels at each side leave room for the key frames at times 0 and 1. A client 208 wide
    // gives a strip from 4 to 204, with time 0.5 at 4 + 200 * 0.5 = 104.
    m_strip = {client.left + 4, client.top + 1, client.right - 4, client.bottom - 1};
    m_nWidth = std::max(m_strip.Width(), 0);
    m_nHeight = std::max(m_strip.Height(), 0);
}

void CPEStripCtrl::OnSize(int, int) { Layout(GetClientRect()); }

int CPEStripCtrl::KeyX(int i) const noexcept
{
    return curvedrawing::ToPixel(m_strip.left + static_cast<double>(m_nWidth) * KeyTime(i));
}

float CPEStripCtrl::TimeAt(int x) const noexcept
{
    return m_nWidth ? static_cast<float>(x - m_strip.left) / static_cast<float>(m_nWidth) : 0.0f;
}

int CPEStripCtrl::HitKey(int x) const noexcept
{
    // Keys are painted in rising order, so searching back finds the one drawn on top where frames
    // overlap.
    for (int i = KeyCount() - 1; i >= 0; --i)
        if (std::abs(KeyX(i) - x) < 5)
            return i;
    return -1;
}

void CPEStripCtrl::Select(int i)
{
    m_nSelected = i;
    NotifyParent(m_uMsgSelection, i);
}

void CPEStripCtrl::CurveLoaded()
{
    if (m_nSelected >= KeyCount())
        m_nSelected = -1;
    // A drag in progress refers to a key index of the former curve, so it ends here.
    m_bDragging = false;
    Invalidate();
}

void CPEStripCtrl::ValuesChanged()
{
    NotifyParent(m_uMsgData, 0);
    Invalidate();
}

void CPEStripCtrl::OnLButtonDown(dialogs::Point)
{
    const int hit = HitKey(m_mouse.x);
    if (hit >= 0) {
        m_nDragged = hit;
        Select(hit);
        m_bDragging = true;
    }
    Invalidate();
}

void CPEStripCtrl::OnMouseMove(dialogs::Point client, unsigned flags)
{
    m_mouse = client;
    if (!(flags & dialogs::mk::kLButton))
        m_bDragging = false;
    if (m_bDragging) {
        MoveKeyTime(m_nDragged, TimeAt(client.x));
        NotifyParent(m_uMsgData, 0);
    }
    Invalidate();
}

void CPEStripCtrl::OnLButtonUp(dialogs::Point client)
{
    // The release that ends a drag must not also add a key.
    if (m_bDragging) {
        m_bDragging = false;
        return;
    }
    if (!m_strip.Contains(client))
        return;
    AddKeyAt(TimeAt(client.x));
    NotifyParent(m_uMsgData, 0);
    // AddKeyAt does not return an index, so the key to select is looked up by its place on the
    // strip.
    const int hit = HitKey(m_mouse.x);
    if (hit >= 0)
        Select(hit);
    Invalidate();
}

void CPEStripCtrl::OnRButtonDown(dialogs::Point)
{
    const int hit = HitKey(m_mouse.x);
    if (hit >= 0) {
        // Done before the removal, while the hit key's time can still be read. Removing key 1
        // moves a selected key 3 to index 2; removing a selected key 0 leaves -1, no selection.
        if (m_nSelected >= 0 && m_nSelected < KeyCount() && !(KeyTime(m_nSelected) < KeyTime(hit)))
            --m_nSelected;
        RemoveKeyAt(hit);
        NotifyParent(m_uMsgData, 0);
    }
    Invalidate();
}

void CPEStripCtrl::OnPaint(dialogs::DrawList& list)
{
    Layout(GetClientRect());
    list.FillRect(m_client, editorcolors::kFace);
    for (int x = m_strip.left; x < m_strip.right; ++x)
        list.FillRect({x, m_strip.top + 2, x + 1, m_strip.bottom - 2}, ColorAt(TimeAt(x)));
    auto outer = [&](int i, dialogs::ColorRef color) {
        const int x = KeyX(i);
        list.FrameRect({x - 3, m_strip.top, x + 4, m_strip.bottom}, color);
    };
    for (int i = 0; i < KeyCount(); ++i) {
        outer(i, i == m_nSelected ? kPESelectedFrame : kPEKeyFrame);
        const int x = KeyX(i);
        list.FrameRect({x - 2, m_strip.top + 1, x + 3, m_strip.bottom - 1}, kPEInnerFrame);
    }
    // Drawn last to lie over the other frames; a selected key keeps its own colour under the
    // mouse.
    const int hover = HitKey(m_mouse.x);
    if (hover >= 0 && hover != m_nSelected)
        outer(hover, kPEHoverFrame);
}
