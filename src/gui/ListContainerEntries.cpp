// The list container's entries: adding, clearing, selecting and restyling
// them, and their record in layout files.
#include "gui/ListContainer.h"

#include "core/Logger.h"
#include "edax/RecordField.h"
#include "gui/Image.h"
#include "gui/Label.h"
#include "gui/ScrollBar.h"
#include "gui/WidgetFactory.h"

namespace Gui {

namespace {

constexpr const char* kListLog = "gui\\list";
// A fresh list scrolls by this much per arrow; filled ones by kEntriesIncrement.
constexpr float kEmptyIncrement = 0.5f;
// A wheel step moves half of this, 2.5 units.
constexpr float kEntriesIncrement = 5.0f;

} // namespace

// Extends the column first, then stacks the new holders below the last one. If the entries end at
// 4, pushing three of height 2 makes the column 10 high and places them at 4, 6 and 8.
uint32_t ListContainer::pushEntries(uint32_t n, float h)
{
    const uint32_t first = uint32_t(entries.size());
    if (h < 0.0f)
        h = defaultEntryHeight;
    // Read once for the new entries: layout later resizes the column but not the holders in it.
    const float width = allEntries->size().x;
    // Entries of other heights may lie above: the new ones follow the last.
    float y = entries.empty() ? 0.0f : entries.back().holder->windowRect().bottom;
    allEntries->setSizeRequest(width, y + float(n) * h);
    entries.reserve(first + n);
    for (uint32_t k = first; k < first + n; ++k) {
        Entry entry;
        entry.holder = GenericContainer::create();
        entry.background = Image::create();
        entry.background->setBitmap(entryImage, true);
        entry.holder->setSizeRequest(width, h);
        entry.background->setSizeRequest(width, h);
        // Must be the holder's first child: adoptLoadedEntries looks for the background at child
        // 0, and setEntryTextColour expects the caller's content at child 1.
        entry.holder->addChild(entry.background.Get(), {0.0f, 0.0f}, 0.0f, false);
        allEntries->addChild(entry.holder.Get(), {0.0f, y}, 0.0f, true);
        y += h;
        // The bound index stays right because entries are only appended or dropped all together,
        // never removed singly or reordered.
        entry.holder->signalLButtonRelease.connect(sigc::bind(sigc::mem_fun(*this, &ListContainer::selEntry), k));
        entries.push_back(std::move(entry));
    }
    fitRange(y, kEntriesIncrement);
    return first;
}

void ListContainer::clearEntries()
{
    for (Entry& entry : entries) {
        // Keeps the holder alive through the calls below. Focus and hover are ended while it is
        // still in the tree, before it is unparented.
        RefPtr<GenericContainer> holder = entry.holder;
        holder->cancelFocus();
        holder->send(WidgetEvent::MouseLeave);
        holder->unparent();
    }
    // The selection is dropped without signalSelectEntry.
    currentEntry = -1;
    entries.clear();
    allEntries->setSizeRequest(allEntries->getSizeRequest().x, 0.0f);
    scrollBar->setValue(0.0f);
    fitRange(0.0f, kEmptyIncrement);
}

GenericContainer* ListContainer::getEntryCont(uint32_t index) const
{
    if (index < entries.size())
        return entries[index].holder.Get();
    Logger::Instance().Log(Logger::Error, kListLog, __LINE__, "No list entry %u of %u", index, uint32_t(entries.size()));
    return nullptr;
}

// Reached from a mouse release on an entry or from a direct call; a refused index is ignored
// without a log. Choosing the current entry again emits the signal again.
void ListContainer::selEntry(uint32_t index)
{
    if (!selectEnabled || index >= entries.size() || entries[index].disabled)
        return;
    // The index may come from a layout file, so it is checked against both ends before use. The
    // entry left behind returns to its highlight or plain picture.
    if (currentEntry >= 0 && size_t(currentEntry) < entries.size())
        showPlain(entries[size_t(currentEntry)]);
    paint(entries[index], selectedImage);
    // Stored before the signal, so that handlers reading getCurrentEntryIdx get the new entry.
    currentEntry = int32_t(index);
    signalSelectEntry.emit();
}

void ListContainer::showPlain(Entry& entry)
{
    paint(entry, entry.highlighted ? highlightImage : entryImage);
}

void ListContainer::paint(Entry& entry, const StringA& sprite)
{
    // Entries read from a file may come without a background.
    if (entry.background)
        entry.background->setBitmap(sprite, true);
}

// An empty list refuses silently; otherwise a bad index is logged under the caller's line number,
// which tells the calling methods apart.
bool ListContainer::validEntry(uint32_t index, int line) const
{
    if (entries.empty())
        return false;
    if (index < entries.size())
        return true;
    Logger::Instance().Log(Logger::Error, kListLog, line, "List entry %u refused: the list has %u", index,
                           uint32_t(entries.size()));
    return false;
}

void ListContainer::highlightEntry(uint32_t index, bool flag)
{
    if (!validEntry(index, __LINE__))
        return;
    Entry& entry = entries[index];
    // The current entry keeps its selection picture. The flag is still stored, and showPlain uses
    // it once another entry is selected.
    if (int32_t(index) != currentEntry)
        paint(entry, flag ? highlightImage : entryImage);
    entry.highlighted = flag;
}

void ListContainer::disableEntry(uint32_t index, bool flag)
{
    if (!validEntry(index, __LINE__))
        return;
    paint(entries[index], entryImage);
    // The flag only stops later selections through selEntry; an entry that is already current
    // stays current.
    entries[index].disabled = flag;
}

void ListContainer::setEntryTextColour(uint32_t index, bool dark)
{
    if (!validEntry(index, __LINE__))
        return;
    // The caller's content is the holder's second child; its first child
    // is the entry's text.
    GenericContainer& holder = *entries[index].holder;
    if (holder.getNumChilds() < 2)
        return;
    auto* pContent = dynamic_cast<Container*>(holder.getChild(1));
    if (!pContent || pContent->getNumChilds() == 0)
        return;
    // Both colours are opaque ARGB: black when dark, else white. Content of another shape is left
    // as it is.
    if (auto* pLabel = dynamic_cast<Label*>(pContent->getChild(0)))
        pLabel->setColor(dark ? 0xFF000000u : 0xFFFFFFFFu);
}

void ListContainer::setSelectionImage(const StringA& sprite)
{
    // Cleared before the loop because showPlain reads it. Entries neither current nor highlighted
    // lose their plain picture, as do those pushed later, until setFamily names one again.
    entryImage = StringA();
    selectedImage = sprite;
    for (size_t i = 0; i < entries.size(); ++i) {
        if (int32_t(i) == currentEntry)
            paint(entries[i], selectedImage);
        else
            showPlain(entries[i]);
    }
}

void ListContainer::Transfer(EdaxArchive& ar)
{
    Widget::Transfer(ar);
    RecordField(ar, family, "family");
    RecordField(ar, strokeWidth, "stroke_width");
    RecordField(ar, defaultEntryHeight, "default_entry_height");
    RecordField(ar, currentEntry, "current_entry");
    RecordField(ar, selectEnabled, "enable_select");
    // The column travels as a plain Widget reference, so a read may put a different object here;
    // it is cast back to a container below.
    RefPtr<Widget> record(allEntries.Get());
    RecordField(ar, record, "all_entries_cont");
    const bool fromFile = ar.Has(EDAX_READ) && ar.Has(EDAX_DATA);
    // Only a data read or the write of a single item goes on to refresh the list; other passes end
    // here.
    if (!fromFile && !(ar.Has(EDAX_ONE_ITEM) && ar.Has(EDAX_WRITE)))
        return;
    // Saved because layout puts the bar back to 0; it is restored as the last step.
    const float position = scrollBar->getValue();
    auto* pLoaded = dynamic_cast<GenericContainer*>(record.Get());
    if (fromFile && pLoaded && pLoaded != allEntries.Get())
        adoptLoadedEntries(*pLoaded);
    // The sprite names are not recorded, so they are derived again from the family.
    setFamily(family);
    layout();
    scrollBar->setValue(position);
}

// Swaps the entry column for one read from a file and rebuilds the entries from its children. The
// highlighted and disabled flags are not recorded, so they start out false.
void ListContainer::adoptLoadedEntries(GenericContainer& loaded)
{
    RefPtr<GenericContainer> keep(&loaded);
    // The old column has to leave the view while allEntries still points to it.
    allEntries->unparent();
    allEntries = keep;
    view->addChild(allEntries.Get(), {0.0f, 0.0f}, 0.0f, false);
    entries.clear();
    const uint32_t count = allEntries->getNumChilds();
    for (uint32_t k = 0; k < count; ++k) {
        Entry entry;
        entry.holder = dynamic_cast<GenericContainer*>(allEntries->getChild(k));
        if (!entry.holder) {
            Logger::Instance().Log(Logger::Error, kListLog, __LINE__, "List entry %u of a file is no container", k);
            continue;
        }
        if (entry.holder->getNumChilds() > 0)
            entry.background = dynamic_cast<Image*>(entry.holder->getChild(0));
        // Counts the accepted entries, not the children: if child 1 of three is no container,
        // child 2 becomes entry 1, matching its place in the vector.
        const uint32_t index = uint32_t(entries.size());
        entry.holder->signalLButtonRelease.connect(sigc::bind(sigc::mem_fun(*this, &ListContainer::selEntry), index));
        entries.push_back(std::move(entry));
    }
    // A recorded selection of 5 in a list of three entries becomes none.
    if (currentEntry >= int32_t(entries.size()))
        currentEntry = -1;
}

} // namespace Gui
