#pragma once
// The alpha keys of a particle colour curve as a grey strip: each pixel
// column shows the curve's level there by its low 8 bits (the levels are
// 0..255 already).
#include "editors/CPEStripCtrl.h"

#include "core/AlphaModifier.h"

#include "platform/dialogs/WindowMessages.h"

#include <cstdint>

class CPEModifierAlphaCtrl : public CPEStripCtrl {
public:
    static inline const unsigned s_msgDataChanged =
        dialogs::RegisterWindowMessage("CPEModifierAlphaCtrl::s_msgDataChanged");
    static inline const unsigned s_msgSelectionChanged =
        dialogs::RegisterWindowMessage("CPEModifierAlphaCtrl::s_msgSelectionChanged");

    CPEModifierAlphaCtrl() noexcept : CPEStripCtrl(s_msgDataChanged, s_msgSelectionChanged) {}

    void SetModifier(const AlphaModifier& curve);
    const AlphaModifier& GetModifier() const noexcept { return m_curve; }
    // The low 8 bits of the level; nothing without a key selected.
    void SetSelectedAlpha(int32_t nLevel);

protected:
    int KeyCount() const noexcept override { return m_curve.GetCount(); }
    float KeyTime(int i) const noexcept override { return m_curve.m_keys[i].time; }
    bool MoveKeyTime(int i, float fTime) override;
    void AddKeyAt(float fTime) override;
    void RemoveKeyAt(int i) override;
    dialogs::ColorRef ColorAt(float fTime) const override;

private:
    AlphaModifier m_curve;
};
