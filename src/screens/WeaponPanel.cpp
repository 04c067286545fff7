/*
 * Builds and updates a panel with an icon, ammunition labels and two bars, for reload and heat.
 * init assembles the widget tree once and leaves it at zero size; setWeaponKind then chooses
 * sprites, sizes and height, and records where the bars in use rest. setReloadProgress and setHeat
 * place the bars from those recorded positions, so they depend on the kind having been set. Both
 * bars share the same helpers, which reach their widgets through a Bar of pointers. A count must
 * be set before its reserve, because setAmmoReserve may reuse the count's text.
 */
#include "screens/WeaponPanel.h"

#include "gui/Box.h"
#include "gui/GenericContainer.h"
#include "gui/Image.h"
#include "gui/Label.h"
#include "gui/WidgetFactory.h"
#include "screens/HudText.h"
#include "screens/HudUnits.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace Gui {

namespace {

constexpr float kRowBoxWidth = 50.0f;
constexpr float2 kAmmoSlot{16.0f, 10.0f};

struct KindLook {
    const char* icon;
};
// Indexed by the kind in setWeaponKind, so the order has to follow the kind constants, with
// kNothing last.
constexpr KindLook kKinds[WeaponPanel::kNothing + 1] = {
    {"Hud.WeaponPanel.Icons.Torpedos"}, {"Hud.WeaponPanel.Icons.Mines"},      {"Hud.WeaponPanel.Icons.Bombs"},
    {"Hud.WeaponPanel.Icons.Smoke"},    {"Hud.WeaponPanel.Icons.LightWeapon"}, {"Hud.WeaponPanel.Icons.HeavyWeapon"},
    {"Hud.WeaponPanel.Icons.Searchlight"}, {"Hud.MessagesPanel.temp"},
};


RefPtr<Label> AmmoLabel(const char* text)
{
    RefPtr<Label> label = Label::create();
    label->setStyle("Hud.AmmoLabel");
    label->setText(text);
    return label;
}

// The sprite and its natural size, after an automatic size request.
void ShowSprite(Image& image, const char* sprite)
{
    image.setSizeRequest(-1.0f, -1.0f);
    SizeToSprite(image, sprite);
}

} // namespace

RefPtr<WeaponPanel> WeaponPanel::create()
{
    return adoptNew(new WeaponPanel);
}

WeaponPanel::~WeaponPanel() = default;

WeaponPanel::Bar WeaponPanel::reloadBar()
{
    return {&m_pReloadBack,  &m_pReloadFill,     &m_pReloadWindow, &m_pReloadInner,
            &m_pReloadFrame, &m_fReloadWindowX, &m_fReloadInnerX};
}

WeaponPanel::Bar WeaponPanel::heatBar()
{
    return {&m_pHeatBack, &m_pHeatFill, &m_pHeatWindow, &m_pHeatInner, &m_pHeatFrame, &m_fHeatWindowX, &m_fHeatInnerX};
}

void WeaponPanel::buildBar(const Bar& bar)
{
    // back and fill must exist by now, back with its sprite's size, as the three containers are
    // cut to it. The fill sits in inner, inner in window, and window beside the back image in
    // frame.
    const float2 back = (*bar.back)->getSizeRequest();
    *bar.inner = SizedContainer(back);
    (*bar.inner)->addChildAnchored(bar.fill->Get(), _PIVOT::BottomLeft, 0.0f, false);
    *bar.window = SizedContainer(back);
    (*bar.window)->addChildAnchored(bar.inner->Get(), _PIVOT::BottomLeft, 0.0f, false);
    *bar.frame = SizedContainer(back);
    (*bar.frame)->addChildAnchored(bar.back->Get(), _PIVOT::BottomLeft, 0.0f, false);
    (*bar.frame)->addChildAnchored(bar.window->Get(), _PIVOT::BottomLeft, 1.0f, false);
}

void WeaponPanel::emptyBar(const Bar& bar)
{
    GenericContainer& window = **bar.window;
    // Both shifts cancel out for the fill. With a width of 40 the window moves by +40 in x and
    // inner by -40, so the fill stays in place and the window stands beside it. The shifts start
    // from the current positions, so a second call would move the window further.
    const float width = window.size().x;
    (*bar.frame)->moveChild(&window, window.position() + float2{width, 0.0f});
    window.moveChild(bar.inner->Get(), (*bar.inner)->position() - float2{width, 0.0f});
}

void WeaponPanel::showBarSprites(const Bar& bar, const char* back, const char* fill)
{
    ShowSprite(**bar.back, back);
    ShowSprite(**bar.fill, fill);
}

void WeaponPanel::sizeBarContainers(const Bar& bar, float2 size)
{
    (*bar.inner)->setSizeRequest(size);
    (*bar.window)->setSizeRequest(size);
    (*bar.frame)->setSizeRequest(size);
}

void WeaponPanel::hideBarImages(const Bar& bar)
{
    (*bar.back)->setSizeRequest(0.0f, 0.0f);
    (*bar.fill)->setSizeRequest(0.0f, 0.0f);
}

