// The in-game screen's hint messages (counted down in real time) and the
// scripts' text messages (counted down in game time).
#include "screens/IngameScreen.h"

#include "config/FrameValues.h"
#include "gui/Label.h"
#include "screens/TextMessage.h"
#include "world/CRootObject.h"

#include <algorithm>

namespace Gui {

namespace {
constexpr float kHintWidth = 90.0f;
} // namespace

// Shared by new and changed hints, so both get the same layout. The label must already be a child
// of this screen, because the last step moves it as one.
void IngameScreen::styleHintMessage(Label& label, const StringA& text, bool hintStyle, float2 position, bool centred,
                                    uint32_t color)
{
    label.setStyle(hintStyle ? "Menu.MainBar.Hints" : "Menu.MainBar.LogoTitle");
    label.setSizeRequest(kHintWidth, -1.0f);
    label.setColor(color);
    label.setText(text.c_str());
    float2 corner = position;
    if (centred) {
        // The size is read after style, width and text are set, since it depends on them. A 90 x 4
        // label centred on {50, 50} gets its top left corner at {5, 48}.
        const float2 size = label.size();
        corner = {corner.x - size.x * 0.5f, corner.y - size.y * 0.5f};
    }
    moveChild(&label, corner);
}

int32_t IngameScreen::showMessage(const StringA& text, bool hintStyle, float2 position, float seconds, bool centred,
                                  bool replaceAll, uint32_t color)
{
    if (replaceAll)
        clearHints();
    TimedMessage message;
    message.label = Label::create();
    message.label->switchPickable(false);
    addChildAnchored(message.label.Get(), _PIVOT::TopLeft, kMessageLayer, false);
    styleHintMessage(*message.label, text, hintStyle, position, centred, color);
    // The id is the handle for changeMessage(). It keeps rising when hints are removed, so an old
    // id does not reach a newer hint.
    message.id = m_nNextMessageId++;
    message.secondsLeft = seconds;
    m_timedMessages.push_back(std::move(message));
    return m_timedMessages.back().id;
}

void IngameScreen::clearHints()
{
    for (TimedMessage& message : m_timedMessages)
        message.label->unparent();
    m_timedMessages.clear();
}

void IngameScreen::changeMessage(int32_t id, const StringA& text, bool hintStyle, float2 position, float seconds,
                                 bool centred, uint32_t color)
{
    const auto it = std::find_if(m_timedMessages.begin(), m_timedMessages.end(),
                                 [id](const TimedMessage& message) { return message.id == id; });
    // The hint may have expired or been cleared since the caller got its id; the change is then
    // dropped.
    if (it == m_timedMessages.end())
        return;
    styleHintMessage(*it->label, text, hintStyle, position, centred, color);
    // The countdown starts afresh from the new value; zero or less turns a timed hint into a
    // lasting one.
    it->secondsLeft = seconds;
}

void IngameScreen::countDownHints(float realStep)
{
    m_expiredHints.clear();
    for (TimedMessage& message : m_timedMessages) {
        // Lasting hints are skipped before the subtraction, or they would count as expired in
        // their first frame.
        if (message.secondsLeft <= 0.0f)
            continue;
        // With 0.5 seconds left and steps of 0.2, the hint goes in the third frame, at -0.1.
        message.secondsLeft -= realStep;
        if (message.secondsLeft <= 0.0f) {
            message.label->unparent();
            m_expiredHints.push_back(message.id);
        }
    }
    // Erasing inside the loop above would invalidate its iterators, so the ids are collected
    // first.
    for (int32_t id : m_expiredHints)
        std::erase_if(m_timedMessages, [id](const TimedMessage& message) { return message.id == id; });
}

TextMessage& IngameScreen::addMessage(const StringA& text, const TextMessageStyle& style)
{
    auto message = std::make_unique<TextMessage>(m_nextTextMessageId++, *this);
    message->setStyle(style);
    message->setText(text.c_str());
    m_messages.push_back(std::move(message));
    // The message lives on the heap, so the reference survives growth of the vector. It ends when
    // the message is released, cleared or expires as a system message.
    return *m_messages.back();
}

TextMessage& IngameScreen::createMessage(const StringA& text, const TextMessageStyle& style)
{
    TextMessage& message = addMessage(text, style);
    // Only this overload shows the message at once; the two with the default style leave that to
    // the caller.
    message.show(true);
    return message;
}

TextMessage& IngameScreen::createMessage(const StringA& text)
{
    return addMessage(text, TextMessageStyle::defaults());
}

TextMessage& IngameScreen::createMessage()
{
    return addMessage(StringA(), TextMessageStyle::defaults());
}

TextMessage& IngameScreen::createSysMessage(const StringA& text, const TextMessageStyle& style)
{
    TextMessage& message = createMessage(text, style);
    // This flag is also what marks a system message: clearAllMessages(false) spares the messages
    // that have it.
    message.setReleaseOnExpiry(true);
    return message;
}

void IngameScreen::clearAllMessages(bool all)
{
    std::erase_if(m_messages, [all](const std::unique_ptr<TextMessage>& message) {
        if (!all && message->releasesOnExpiry())
            return false;
        message->setText("");
        return true;
    });
}

TextMessage* IngameScreen::findMessage(uint32_t id) const
{
    for (const std::unique_ptr<TextMessage>& message : m_messages)
        if (message->id() == id)
            return message.get();
    return nullptr;
}

void IngameScreen::releaseMessage(uint32_t id)
{
    const auto it = std::find_if(m_messages.begin(), m_messages.end(),
                                 [id](const std::unique_ptr<TextMessage>& message) { return message->id() == id; });
    if (it == m_messages.end())
        return;
    (*it)->clear();
    m_messages.erase(it);
}

void IngameScreen::countDownMessages()
{
    const CRootObject* pRoot = CRootObject::Current();
    // A paused game gives a step of 0, so the messages stand still while the hints go on in real
    // time. Without a root object the frame's step is used.
    const float step = pRoot && pRoot->IsPaused() ? 0.0f : CurrentFrame().fStep;
    std::erase_if(m_messages, [step](const std::unique_ptr<TextMessage>& message) {
        // countDown() comes first so that it runs for each message. An expired script message
        // stays in the list, where its id can still be found, until it is released or cleared.
        return message->countDown(step) && message->releasesOnExpiry();
    });
}

} // namespace Gui
