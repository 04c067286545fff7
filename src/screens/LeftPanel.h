#pragma once
#include "core/RunningAverage.h"
#include "core/Vector.h"
#include "gui/Bin.h"

namespace Gui {

class AnimatedImage;
class GenericContainer;
class Image;
class Label;
class Map;
class PBar2;
class VBox;
class VSliderBar;

// The instrument block in the bottom left corner of the first-person HUD:
// compass card, radar with the minimap, zoom mark, speed, health bar, speed
// order slider and the boat's icon. It computes nothing itself: the HUD
// update hands it the boat's values every frame.
class LeftPanel : public Bin {
public:
    static constexpr int32_t kZoomX1 = 1;
    static constexpr int32_t kZoomX4 = 2;
    static constexpr float kScaleX1 = 1.0f / 1500.0f;
    static constexpr float kScaleX4 = 1.0f / 6000.0f;
    static constexpr int32_t kSpeedSamples = 8;
    static constexpr int32_t kMaxSpeedShown = 99;

    static RefPtr<LeftPanel> create();
    ~LeftPanel() override;

    void init() override;
    // Resets the shown values; the zoom and the speed history stay.
    virtual void clear();

    void addSpeedSample(float speed);
    void setHealth(float fraction);
    void setCompassDirection(const float3& direction);
    // Null hides the icon.
    void setBoatIcon(const Image* pPicture);
    void setRadarOff(bool off);
    void setZoomX4();
    void setZoomX1();
    // The minimap moves into the radar circle, keeping the chosen zoom.
    void attachMap();
    void detachMap();

    float getCompassAngle() const noexcept { return m_fCompassAngle; }
    int32_t getZoomMode() const noexcept { return m_nZoomMode; }
    Label* getSpeedLabel() const noexcept { return m_pSpeedLabel.Get(); }
    PBar2* getHealthBar() const noexcept { return m_pHealthBar.Get(); }
    AnimatedImage* getBoatIcon() const noexcept { return m_pBoatIcon.Get(); }
    AnimatedImage* getCompass() const noexcept { return m_pCompass.Get(); }
    Image* getZoomButton() const noexcept { return m_pZoomButton.Get(); }
    GenericContainer* getRadarLayer() const noexcept { return m_pRadarLayer.Get(); }
    GenericContainer* getMinimapHost() const noexcept { return m_pMinimapHost.Get(); }
    GenericContainer* getVelocityBox() const noexcept { return m_pVelocityBox.Get(); }
    VSliderBar* getSpeedSlider() const noexcept { return m_pSpeedSlider.Get(); }

    // The in-game screen's tactical map, shared with the static panel.
    RefPtr<Map> m_pMap;

protected:
    LeftPanel() = default;

private:
    RefPtr<GenericContainer> buildInstruments(float scale);
    void setZoom(int32_t mode, const char* sprite, float mapScale);

    RefPtr<GenericContainer> m_pMinimapHost;
    RefPtr<GenericContainer> m_pRadarLayer;
    RefPtr<GenericContainer> m_pMainBox;
    RefPtr<VSliderBar> m_pSpeedSlider;
    RefPtr<GenericContainer> m_pVelocityBox;
    RunningAverage m_speedAverage;
    RefPtr<Label> m_pSpeedLabel;
    RefPtr<PBar2> m_pHealthBar;
    RefPtr<AnimatedImage> m_pBoatIcon;
    RefPtr<Image> m_pZoomButton;
    RefPtr<AnimatedImage> m_pCompass;
    int32_t m_nZoomMode = kZoomX1;
    float m_fCompassAngle = 0.0f;
    RefPtr<VBox> m_pBox;
    // The speed last written, so that a steady speed writes nothing.
    int32_t m_nShownSpeed = -1;
};

} // namespace Gui
