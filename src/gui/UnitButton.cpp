/*
 * Builds a button whose child is one content container with a health bar, an icon box, a shadow
 * and, once named, a picture. init must run first: the setters return early while the parts are
 * null. Pickability doubles as the record of whether orders are allowed, so setOrdersBlocked and
 * retire switch it, while setHealth and showIcon read it before they tint the picture or change an
 * icon. Whether an icon is shown is likewise not stored but read from its having a parent.
 */
#include "gui/UnitButton.h"

#include "gui/CommonBox.h"
#include "gui/GenericContainer.h"
#include "gui/Image.h"
#include "gui/Skin.h"
#include "gui/Sprite.h"
#include "gui/WidgetFactory.h"

#include <algorithm>
#include <cmath>

namespace Gui {

UnitButton::~UnitButton() = default;

RefPtr<UnitButton> UnitButton::create()
{
    return adoptNew(new UnitButton);
}

void UnitButton::init()
{
    down = false;
    ToggleButton::init();
    setFamily(kFamily);
    const StringA normal = StringA(kFamily) + ".Normal";
    if (Skin::getInstance().hasSprite(normal.c_str())) {
        const Sprite& sprite = Skin::getInstance().getSprite(normal.c_str());
        m_size = {sprite.naturalWidth(), sprite.naturalHeight()};
    }
    // Every part below is sized as a share of m_size, so a missing sprite or one with an empty
    // side must not leave it at zero.
    if (m_size.x <= 0.0f || m_size.y <= 0.0f)
        m_size = {4.5f, 6.0f};
    const float w = m_size.x, h = m_size.y;
    setSizeRequest(w, h);

    m_pContent = GenericContainer::create();
    m_pContent->setSizeRequest(w, h);
    m_pContent->switchPickable(false);

    m_pHealthFill = Image::create();
    m_pHealthFill->setBitmap("GreenSprite", false);
    m_pHealthBack = Image::create();
    m_pHealthBack->setBitmap("none", false);
    m_pHealthBack->setColor(0xFF202020u);
    m_pHealthFrame = GenericContainer::create();
    m_pHealthFrame->setSizeRequest(0.83f * w, 0.13f * h);
    m_pHealthFill->setSizeRequest(m_pHealthFrame->getSizeRequest());
    m_pHealthBack->setSizeRequest(m_pHealthFrame->getSizeRequest());
    m_pHealthFrame->addChildAnchored(m_pHealthBack.Get(), _PIVOT::Center, 0.0f, false);
    // Anchored at the left, so the bar empties from the right when setHealth narrows the fill over
    // the full-width back.
    m_pHealthFrame->addChildAnchored(m_pHealthFill.Get(), _PIVOT::MiddleLeft, 1.0f, true);
    m_pHealthHolder = CommonBox::create();
    m_pHealthHolder->addItem(m_pHealthFrame.Get(), 0.095f * w, 0.0f, 0.0f, 0.095f * w);

    // The picture and its holder are only created here; setPicture attaches them, as showIcon does
    // the two icons.
    m_pPicture = Image::create();
    m_pPictureHolder = GenericContainer::create();
    m_pIconBox = CommonBox::create();
    m_pLeaderIcon = Image::create();
    m_pLeaderIcon->setBitmap("Hud3.GroupsPanel.LeaderImage");
    m_pFlagshipIcon = Image::create();
    m_pFlagshipIcon->setBitmap("Hud3.GroupsPanel.FlagshipImage");
    m_pShadow = Image::createSized("Menu.MainBar.Shadow", w, h);
    m_pShadow->hide();
    for (Widget* p : {static_cast<Widget*>(m_pHealthHolder.Get()), static_cast<Widget*>(m_pIconBox.Get()),
                      static_cast<Widget*>(m_pShadow.Get()), static_cast<Widget*>(m_pPicture.Get())})
        p->switchPickable(false);

    m_pContent->addChildAnchored(m_pHealthHolder.Get(), _PIVOT::BottomLeft, 0.0f, false);
    m_pContent->addChildAnchored(m_pIconBox.Get(), _PIVOT::TopRight, 1.0f, false);
    m_pContent->addChildAnchored(m_pShadow.Get(), _PIVOT::Center, 3.0f, true);
    setChild(m_pContent.Get());
}

void UnitButton::setPicture(const StringA& name)
{
    if (!m_pContent)
        return;
    // All three are detached first, so a repeated call can attach them again; with an empty name
    // the picture and its holder simply stay out.
    for (Widget* p : {static_cast<Widget*>(m_pContent.Get()), static_cast<Widget*>(m_pPicture.Get()),
                      static_cast<Widget*>(m_pPictureHolder.Get())})
        if (p->parentContainer())
            p->unparent();
    if (!name.IsEmpty()) {
        const float w = m_size.x, h = m_size.y;
        m_pPicture->setBitmap(name, false);
        const float2 natural = m_pPicture->getSprite()
                                   ? float2(m_pPicture->getSprite()->naturalWidth(),
                                            m_pPicture->getSprite()->naturalHeight())
                                   : float2(0.0f, 0.0f);
        const float pw = 0.33f * w;
        // The height follows the sprite's proportions: with pw 1.5, a natural size of 2 by 4 gives
        // 3. Without a natural width the picture is square, which avoids a division by zero.
        m_pPicture->setSizeRequest(pw, natural.x > 0.0f ? pw * natural.y / natural.x : pw);
        m_pPicture->setRotation(1.5708f);
        m_pPictureHolder->setSizeRequest(w, 0.85f * h);
        m_pPictureHolder->addChildAnchored(m_pPicture.Get(), _PIVOT::Center, 0.0f, true);
        m_pContent->addChildAnchored(m_pPictureHolder.Get(), _PIVOT::TopCenter, 1.0f, true);
    }
    setChild(m_pContent.Get());
}

uint32_t UnitButton::healthColor(float v) noexcept
{
    if (v < 0.001f)
        return 0xFF000000u;
    // Red stays full and green rises up to one half, then green stays full and red falls: 0.25
    // gives 0xFFFF7F00, 0.5 gives 0xFFFFFF00 and 0.75 gives 0xFF7FFF00.
    const auto channel = [](float f) { return uint32_t(255.0f * std::min(1.0f, std::max(0.0f, f))); };
    if (v < 0.5f)
        return 0xFFFF0000u | (channel(2.0f * v) << 8);
    return 0xFF00FF00u | (channel(2.0f * (1.0f - v)) << 16);
}

void UnitButton::setHealth(float fHealth)
{
    // NaN would pass through the clamp unchanged, so anything not finite counts as zero health;
    // that includes positive infinity.
    const float v = std::clamp(std::isfinite(fHealth) ? fHealth : 0.0f, 0.0f, 1.0f);
    if (!m_pHealthFill)
        return;
    const float2 frame = m_pHealthFrame->getSizeRequest();
    m_pHealthFill->setSizeRequest(frame.x * v, frame.y);
    // The bar follows the health in any case, but a button that is not pickable keeps the tint it
    // has.
    if (isPickable())
        m_pPicture->setColor(healthColor(v));
    if (std::fabs(v) < 0.000001f) {
        setDown(true);
        reset();
    } else if (v < kBlinkHealth) {
        setDown(false);
        setBlinking(BLINKING_STATE::Active, kBlinkPeriod);
    } else {
        setBlinking(BLINKING_STATE::None);
    }
}

void UnitButton::setOrdersBlocked(bool bBlocked)
{
    if (!m_pShadow)
        return;
    if (bBlocked) {
        // The down flag is cleared on blocking and is not brought back on unblocking.
        setDown(false);
        switchPickable(false);
        m_pShadow->show();
    } else {
        switchPickable(true);
        m_pShadow->hide();
    }
}

void UnitButton::showIcon(Image* pShown, Image* pOther, bool bShow)
{
    // A request made while orders are blocked is dropped, not kept for later.
    if (!pShown || !isPickable())
        return;
    if (!bShow) {
        // The box is shared, so it is cleared only when this icon is the one inside; hiding the
        // leader icon leaves a flagship icon alone.
        if (pShown->parentContainer())
            m_pIconBox->clear();
        return;
    }
    if (pShown->parentContainer())
        return;
    if (pOther->parentContainer())
        m_pIconBox->clear();
    m_pIconBox->addItem(pShown, 0.0f, 0.04f * m_size.y, 0.07f * m_size.x, 0.0f);
}

void UnitButton::showLeaderIcon(bool bShow)
{
    showIcon(m_pLeaderIcon.Get(), m_pFlagshipIcon.Get(), bShow);
}

void UnitButton::showFlagshipIcon(bool bShow)
{
    showIcon(m_pFlagshipIcon.Get(), m_pLeaderIcon.Get(), bShow);
}

void UnitButton::retire()
{
    if (!m_pShadow)
        return;
    m_pShadow->hide();
    for (VoidSignal* p : {&signalLButtonPress, &signalLButtonRelease, &signalMButtonPress, &signalMButtonRelease,
                          &signalRButtonPress, &signalRButtonRelease, &signalDoubleClick})
        p->clear();
    setHealth(0.0f);
    switchPickable(false);
    // Coloured directly, because setHealth skips the tint if orders were already blocked. The icon
    // box is cleared directly for the same reason: showIcon would refuse.
    m_pPicture->setColor(0xFF000000u);
    m_pIconBox->clear();
}

bool UnitButton::isShadowShown() const
{
    return m_pShadow && m_pShadow->visibleFlag();
}

bool UnitButton::isLeaderIconShown() const
{
    return m_pLeaderIcon && m_pLeaderIcon->parentContainer();
}

bool UnitButton::isFlagshipIconShown() const
{
    return m_pFlagshipIcon && m_pFlagshipIcon->parentContainer();
}

} // namespace Gui
