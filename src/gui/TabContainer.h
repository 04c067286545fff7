#pragma once
// Pages under a row of tabs. Each tab is a toggle button over a background
// image and a centred label; pressing a tab shows its page in the body and
// releases the others, so exactly one tab is down. Scripts set the number
// of tabs, fill each page with their own widgets and name the tabs.

#include "core/StringA.h"
#include "gui/GenericContainer.h"

#include <cstdint>
#include <vector>

namespace Gui {

class HBox;
class Image;
class Label;
class ToggleButton;

class TabContainer : public GenericContainer {
public:
    struct Tab {
        RefPtr<GenericContainer> holder; // carries the parts below; sits in the tab row
        RefPtr<ToggleButton> button;
        RefPtr<Image> image;
        RefPtr<Label> label;
        RefPtr<GenericContainer> page;
    };

    ~TabContainer() override;
    static RefPtr<TabContainer> create();

    // Drops every tab with its page; then n fresh tabs with empty labels
    // and blank pages, tab 0 shown and down.
    void setTabCount(uint32_t count);
    uint32_t getTabCount() const noexcept { return uint32_t(tabs.size()); }
    int32_t getCurrentTab() const noexcept { return currentTab; }

    // Empty means "NewMenu.TabControl".
    void setFamily(const StringA& name);
    const StringA& getFamily() const noexcept { return family; }

    // Indexes come from scripts: one outside the tabs is logged and gives
    // null, an empty text or no change.
    ToggleButton* getTabButton(int32_t index) const;
    GenericContainer* getTabBody(int32_t index) const;
    StringA getTabLabel(int32_t index) const;
    void setTabLabel(int32_t index, const char* pszText);

    // Sizes and paddings take effect at the next layout. A height of -1
    // gives the buttons their optimal height.
    void setTabButtonSize(float width, float height) noexcept { tabButtonSize = {width, height}; }
    void setTabButtonSize(float2 size) noexcept { tabButtonSize = size; }
    float2 getTabButtonSize() const noexcept { return tabButtonSize; }
    void setTabButtonPad(float pad) noexcept { tabButtonPad = pad; }
    float getTabButtonPad() const noexcept { return tabButtonPad; }
    void setStrokeWidth(float width) noexcept { strokeWidth = width; }
    float getStrokeWidth() const noexcept { return strokeWidth; }

    // The tab row leaves the centre and starts x from the left.
    void setHeaderShift(float x);
    // An empty name changes nothing.
    void resetBgImage(const StringA& name);
    // Empty names keep their picture; every tab shows its picture again.
    void resetTabBgImage(const StringA& normal, const StringA& down);

    void onSizeChange() override;
    void init() override;

protected:
    TabContainer() = default;

private:
    // The click of tab i's button, after the button has flipped itself.
    void selectTab(uint32_t index);
    void showTabImage(const Tab& tab) const;
    // The tab at a script's index, or null with the error logged.
    const Tab* tabAt(int32_t index, const char* pszOperation) const;

    StringA tabBgImage;
    StringA tabBgDownImage;
    RefPtr<Image> bgImage;
    RefPtr<HBox> tabRow;
    RefPtr<GenericContainer> frame;
    RefPtr<GenericContainer> body;
    std::vector<Tab> tabs;
    int32_t currentTab = 0;
    float strokeWidth = 0.1f;
    float2 tabButtonSize{-1.0f, -1.0f};
    float tabButtonPad = 0.0f;
    StringA family;
};

} // namespace Gui
