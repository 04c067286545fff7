#pragma once
// The drop-down selector scripts build over a list box and a data set: an
// entry field showing the selected row's first column, a button with an
// icon, and a list of fixed height that drops below the box on a
// screen-wide modal holder.

#include "core/StringA.h"
#include "gui/Bin.h"

#include <cstdint>

namespace Gui {

class Button;
class GenericContainer;
class IListData;
class Image;
class ListBox;

class ComboBox : public Bin {
public:
    static constexpr const char* kDefaultFamily = "ComboBox";
    static constexpr float kDefaultDropListHeight = 16.0f;

    // Re-emits every change of the list box's selection.
    sigc::signal<void()> signalSelectionChange;

    ~ComboBox() override;
    static RefPtr<ComboBox> create();

    void render(Renderer& renderer) override;
    void onMouseWheel(int32_t steps) override;
    void init() override;
    virtual void toggleDropDown();
    // Fits the entry field to the height of the selected row's widget.
    virtual void updateEntryView();
    virtual void onHolderPress();
    virtual void closeDropDown();

    // The rows; the first is selected.
    void setData(IListData* pData);
    void setFamily(const StringA& name);
    const StringA& getFamily() const noexcept { return family; }
    void setSelection(int32_t index);
    int32_t getSelection() const;
    void resetDropListHeight(float height) noexcept { dropListHeight = height; }
    float getDropListHeight() const noexcept { return dropListHeight; }

    ListBox* getListBox() const noexcept { return listBox.Get(); }
    Button* getButton() const noexcept { return button.Get(); }
    Image* getIcon() const noexcept { return icon.Get(); }
    Image* getEntryBackground() const noexcept { return entryBackground.Get(); }
    GenericContainer* getListHolder() const noexcept { return listHolder.Get(); }
    bool isOpen() const;

protected:
    ComboBox() = default;

private:
    // The first column's widget of the selected row; null without one.
    RefPtr<Widget> selectedWidget() const;

    StringA family;
    float dropListHeight = kDefaultDropListHeight;
    RefPtr<GenericContainer> listHolder;
    RefPtr<ListBox> listBox;
    RefPtr<Button> button;
    RefPtr<Image> icon;
    RefPtr<Image> entryBackground;
};

} // namespace Gui
