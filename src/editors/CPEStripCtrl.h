#pragma once
// What the particle editor's two strips share: one integer key curve shown
// over the times 0..1 as a horizontal strip of colours with a frame per key.
// A left press near a key selects and drags it (times only, never past its
// neighbours), a release elsewhere in the strip adds a key with the value the
// curve has there, a right press near a key removes it. The strips differ in
// the curve they hold and in how a time's value is drawn.
#include "platform/dialogs/Wnd.h"

class CPEStripCtrl : public dialogs::Wnd {
public:
    int GetSelected() const noexcept { return m_nSelected; }
    bool IsDragging() const noexcept { return m_bDragging; }
    const dialogs::Rect& StripRect() const noexcept { return m_strip; }
    int KeyX(int i) const noexcept;
    // The last key (searching back) within 4 pixels across of x; -1 when none.
    int HitKey(int x) const noexcept;

    void OnSize(int width, int height) override;
    void OnPaint(dialogs::DrawList& list) override;
    void OnLButtonDown(dialogs::Point client) override;
    void OnLButtonUp(dialogs::Point client) override;
    void OnMouseMove(dialogs::Point client, unsigned flags) override;
    void OnRButtonDown(dialogs::Point client) override;

protected:
    CPEStripCtrl(unsigned uMsgDataChanged, unsigned uMsgSelectionChanged) noexcept
        : m_uMsgData(uMsgDataChanged), m_uMsgSelection(uMsgSelectionChanged) {}

    virtual int KeyCount() const noexcept = 0;
    virtual float KeyTime(int i) const noexcept = 0;
    // Prepares the curve again; false, changing nothing, when refused.
    virtual bool MoveKeyTime(int i, float fTime) = 0;
    // A key at the time with the curve's value there; nothing on a full curve.
    virtual void AddKeyAt(float fTime) = 0;
    virtual void RemoveKeyAt(int i) = 0;
    // The strip's colour at a time.
    virtual dialogs::ColorRef ColorAt(float fTime) const = 0;

    // A new curve was loaded: a selection past its keys is dropped.
    void CurveLoaded();
    // After the owner changed the selected key's values (curve prepared).
    void ValuesChanged();

private:
    void Layout(const dialogs::Rect& client) noexcept;
    float TimeAt(int x) const noexcept;
    void Select(int i);

    unsigned m_uMsgData;
    unsigned m_uMsgSelection;
    bool m_bDragging = false;
    int m_nDragged = 0;
    int m_nSelected = -1;
    dialogs::Rect m_client;
    dialogs::Rect m_strip;
    int m_nWidth = 0;
    int m_nHeight = 0;
    dialogs::Point m_mouse;
};
