/*
 * Keeps a label on a screen container in step with a script's text style and counts down its
 * lifetime. The setters here end in update(), which applies the whole style, reattaches the label
 * if clear() took it off and moves it into place. Expiry only blanks the text; the label stays
 * attached until clear() or the destructor.
 */
#include "screens/TextMessage.h"

#include "gui/GenericContainer.h"
#include "gui/Label.h"

namespace Gui {

namespace {
// Texts in the lower third of the screen wrap narrower, clear of the HUD.
constexpr float kLowerThirdTop = 65.0f;
constexpr float kLowerWrapWidth = 60.0f;
constexpr float kWrapWidth = 90.0f;
} // namespace

TextMessage::TextMessage(uint32_t id, GenericContainer& screen) : m_id(id), m_pLabel(Label::create()), m_screen(screen)
{
    m_pLabel->switchPickable(false);
    screen.addChildAnchored(m_pLabel.Get(), _PIVOT::TopLeft, 0.0f, false);
}

TextMessage::~TextMessage()
{
    m_pLabel->unparent();
}

void TextMessage::update()
{
    m_pLabel->setStyle(m_style.font);
    m_pLabel->setColor(m_style.color);
    m_pLabel->setSizeRequest(m_style.position.y > kLowerThirdTop ? kLowerWrapWidth : kWrapWidth, -1.0f);
    if (!m_pLabel->parentContainer()) {
        m_pLabel->switchPickable(false);
        m_screen.addChildAnchored(m_pLabel.Get(), _PIVOT::TopLeft, 0.0f, false);
    }
    float2 corner = m_style.position;
    // A 20 by 10 label centred on {50, 50} gets its corner at {40, 45}.
    if (m_style.centerAlign) {
        const float2 size = m_pLabel->size();
        corner = {corner.x - size.x * 0.5f, corner.y - size.y * 0.5f};
    }
    m_screen.moveChild(m_pLabel.Get(), corner);
}

void TextMessage::setText(const char* pszText)
{
    update();
    m_pLabel->setText(pszText);
    // Placed again with the new text's size, so that a centred text keeps
    // its centre.
    update();
}

void TextMessage::setFont(const StringA& name)
{
    m_style.font = name;
    update();
}

void TextMessage::setColor(uint32_t argb)
{
    m_style.color = argb;
    update();
}

void TextMessage::setPosition(float2 position, bool centerAlign)
{
    m_style.position = position;
    m_style.centerAlign = centerAlign;
    update();
}

void TextMessage::setStyle(const TextMessageStyle& style)
{
    m_style = style;
    update();
}

void TextMessage::clear()
{
    // Has to come before the detaching, because setText() reattaches the label through update().
    setText("");
    m_pLabel->unparent();
}

void TextMessage::show(bool visible)
{
    m_pLabel->show(visible);
}

bool TextMessage::countDown(float step)
{
    // Makes expiry reported once: 0.5 less a step of 0.75 leaves -0.25, and later calls return
    // here.
    if (m_style.time <= 0.0f)
        return false;
    m_style.time -= step;
    if (m_style.time > 0.0f)
        return false;
    setText("");
    return true;
}

} // namespace Gui
