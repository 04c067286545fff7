/*
 * Maintains the window tree and carries coordinates, hit tests, notifications and painting through
 * it. CreateWnd links a window into its parent's child list, and Detach undoes that for both
 * DestroyWindow and the destructor. Links are plain pointers in both directions, so each side must
 * be cleared before a window goes away.
 */
#include "platform/dialogs/Wnd.h"

#include "platform/dialogs/Desktop.h"
#include "platform/dialogs/DrawList.h"

#include <algorithm>

namespace dialogs {

Wnd::~Wnd() {
    Detach();
    // Children are not owned and may outlive this window, so their pointers back to it are
    // cleared.
    for (Wnd* child : m_children)
        child->m_pParent = nullptr;
    Desktop::Instance().Forget(this);
}

bool Wnd::CreateWnd(Wnd* pParent, const Rect& rect, int nId) {
    if (m_bCreated)
        return false;
    m_pParent = pParent;
    if (pParent)
        pParent->m_children.push_back(this);
    m_rect = rect;
    m_nId = nId;
    // Set before the handlers run, so OnCreate already sees a created window and a nested
    // CreateWnd on it returns false.
    m_bCreated = true;
    OnCreate();
    OnSize(rect.Width(), rect.Height());
    return true;
}

void Wnd::DestroyWindow() {
    if (!m_bCreated)
        return;
    // Runs while the parent link still stands, so a handler can still notify the parent.
    OnDestroy();
    Desktop::Instance().Forget(this);
    Detach();
    m_bCreated = false;
}

void Wnd::Detach() noexcept {
    if (!m_pParent)
        return;
    auto& siblings = m_pParent->m_children;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    m_pParent = nullptr;
}

Wnd* Wnd::GetDlgItem(int nId) const noexcept {
    for (Wnd* child : m_children)
        if (child->m_nId == nId)
            return child;
    return nullptr;
}

void Wnd::MoveWindow(const Rect& rect) {
    m_rect = rect;
    OnSize(rect.Width(), rect.Height());
    Invalidate();
}

Point Wnd::ClientToScreen(Point p) const noexcept {
    for (const Wnd* w = this; w; w = w->m_pParent)
        p = {p.x + w->m_rect.left, p.y + w->m_rect.top};
    return p;
}

Point Wnd::ScreenToClient(Point p) const noexcept {
    const Point origin = ClientToScreen({0, 0});
    return {p.x - origin.x, p.y - origin.y};
}

Wnd* Wnd::WindowFromPoint(Point client) noexcept {
    // Goes backwards because PaintTree draws later children over earlier ones: where two overlap,
    // the one on top gets the hit.
    for (auto it = m_children.rbegin(); it != m_children.rend(); ++it) {
        Wnd* child = *it;
        if (child->m_bVisible && child->m_rect.Contains(client))
            return child->WindowFromPoint({client.x - child->m_rect.left, client.y - child->m_rect.top});
    }
    return this;
}

intptr_t Wnd::NotifyParent(unsigned uMsg, intptr_t lParam) {
    return m_pParent ? m_pParent->SendMessage(uMsg, this, lParam) : 0;
}

void Wnd::PaintTree(DrawList& list) {
    if (!m_bVisible)
        return;
    list.BeginControl(ClientToScreen({0, 0}), GetClientRect());
    OnPaint(list);
    for (size_t i = 0; i < m_children.size(); ++i)
        m_children[i]->PaintTree(list);
}

} // namespace dialogs
