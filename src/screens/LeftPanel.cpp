/*
 * Builds the HUD's left panel and keeps its readings up to date: compass, radar map, zoom button,
 * speed, health and boat picture. init() creates the widgets, with buildInstruments() making the
 * instrument column, and must run before the setters, which use those widgets without testing
 * them. The map is a guest: attachMap() moves it into the minimap host and detachMap() takes it
 * out. The zoom mode belongs to the panel, so it outlasts such a move.
 */
#include "screens/LeftPanel.h"

#include "gui/AnimatedImage.h"
#include "gui/Box.h"
#include "gui/GenericContainer.h"
#include "gui/Image.h"
#include "gui/Label.h"
#include "gui/PBar2.h"
#include "gui/SliderBar.h"
#include "gui/WidgetFactory.h"
#include "render/CAPID3D.h"
#include "screens/HudUnits.h"
#include "screens/Map.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace Gui {

namespace {

constexpr float kBarBoxHeight = 1.64f;
constexpr float2 kHealthBarShift{0.02f, -0.1f};
constexpr float kBoatIconGrowth = 1.8f;
// A quarter turn in radians.
constexpr float kBoatIconTurn = 1.570796f;
constexpr float2 kBoatIconShift{-0.5f, 0.0f};
constexpr float kInstrumentWidth = 8.98f;
constexpr float kVelocityBoxSide = 2.0f;
constexpr float kVelocityBoxRaise = 0.9f;
constexpr float kRadarLayerGrowth = 1.03f;
constexpr float kHealthEpsilon = 0.000001f;

// The display's width over its height; 4:3 without a device.
float DisplayAspect()
{
    // Zero sizes are ruled out here because the height is the divisor below.
    if (!g_pAPI3D || g_pAPI3D->m_nBackBufferWidth <= 0 || g_pAPI3D->m_nBackBufferHeight <= 0)
        return 4.0f / 3.0f;
    // Converted before dividing: 1920 x 1080 gives 1.78, where an integer division would give 1.
    return float(g_pAPI3D->m_nBackBufferWidth) / float(g_pAPI3D->m_nBackBufferHeight);
}


float2 AnimatedSpriteSize(AnimatedImage& image)
{
    return {image.optimalWidth(-1.0f), image.optimalHeight(-1.0f)};
}


} // namespace

RefPtr<LeftPanel> LeftPanel::create()
{
    return adoptNew(new LeftPanel);
}

LeftPanel::~LeftPanel() = default;

// Besides returning the container, this fills the members for the slider, health bar, speed label,
// boat icon and velocity box, which the setters and init() rely on.
RefPtr<GenericContainer> LeftPanel::buildInstruments(float scale)
{
    m_pSpeedSlider = VSliderBar::create();
    m_pSpeedSlider->setFamily("Hud.VelocitySlider");
    m_pSpeedSlider->setStep(1.0f);
    m_pSpeedSlider->setRange(-100.0f, 100.0f);
    m_pSpeedSlider->setValue(0.0f);
    const float2 slider = m_pSpeedSlider->size();

    // As wide as the slider, so that the bar and the slider stack as one column.
    RefPtr<GenericContainer> barBox = SizedContainer({slider.x, kBarBoxHeight * scale});
    const float2 barBoxSize = barBox->getSizeRequest();
    m_pHealthBar = PBar2::create(0xFF000000u, 0xFF00FF00u, 0.6f * barBoxSize.x, 0.9f * barBoxSize.y);
    barBox->addChildAnchored(m_pHealthBar.Get(), _PIVOT::Center, 1.0f, false);
    // The shift is relative to the anchored position, so it must follow addChildAnchored. The boat
    // icon below is moved the same way.
    barBox->moveChild(m_pHealthBar.Get(), m_pHealthBar->position() + kHealthBarShift);

    RefPtr<VBox> column = VBox::create();
    column->packEnd(barBox.Get(), false, Box::Shrink, 0.0f, 0.0f);
    column->packEnd(m_pSpeedSlider.Get(), false, Box::Shrink, 0.0f, 0.0f);

    RefPtr<Image> plate = ScaledSpriteImage("Hud.LeftPanel.pt_lable_bg", scale);
    const float2 plateSize = plate->getSizeRequest();
    m_pSpeedLabel = Label::create();
    m_pSpeedLabel->setStyle("Hud.PeoplesLabel");
    m_pSpeedLabel->setText("9");

    m_pBoatIcon = AnimatedImage::create();
    m_pBoatIcon->setBitmap("Map.FriendTorpedoBoat", false);
    m_pBoatIcon->setSizeRequest(AnimatedSpriteSize(*m_pBoatIcon) * kBoatIconGrowth);
    m_pBoatIcon->rotate(kBoatIconTurn);
    RefPtr<GenericContainer> iconBox = SizedContainer(plateSize);
    iconBox->addChildAnchored(m_pBoatIcon.Get(), _PIVOT::Center, 1.0f, false);
    iconBox->moveChild(m_pBoatIcon.Get(), m_pBoatIcon->position() + kBoatIconShift);

    RefPtr<GenericContainer> plateBox = SizedContainer(plateSize);
    plateBox->addChildAnchored(plate.Get(), _PIVOT::Center, 1.0f, true);
    plateBox->addChildAnchored(iconBox.Get(), _PIVOT::Center, 2.0f, true);

    // The sum of the stacked parts: the plate hangs from the top and the column stands on the
    // bottom, so the two meet without overlapping.
    const float columnHeight = slider.y + barBoxSize.y + plateSize.y;
    RefPtr<GenericContainer> columnBox = SizedContainer({plateSize.x, columnHeight});
    columnBox->addChildAnchored(plateBox.Get(), _PIVOT::TopRight, 2.0f, true);
    columnBox->addChildAnchored(column.Get(), _PIVOT::BottomLeft, 3.0f, true);

    // GUI units are percent of each screen axis, so the height is multiplied by the aspect to look
    // square. At 1920 x 1080 the box is 2 x 3.56 units, about 38 pixels each way.
    m_pVelocityBox = SizedContainer({kVelocityBoxSide, kVelocityBoxSide * DisplayAspect()});
    m_pVelocityBox->addChildAnchored(m_pSpeedLabel.Get(), _PIVOT::Center, 2.0f, false);

    RefPtr<GenericContainer> instruments = SizedContainer({kInstrumentWidth, columnHeight});
    const float velocityHeight = m_pVelocityBox->getSizeRequest().y;
    // Puts the box's lower edge 0.9 units above the bottom of the instruments. With a column
    // height of 20 and a box height of 3.56, it starts at 15.54 and ends at 19.1.
    instruments->addChild(m_pVelocityBox.Get(), {0.0f, columnHeight - velocityHeight - kVelocityBoxRaise}, 1.0f,
                          false);
    instruments->addChildAnchored(columnBox.Get(), _PIVOT::BottomRight, 2.0f, true);
    return instruments;
}