void WeaponPanel::restPositions(const Bar& bar)
{
    // Reads the fill as it is laid out, so the sprites and container sizes have to be set first.
    // The results are the positions for fraction 0: x 0 and width 40 give 40 for the window and
    // -40 for inner.
    const Image& fill = **bar.fill;
    const float x = fill.position().x;
    const float w = fill.size().x;
    *bar.windowX = x + w;
    *bar.innerX = x - w;
}

void WeaponPanel::setBarFraction(const Bar& bar, float fraction)
{
    GenericContainer& window = **bar.window;
    GenericContainer& inner = **bar.inner;
    // A value that is not finite counts as 0; others are used as they come, so the caller keeps
    // them between 0 and 1. With rest positions 40 and -40 and a width of 40, 0.25 gives a = 10,
    // the window at 30 and inner at -30: the window lies over the last 10 units of the fill, and
    // at 1 over all of it.
    const float a = (std::isfinite(fraction) ? fraction : 0.0f) * window.size().x;
    const float windowY = window.position().y - (*bar.frame)->topBorderWidth();
    const float innerY = inner.position().y - window.topBorderWidth();
    (*bar.frame)->moveChild(&window, {*bar.windowX - a, windowY});
    window.moveChild(&inner, {*bar.innerX + a, innerY});
}

void WeaponPanel::init()
{
    Bin::init();
    m_nKind = kNothing;
    m_fReloadWindowX = m_fReloadInnerX = m_fHeatWindowX = m_fHeatInnerX = 0.0f;
    m_pColumn = VBox::create();
    m_pCountLabel = AmmoLabel("0");
    m_pSlashLabel = AmmoLabel("/");
    m_pReserveLabel = AmmoLabel("0");

    m_pReloadBack = Image::create();
    SizeToSprite(*m_pReloadBack, "Hud.WeaponPanel.shell_reload");
    m_pHeatBack = Image::create();
    SizeToSprite(*m_pHeatBack, "Hud.WeaponPanel.lightweapon_termolamp");
    m_pReloadFill = Image::create();
    SizeToSprite(*m_pReloadFill, "Hud.WeaponPanel.shell_reload_fill");
    m_pHeatFill = Image::create();
    SizeToSprite(*m_pHeatFill, "Hud.WeaponPanel.lightweapon_termolamp_fill");
    buildBar(reloadBar());
    buildBar(heatBar());

    m_pIcon = Image::create();
    m_pIcon->setBitmap("Hud.WeaponPanel.Icons.LightWeapon", false);

    RefPtr<HBox> barRow = HBox::create();
    barRow->packEnd(m_pReloadFrame.Get(), false, Box::Shrink, 0.0f, 0.0f);
    barRow->packEnd(m_pHeatFrame.Get(), false, Box::Shrink, 0.0f, 0.0f);

    m_pIconHolder = GenericContainer::create();
    m_pIconHolder->addChildAnchored(m_pIcon.Get(), _PIVOT::BottomLeft, 0.0f, true);

    RefPtr<HBox> ammoRow = HBox::create();
    ammoRow->setSizeRequest(-1.0f, m_pIcon->size().y);
    ammoRow->packEnd(m_pCountLabel.Get(), false, Box::Shrink, 0.0f, 0.0f);
    ammoRow->packEnd(m_pSlashLabel.Get(), false, Box::Shrink, 0.0f, 0.0f);
    ammoRow->packEnd(m_pReserveLabel.Get(), false, Box::Shrink, 0.0f, 0.0f);
    ammoRow->packEnd(m_pIconHolder.Get(), false, Box::Shrink, 0.0f, 0.0f);

    const float rowHeight = ammoRow->size().y;
    RefPtr<GenericContainer> ammoBox = SizedContainer({kRowBoxWidth, rowHeight});
    ammoBox->addChildAnchored(ammoRow.Get(), _PIVOT::MiddleRight, 0.0f, true);
    RefPtr<GenericContainer> barBox = SizedContainer({kRowBoxWidth, rowHeight});
    barBox->addChildAnchored(barRow.Get(), _PIVOT::MiddleRight, 0.0f, true);

    RefPtr<Image> spacer = Image::create();
    SizeToSprite(*spacer, "Hud.WeaponPanel.temp");
    // The spacer is not added to any container; its width alone sets the margin added to the rows
    // on both axes.
    const float spacerWidth = spacer->getSizeRequest().x;
    RefPtr<VBox> rows = VBox::create();
    rows->packEnd(ammoBox.Get(), false, Box::Shrink, 0.0f, 0.0f);
    rows->packEnd(barBox.Get(), false, Box::Shrink, 0.0f, 0.0f);
    RefPtr<GenericContainer> columnBox = SizedContainer(rows->size() + float2{spacerWidth, spacerWidth});
    columnBox->addChildAnchored(rows.Get(), _PIVOT::TopLeft, 0.0f, true);

    // An empty slot in the corner of the bar row; init puts nothing into it.
    m_pAmmoWidget = SizedContainer(kAmmoSlot);
    barBox->addChildAnchored(m_pAmmoWidget.Get(), _PIVOT::BottomRight, 0.0f, true);
    m_pColumn->packEnd(columnBox.Get(), false, Box::Shrink, 0.0f, 0.0f);

    emptyBar(reloadBar());
    emptyBar(heatBar());

    m_pRoot = SizedContainer(m_pColumn->size());
    m_pRoot->addChildAnchored(m_pColumn.Get(), _PIVOT::TopRight, 0.0f, false);
    // Made at the column's size to anchor it, then cut to zero, so the panel asks for no room
    // until setWeaponKind calls setShownSize.
    m_pRoot->setSizeRequest(0.0f, 0.0f);
    setChild(m_pRoot.Get());
}

