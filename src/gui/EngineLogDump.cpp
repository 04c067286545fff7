/*
 * Turns log records into lines of text and shows those whose level is switched on. Write formats a
 * record and queues it in incoming; render calls takeRecords, which empties the queue and sends
 * each record through addRecord into records and, if its level is shown, onto the page. Only
 * incoming is guarded by the lock, so the other members must be touched on the GUI's thread alone.
 * Dropping old records or switching a level rebuilds the page through refill, and init has to run
 * first because it makes the page and the boxes.
 */
#include "gui/EngineLogDump.h"

#include "core/Logger.h"
#include "gui/Box.h"
#include "gui/Checkbox.h"
#include "gui/Label.h"
#include "gui/LogDump.h"
#include "gui/ToggleButton.h"
#include "gui/WidgetFactory.h"

#include <algorithm>
#include <cstdio>

namespace Gui {

EngineLogDump::~EngineLogDump() = default;

RefPtr<EngineLogDump> EngineLogDump::create()
{
    return adoptNew(new EngineLogDump);
}

void EngineLogDump::init()
{
    Bin::init();
    records.clear();
    keptBytes = 0;
    // Six levels give 0x3F, one set bit per level, matching the boxes that start down.
    shownLevels = (1u << kLevels) - 1;
    RefPtr<HBox> filters = HBox::create();
    for (int level = 0; level < kLevels; ++level) {
        RefPtr<Checkbox> box = Checkbox::create();
        box->setFamily("Hud3.StaticPanel.SimpleButton");
        RefPtr<Label> name = Label::create();
        name->setStyle("MissionSelect.SelectLabel");
        name->setText(Logger::LevelName(level));
        box->setLabel(name.Get(), 0.0f, true);
        box->getToggleButton()->setDown(true);
        // The handler is connected after setDown, so the initial state cannot reach showLevel,
        // whose refill needs the page made after the loop. It holds plain pointers, as boxes keeps
        // the checkbox alive.
        box->getToggleButton()->signalClick.connect([this, level, pBox = box.Get()] {
            showLevel(level, pBox->isDown());
        });
        filters->packEnd(box.Get(), false, Box::Shrink, 0.0f, 0.0f);
        boxes[size_t(level)] = box;
    }
    page = LogDump::create();
    RefPtr<VBox> column = VBox::create();
    column->packEnd(filters.Get(), true, Box::Shrink, 0.0f, 0.0f);
    column->packEnd(page.Get(), true, Box::Expand, 0.0f, 0.0f);
    setChild(column.Get());
}

Checkbox* EngineLogDump::levelBox(int level) const
{
    return level >= 0 && level < kLevels ? boxes[size_t(level)].Get() : nullptr;
}

std::string EngineLogDump::formatLine(int level, const char* pszTime, const char* pszFile, int line,
                                      std::string_view text)
{
    const char* pszLevel = Logger::LevelName(level);
    const char* pszShownTime = pszTime ? pszTime : "";
    const char* pszShownFile = pszFile ? pszFile : "";
    // The first pass only measures; a negative result, meaning an error, becomes an empty line.
    // The second may write size() + 1 bytes because its terminator lands on the string's own. The
    // precision bounds the text, which need not end in a zero.
    const int length = std::snprintf(nullptr, 0, "%s : %s - \"%.*s\" (%s:%d)\n", pszLevel, pszShownTime,
                                     int(text.size()), text.data(), pszShownFile, line);
    std::string formatted(size_t(std::max(length, 0)), '\0');
    std::snprintf(formatted.data(), formatted.size() + 1, "%s : %s - \"%.*s\" (%s:%d)\n", pszLevel, pszShownTime,
                  int(text.size()), text.data(), pszShownFile, line);
    return formatted;
}

void EngineLogDump::Write(int nLevel, const char* pszTime, const char* pszFile, int nLine, const StringA& sText,
                          int)
{
    if (sText.GetLength() >= kLongestText)
        return;
    // Formatting before taking the lock keeps other logging threads from waiting on it. An
    // out-of-range level is filed under the nearest box, 9 under 5 for example, while the line is
    // formatted with the level as given.
    Record record{std::clamp(nLevel, 0, kLevels - 1), formatLine(nLevel, pszTime, pszFile, nLine, sText.View())};
    const std::lock_guard<std::mutex> lock(incomingLock);
    incoming.push_back(std::move(record));
}

void EngineLogDump::takeRecords()
{
    {
        const std::lock_guard<std::mutex> lock(incomingLock);
        if (incoming.empty())
            return;
        // Swapping keeps the lock short, and the records are applied after its release. A record
        // logged on this thread while the page is updated would otherwise lock a std::mutex
        // already held.
        arrived.swap(incoming);
    }
    for (Record& record : arrived)
        addRecord(std::move(record));
    arrived.clear();
}

void EngineLogDump::addRecord(Record&& record)
{
    // The size has to be read before the move below empties the line.
    keptBytes += record.line.size();
    records.push_back(std::move(record));
    if (keptBytes <= kKeptRecordBytes) {
        // A record of a hidden level is kept as well, so switching the level on later brings its
        // lines back.
        const Record& added = records.back();
        if (isLevelShown(added.level))
            page->append(std::string_view(added.line));
        return;
    }
    // The oldest half goes, and the page is shown afresh from what stays.
    const size_t dropped = records.size() / 2;
    // The half is counted in records, not bytes: of 2001 records the first 1000 go, and keptBytes
    // shrinks by their lines.
    for (size_t i = 0; i < dropped; ++i) {
        keptBytes -= records.front().line.size();
        records.pop_front();
    }
    refill();
}

bool EngineLogDump::isLevelShown(int level) const noexcept
{
    // The range check comes first to keep the shift valid. With level 2 hidden the mask is 0x3B;
    // shifted right by 2 it is 0xE, whose lowest bit is 0.
    return level >= 0 && level < kLevels && (shownLevels >> level & 1u) != 0;
}

void EngineLogDump::showLevel(int level, bool show)
{
    if (level < 0 || level >= kLevels)
        return;
    const uint32_t bit = 1u << level;
    shownLevels = show ? shownLevels | bit : shownLevels & ~bit;
    // After a click the box already agrees; only a call from code has to move it.
    if (boxes[size_t(level)]->isDown() != show)
        boxes[size_t(level)]->getToggleButton()->setDown(show);
    refill();
}

void EngineLogDump::refill()
{
    // Only the newest lines that the page keeps are worth joining.
    size_t length = 0;
    auto first = records.end();
    // Walks back from the newest record, counting shown lines only. The line that reaches the
    // limit is still included, so the joined text may run slightly over it.
    while (first != records.begin() && length < LogDump::kKeptBytes) {
        --first;
        if (isLevelShown(first->level))
            length += first->line.size();
    }
    std::string shown;
    shown.reserve(length);
    for (auto it = first; it != records.end(); ++it)
        if (isLevelShown(it->level))
            shown += it->line;
    page->clear();
    page->append(std::string_view(shown));
}

void EngineLogDump::render(Renderer& renderer)
{
    // Taken before drawing, so that new lines appear in the same frame.
    takeRecords();
    Bin::render(renderer);
}

} // namespace Gui