void LeftPanel::init()
{
    Bin::init();
    m_pBox = VBox::create();
    const float scale = HudAspectScale();
    // Set directly, not through setZoomX1(): the button made below already carries the x1 sprite.
    m_nZoomMode = kZoomX1;
    m_fCompassAngle = 0.0f;
    m_speedAverage.SetSize(kSpeedSamples);

    RefPtr<Image> background = ScaledSpriteImage("Hud.LeftPanel.LeftPanelBG", scale);
    m_pCompass = AnimatedImage::create();
    m_pCompass->setBitmap("Hud.LeftPanel.Compass", false);
    m_pCompass->setFrame(0);
    const float2 compass = AnimatedSpriteSize(*m_pCompass);
    m_pCompass->setSizeRequest(compass.x, compass.y * scale);
    m_pCompass->setDrawFlag();
    m_pZoomButton = ScaledSpriteImage("Hud.LeftPanel.Button_x1", scale);

    RefPtr<GenericContainer> instruments = buildInstruments(scale);

    RefPtr<Image> stencil = ScaledSpriteImage("Hud.radarStencil", scale);
    RefPtr<Image> radar = ScaledSpriteImage("Hud.radar", scale);
    const float2 stencilSize = stencil->getSizeRequest();
    m_pMainBox = SizedContainer(background->getSizeRequest());
    // Three percent larger than the stencil in both directions: a side of 20 becomes 20.6.
    m_pRadarLayer = SizedContainer(stencilSize * kRadarLayerGrowth);
    m_pMinimapHost = SizedContainer(stencilSize);

    // All parts but the instruments hang from the bottom-left corner, so parts of different sizes
    // stay lined up there.
    m_pMainBox->addChildAnchored(background.Get(), _PIVOT::BottomLeft, 0.0f, true);
    m_pMainBox->addChildAnchored(m_pZoomButton.Get(), _PIVOT::BottomLeft, 1.0f, true);
    m_pMainBox->addChildAnchored(instruments.Get(), _PIVOT::BottomRight, 2.0f, true);
    m_pMainBox->addChildAnchored(stencil.Get(), _PIVOT::BottomLeft, 3.0f, true);
    m_pMainBox->addChildAnchored(m_pRadarLayer.Get(), _PIVOT::BottomLeft, 4.0f, true);
    m_pMainBox->addChildAnchored(m_pMinimapHost.Get(), _PIVOT::BottomLeft, 4.0f, true);
    m_pMainBox->addChildAnchored(radar.Get(), _PIVOT::BottomLeft, 5.0f, true);
    m_pMainBox->addChildAnchored(m_pCompass.Get(), _PIVOT::BottomLeft, 6.0f, true);

    m_pBox->packEnd(m_pMainBox.Get(), false, Box::Shrink, 0.0f, 0.0f);
    setChild(m_pBox.Get());
}