void WeaponPanel::setShownSize(float heightShare)
{
    const float2 column = m_pColumn->size();
    m_pRoot->setSizeRequest(column.x, column.y * heightShare);
}

void WeaponPanel::emptyLabels()
{
    SetLabelText(*m_pCountLabel, "");
    SetLabelText(*m_pSlashLabel, "");
    SetLabelText(*m_pReserveLabel, "");
}

void WeaponPanel::setWeaponKind(int32_t kind)
{
    m_nKind = kind;
    // The icon first: its size decides the ammunition row's height, and so
    // the column's size that the kinds below show.
    if (kind >= 0 && kind <= kNothing)
        SizeToSprite(*m_pIcon, kKinds[kind].icon);
    m_pIconHolder->setSizeRequest(m_pIcon->size());
    const Bar reload = reloadBar();
    const Bar heat = heatBar();
    switch (kind) {
    case kTorpedoes:
        showBarSprites(reload, "Hud.WeaponPanel.torpedo_reload", "Hud.WeaponPanel.torpedo_reload_fill");
        hideBarImages(heat);
        sizeBarContainers(heat, {0.0f, 0.0f});
        // The back's size request is the one showBarSprites has just set, so the sprites come
        // first, then the containers, then restPositions, which reads the result.
        sizeBarContainers(reload, m_pReloadBack->getSizeRequest());
        restPositions(reload);
        // The whole column, as large as the new bars make it.
        setShownSize(1.0f);
        break;
    case kLightGun:
    case kHeavyGun:
        showBarSprites(reload, "Hud.WeaponPanel.shell_reload", "Hud.WeaponPanel.shell_reload_fill");
        if (kind == kLightGun)
            showBarSprites(heat, "Hud.WeaponPanel.lightweapon_termolamp",
                           "Hud.WeaponPanel.lightweapon_termolamp_fill");
        else
            showBarSprites(heat, "Hud.WeaponPanel.heavyweapon_termolamp",
                           "Hud.WeaponPanel.heavyweapon_termolamp_fill");
        sizeBarContainers(heat, m_pHeatBack->getSizeRequest());
        sizeBarContainers(reload, m_pReloadBack->getSizeRequest());
        restPositions(heat);
        restPositions(reload);
        setShownSize(1.0f);
        break;
    case kMines:
    case kBombs:
    case kSmoke:
        // Half the column is about one of its two equal rows. The bar images stay as the previous
        // kind left them.
        setShownSize(0.5f);
        break;
    case kSearchlight:
        emptyLabels();
        hideBarImages(reload);
        hideBarImages(heat);
        setShownSize(1.0f);
        break;
    // The root keeps the size last set; before any other kind that is the zero of init.
    case kNothing:
        hideBarImages(reload);
        hideBarImages(heat);
        emptyLabels();
        break;
    // An unknown kind is recorded in m_nKind, but icon, bars and size stay those of the kind
    // before.
    default:
        break;
    }
}

void WeaponPanel::setAmmoCount(int32_t count, bool asPercent)
{
    char text[24];
    // Only the upper end is limited; a negative count is printed with its sign.
    std::snprintf(text, sizeof text, asPercent ? "%d%%" : "%d", std::min(count, kMaxShown));
    SetLabelText(*m_pCountLabel, text);
}

void WeaponPanel::setAmmoReserve(int32_t reserve)
{
    if (reserve == kNoReserve) {
        // The count alone, standing in the middle of the row.
        char text[24];
        // Needs the count set since the last such call: the count label is emptied below, so a
        // repeat without setAmmoCount would copy the empty text and blank the row.
        std::snprintf(text, sizeof text, "%s", m_pCountLabel->getText().c_str());
        SetLabelText(*m_pSlashLabel, text);
        SetLabelText(*m_pCountLabel, "");
        SetLabelText(*m_pReserveLabel, "");
        return;
    }
    char text[16];
    // Written again each time, because the branch above may have left a count in this label.
    SetLabelText(*m_pSlashLabel, "/");
    SetLabelText(*m_pReserveLabel, FormatInt(text, std::min(reserve, kMaxShown)));
}

void WeaponPanel::setReloadProgress(float fraction)
{
    setBarFraction(reloadBar(), fraction);
}

void WeaponPanel::setHeat(float fraction)
{
    setBarFraction(heatBar(), fraction);
}

} // namespace Gui
