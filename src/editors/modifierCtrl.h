#pragma once
// One scalar key curve drawn as a graph from -range (bottom) to +range
// (top) over the times 0..1: a left press on a key drags it (never past its
// neighbours), a release elsewhere in the graph adds a key (not to a full
// curve), a right press on a key removes it and elsewhere offers Cut, Copy
// and Paste through the clipboard, and dragging with the middle button held
// zooms the value range.
#include "core/TypedModifier.h"

#include "platform/dialogs/WindowMessages.h"
#include "platform/dialogs/Wnd.h"

#include <cstdint>
#include <memory>

class modifierCtrl : public dialogs::Wnd {
public:
    static inline const unsigned s_msgDataChanged = dialogs::RegisterWindowMessage("modifierCtrl::s_msgDataChanged");
    enum Command { kCommandCut = 1, kCommandCopy = 2, kCommandPaste = 3 };
    static constexpr float kMinRange = 0.01f;
    static constexpr float kMaxRange = 1e9f;

    modifierCtrl() = default;

    // Copies the curve in, fits the range to it and repaints.
    void SetModifier(const typedModifier<float>& curve);
    const typedModifier<float>& GetModifier() const noexcept { return m_curve; }
    float GetRange() const noexcept { return m_fRange; }
    void AutoRange();
    bool IsDragging() const noexcept { return m_bDragging; }

    dialogs::Point KeyToPoint(float fTime, float fValue) const noexcept;
    void PointToKey(dialogs::Point p, float& fTime, float& fValue) const noexcept;
    // The last key (searching back from the last) within 5 pixels on both axes; -1 when none.
    int HitKey(dialogs::Point p) const noexcept;
    const dialogs::Rect& GraphRect() const noexcept { return m_graph; }
    // Runs a command of the right-button menu.
    void OnCommand(int nCommand);

    void OnSize(int width, int height) override;
    void OnPaint(dialogs::DrawList& list) override;
    void OnLButtonDown(dialogs::Point client) override;
    void OnLButtonUp(dialogs::Point client) override;
    void OnMouseMove(dialogs::Point client, unsigned flags) override;
    void OnRButtonDown(dialogs::Point client) override;

protected:
    // A twin that announces its changes under its own message and zooms out
    // no further than its own limit.
    modifierCtrl(unsigned uMsgDataChanged, float fMaxRange) noexcept
        : m_uMsgDataChanged(uMsgDataChanged), m_fMaxRange(fMaxRange) {}

private:
    void Layout(const dialogs::Rect& client) noexcept;
    void PaintGrid(dialogs::DrawList& list) const;
    void PaintCurve(dialogs::DrawList& list) const;

    unsigned m_uMsgDataChanged = s_msgDataChanged;
    float m_fMaxRange = kMaxRange;
    typedModifier<float> m_curve;
    bool m_bDragging = false;
    int m_nSelected = 0;
    dialogs::Rect m_client;
    dialogs::Rect m_graph;
    uint32_t m_uWidth = 0;
    uint32_t m_uHeight = 0;
    float m_fRange = 10.0f;
    dialogs::Point m_mouse;
    // The menu answers later; a control gone by then hears nothing.
    std::shared_ptr<modifierCtrl*> m_self = std::make_shared<modifierCtrl*>(this);
};
