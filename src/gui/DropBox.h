#pragma once
// The skinned drop-down selector of the menus and scripts: a header that
// shows the selected entry of a list container, with a drop button. A press
// on either opens the list below the box on a screen-wide modal holder;
// choosing an entry, or a press outside the list, closes it again.

#include "core/StringA.h"
#include "gui/GenericContainer.h"

#include <cstdint>

namespace Gui {

class Button;
class ListContainer;

class DropBox : public GenericContainer {
public:
    static constexpr const char* kDefaultFamily = "NewMenu.DropBox";
    // Depths of the parts: the header lowest, the entry frame on top.
    static constexpr float kHeaderDepth = 0.0f;
    static constexpr float kButtonDepth = 10999.0f;
    static constexpr float kButtonFrameDepth = 11000.0f;
    static constexpr float kEntryFrameDepth = 11001.0f;
    // The open list is this much wider than the box, so that its frame
    // covers the box's edges.
    static constexpr float kListOverhang = 0.4f;

    // Emitted after the list selected an entry (by a click or the wheel).
    sigc::signal<void()> signalSelectEntry;

    ~DropBox() override;
    static RefPtr<DropBox> create();

    void render(Renderer& renderer) override;
    void scriptSignals(std::vector<sigc::signal_base*>& signals) override;
    void onMouseWheel(int32_t steps) override;
    void onSizeChange() override;
    void init() override;
    // The parts are the box's own, made by init: a layout file holds the
    // widget's fields alone, so a box read back has one set of parts.
    void Transfer(EdaxArchive& ar) override;
    virtual void onListSelect();

    void setFamily(const StringA& name);
    const StringA& getFamily() const noexcept { return family; }
    // Appends entries of height h (the header's height when negative) and
    // sizes the list; the index of the first new entry, -1 without a list.
    int32_t pushEntries(uint32_t count, float h = -1.0f);
    void clearEntries();
    void selEntry(uint32_t index);
    void enableSelect(bool flag);
    // The holder of an entry; null, and logged, past the last.
    GenericContainer* getEntryCont(uint32_t index) const;
    int32_t getCurentEntryIdx() const;
    uint32_t getEntriesCount() const;
    // Negative widths and heights are ignored.
    void setStrokeWidth(float width);
    float getStrokeWidth() const;
    void setLBMinHeight(float height);
    float getLBMinHeight() const noexcept { return listMinHeight; }
    void setLBMaxHeight(float height);
    float getLBMaxHeight() const noexcept { return listMaxHeight; }
    // The open list becomes at least as tall as all its entries.
    void adjustListHeight();
    // Takes the list's scroll bar away, once.
    void disableScroll();
    // Without dropping the button and its frame hide, the header takes
    // their place and ignores presses.
    void setDropEnabled(bool flag);
    bool isDropEnabled() const noexcept { return dropEnabled; }

    ListContainer* getList() const noexcept { return list.Get(); }
    GenericContainer* getHeader() const noexcept { return header.Get(); }
    Button* getDropButton() const noexcept { return dropButton.Get(); }
    GenericContainer* getListHolder() const noexcept { return listHolder.Get(); }
    bool isOpen() const noexcept { return listHolder && listHolder->visibleFlag(); }

protected:
    DropBox() = default;

private:
    void toggle();
    void placeList();
    void onHolderPress();
    void layout();
    void closeList();

    RefPtr<GenericContainer> strokeA;
    RefPtr<GenericContainer> header;
    RefPtr<GenericContainer> strokeB;
    RefPtr<Button> dropButton;
    RefPtr<GenericContainer> listHolder;
    RefPtr<ListContainer> list;
    sigc::connection headerConnection;
    float listMinHeight = 0.0f;
    float listMaxHeight = 0.0f;
    bool scrollDisabled = false;
    bool dropEnabled = true;
    StringA family;
};

} // namespace Gui
