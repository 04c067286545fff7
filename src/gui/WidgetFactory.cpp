#include "gui/WidgetFactory.h"

#include "core/Logger.h"
#include "edax/EdaxObjectRef.h"
#include "gui/AnimatedImage.h"
#include "gui/Bin.h"
#include "gui/Box.h"
#include "gui/Button.h"
#include "gui/DropBox.h"
#include "gui/GenericContainer.h"
#include "gui/HtmlPanel.h"
#include "gui/Image.h"
#include "gui/Label.h"
#include "gui/ListContainer.h"
#include "gui/ScrollBar.h"
#include "gui/StretchingContainer.h"
#include "gui/Table.h"
#include "gui/ToggleButton.h"
#include "gui/Widget.h"

#include <cstring>

namespace Gui {

namespace {

constexpr const char* kFactoryLog = "gui\\factory";

template <class T>
RefPtr<Widget> MakeWidget()
{
    return T::create();
}

template <class T>
std::unique_ptr<EdaxStruct> MakeCell()
{
    return std::make_unique<T>();
}

struct ClassEntry {
    const char* pszName;
    RefPtr<Widget> (*pfnWidget)();
    std::unique_ptr<EdaxStruct> (*pfnCell)();
};

// Every class a layout file may name. Widget classes add their row here.
const ClassEntry kClasses[] = {
    {"Gui__Widget", &MakeWidget<Widget>, nullptr},
    {"Gui__Label", &MakeWidget<Label>, nullptr},
    {"Gui__Image", &MakeWidget<Image>, nullptr},
    {"Gui__AnimatedImage", &MakeWidget<AnimatedImage>, nullptr},
    {"Gui__Bin", &MakeWidget<Bin>, nullptr},
    {"Gui__Button", &MakeWidget<Button>, nullptr},
    {"Gui__ToggleButton", &MakeWidget<ToggleButton>, nullptr},
    {"Gui__DropBox", &MakeWidget<DropBox>, nullptr},
    {"Gui__GenericContainer", &MakeWidget<GenericContainer>, nullptr},
    {"Gui__StretchingContainer", &MakeWidget<StretchingContainer>, nullptr},
    {"Gui__VScrollBar", &MakeWidget<VScrollBar>, nullptr},
    {"Gui__HScrollBar", &MakeWidget<HScrollBar>, nullptr},
    {"Gui__ListContainer", &MakeWidget<ListContainer>, nullptr},
    {"Gui__HtmlPanel", &MakeWidget<HtmlPanel>, nullptr},
    {"Gui__GenericContainer__Cell", nullptr, &MakeCell<GenericContainer::Cell>},
    {"Gui__StretchingContainer__Cell", nullptr, &MakeCell<StretchingContainer::Cell>},
    {"Gui__Box__Cell", nullptr, &MakeCell<Box::Cell>},
    {"Gui__Table__Cell", nullptr, &MakeCell<Table::Cell>},
};

const ClassEntry* FindClass(const StringA& sClassName)
{
    for (const ClassEntry& entry : kClasses)
        if (std::strcmp(entry.pszName, sClassName.c_str()) == 0)
            return &entry;
    return nullptr;
}

} // namespace

RefPtr<Widget> adoptNewWidget(Widget* pWidget)
{
    RefPtr<Widget> held(pWidget);
    if (pWidget)
        pWidget->init();
    return held;
}

RefPtr<Widget> createWidgetByClass(const StringA& sClassName)
{
    const ClassEntry* pEntry = FindClass(sClassName);
    if (pEntry && pEntry->pfnWidget)
        return pEntry->pfnWidget();
    if (!sClassName.IsEmpty())
        Logger::Instance().Log(Logger::Warning, kFactoryLog, __LINE__,
                               "Unknown widget class '%s'; a plain widget takes its place", sClassName.c_str());
    return Widget::create();
}

std::unique_ptr<EdaxStruct> createCellByClass(const StringA& sClassName)
{
    const ClassEntry* pEntry = FindClass(sClassName);
    return pEntry && pEntry->pfnCell ? pEntry->pfnCell() : nullptr;
}

bool isRegisteredWidgetClass(const StringA& sClassName)
{
    const ClassEntry* pEntry = FindClass(sClassName);
    return pEntry && pEntry->pfnWidget;
}

} // namespace Gui

namespace {

void WriteWidget(EdaxArchive& ar, Gui::Widget* pWidget, const StringA& sName)
{
    if (!pWidget)
        return;
    pWidget->m_sClassId = pWidget->writtenClassName();
    EdaxWriteObjectRef(ar, pWidget, sName);
}

void ReadWidget(EdaxArchive& ar, XmlDocument& doc, RefPtr<Gui::Widget>& widget)
{
    if (!doc.EnterChild("clsid"))
        throw 0;
    const StringA sClassId(doc.GetText());
    doc.LeaveChild();
    RefPtr<Gui::Widget> created = Gui::createWidgetByClass(sClassId);
    created->m_sClassId = sClassId;
    widget = edaxdetail::LoadReferenced(ar, *created) ? created : RefPtr<Gui::Widget>();
}

} // namespace

void transport(EdaxArchive& ar, RefPtr<Gui::Widget>& widget, const StringA& sName, const StringA& sCaption,
               uint32_t dwId)
{
    edaxdetail::Guarded(ar, sName, sCaption, [&] {
        if (XmlDocument* pDoc = ar.GetDocument()) {
            if (ar.IsWriting()) {
                WriteWidget(ar, widget.Get(), sName);
            } else if (pDoc->EnterChild(sName.c_str())) {
                struct Leave {
                    XmlDocument& doc;
                    ~Leave() { doc.LeaveChild(); }
                } leave{*pDoc};
                ReadWidget(ar, *pDoc, widget);
            }
        }
        EdaxStruct* pRecord = widget.Get();
        edaxdetail::EditField(ar, {sName, sCaption, dwId, 0, nullptr, EdaxFieldType::Reference, &pRecord});
    });
}
