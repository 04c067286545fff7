#pragma once
// The colour keys of a particle colour curve as a strip: each pixel column
// shows the curve's red, green and blue there, each by its low 8 bits as it
// stands (the channels are 0..255 already).
#include "editors/CPEStripCtrl.h"

#include "core/RGBModifier.h"

#include "platform/dialogs/WindowMessages.h"

#include <cstdint>

class CPEModifierRGBCtrl : public CPEStripCtrl {
public:
    static inline const unsigned s_msgDataChanged =
        dialogs::RegisterWindowMessage("CPEModifierRGBCtrl::s_msgDataChanged");
    static inline const unsigned s_msgSelectionChanged =
        dialogs::RegisterWindowMessage("CPEModifierRGBCtrl::s_msgSelectionChanged");

    CPEModifierRGBCtrl() noexcept : CPEStripCtrl(s_msgDataChanged, s_msgSelectionChanged) {}

    // A copy of the curve, repainted.
    void SetModifier(const RGBModifier& curve);
    const RGBModifier& GetModifier() const noexcept { return m_curve; }
    // Red in the low byte, then green, then blue; nothing without a key selected.
    void SetSelectedColor(uint32_t dwColor);

protected:
    int KeyCount() const noexcept override { return m_curve.GetCount(); }
    float KeyTime(int i) const noexcept override { return m_curve.m_keys[i].time; }
    bool MoveKeyTime(int i, float fTime) override;
    void AddKeyAt(float fTime) override;
    void RemoveKeyAt(int i) override;
    dialogs::ColorRef ColorAt(float fTime) const override;

private:
    RGBModifier m_curve;
};
