#pragma once
#include "gui/GenericContainer.h"
#include "gui/Image.h"
#include "gui/ScrollBar.h"

#include <cstdint>
#include <vector>

namespace Gui {

// The skinned list of the menus and screens: a column of equally tall
// entries that the caller fills, in a clipping viewport with a frame, a
// background and one vertical scroll bar; one entry may be selected, others
// highlighted or disabled. Every layout scrolls back to the top.
class ListContainer : public GenericContainer {
public:
    struct Entry {
        bool highlighted = false;
        bool disabled = false;
        RefPtr<GenericContainer> holder;
        RefPtr<Image> background;
    };

    // The thumb keeps its size: the list never sizes it from a page.
    static constexpr float kFixedScale = 1.1920929e-07f;
    // Above the entries' reach, so that an exact fit still has a range.
    static constexpr float kRangeSlack = 0.001f;

    sigc::signal<void()> signalSelectEntry;

    ~ListContainer() override;
    static RefPtr<ListContainer> create();

    // Appends n entries of height h (the default height when negative);
    // gives the index of the first.
    uint32_t pushEntries(uint32_t n, float h);
    void clearEntries();
    void selEntry(uint32_t index);
    void enableSelect(bool flag) noexcept { selectEnabled = flag; }
    bool isSelectEnabled() const noexcept { return selectEnabled; }
    uint32_t getEntriesCount() const noexcept { return uint32_t(entries.size()); }
    int32_t getCurrentEntryIdx() const noexcept { return currentEntry; }
    // Null, and logged, for an index at or past the count.
    GenericContainer* getEntryCont(uint32_t index) const;
    const Entry* entryAt(uint32_t index) const { return index < entries.size() ? &entries[index] : nullptr; }
    void setDefaultEntryHeight(float height) noexcept { defaultEntryHeight = height > 0.0f ? height : 0.0f; }
    float getDefaultEntryHeight() const noexcept { return defaultEntryHeight; }
    void setStrokeWidth(float width) noexcept { strokeWidth = width; }
    float getStrokeWidth() const noexcept { return strokeWidth; }
    float getClientWidth() const;
    float getClientHeight() const;
    float getAllEntriesHeight() const;
    float getScrollDefWidth() const;
    void resetEntriesBg(const StringA& sprite);
    void resetEntriesFrame(const StringA& strokeFamily);
    void setFamily(const StringA& name);
    const StringA& getFamily() const noexcept { return family; }

    // Each refuses, with a logged error, an index at or past the count.
    void highlightEntry(uint32_t index, bool flag);
    void disableEntry(uint32_t index, bool flag);
    void setEntryTextColour(uint32_t index, bool dark);
    void setSelectionImage(const StringA& sprite);
    void showScrollBars(bool flag);
    void disableScroll();
    void disableWheel(bool flag) noexcept { wheelDisabled = flag; }
    VScrollBar* getVScrollBar() const noexcept { return scrollBar.Get(); }
    GenericContainer* entriesContainer() const noexcept { return allEntries.Get(); }
    GenericContainer* viewport() const noexcept { return view.Get(); }
    // The stroke frame over the entry area.
    GenericContainer* entriesFrame() const noexcept { return frame.Get(); }
    // The picture under the entry area (resetEntriesBg).
    Image* entriesBackground() const noexcept { return background.Get(); }

    void onMouseWheel(int32_t steps) override;
    void scriptSignals(std::vector<sigc::signal_base*>& signals) override;
    void onSizeChange() override;
    void init() override;
    void Transfer(EdaxArchive& ar) override;

protected:
    ListContainer() = default;

private:
    void layout();
    void onScroll();
    // The scroll range for entries reaching down to a height.
    void fitRange(float entriesHeight, float increment);
    bool validEntry(uint32_t index, int line) const;
    void showPlain(Entry& entry);
    void paint(Entry& entry, const StringA& sprite);
    void adoptLoadedEntries(GenericContainer& loaded);

    RefPtr<GenericContainer> frame;
    RefPtr<GenericContainer> view;
    RefPtr<Image> background;
    RefPtr<GenericContainer> allEntries;
    RefPtr<GenericContainer> scrollStrip;
    RefPtr<VScrollBar> scrollBar;
    std::vector<Entry> entries;
    float strokeWidth = 0.4f;
    float defaultEntryHeight = 0.0f;
    int32_t currentEntry = -1;
    bool selectEnabled = true;
    bool wheelDisabled = false;
    bool scrollDisabled = false;
    StringA family;
    StringA selectedImage;
    StringA entryImage;
    StringA highlightImage;
};

} // namespace Gui
