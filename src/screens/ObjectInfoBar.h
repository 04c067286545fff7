#pragma once
#include "core/Matrix.h"
#include "core/StringA.h"
#include "core/Vector.h"
#include "screens/OverlayMark.h"

#include <cstdint>

namespace Gui {

class Image;
class Label;

// The small label floating over a vessel in the third-person view: its
// name, a health bar filled in the colour of its side, and a badge for a
// group's flagship or leader. It places itself on the projection of the
// vessel's position and draws only in the third-person view.
class ObjectInfoBar : public OverlayMark {
public:
    static constexpr float kBarLength = 25.545f;
    static constexpr float kBarHeight = 0.3125f;
    static constexpr float kPanelWidth = kBarLength * 0.5f;
    static constexpr float kPanelHeight = kBarHeight * 11.0f;
    static constexpr float kMinVisibleDistance = 7000.0f;
    static constexpr int32_t kFlagship = 0;
    static constexpr int32_t kLeader = 1;
    static constexpr int32_t kNoRank = 2;

    static RefPtr<ObjectInfoBar> create();
    ~ObjectInfoBar() override;

    void init() override;
    void render(Renderer& renderer) override;

    void setCaption(const StringA& sText);
    // At 0 or below the bar leaves its parent; its owner puts it back once
    // the vessel is repaired.
    void setHealth(int32_t nPercent);
    void setRank(int32_t nRank);
    void setWorldPosition(const float3& vcPosition) noexcept { m_vcWorldPosition = vcPosition; }
    void setHeightOffset(float fOffset) noexcept { m_fHeightOffset = fOffset; }
    void setEnabled(bool bEnabled) noexcept { m_bEnabled = bEnabled; }
    void setVisibleDistance(float fDistance) noexcept;
    void setFillColour(uint32_t dwArgb);

    const StringA& getCaption() const noexcept { return m_sCaption; }
    int32_t getHealth() const noexcept { return m_nHealth; }
    int32_t getRank() const noexcept { return m_nRank; }
    bool isEnabled() const noexcept { return m_bEnabled; }
    float getVisibleDistance() const noexcept { return m_fVisibleDistance; }
    float getHeightOffset() const noexcept { return m_fHeightOffset; }
    Image* getBadge() const noexcept { return m_pBadge.Get(); }
    Image* getFill() const noexcept { return m_pFill.Get(); }
    Image* getBackground() const noexcept { return m_pBackground.Get(); }
    GenericContainer* getHealthBar() const noexcept { return m_pHealthBar.Get(); }
    Label* getCaptionLabel() const noexcept { return m_pCaptionLabel.Get(); }

    // The screen point of a world point through a view-projection matrix
    // (row vectors); false when it lies behind the camera.
    static bool project(const float3& vcPoint, const float4x4& mViewProj, float2& point);

protected:
    ObjectInfoBar() = default;

private:
    StringA m_sCaption;
    RefPtr<GenericContainer> m_pPanel;
    RefPtr<GenericContainer> m_pHealthBar;
    RefPtr<Label> m_pAmmoLabel;
    RefPtr<Label> m_pCaptionLabel;
    RefPtr<Image> m_pBadge;
    RefPtr<Image> m_pBackground;
    RefPtr<Image> m_pFill;
    float m_fHeightOffset = 0.0f;
    float3 m_vcWorldPosition{0.0f, 0.0f, 0.0f};
    bool m_bEnabled = false;
    int32_t m_nRank = kNoRank;
    int32_t m_nHealth = 100;
    float m_fVisibleDistance = kMinVisibleDistance;
};

} // namespace Gui