void LeftPanel::clear()
{
    addSpeedSample(0.0f);
    setHealth(1.0f);
    // Straight along z gives atan2(0, 1) = 0, an unturned compass.
    setCompassDirection({0.0f, 0.0f, 1.0f});
    setBoatIcon(nullptr);
}

// Shows the mean of the recent samples, not the latest speed, and touches the label only when the
// whole number changes.
void LeftPanel::addSpeedSample(float speed)
{
    m_speedAverage.AddSample(speed);
    const float mean = m_speedAverage.GetAverage();
    // Halves go to the even neighbour; a mean that is no number shows 0.
    const float rounded = std::isfinite(mean) ? std::nearbyint(mean) : 0.0f;
    // Clamped before the cast, because converting a float outside the int32_t range is undefined.
    // The lower bound, -1073741824, is a power of two and so exact as a float.
    const int32_t shown = int32_t(std::clamp(rounded, float(INT32_MIN / 2), float(kMaxSpeedShown)));
    if (shown == m_nShownSpeed)
        return;
    m_nShownSpeed = shown;
    // The longest negative value has 11 characters and its terminator makes 12, so it fits.
    char text[16];
    std::snprintf(text, sizeof text, "%d", shown);
    m_pSpeedLabel->setText(text);
}

void LeftPanel::setHealth(float fraction)
{
    // Tested for finiteness first, since std::clamp would let a NaN through; such a value shows an
    // empty bar.
    const float f = std::isfinite(fraction) ? std::clamp(fraction, 0.0f, 1.0f) : 0.0f;
    // Changes below one millionth are skipped: going from 0.5 to 0.5000005 leaves the bar alone.
    if (std::abs(f - m_pHealthBar->getScaler()) >= kHealthEpsilon)
        m_pHealthBar->setScaler(f);
}

// The angle runs from +z towards +x, so (1, 0, 0) gives about 1.571. The vector's height plays no
// part.
void LeftPanel::setCompassDirection(const float3& direction)
{
    const float angle = std::atan2(direction.x, direction.z);
    m_fCompassAngle = std::isfinite(angle) ? angle : 0.0f;
    m_pCompass->rotate(m_fCompassAngle);
}

// Null hides the icon but leaves its bitmap and colour in place.
void LeftPanel::setBoatIcon(const Image* pPicture)
{
    if (!pPicture) {
        if (m_pBoatIcon->visibleFlag())
            m_pBoatIcon->hide();
        return;
    }
    if (!m_pBoatIcon->visibleFlag())
        m_pBoatIcon->show();
    // The bitmap is replaced only when it differs, while the colour is copied on every call
    // because it can change with the same bitmap.
    if (m_pBoatIcon->getBitmap() != pPicture->getBitmap())
        m_pBoatIcon->setBitmap(pPicture->getBitmap(), false);
    m_pBoatIcon->setColor(pPicture->getColor());
}

void LeftPanel::setRadarOff(bool off)
{
    if (m_pMap)
        m_pMap->setRadarOff(off);
}

void LeftPanel::setZoom(int32_t mode, const char* sprite, float mapScale)
{
    // With the mode unchanged, the map's scale is not touched either. attachMap() therefore sets
    // the scale itself when the mode is already valid.
    if (m_nZoomMode == mode)
        return;
    SizeToSprite(*m_pZoomButton, sprite);
    m_nZoomMode = mode;
    if (m_pMap)
        m_pMap->setScale(mapScale);
}

void LeftPanel::setZoomX4()
{
    setZoom(kZoomX4, "Hud.LeftPanel.Button_x4", kScaleX4);
}

void LeftPanel::setZoomX1()
{
    setZoom(kZoomX1, "Hud.LeftPanel.Button_x1", kScaleX1);
}

void LeftPanel::attachMap()
{
    if (!m_pMap)
        return;
    m_pMap->setSizeRequest(m_pMinimapHost->getSizeRequest());
    // The map leaves its former container before it joins this one.
    m_pMap->unparent();
    m_pMinimapHost->addChildAnchored(m_pMap.Get(), _PIVOT::BottomLeft, 0.0f, false);
    // Any other mode falls back to x1 through setZoom(), which brings the button, the mode and the
    // map's scale into line together.
    if (m_nZoomMode != kZoomX1 && m_nZoomMode != kZoomX4)
        setZoomX1();
    else
        // The map takes its radar form's own scale on the way in; the zoom
        // chosen before the switch holds.
        m_pMap->setScale(m_nZoomMode == kZoomX4 ? kScaleX4 : kScaleX1);
}

void LeftPanel::detachMap()
{
    // The parent is checked so that a map already moved to another container is not pulled out of
    // it.
    if (m_pMap && m_pMap->parentContainer() == m_pMinimapHost.Get())
        m_pMap->unparent();
}

} // namespace Gui
