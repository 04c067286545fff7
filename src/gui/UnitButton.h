#pragma once
#include "gui/ToggleButton.h"

#include <cstdint>

namespace Gui {

class CommonBox;
class GenericContainer;
class Image;

// A unit's button in the groups panel: the vessel's picture tinted by its
// health, a health bar, a leader or flagship icon and a shadow while the
// unit cannot take orders. Its down flag shows the selection and its
// pickability whether the unit can receive orders.
class UnitButton : public ToggleButton {
public:
    static constexpr const char* kFamily = "Hud3.GroupsPanel.UnitButton";
    // Health below this blinks the button.
    static constexpr float kBlinkHealth = 0.25f;
    static constexpr float kBlinkPeriod = 0.6f;
    // Click sounds of an ordinary unit and of a leader or flagship.
    static constexpr auto kOrdinaryClick = SoundEngineDetails::Sample02;
    static constexpr auto kLeaderClick = SoundEngineDetails::Sample01;

    ~UnitButton() override;
    static RefPtr<UnitButton> create();

    void init() override;

    // The vessel's picture; an empty name shows none.
    void setPicture(const StringA& name);
    // The health fraction, clamped to [0, 1].
    void setHealth(float fHealth);
    // The picture's colour of a health fraction.
    static uint32_t healthColor(float fHealth) noexcept;
    void setOrdersBlocked(bool bBlocked);
    void showLeaderIcon(bool bShow);
    void showFlagshipIcon(bool bShow);
    // A lost unit's look: dark, insensitive, no icons, no mouse handlers.
    void retire();

    bool isOrdersBlocked() const noexcept { return !isPickable(); }
    bool isShadowShown() const;
    bool isLeaderIconShown() const;
    bool isFlagshipIconShown() const;
    Image* picture() const noexcept { return m_pPicture.Get(); }
    Image* healthFill() const noexcept { return m_pHealthFill.Get(); }

protected:
    UnitButton() = default;

private:
    void showIcon(Image* pShown, Image* pOther, bool bShow);

    RefPtr<GenericContainer> m_pContent;
    RefPtr<Image> m_pHealthFill;
    RefPtr<Image> m_pHealthBack;
    RefPtr<GenericContainer> m_pHealthFrame;
    RefPtr<CommonBox> m_pHealthHolder;
    RefPtr<Image> m_pPicture;
    RefPtr<GenericContainer> m_pPictureHolder;
    RefPtr<CommonBox> m_pIconBox;
    RefPtr<Image> m_pLeaderIcon;
    RefPtr<Image> m_pFlagshipIcon;
    RefPtr<Image> m_pShadow;
    float2 m_size{0.0f, 0.0f};
};

} // namespace Gui
