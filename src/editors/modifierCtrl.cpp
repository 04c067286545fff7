/*
 * Lets the user edit a key curve with the mouse and the clipboard. Layout caches the graph's place
 * and size, on which KeyToPoint and PointToKey map between keys and pixels. A press picks a key,
 * moves drag it and the release ends the drag or adds a key. Edits made by the user are announced
 * to the parent.
 */
#include "editors/modifierCtrl.h"

#include "editors/CurveDrawing.h"
#include "editors/ModifierClipboard.h"

#include "platform/dialogs/Desktop.h"
#include "platform/os/Clipboard.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

using curvedrawing::ToPixel;

// Sends no message to the parent, so an owner that loads a curve hears no echo of it.
void modifierCtrl::SetModifier(const typedModifier<float>& curve) {
    m_curve = curve;
    AutoRange();
    Invalidate();
}

// Leaves 30 percent of headroom over the largest absolute value, but never goes under 0.5: keys of
// 1 and -2 give 2.6.
void modifierCtrl::AutoRange() {
    m_fRange = 0.5f;
    for (int i = 0; i < m_curve.GetCount(); ++i)
        m_fRange = std::max(m_fRange, 1.3f * std::fabs(m_curve.m_keys[i].value));
}

void modifierCtrl::Layout(const dialogs::Rect& client) noexcept {
    m_client = client;
    m_graph = client.Deflate(10);
    // Clamped before the cast, since a negative width would become a huge unsigned number.
    m_uWidth = static_cast<uint32_t>(std::max(m_graph.Width(), 0));
    m_uHeight = static_cast<uint32_t>(std::max(m_graph.Height(), 0));
}

void modifierCtrl::OnSize(int, int) { Layout(GetClientRect()); }

dialogs::Point modifierCtrl::KeyToPoint(float fTime, float fValue) const noexcept {
    const double x = m_graph.left + static_cast<double>(m_uWidth) * fTime;
    // Zero lies at half height. With a height of 200 and a range of 2, a value of 1 lands 100 - 50
    // = 50 pixels below the top.
    const double y = m_graph.top + static_cast<int>(m_uHeight / 2) -
                     static_cast<double>(fValue) * m_uHeight / (2.0 * m_fRange);
    return {ToPixel(x), ToPixel(y)};
}

// The inverse of KeyToPoint: 50 pixels down in a height of 200 with range 2 gives 2 - 4 * 50 / 200
// = 1. A graph without width or height gives 0 instead of a division by zero.
void modifierCtrl::PointToKey(dialogs::Point p, float& fTime, float& fValue) const noexcept {
    fTime = m_uWidth ? static_cast<float>(p.x - m_graph.left) / static_cast<float>(m_uWidth) : 0.0f;
    fValue = m_uHeight ? m_fRange - 2.0f * m_fRange * static_cast<float>(p.y - m_graph.top) / static_cast<float>(m_uHeight)
                       : 0.0f;
}

int modifierCtrl::HitKey(dialogs::Point p) const noexcept {
    for (int i = m_curve.GetCount() - 1; i >= 0; --i) {
        const dialogs::Point k = KeyToPoint(m_curve.m_keys[i].time, m_curve.m_keys[i].value);
        if (std::abs(k.x - p.x) < 6 && std::abs(k.y - p.y) < 6)
            return i;
    }
    return -1;
}

void modifierCtrl::OnLButtonDown(dialogs::Point client) {
    const int hit = HitKey(client);
    if (hit < 0)
        return;
    m_nSelected = hit;
    m_bDragging = true;
}

void modifierCtrl::OnMouseMove(dialogs::Point client, unsigned flags) {
    const dialogs::Point previous = m_mouse;
    m_mouse = client;
    // Each pixel upwards widens the range by one percent, so ten pixels up multiply it by about
    // 1.105.
    if ((flags & dialogs::mk::kMButton) && client.y != previous.y)
        m_fRange = std::clamp(m_fRange * std::pow(1.01f, static_cast<float>(previous.y - client.y)), kMinRange, m_fMaxRange);
    // A move without the left button held means the release did not arrive here, so the drag ends
    // before the key can follow the mouse.
    if (!(flags & dialogs::mk::kLButton))
        m_bDragging = false;
    if (m_bDragging) {
        float t = 0.0f, v = 0.0f;
        PointToKey(client, t, v);
        m_curve.MoveKey(m_nSelected, t, v);
        NotifyParent(m_uMsgDataChanged, 0);
    }
    Invalidate();
}

void modifierCtrl::OnLButtonUp(dialogs::Point client) {
    // The release that ends a drag adds no key, even when the key was only clicked.
    if (m_bDragging) {
        m_bDragging = false;
        return;
    }
    if (!m_graph.Contains(client))
        return;
    // A full curve takes no further key.
    if (m_curve.GetCount() >= typedModifier<float>::kMaxKeys)
        return;
    float t = 0.0f, v = 0.0f;
    PointToKey(client, t, v);
    m_curve.AddKey(t, v);
    NotifyParent(m_uMsgDataChanged, 0);
    Invalidate();
}

void modifierCtrl::OnRButtonDown(dialogs::Point client) {
    const int hit = HitKey(m_mouse);
    if (hit >= 0) {
        m_curve.RemoveKey(hit);
        NotifyParent(m_uMsgDataChanged, 0);
        Invalidate();
        return;
    }
    os::Clipboard& clipboard = os::Clipboard::Instance();
    // Stays true when the clipboard cannot be opened; the paste itself checks the data again.
    bool pasteEnabled = true;
    if (clipboard.Open(this)) {
        pasteEnabled = clipboard.IsFormatAvailable(ModifierClipboardFormat());
        // Closed before the menu opens, because OnCommand opens the clipboard for itself.
        clipboard.Close(this);
    }
    const std::vector<dialogs::MenuItem> items = {
        {"Cut", kCommandCut, true}, {"Copy", kCommandCopy, true}, {"Paste", kCommandPaste, pasteEnabled}};
    std::weak_ptr<modifierCtrl*> self = m_self;
    dialogs::Desktop::Instance().TrackPopupMenu(items, ClientToScreen(client), [self](int command) {
        if (const std::shared_ptr<modifierCtrl*> alive = self.lock())
            (*alive)->OnCommand(command);
    });
}

void modifierCtrl::OnCommand(int nCommand) {
    if (nCommand != kCommandCut && nCommand != kCommandCopy && nCommand != kCommandPaste)
        return;
    os::Clipboard& clipboard = os::Clipboard::Instance();
    if (!clipboard.Open(this))
        return;
    if (nCommand == kCommandPaste) {
        std::vector<uint8_t> block;
        // A refused block leaves the curve as it was, so the range, the repaint and the message
        // follow only a successful read.
        if (clipboard.GetData(this, ModifierClipboardFormat(), block) &&
            ReadModifierBlock(block.data(), block.size(), m_curve)) {
            AutoRange();
            Invalidate();
            NotifyParent(m_uMsgDataChanged, 0);
        }
    } else {
        clipboard.Empty(this);
        clipboard.SetData(this, ModifierClipboardFormat(), WriteModifierBlock(m_curve));
        if (nCommand == kCommandCut) {
            // Must come after the block is written, or Cut would put an empty curve on the
            // clipboard. Setting the count to 0 is what removes the keys.
            m_curve.m_nCount = 0;
            NotifyParent(m_uMsgDataChanged, 0);
        }
    }
    clipboard.Close(this);
}
