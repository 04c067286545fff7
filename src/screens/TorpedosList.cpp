/*
 * Shows countdown rows that must be posted anew for each frame. setTorpedo stores a time and marks
 * the row unconsumed; the next render detaches the rows of the frame before, packs the posted ones
 * into the box and marks them consumed. The widgets are made once in init, which has to run before
 * the calls that touch the rows, and are then only attached and detached.
 */
#include "screens/TorpedosList.h"

#include "gui/Box.h"
#include "gui/GenericContainer.h"
#include "gui/Image.h"
#include "gui/Label.h"
#include "gui/WidgetFactory.h"
#include "screens/HudText.h"
#include "screens/HudUnits.h"

#include <cmath>
#include <cstdio>

namespace Gui {

namespace {

constexpr float kTimeBoxWidth = 5.0f;

// The timer's looks: the skin's styles carry no colour, so each brings its
// own.
struct TimerLook {
    const char* style;
    uint32_t colour;
};
constexpr TimerLook kWhite{"Hud.WhiteLabel", 0xFFFFFFFFu};
constexpr TimerLook kRed{"Hud.RedLabel", 0xFFFF2020u};
constexpr TimerLook kBlue{"Hud.BlueLabel", 0xFF4080FFu};

void SetLook(Label& label, const TimerLook& look)
{
    if (label.getStyle() != look.style)
        label.setStyle(look.style);
    label.setColor(look.colour);
}

} // namespace

RefPtr<TorpedosList> TorpedosList::create()
{
    return adoptNew(new TorpedosList);
}

TorpedosList::~TorpedosList() = default;

HBox* TorpedosList::getRow(int32_t index) const noexcept
{
    return index >= 0 && index < kRows ? m_rows[index].m_pRow.Get() : nullptr;
}

Label* TorpedosList::getTime(int32_t index) const noexcept
{
    return index >= 0 && index < kRows ? m_rows[index].m_pTime.Get() : nullptr;
}

Image* TorpedosList::getIcon(int32_t index) const noexcept
{
    return index >= 0 && index < kRows ? m_rows[index].m_pIcon.Get() : nullptr;
}

void TorpedosList::init()
{
    Bin::init();
    m_pBox = VBox::create();
    for (TorpedoRow& row : m_rows) {
        row.m_pTime = Label::create();
        SetLook(*row.m_pTime, kWhite);
        row.m_pTime->setText("0");
        row.m_fTime = 0.0f;
        // A consumed row is skipped by render and open to setTorpedo, so nothing shows before the
        // first post.
        row.m_bConsumed = true;
        row.m_pIcon = Image::create();
        SizeToSprite(*row.m_pIcon, "Hud.MessagesPanel.torpedo");
        RefPtr<GenericContainer> timeBox = GenericContainer::create();
        timeBox->setSizeRequest(kTimeBoxWidth, -1.0f);
        timeBox->addChildAnchored(row.m_pTime.Get(), _PIVOT::MiddleRight, 0.0f, true);
        row.m_pRow = HBox::create();
        row.m_pRow->packEnd(row.m_pIcon.Get(), false, Box::Shrink, 0.0f, 0.0f);
        row.m_pRow->packEnd(timeBox.Get(), false, Box::Shrink, 0.0f, 0.0f);
    }
    setChild(m_pBox.Get());
}

void TorpedosList::setTorpedo(int32_t index, float seconds, bool highlighted)
{
    // A row still waiting for render keeps its first time; a second post is dropped, as is any
    // index outside 0 to 3.
    if (index < 0 || index >= kRows || !m_rows[index].m_bConsumed)
        return;
    TorpedoRow& row = m_rows[index];
    row.m_fTime = seconds;
    row.m_bConsumed = false;
    SetLook(*row.m_pTime, kWhite);
    row.m_pIcon->setColor(highlighted ? kHighlighted : kPlain);
}

void TorpedosList::formatTime(char (&out)[32], float seconds)
{
    // A time that is no number, or beyond what a run could last, reads as
    // zero rather than as an undefined conversion.
    float t = std::isfinite(seconds) ? seconds : 0.0f;
    t = std::fmax(std::fmin(t, 1.0e8f), -1.0e8f);
    // From -1 down the sign is kept and the value made positive: -75.5 gives whole 75, secs 15,
    // mins 1 and the text "-01:15". Between -1 and 0 both parts truncate to zero, so -0.5 reads
    // "00:00" without a sign.
    const bool negative = t <= -1.0f;
    if (negative)
        t = -t;
    const int32_t whole = int32_t(t);
    const int32_t secs = whole % 60;
    const int32_t mins = int32_t(t * 0.01666667f);
    std::snprintf(out, sizeof out, "%s%02d:%02d", negative ? "-" : "", mins, secs);
}

void TorpedosList::detachRows()
{
    for (TorpedoRow& row : m_rows)
        if (row.m_pRow->parentContainer()) {
            // Focus is given up while the row still has its parent; m_pRow keeps the row alive
            // through the unparenting.
            row.m_pRow->cancelFocus();
            row.m_pRow->unparent();
        }
}

void TorpedosList::render(Renderer& renderer)
{
    detachRows();
    for (TorpedoRow& row : m_rows) {
        if (row.m_bConsumed)
            continue;
        const float t = row.m_fTime;
        if (t < kRedSeconds)
            SetLook(*row.m_pTime, kRed);
        // Tested after the red limit so that it wins: 11 stays white, 10.9 turns red, 0 and below
        // end blue.
        if (t <= 0.0f)
            SetLook(*row.m_pTime, kBlue);
        char text[32];
        formatTime(text, t);
        SetLabelText(*row.m_pTime, text);
        m_pBox->packEnd(row.m_pRow.Get(), false, Box::Shrink, 0.0f, 0.0f);
        row.m_bConsumed = true;
    }
    if (getChildWidget() != m_pBox.Get())
        setChild(m_pBox.Get());
    Bin::render(renderer);
}

void TorpedosList::clear()
{
    // Also discards times posted but not yet rendered, and opens the rows to new posts at once.
    detachRows();
    for (TorpedoRow& row : m_rows)
        row.m_bConsumed = true;
}

} // namespace Gui
