/*
 * Runs the film-style screen: two bars that grow from the top and bottom edges, and timed
 * subtitles. render() first moves the bars by the frame's real step, then updates the subtitle by
 * game time, then draws. queueSubtitle() keeps the queue sorted by start time with overlaps
 * trimmed, and showSubtitles() relies on that order. The subtitle label stays hidden until the
 * bars are fully out, and close() hides it at once while the bars shrink back over the following
 * frames.
 */
#include "screens/ReelScreen.h"

#include "config/FrameValues.h"
#include "core/Logger.h"
#include "gui/Image.h"
#include "gui/Label.h"
#include "gui/WidgetFactory.h"
#include "world/CRootObject.h"

#include <algorithm>
#include <cmath>

namespace Gui {

namespace {
constexpr const char* kReelLog = "GUI/screens/reel";
// Where the subtitle sits: the bottom band of the screen.
constexpr float2 kSubtitlePoint{0.0f, 90.0f};
} // namespace

RefPtr<ReelScreen> ReelScreen::create()
{
    return adoptNew(new ReelScreen);
}

float ReelScreen::optimalWidth(float)
{
    return 100.0f;
}

float ReelScreen::optimalHeight(float)
{
    return 100.0f;
}

void ReelScreen::init()
{
    m_fShownUntil = -1.0f;
    m_bExpanding = false;
    GenericContainer::init();
    setRect(Rect::fromBasicPoint(position(), getPivot(), 100.0f, 100.0f));
    m_pTopBar = Image::createSized("Reel.Bar", 100.0f, 0.0f);
    m_pBottomBar = Image::createSized("Reel.Bar", 100.0f, 0.0f);
    m_pBottomBar->setPivot(_PIVOT::BottomLeft);
    addChildAnchored(m_pTopBar.Get(), _PIVOT::TopLeft, 0.0f, true);
    addChildAnchored(m_pBottomBar.Get(), _PIVOT::BottomLeft, 0.0f, true);
    m_pSubtitle = Label::create();
    m_pSubtitle->setStyle("Reel.Subtitle");
    m_pSubtitle->hide();
    addChild(m_pSubtitle.Get(), kSubtitlePoint, 1.0f, false);
}

// Both bars are always given the same height, so the top one answers for the pair.
float ReelScreen::barHeight() const
{
    return m_pTopBar->size().y;
}

void ReelScreen::close()
{
    m_bExpanding = false;
    m_pSubtitle->hide();
}

void ReelScreen::moveBars(float realStep)
{
    const float height = barHeight();
    if (m_bExpanding && height < kBarHeight) {
        // The clamp lands exactly on kBarHeight, so the equality test below is reliable. At full
        // height this branch is no longer entered, so signalExpanded goes out once per expansion.
        const float next = std::min(kBarHeight, height + realStep * kBarSpeed);
        m_pTopBar->setSizeRequest(100.0f, next);
        m_pBottomBar->setSizeRequest(100.0f, next);
        if (next == kBarHeight) {
            signalExpanded.emit();
            m_pSubtitle->show();
        }
    } else if (!m_bExpanding && height > 0.0f) {
        const float next = std::max(0.0f, height - realStep * kBarSpeed);
        m_pTopBar->setSizeRequest(100.0f, next);
        m_pBottomBar->setSizeRequest(100.0f, next);
        if (next == 0.0f) {
            signalCollapsed.emit();
            if (CRootObject* pRoot = CRootObject::Current())
                pRoot->signalReelExpand.emit();
        }
    }
}

void ReelScreen::showSubtitles(float gameTime)
{
    // A negative m_fShownUntil means that no subtitle is waiting to be cleared.
    if (m_fShownUntil >= 0.0f && gameTime >= m_fShownUntil) {
        m_pSubtitle->setText("");
        m_fShownUntil = -1.0f;
    }
    // Of several subtitles due at once (a long frame) only the latest is
    // worth showing: the earlier ones would each stand for one frame.
    auto due = m_queue.end();
    // The sorted queue lets the search stop at the first future start. With starts 1, 2 and 5 at
    // time 3, the one at 2 is shown, those at 1 and 2 are removed, and the one at 5 waits.
    for (auto it = m_queue.begin(); it != m_queue.end() && it->start <= gameTime; ++it)
        due = it;
    if (due == m_queue.end())
        return;
    m_pSubtitle->setText(due->text.c_str());
    m_pSubtitle->setRect(Rect::fromBasicPoint(m_pSubtitle->position(), m_pSubtitle->getPivot(), 100.0f, 10.0f));
    m_fShownUntil = due->end;
    // Erasing invalidates due, so its text and end are taken before this.
    m_queue.erase(m_queue.begin(), std::next(due));
}

void ReelScreen::render(Renderer& renderer)
{
    const FrameValues& frame = CurrentFrame();
    moveBars(frame.fRealStep);
    showSubtitles(frame.fGameTime);
    GenericContainer::render(renderer);
}

void ReelScreen::queueSubtitle(const StringA& text, float delay, float duration)
{
    // A NaN start would compare false with every other and break the order of the queue.
    if (!std::isfinite(delay) || !std::isfinite(duration)) {
        Logger::Instance().Log(Logger::Error, kReelLog, __LINE__,
                               "A subtitle needs a finite delay and duration; \"%s\" is not shown", text.c_str());
        return;
    }
    Subtitle added{text, CurrentFrame().fGameTime + delay, 0.0f};
    added.end = added.start + duration;
    // Finds the first subtitle that starts later, so one with an equal start goes in behind those
    // already queued. Adding 3 to 7 between 0 to 10 and 5 to 8 trims the new one to 3 to 5 and the
    // earlier one to 0 to 3.
    const auto next =
        std::find_if(m_queue.begin(), m_queue.end(), [&](const Subtitle& queued) { return queued.start > added.start; });
    if (next != m_queue.end()) {
        added.end = std::min(added.end, next->start);
        if (next != m_queue.begin()) {
            Subtitle& previous = *std::prev(next);
            previous.end = std::min(previous.end, added.start);
        }
    } else if (!m_queue.empty()) {
        m_queue.back().end = std::min(m_queue.back().end, added.start);
    }
    m_queue.insert(next, std::move(added));
}

} // namespace Gui
