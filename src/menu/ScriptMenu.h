#pragma once
#include "core/RefClass.h"
#include "core/RefPtr.h"

namespace Gui {

class Widget;

// A screen whose widgets a page script builds: created once, then shown
// by its root and prepared each time it is entered.
class ScriptMenu : public RefClass<0> {
public:
    ScriptMenu() = default;
    ScriptMenu(const ScriptMenu&) = delete;
    ScriptMenu& operator=(const ScriptMenu&) = delete;
    ~ScriptMenu() override = default;

    // The screen's widgets exist and it has a root.
    virtual bool isCreated() const = 0;
    // Runs the page script and wires the widgets; true on success, also
    // when already created.
    virtual bool create() = 0;
    virtual RefPtr<Widget> getRoot() const = 0;
    virtual void onEnter() = 0;
    virtual void onLeave() = 0;

protected:
    // Runs the named page script; true when `recordFull` then says the
    // script filled the page's widget record. A script error is logged by
    // the runner, so an incomplete page is not logged again here.
    static bool runPageScript(const char* sScriptName, bool (*recordFull)());
    // A created page drops the objects the title pages held.
    static void pageCreated();
};

} // namespace Gui
