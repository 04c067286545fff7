#pragma once
// A horizontal strip that shows one to three scalar curves over the times
// 0..1 as colours, with a frame per key. Key i is added, moved and removed in
// every curve together; the first curve's keys give the positions. A left
// press near a key selects and drags it (times only, never past its
// neighbours), a release elsewhere in the strip adds a key that keeps the
// look, a right press near a key removes it.
#include "core/TypedModifier.h"

#include "platform/dialogs/Wnd.h"

#include <array>

class CurveStripCtrl : public dialogs::Wnd {
public:
    static constexpr int kMaxCurves = 3;

    // Index 0 .. Curves() - 1.
    const typedModifier<float>& GetCurve(int i) const noexcept { return m_curves[static_cast<size_t>(i)]; }
    void SetCurve(int i, const typedModifier<float>& curve);
    int Curves() const noexcept { return m_nCurves; }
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
    CurveStripCtrl(int nCurves, unsigned uMsgDataChanged, unsigned uMsgSelectionChanged)
        : m_nCurves(nCurves), m_uMsgData(uMsgDataChanged), m_uMsgSelection(uMsgSelectionChanged) {}
    // The strip's colour at a time.
    virtual dialogs::ColorRef ColorAt(float fTime) const = 0;
    typedModifier<float>& Curve(int i) noexcept { return m_curves[static_cast<size_t>(i)]; }
    // After the owner changed the selected key's values.
    void ValuesChanged();

private:
    void Layout(const dialogs::Rect& client) noexcept;
    float TimeAt(int x) const noexcept;
    void Select(int i);

    int m_nCurves;
    unsigned m_uMsgData;
    unsigned m_uMsgSelection;
    std::array<typedModifier<float>, kMaxCurves> m_curves;
    bool m_bDragging = false;
    int m_nDragged = 0;
    int m_nSelected = -1;
    dialogs::Rect m_client;
    dialogs::Rect m_strip;
    int m_nWidth = 0;
    int m_nHeight = 0;
    dialogs::Point m_mouse;
};
