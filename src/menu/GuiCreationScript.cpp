// The functions through which scripts make their widgets: every object made
// is entered in the framework's list, which keeps it until the script
// clears the list.
#include "gui/AnimatedImage.h"
#include "gui/Box.h"
#include "gui/Button.h"
#include "gui/Checkbox.h"
#include "gui/ComboBox.h"
#include "gui/DropBox.h"
#include "gui/EditBox.h"
#include "gui/GenericContainer.h"
#include "gui/Image.h"
#include "gui/Label.h"
#include "gui/ListBox.h"
#include "gui/ListContainer.h"
#include "gui/ListData.h"
#include "gui/PBar2.h"
#include "gui/ScrollBar.h"
#include "gui/StretchingContainer.h"
#include "gui/TabContainer.h"
#include "gui/TableBox.h"
#include "gui/ToggleButton.h"
#include "gui/UpDownBox.h"
#include "gui/Window.h"
#include "menu/Framework.h"
#include "menu/GuiFrameworkScript.h"
#include "script/GuiScriptObjects.h"

#include <boost/python.hpp>

namespace bp = boost::python;

namespace {

// Listed first: the list's reference keeps the object once the local one
// goes.
template <class T>
bp::object Listed(const RefPtr<T>& object) {
    Gui::Framework::getInstance().registerGuiObject(object.Get());
    return GuiWidgetScriptObject(object.Get());
}

template <class T>
bp::object Create() {
    return Listed(T::create());
}

bp::object CreateImgColor() {
    return Listed(Gui::Image::createImgColor());
}

bp::object CreatePBar() {
    return Listed(Gui::PBar2::create(0xFF00FF00u, 0xFFFFFFFFu, 0.0f, 0.0f));
}

// A widget list is no widget: its script object is the list class's own,
// holding the list as that class holds it.
bp::object CreateListData() {
    const RefPtr<Gui::WidgetListData> list = Gui::WidgetListData::create();
    Gui::Framework::getInstance().registerGuiObject(list.Get());
    using bp::converter::registry::query;
    const bp::converter::registration* pHeld = query(bp::type_id<RefPtr<Gui::WidgetListData>>());
    if (pHeld && pHeld->m_to_python)
        return bp::object(list);
    const bp::converter::registration* pClass = query(bp::type_id<Gui::WidgetListData>());
    if (!pClass || !pClass->m_class_object) {
        PyErr_SetString(PyExc_TypeError, "createListData: widget lists have no script class");
        bp::throw_error_already_set();
    }
    return bp::object(bp::ptr(list.Get()));
}

} // namespace

void RegisterGuiCreationScript() {
    using namespace Gui;
    bp::def("createGC", &Create<GenericContainer>);
    bp::def("createSC", &Create<StretchingContainer>);
    bp::def("createHBox", &Create<HBox>);
    bp::def("createVBox", &Create<VBox>);
    bp::def("createImg", &Create<Image>);
    bp::def("createAniImg", &Create<AnimatedImage>);
    bp::def("createImgColor", &CreateImgColor);
    bp::def("createLbl", &Create<Label>);
    bp::def("createButton", &Create<Button>);
    bp::def("createTButton", &Create<ToggleButton>);
    bp::def("createHScroll", &Create<HScrollBar>);
    bp::def("createVScroll", &Create<VScrollBar>);
    bp::def("createCheckbox", &Create<Checkbox>);
    bp::def("createListData", &CreateListData);
    bp::def("createListBox", &Create<ListBox>);
    bp::def("createComboBox", &Create<ComboBox>);
    bp::def("createWin", &Create<Window>);
    bp::def("createTab", &Create<TabContainer>);
    bp::def("createLBox2", &Create<ListContainer>);
    bp::def("createDrop", &Create<DropBox>);
    bp::def("createUpDown", &Create<UpDownBox>);
    bp::def("createEdit", &Create<EditBox>);
    bp::def("createTable", &Create<TableBox>);
    bp::def("createPBar", &CreatePBar);
}
