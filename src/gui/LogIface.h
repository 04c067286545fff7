#pragma once
#include "core/RefClass.h"
#include "core/RefPtr.h"
#include "core/StringA.h"

namespace Gui {

class LogDump;

// A producer's hold on one page of the log console. The page is looked up
// once, when the handle is made: without the framework's debug layer and its
// console there is none, and what is written is dropped.
class LogIface : public RefClass<0> {
public:
    static RefPtr<LogIface> create(const StringA& name);
    ~LogIface() override;

    void write(const StringA& text);
    LogDump* page() const noexcept { return dump.Get(); }

    LogIface(const LogIface&) = delete;
    LogIface& operator=(const LogIface&) = delete;

private:
    LogIface() = default;

    RefPtr<LogDump> dump;
};

} // namespace Gui
