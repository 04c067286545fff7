/*
 * Builds the HUD's message panel and animates it from its own render call. The setters only record
 * a wanted state: m_bOpen is the end the panel heads for, m_bSliding says it is still under way,
 * and each icon's Blink holds its steady colour and the time of its last toggle. The next render
 * moves the panel and toggles the icons from these, then draws. The widgets exist only after
 * build, which create runs before it hands the panel out.
 */
#include "screens/MessagesPanel.h"

#include "config/FrameValues.h"
#include "gui/Box.h"
#include "gui/GenericContainer.h"
#include "gui/Image.h"
#include "gui/Label.h"
#include "gui/StretchingContainer.h"
#include "gui/Window.h"
#include "gui/WidgetFactory.h"
#include "screens/Hud.h"
#include "screens/HudText.h"
#include "screens/HudUnits.h"
#include "screens/IngameScreen.h"
#include "screens/ScreensHost.h"

#include <algorithm>
#include <cstdio>

namespace Gui {

namespace {

constexpr float2 kCrewBox{2.5f, 2.7f};
constexpr float kNameStripDrop = 0.3f;
constexpr float kIconShiftX = 0.45f;
// Icon i stands by this share of the right panel's width left of the edge,
// and this far off the middle.
constexpr float kIconShare[MessagesPanel::kStatusIcons] = {0.333f, 0.666f, 0.5f};
// The first two icons stand on one side of the middle line, the third on the other side and
// between them.
constexpr float kIconShiftY[MessagesPanel::kStatusIcons] = {1.33f, 1.33f, -1.0f};



float GameTime()
{
    return CurrentFrame().fGameTime;
}

} // namespace

RefPtr<MessagesPanel> MessagesPanel::create(StringA& log)
{
    RefPtr<MessagesPanel> panel(new MessagesPanel);
    panel->build(log);
    return panel;
}

MessagesPanel::~MessagesPanel() = default;

Image* MessagesPanel::getStatusIcon(int32_t i) const noexcept
{
    return i >= 0 && i < kStatusIcons ? m_pStatusIcon[i].Get() : nullptr;
}

float MessagesPanel::getBlinkStart(int32_t i) const noexcept
{
    return i >= 0 && i < kStatusIcons ? m_blink[i].start : kNotBlinking;
}

float MessagesPanel::getSlideX() const
{
    // The left border is taken off because moveChild wants the place without it; slideStep does
    // the same with the top border for y.
    return m_pMainBox->position().x - m_pSlideBox->leftBorderWidth();
}

RefPtr<GenericContainer> MessagesPanel::buildLogBox(StringA& log, float scale)
{
    m_pBackground = ScaledSpriteImage("Hud.MessagesPanel.MessagesBG", scale);
    const float2 logSize = m_pBackground->getSizeRequest();
    RefPtr<GenericContainer> logBox = SizedContainer(logSize);
    logBox->addChildAnchored(m_pBackground.Get(), _PIVOT::Center, 1.0f, false);

    // The log gets the plate's height less a strip as high as the crew box; the name box below
    // fills that strip.
    const float2 stretchSize{logSize.x, logSize.y - kCrewBox.y * scale};
    RefPtr<StretchingContainer> stretch = StretchingContainer::create();
    stretch->setSizeRequest(stretchSize);
    m_pLogWindow = Window::create();
    m_pLogWindow->setSizeRequest(stretchSize);
    m_pLogWindow->setScrollPolicy(Window::Never, Window::Never);
    m_pLogWindow->setBorderWidth(0.0f, 0.0f, 0.0f, 1.0f);
    // The label keeps pointing at the caller's string, so the string must outlive the panel.
    m_pLogLabel = Label::createWithText(&log);
    m_pLogLabel->setSizeRequest(stretchSize.x, -1.0f);
    m_pLogLabel->setStyle("Hud.Mess");
    m_pLogWindow->setChild(m_pLogLabel.Get());
    stretch->addChild(m_pLogWindow.Get(), 1.0f);
    RefPtr<HBox> row = HBox::create();
    row->packEnd(stretch.Get(), false, Box::Expand, 0.0f, 0.0f);
    logBox->addChildAnchored(row.Get(), _PIVOT::BottomCenter, 1.0f, false);

    m_pNameLabel = Label::create();
    m_pNameLabel->setStyle("Hud.NameLabel");
    RefPtr<GenericContainer> nameBox = SizedContainer({logSize.x, logSize.y - stretchSize.y});
    nameBox->addChildAnchored(m_pNameLabel.Get(), _PIVOT::Center, 1.0f, false);
    logBox->addChildAnchored(nameBox.Get(), _PIVOT::TopCenter, 2.0f, false);
    logBox->moveChild(nameBox.Get(), nameBox->position() + float2{0.0f, kNameStripDrop});
    return logBox;
}

void MessagesPanel::build(StringA& log)
{
    Bin::init();
    const float scale = HudAspectScale();
    m_bOpen = m_bSliding = false;

    m_pCrewLabel = Label::create();
    m_pCrewLabel->setStyle("Hud.PeoplesLabel");
    m_pCrewLabel->setText("0");
    RefPtr<GenericContainer> crewBox = SizedContainer({kCrewBox.x, kCrewBox.y * scale});
    crewBox->addChildAnchored(m_pCrewLabel.Get(), _PIVOT::TopCenter, 0.0f, true);

    RefPtr<GenericContainer> logBox = buildLogBox(log, scale);
    const float2 logSize = logBox->getSizeRequest();

    RefPtr<Image> rightPanel = ScaledSpriteImage("Hud.MessagesPanel.RightPanel", scale);
    RefPtr<Image> spacer = Image::create();
    SizeToSprite(*spacer, "Hud.MessagesPanel.temp");
    RefPtr<HBox> crewRow = HBox::create();
    crewRow->packEnd(crewBox.Get(), false, Box::Shrink, 0.0f, 0.0f);
    crewRow->packEnd(spacer.Get(), false, Box::Shrink, 0.0f, 0.0f);
    RefPtr<VBox> crewColumn = VBox::create();
    crewColumn->packEnd(crewRow.Get(), false, Box::Shrink, 0.0f, 0.0f);

    const float rightWidth = rightPanel->getSizeRequest().x;
    m_pMainBox = SizedContainer({rightWidth + logSize.x, logSize.y});
    m_pMainBox->addChildAnchored(logBox.Get(), _PIVOT::BottomLeft, 1.0f, false);
    m_pMainBox->addChildAnchored(rightPanel.Get(), _PIVOT::BottomRight, 2.0f, false);
    m_pMainBox->addChildAnchored(crewColumn.Get(), _PIVOT::BottomRight, 3.0f, false);

    for (int32_t i = 0; i < kStatusIcons; ++i) {
        char sprite[48];
        std::snprintf(sprite, sizeof sprite, "Hud3.StaticPanel.repairIco%d", i);
        m_pStatusIcon[i] = Image::create();
        SizeToSprite(*m_pStatusIcon[i], sprite);
        m_pStatusIcon[i]->setColor(kGreen);
        m_blink[i] = Blink{kNotBlinking, kBlinkWhite};
        m_pMainBox->addChildAnchored(m_pStatusIcon[i].Get(), _PIVOT::MiddleRight, 5.0f, false);
        // With a right panel 6 units wide the icons shift by 0.45 - 0.333 * 6 = -1.548, then
        // -3.546 and -2.55.
        const float2 shift{kIconShiftX - kIconShare[i] * rightWidth, kIconShiftY[i]};
        m_pMainBox->moveChild(m_pStatusIcon[i].Get(), m_pStatusIcon[i]->position() + shift);
    }

    m_pSlideBox = SizedContainer(m_pMainBox->getSizeRequest());
    m_pSlideBox->addChildAnchored(m_pMainBox.Get(), _PIVOT::TopLeft, 0.0f, false);
    m_pBox = VBox::create();
    m_pBox->packEnd(m_pSlideBox.Get(), false, Box::Expand, 0.0f, 0.0f);

    // The open place can be read only now that the anchoring has laid the box out. The closed
    // place lies one plate width to the left, which leaves the right panel with the crew count and
    // icons in view.
    m_fOpenX = getSlideX();
    m_fClosedX = m_fOpenX - m_pBackground->size().x;
    m_pSlideBox->moveChild(m_pMainBox.Get(), {m_fClosedX, m_pMainBox->position().y});
    // The box was just put at the closed place, so open and sliding together make the panel slide
    // out during its first frames.
    m_bOpen = m_bSliding = true;
    setChild(m_pBox.Get());
}

void MessagesPanel::slideStep()
{
    if (!m_bSliding)
        return;
    // Measured in real time, unlike the blinking and the idle close, which go by game time. A
    // frame of 0.016 s moves the panel 0.8 units.
    const float step = CurrentFrame().fRealStep * kSlideSpeed;
    const float x = getSlideX();
    // The clamp lands exactly on the end value, which is what lets the comparison below use == to
    // stop the slide. From -0.4 with a step of 0.8 and the open place at 0, the next x is 0, not
    // 0.4.
    const float next = m_bOpen ? std::min(x + step, m_fOpenX) : std::max(x - step, m_fClosedX);
    m_pSlideBox->moveChild(m_pMainBox.Get(), {next, m_pMainBox->position().y - m_pSlideBox->topBorderWidth()});
    if (next == (m_bOpen ? m_fOpenX : m_fClosedX))
        m_bSliding = false;
}

void MessagesPanel::blinkStep()
{
    const float now = GameTime();
    for (int32_t i = 0; i < kStatusIcons; ++i) {
        Blink& blink = m_blink[i];
        // A blink started at game time 0 blinks too.
        if (blink.start < 0.0f || !(now > blink.start + kBlinkSeconds))
            continue;
        Image& icon = *m_pStatusIcon[i];
        // Any colour other than the steady one, white included, switches to the steady one. A
        // status colour changed in mid-blink is thus taken up at the next toggle.
        icon.setColor(icon.getColor() == blink.colour ? kBlinkWhite : blink.colour);
        // Counting restarts from this frame, so a long frame gives one toggle and not a burst of
        // them.
        blink.start = now;
    }
}

void MessagesPanel::render(Renderer& renderer)
{
    // Both steps come before the drawing so that this frame already shows their result.
    slideStep();
    blinkStep();
    Bin::render(renderer);
}

void MessagesPanel::clear()
{
    // Only the two labels are emptied; the log, the icons and the slide stay as they are.
    SetLabelText(*m_pCrewLabel, "0");
    SetLabelText(*m_pNameLabel, "");
}

void MessagesPanel::setCrewCount(int32_t count)
{
    char text[16];
    // Counts above 99 show a dash: 99 is printed, 100 is not.
    SetLabelText(*m_pCrewLabel, count > 99 ? "-" : FormatInt(text, count));
}

void MessagesPanel::setUnitName(const StringA& name)
{
    SetLabelText(*m_pNameLabel, name.c_str());
}

void MessagesPanel::setStatusColours(uint32_t engine, uint32_t fire, uint32_t hull)
{
    const uint32_t colours[kStatusIcons] = {engine, fire, hull};
    for (int32_t i = 0; i < kStatusIcons; ++i) {
        // The colour is stored even while the icon blinks; blinkStep and the end of the blink read
        // it from here. Only a steady icon is recoloured at once.
        m_blink[i].colour = colours[i];
        if (m_blink[i].start < 0.0f)
            m_pStatusIcon[i]->setColor(colours[i]);
    }
}

void MessagesPanel::setStatusBlink(bool engine, bool fire, bool hull)
{
    const bool flags[kStatusIcons] = {engine, fire, hull};
    // A flag that stays set leaves the start time alone; restarting it on each call would keep
    // pushing the next toggle away. A new start is held at 0 or above because a negative one means
    // not blinking.
    for (int32_t i = 0; i < kStatusIcons; ++i) {
        if (!flags[i]) {
            // A blink that stops leaves the icon in its steady colour, not
            // in whichever phase it stood.
            if (m_blink[i].start >= 0.0f)
                m_pStatusIcon[i]->setColor(m_blink[i].colour);
            m_blink[i].start = kNotBlinking;
        } else if (m_blink[i].start < 0.0f)
            m_blink[i].start = std::max(GameTime(), 0.0f);
    }
}

void MessagesPanel::onNewMessage()
{
    // The label shows a string that is changed from outside, so it must be told to lay the text
    // out again before the scroll goes back to the top.
    m_pLogLabel->relayout();
    m_pLogWindow->resetScroll();
    // This also turns round a panel that is just closing, from wherever it stands.
    if (!m_bOpen)
        m_bSliding = m_bOpen = true;
}

void MessagesPanel::toggle()
{
    // Opening counts as a message for the idle timer. Without this, a panel opened long after the
    // last line would already be due to close.
    if (!m_bOpen) {
        IngameScreen* pScreen = ScreensHost::framework().ingameScreen();
        if (Hud* pContext = pScreen ? pScreen->getContext() : nullptr)
            pContext->m_fLastMessageTime = GameTime();
    }
    m_bSliding = true;
    m_bOpen = !m_bOpen;
}

void MessagesPanel::setOpen(bool open)
{
    // Unlike toggle, this leaves the HUD's message time alone. If the panel already stands at the
    // wanted end, the next slideStep finds that and clears the sliding flag.
    m_bOpen = open;
    m_bSliding = true;
}

void MessagesPanel::closeWhenIdle(float lastMessageTime)
{
    // The panel must have come to rest first. With a last message at 100 it closes once game time
    // has passed 115.
    if (m_bOpen && !m_bSliding && GameTime() > lastMessageTime + kCloseAfter) {
        m_bSliding = true;
        m_bOpen = false;
    }
}

} // namespace Gui
