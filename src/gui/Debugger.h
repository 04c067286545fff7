#pragma once
#include "gui/Bin.h"

#include <map>

namespace Gui {

class Label;
class LogDump;
class StretchingContainer;

// The log console of the debug layer: named text pages, one shown at a time
// under a caption "Context: <page name>". Pages are made on first request
// and kept for the console's life.
class Debugger : public Bin {
public:
    ~Debugger() override;
    static RefPtr<Debugger> create();

    // The page of that name, made when missing; the first page made is shown.
    LogDump& getPage(const StringA& name);
    // Shows the named page; an unknown name changes nothing.
    void showPage(const StringA& name);

    LogDump* currentPage() const noexcept { return current.Get(); }
    LogDump* findPage(const StringA& name) const;
    Label* captionLabel() const noexcept { return caption.Get(); }
    StretchingContainer* pageArea() const noexcept { return pages.Get(); }

    void init() override;

protected:
    Debugger() = default;

private:
    RefPtr<Label> caption;
    RefPtr<StretchingContainer> pages;
    std::map<StringA, RefPtr<LogDump>> named;
    RefPtr<LogDump> current;
};

} // namespace Gui
