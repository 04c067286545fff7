// "Cursor" and "GuiFramework" for scripts.
#include "menu/GuiFrameworkScript.h"

#include "core/Logger.h"
#include "gui/Container.h"
#include "gui/Cursor.h"
#include "gui/GenericContainer.h"
#include "menu/Framework.h"
#include "screens/IngameScreen.h"
#include "script/GuiScriptObjects.h"
#include "script/ScriptArguments.h"
#include "script/ScriptEnums.h"

#include <boost/python.hpp>

namespace bp = boost::python;

namespace {

// Static adapters with the cursor as first parameter, which lets Boost.Python bind them as methods
// of the script class. They check arguments and turn widget pointers into script objects, which
// the cursor's own methods don't do.
struct GuiCursorFunctions {
    using C = Gui::Cursor;

    // Both coordinates are checked before the cursor is touched, so a y that is refused can't
    // leave a half-applied position.
    static void SetPosition(C& cursor, const float2& point) {
        RequireFiniteArgument(point.x, "x");
        RequireFiniteArgument(point.y, "y");
        cursor.setPosition(point);
    }
    // Boost.Python converts None to a null pointer for a pointer parameter, so None reaches the
    // cursor as a null buddy.
    static void SetBuddy(C& cursor, Gui::Widget* pBuddy) { cursor.setBuddy(pBuddy); }
    static bp::object Buddy(const C& cursor) { return GuiWidgetScriptObject(cursor.getBuddy()); }
    static void SetAppearance(C& cursor, C::APPEARANCE appearance) { cursor.setAppearance(appearance); }
    // The cast gives the result the type registered as "CurAppearance"; scripts then get back the
    // same kind of value that setAppearance takes.
    static C::APPEARANCE Appearance(const C& cursor) { return static_cast<C::APPEARANCE>(cursor.getAppearance()); }
    // Returned by reference, so a script connects to the cursor's own signal and not to a copy.
    // The registration has to pair this with a call policy that covers the signal's lifetime.
    static C::VoidSignal& Click(C& cursor) { return cursor.signalClick; }
    static C::VoidSignal& DoubleClick(C& cursor) { return cursor.signalDoubleClick; }
};

// The script object of the one framework: it holds nothing and reaches the
// framework at each call, so it never outlives what it stands for.
struct GuiFrameworkHandle {
    static Gui::Framework& Frame() { return Gui::Framework::getInstance(); }

    static void SetupNothing(GuiFrameworkHandle&) { Frame().setupNothing(); }
    static void SetupIntro(GuiFrameworkHandle&) { Frame().setupIntro(); }
    // The phase ends with the script's work: the next frame closes it.
    static void SetupLoadingScreen(GuiFrameworkHandle&) { Frame().setupLoadingScreenForScript(); }
    // The loading screen takes no name; one given is accepted and unused.
    static void SetupLoadingScreenNamed(GuiFrameworkHandle&, const StringA&) { Frame().setupLoadingScreenForScript(); }
    static void SetupIngameScreen(GuiFrameworkHandle&) { Frame().setupIngameScreen(); }
    static void SetupIngameScreenNamed(GuiFrameworkHandle&, const StringA& sName) { Frame().setupIngameScreen(sName); }
    static void SetupMainMenu(GuiFrameworkHandle&) { Frame().setupMainMenu(); }
    static void SetupCampainsMenu(GuiFrameworkHandle&, bool bMusic) { Frame().setupCampainsMenu(bMusic); }
    // A screen must be a container; None leaves no current screen.
    static void SetupMenuScreen(GuiFrameworkHandle&, Gui::Widget* pScreen) {
        // A null pointer passes this test on purpose. For a widget that is no container,
        // throw_error_already_set leaves by a C++ exception, so showScreen isn't reached and the
        // current screen stays.
        if (pScreen && !dynamic_cast<Gui::Container*>(pScreen)) {
            PyErr_SetString(PyExc_TypeError, "setupMenuScreen takes a container or None");
            bp::throw_error_already_set();
        }
        Frame().showScreen(pScreen);
    }
    static bp::object Ingame(GuiFrameworkHandle&) { return GuiWidgetScriptObject(Frame().getIngameScreen()); }
    static bp::object Cursor(GuiFrameworkHandle&) { return GuiWidgetScriptObject(Frame().getCursor()); }
    static bp::object Root(GuiFrameworkHandle&) { return GuiWidgetScriptObject(Frame().getRoot()); }
    // None stands for no screen at all.
    static bool IsRoot(GuiFrameworkHandle&, Gui::Widget* pScreen) {
        // The null case is answered here and isn't passed to isRoot: isRoot(None) is true exactly
        // when the framework has no root.
        return pScreen ? Frame().isRoot(pScreen) : Frame().getRoot() == nullptr;
    }
    // Listed as the creation functions list their widgets, so that the
    // layer's end never takes the script's widget with it.
    static bp::object PushFadeModal(GuiFrameworkHandle&, Gui::Widget& widget) {
        Frame().registerGuiObject(&widget);
        // The script receives the object pushFadeModal returns, not the widget it passed in. The
        // temporary reference lives to the end of the statement, so the raw pointer stays good
        // while the script object is made from it.
        return GuiWidgetScriptObject(Frame().pushFadeModal(&widget).Get());
    }
    static void ClearGuiObjects(GuiFrameworkHandle&) { Frame().clearGuiObjects(); }
};

// Each call wraps a new, empty handle. Two results are therefore different Python objects that
// reach the same framework, and comparing them by identity tells a script nothing.
bp::object GetGui() {
    return bp::object(GuiFrameworkHandle{});
}

} // namespace

