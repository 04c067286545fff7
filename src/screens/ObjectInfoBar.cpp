/*
 * Builds a floating bar of caption, health and badge, and draws it at the projection of a world
 * position. The setters for caption, health, rank and colour change the child widgets at once, so
 * init must have run before them. Each frame, render checks the enabled flag, camera, view and
 * distance before it projects the point.
 */
#include "screens/ObjectInfoBar.h"

#include "config/FrameValues.h"
#include "config/ICamera.h"
#include "core/Matrix.h"
#include "gui/Image.h"
#include "gui/Label.h"
#include "gui/WidgetFactory.h"
#include "screens/Hud.h"
#include "screens/IngameScreen.h"
#include "screens/ReelScreen.h"
#include "screens/ScreensHost.h"

#include <algorithm>
#include <cmath>

namespace Gui {

namespace {

constexpr const char* kLabelStyle = "Hud.LitleAmmoLabel";
constexpr float kAmmoDrop = 0.3f;

bool InThirdPersonView()
{
    const IngameScreen* pScreen = ScreensHost::framework().ingameScreen();
    const Hud* pHud = pScreen ? pScreen->getContext() : nullptr;
    return pHud && pHud->getMode() == Hud::kThirdPerson;
}

} // namespace

RefPtr<ObjectInfoBar> ObjectInfoBar::create()
{
    return adoptNew(new ObjectInfoBar);
}

ObjectInfoBar::~ObjectInfoBar() = default;

void ObjectInfoBar::init()
{
    GenericContainer::init();
    // Film scenes take the bars away while their bars are out.
    if (IngameScreen* pScreen = ScreensHost::framework().ingameScreen()) {
        ReelScreen& reel = pScreen->getReelScreen();
        reel.signalExpanded.connect(sigc::mem_fun(*this, &Widget::hide));
        // The cast picks the overload of show that takes no arguments, since mem_fun cannot choose
        // one by itself.
        reel.signalCollapsed.connect(sigc::mem_fun(*this, static_cast<void (Widget::*)()>(&Widget::show)));
    }
    m_pBackground = Image::createImgColor();
    m_pBackground->setColor(0xFFFFFFFFu);
    m_pFill = Image::createImgColor();
    m_pFill->setColor(0xFF00FF00u);
    m_pBadge = Image::createSized("star", 0.5f, 0.8f);
    m_pBadge->hide();
    m_pAmmoLabel = Label::create();
    m_pAmmoLabel->setStyle(kLabelStyle);
    m_pPanel = GenericContainer::create();
    m_pPanel->setSizeRequest(kPanelWidth, kPanelHeight);
    m_pHealthBar = GenericContainer::create();
    m_pHealthBar->setSizeRequest(kPanelWidth, kBarHeight);
    m_pBackground->setSizeRequest(kPanelWidth, kBarHeight);
    m_pFill->setSizeRequest(kPanelWidth, kBarHeight);
    m_pHealthBar->addChildAnchored(m_pBackground.Get(), _PIVOT::TopLeft, 0.0f, false);
    m_pHealthBar->addChildAnchored(m_pFill.Get(), _PIVOT::TopLeft, 1.0f, false);
    m_pPanel->addChildAnchored(m_pBadge.Get(), _PIVOT::TopLeft, 0.0f, true);
    m_pPanel->addChildAnchored(m_pHealthBar.Get(), _PIVOT::MiddleLeft, 0.0f, true);
    m_pPanel->addChildAnchored(m_pAmmoLabel.Get(), _PIVOT::BottomRight, 0.0f, true);
    // Anchoring sets the position first; it is read back so that the label can be lowered by
    // kAmmoDrop from there.
    const float2 ammo = m_pAmmoLabel->position();
    m_pPanel->moveChild(m_pAmmoLabel.Get(), {ammo.x, ammo.y + kAmmoDrop});
    addChildAnchored(m_pPanel.Get(), _PIVOT::TopLeft, 0.0f, true);
}

void ObjectInfoBar::setCaption(const StringA& sText)
{
    m_sCaption = sText;
    if (!m_pCaptionLabel) {
        m_pCaptionLabel = Label::create();
        m_pCaptionLabel->setStyle(kLabelStyle);
        m_pPanel->addChildAnchored(m_pCaptionLabel.Get(), _PIVOT::TopCenter, 0.0f, true);
    }
    if (m_pCaptionLabel->getText() != m_sCaption)
        m_pCaptionLabel->setText(m_sCaption.c_str());
    m_pCaptionLabel->show();
}

void ObjectInfoBar::setHealth(int32_t nPercent)
{
    m_nHealth = nPercent;
    // Returning here leaves the fill at its last place; the next positive value moves it.
    if (nPercent <= 0) {
        unparent();
        return;
    }
    // The health bar clips the fill: the part left of its edge is hidden.
    const float fWidth = m_pHealthBar->getSizeRequest().x;
    // The fill slides left instead of shrinking. At 75 percent it moves by a quarter of the
    // 12.7725 width, about -3.19, and three quarters of it remain in view.
    m_pHealthBar->moveChild(m_pFill.Get(), {-(1.0f - float(nPercent) * 0.01f) * fWidth, 0.0f});
}

void ObjectInfoBar::setRank(int32_t nRank)
{
    // Any other value, not just kNoRank, is stored as kNoRank and hides the badge.
    if (nRank == kFlagship || nRank == kLeader) {
        m_pBadge->setBitmap(nRank == kFlagship ? "Hud3.GroupsPanel.FlagshipImage" : "Hud3.GroupsPanel.LeaderImage",
                            false);
        m_pBadge->show();
        m_nRank = nRank;
        return;
    }
    m_pBadge->hide();
    m_nRank = kNoRank;
}

void ObjectInfoBar::setVisibleDistance(float fDistance) noexcept
{
    // Shorter distances are raised to kMinVisibleDistance, so the range can be extended but not
    // cut below 7000.
    m_fVisibleDistance = std::max(fDistance, kMinVisibleDistance);
}

void ObjectInfoBar::setFillColour(uint32_t dwArgb)
{
    m_pFill->setColor(dwArgb);
}

bool ObjectInfoBar::project(const float3& vcPoint, const float4x4& mViewProj, float2& point)
{
    const float4 h = Transform(float4(vcPoint, 1.0f), mViewProj);
    if (h.w <= 0.0f)
        return false;
    // Division by w gives -1 to 1 on screen, mapped to 0 to 100 with y turned downwards: x = 1, y
    // = 1, w = 2 becomes (75, 25). The floor on w keeps the inverse finite for a point almost in
    // the camera's plane.
    const float fInverse = 1.0f / std::max(std::fabs(h.w), 1e-20f);
    point = {(h.x * fInverse * 0.5f + 0.5f) * 100.0f, (-(h.y * fInverse) * 0.5f + 0.5f) * 100.0f};
    return true;
}

void ObjectInfoBar::render(Renderer& renderer)
{
    // Comes before the early returns, so it also runs on frames that draw nothing.
    beginFrame();
    const ICamera* pCamera = CurrentFrame().pCamera;
    if (!m_bEnabled || !pCamera || !InThirdPersonView())
        return;
    const float3 d = m_vcWorldPosition - pCamera->GetEyePosition();
    // Comparing squares spares the square root; a point exactly at the limit is still drawn.
    if (d.x * d.x + d.y * d.y + d.z * d.z > m_fVisibleDistance * m_fVisibleDistance)
        return;
    float4x4 mViewProj;
    pCamera->GetViewProjection(mViewProj);
    float2 point;
    // The matrix works on points relative to the world origin.
    if (!project(m_vcWorldPosition + float3{0.0f, m_fHeightOffset, 0.0f} - CurrentFrame().vcOrigin, mViewProj, point))
        return;
    drawAt(point, renderer);
}

} // namespace Gui
