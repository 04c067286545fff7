#pragma once
#include "gui/Button.h"
#include "gui/GenericContainer.h"
#include "gui/Image.h"

#include <cstdint>
#include <vector>

namespace Gui {

// A spinner: of the entry containers the caller fills it shows one in a
// framed display, and steps through them with an up and a down button at
// its right and with the wheel.
class UpDownBox : public GenericContainer {
public:
    // After every selection that shows an entry.
    sigc::signal<void()> signalSelectEntry;

    ~UpDownBox() override;
    static RefPtr<UpDownBox> create();

    // Appends n empty entries as large as the display; gives the old count.
    uint32_t pushEntries(uint32_t n);
    void clearEntries();
    uint32_t getEntriesCount() const noexcept { return uint32_t(entries.size()); }
    int32_t getCurentEntryIdx() const noexcept { return current; }
    // Null, and logged, for an index at or past the count.
    GenericContainer* getEntryCont(uint32_t index) const;
    // Shows the entry while selection is enabled; false, logged and nothing
    // changed for an index at or past the count.
    bool selEntry(uint32_t index);
    void enableSelect(bool flag) noexcept { selectEnabled = flag; }
    bool isSelectEnabled() const noexcept { return selectEnabled; }
    // Takes effect at the next layout.
    void setStrokeWidth(float width) noexcept { strokeWidth = width; }
    float getStrokeWidth() const noexcept { return strokeWidth; }
    void setFamily(const StringA& name);
    const StringA& getFamily() const noexcept { return family; }

    Button* upButton() const noexcept { return up.Get(); }
    Button* downButton() const noexcept { return down.Get(); }
    GenericContainer* display() const noexcept { return shown.Get(); }
    GenericContainer* displayFrame() const noexcept { return shownFrame.Get(); }
    GenericContainer* buttonFrame() const noexcept { return buttonsFrame.Get(); }

    void onMouseWheel(int32_t steps) override;
    void scriptSignals(std::vector<sigc::signal_base*>& signals) override;
    void onSizeChange() override;
    void init() override;

protected:
    UpDownBox() = default;

private:
    void showEntry(uint32_t index);
    void nextEntry();
    void previousEntry();

    RefPtr<GenericContainer> shownFrame;
    RefPtr<GenericContainer> shown;
    RefPtr<Image> background;
    RefPtr<GenericContainer> buttonsFrame;
    RefPtr<Button> down;
    RefPtr<Button> up;
    std::vector<RefPtr<GenericContainer>> entries;
    float strokeWidth = 0.3f;
    int32_t current = -1;
    bool selectEnabled = true;
    StringA family;
};

} // namespace Gui