void RegisterGuiCursorScript() {
    using C = Gui::Cursor;
    using F = GuiCursorFunctions;
    const bp::object appearances = bp::enum_<C::APPEARANCE>("CurAppearance")
                                       .value("Arrow", C::Arrow)
                                       .value("AttackGun", C::AttackGun)
                                       .value("AttackTorpedo", C::AttackTorpedo)
                                       .value("AttackMine", C::AttackMine)
                                       .value("AttackRocket", C::AttackRocket)
                                       .value("NavpAdd", C::NavpAdd)
                                       .value("NavpDel", C::NavpDel)
                                       .value("Shield", C::Shield)
                                       .value("Hand", C::Hand)
                                       .value("KeepHand", C::KeepHand);
    GuardScriptEnum(appearances);
    // The two signals are members of the cursor. return_internal_reference exposes them without
    // copying and keeps the cursor's script object alive for as long as a script holds the
    // signal's object.
    const auto internal = [](auto pfn) { return bp::make_function(pfn, bp::return_internal_reference<>()); };
    // With no_init scripts can't construct a cursor; they obtain the framework's through
    // getCursor.
    GuiWidgetClass<C, Gui::Widget>("Cursor", bp::no_init)
        .def("setPosition", &F::SetPosition)
        .def("setBuddy", &F::SetBuddy)
        .def("getBuddy", &F::Buddy)
        .def("setAppearance", &F::SetAppearance)
        .def("getAppearance", &F::Appearance)
        .def("isLMousePressed", &C::isLMousePressed)
        .def("isRMousePressed", &C::isRMousePressed)
        .def("isMMousePressed", &C::isMMousePressed)
        .add_property("signalClick", internal(&F::Click))
        .add_property("signalDoubleClick", internal(&F::DoubleClick));
}

// Names defined twice are overloads, and Boost.Python picks one by the arguments:
// setupIngameScreen() takes the plain form, setupIngameScreen("x") the named one. A new overload
// must differ in its arguments, or it hides the earlier one.
void RegisterGuiFrameworkClass() {
    using F = GuiFrameworkHandle;
    bp::class_<GuiFrameworkHandle>("GuiFramework", bp::no_init)
        .def("setupNothing", &F::SetupNothing)
        .def("setupIntro", &F::SetupIntro)
        .def("setupLoadingScreen", &F::SetupLoadingScreen)
        .def("setupLoadingScreen", &F::SetupLoadingScreenNamed)
        .def("setupIngameScreen", &F::SetupIngameScreen)
        .def("setupIngameScreen", &F::SetupIngameScreenNamed)
        .def("setupMainMenu", &F::SetupMainMenu)
        .def("setupCampainsMenu", &F::SetupCampainsMenu)
        .def("setupMenuScreen", &F::SetupMenuScreen)
        .def("getIngame", &F::Ingame)
        .def("getCursor", &F::Cursor)
        .def("getRoot", &F::Root)
        .def("isRoot", &F::IsRoot)
        .def("pushFadeModal", &F::PushFadeModal)
        .def("clearGuiObjects", &F::ClearGuiObjects);
}

void RegisterGuiFrameworkScript() {
    RegisterGuiCursorScript();
    RegisterGuiCreationScript();
    // This may precede the registration of "GuiFramework", because the handle's conversion is
    // looked up when getGui is called. The class has to be registered before the first call, not
    // before this line.
    bp::def("getGui", &GetGui);
    RegisterGuiFrameworkClass();
}
