#pragma once
// A child window of the in-game editors: a rectangle in its parent's client
// area with an identifier, children it does not own, and handlers for the
// messages the editor layer delivers (keys, characters, focus, mouse, paint).
// Controls tell their parent about changes by named messages (see
// WindowMessages.h), delivered at once with the sender and a second value.
#include "platform/dialogs/Geometry.h"

#include <cstdint>
#include <string>
#include <vector>

namespace dialogs {

class DrawList;

class Wnd {
public:
    Wnd() = default;
    virtual ~Wnd();
    Wnd(const Wnd&) = delete;
    Wnd& operator=(const Wnd&) = delete;

    // Places the window in its parent (none: a top-level window whose
    // rectangle is in layer pixels), then runs OnCreate and OnSize. False
    // when it exists already.
    bool CreateWnd(Wnd* pParent, const Rect& rect, int nId);
    // OnDestroy, then the window leaves its parent; children stay attached.
    void DestroyWindow();
    bool IsCreated() const noexcept { return m_bCreated; }

    Wnd* GetParent() const noexcept { return m_pParent; }
    int GetDlgCtrlID() const noexcept { return m_nId; }
    Wnd* GetDlgItem(int nId) const noexcept;
    const std::vector<Wnd*>& Children() const noexcept { return m_children; }
    // In the parent's client coordinates.
    const Rect& GetWindowRect() const noexcept { return m_rect; }
    Rect GetClientRect() const noexcept { return {0, 0, m_rect.Width(), m_rect.Height()}; }
    void MoveWindow(const Rect& rect);
    // Screen coordinates are layer pixels.
    Point ClientToScreen(Point p) const noexcept;
    Point ScreenToClient(Point p) const noexcept;
    // The deepest visible child under a client point (this window when none).
    Wnd* WindowFromPoint(Point client) noexcept;

    void ShowWindow(bool bShow) noexcept { m_bVisible = bShow; }
    bool IsVisible() const noexcept { return m_bVisible; }
    void Invalidate() noexcept { ++m_nPaintRequests; }
    int PaintRequests() const noexcept { return m_nPaintRequests; }
    void SetWindowText(const std::string& text) { m_text = text; }
    const std::string& GetWindowText() const noexcept { return m_text; }

    intptr_t SendMessage(unsigned uMsg, Wnd* pSender, intptr_t lParam) { return OnMessage(uMsg, pSender, lParam); }
    // Sends to the parent with this window as the sender; 0 without parent.
    intptr_t NotifyParent(unsigned uMsg, intptr_t lParam = 0);
    // Paints this window and its visible children, children over it.
    void PaintTree(DrawList& list);

    virtual void OnCreate() {}
    virtual void OnDestroy() {}
    virtual void OnSize(int /*width*/, int /*height*/) {}
    virtual void OnPaint(DrawList& /*list*/) {}
    virtual void OnKeyDown(int /*vk*/) {}
    virtual void OnChar(unsigned /*ch*/) {}
    virtual void OnSetFocus() {}
    virtual void OnKillFocus() {}
    virtual void OnLButtonDown(Point /*client*/) {}
    virtual void OnLButtonUp(Point /*client*/) {}
    virtual void OnRButtonDown(Point /*client*/) {}
    virtual void OnMButtonDown(Point /*client*/) {}
    virtual void OnMButtonUp(Point /*client*/) {}
    virtual void OnMouseMove(Point /*client*/, unsigned /*flags*/) {}
    // A turn of the wheel over the window (120 a notch, away from the
    // person positive); false hands it on to the parent.
    virtual bool OnMouseWheel(int /*nDelta*/) { return false; }
    virtual intptr_t OnMessage(unsigned /*uMsg*/, Wnd* /*pSender*/, intptr_t /*lParam*/) { return 0; }
    // Whether a click gives this window the keyboard focus.
    virtual bool TakesFocus() const { return false; }

private:
    void Detach() noexcept;

    Wnd* m_pParent = nullptr;
    std::vector<Wnd*> m_children;
    Rect m_rect;
    int m_nId = 0;
    bool m_bCreated = false;
    bool m_bVisible = true;
    int m_nPaintRequests = 0;
    std::string m_text;
};

} // namespace dialogs
