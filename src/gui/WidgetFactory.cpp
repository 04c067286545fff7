#include "gui/WidgetFactory.h"

#include "core/Logger.h"
#include "edax/EdaxObjectRef.h"
#include "gui/AnimatedImage.h"
#include "gui/Bin.h"
#include "gui/Box.h"
#include "gui/Button.h"
#include "gui/DropBox.h"
#include "gui/GenericContainer.h"
#include "gui/Image.h"
#include "gui/Label.h"
#include "gui/ListContainer.h"
#include "gui/PBar2.h"
#include "gui/ScrollBar.h"
#include "gui/StretchingContainer.h"
#include "gui/Table.h"
#include "gui/ToggleButton.h"
#include "gui/Widget.h"

#include <cstring>
#include <new>

namespace {

constexpr const char* kFactoryLog = "gui\\factory";

} // namespace

namespace Gui {

namespace {

// A widget with one reference, handed over as its record.
template <class T>
EdaxStruct* MakeWidget()
{
    RefPtr<T> widget = T::create();
    widget->AddRef();
    return widget.Get();
}

template <class T>
EdaxStruct* MakeCell()
{
    return new T;
}

struct ClassEntry {
    const char* pszId;
    // Null: the id gives a plain widget, as an unknown one does.
    EdaxStruct* (*pfnCreate)();
};

// Every class a layout file may name; nothing else is made from data.
const ClassEntry kClasses[] = {
    {"Gui__Widget", &MakeWidget<Widget>},
    {"Gui__GenericContainer", &MakeWidget<GenericContainer>},
    {"Gui__GenericContainer__Cell", &MakeCell<GenericContainer::Cell>},
    {"Gui__Label", &MakeWidget<Label>},
    {"Gui__Bin", &MakeWidget<Bin>},
    {"Gui__AnimatedImage", &MakeWidget<AnimatedImage>},
    {"Gui__Box__Cell", &MakeCell<Box::Cell>},
    {"Gui__Table__Cell", &MakeCell<Table::Cell>},
    {"Gui__StretchingContainer", &MakeWidget<StretchingContainer>},
    {"Gui__StretchingContainer__Cell", &MakeCell<StretchingContainer::Cell>},
    {"Gui__Image", &MakeWidget<Image>},
    {"Gui__Button", &MakeWidget<Button>},
    {"Gui__ToggleButton", &MakeWidget<ToggleButton>},
    // The sight mark lives in the in-game screens above this library, which
    // make it in code; a layout naming it reads as a plain widget.
    {"Gui__ObjectTargetHighlight", nullptr},
    {"Gui__PBar2", &MakeWidget<PBar2>},
    {"Gui__DropBox", &MakeWidget<DropBox>},
    {"Gui__ListContainer", &MakeWidget<ListContainer>},
    {"Gui__VScrollBar", &MakeWidget<VScrollBar>},
    {"Gui__HScrollBar", &MakeWidget<HScrollBar>},
};

} // namespace

RefPtr<Widget> adoptNewWidget(Widget* pWidget)
{
    RefPtr<Widget> held(pWidget);
    if (pWidget)
        pWidget->init();
    return held;
}

EdaxStruct* CreateByClassId(const StringA& sClassId)
{
    try {
        for (const ClassEntry& entry : kClasses)
            if (std::strcmp(entry.pszId, sClassId.c_str()) == 0) {
                if (entry.pfnCreate)
                    return entry.pfnCreate();
                break;
            }
        return MakeWidget<Widget>();
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

RefPtr<Widget> createWidgetByClass(const StringA& sClassName)
{
    EdaxStruct* pRecord = CreateByClassId(sClassName);
    if (auto* pWidget = dynamic_cast<Widget*>(pRecord)) {
        RefPtr<Widget> widget(pWidget);
        pWidget->Release();
        return widget;
    }
    delete pRecord;
    return Widget::create();
}

} // namespace Gui

namespace {

void WriteWidget(EdaxArchive& ar, Gui::Widget* pWidget, const StringA& sName)
{
    if (!pWidget)
        return;
    // A widget read from a file goes back under the id it was read with, so
    // an id this program does not know survives a save.
    if (pWidget->m_sClassId.IsEmpty())
        pWidget->m_sClassId = pWidget->writtenClassName();
    EdaxWriteObjectRef(ar, pWidget, sName);
}

// The widget the id names, holding one reference; throws when there is none.
RefPtr<Gui::Widget> CreateFieldWidget(const StringA& sClassId)
{
    EdaxStruct* pRecord = Gui::CreateByClassId(sClassId);
    if (!pRecord)
        throw 0;
    auto* pWidget = dynamic_cast<Gui::Widget*>(pRecord);
    if (!pWidget) {
        Logger::Instance().Log(Logger::Error, kFactoryLog, __LINE__,
                               "Class id '%s' names a cell, not a widget; element ignored", sClassId.c_str());
        delete pRecord;
        throw 0;
    }
    RefPtr<Gui::Widget> widget(pWidget);
    pWidget->Release();
    return widget;
}

void ReadWidget(EdaxArchive& ar, XmlDocument& doc, RefPtr<Gui::Widget>& widget)
{
    if (!doc.EnterChild("clsid"))
        throw 0;
    const StringA sClassId(doc.GetText());
    doc.LeaveChild();
    // Whoever holds the field, a widget is made by the GUI's registry.
    RefPtr<Gui::Widget> created = CreateFieldWidget(sClassId);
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
        if (ar.IsEditor()) {
            EdaxStruct* pRecord = widget.Get();
            EdaxRecordItems items;
            items.dwCount = 1;
            items.pList = &pRecord;
            items.pfnItem = [](const void* p, uint32_t) { return *static_cast<EdaxStruct* const*>(p); };
            edaxdetail::EditField(ar, {sName, sCaption, dwId, 0, nullptr, EdaxFieldType::Reference, &items});
        }
    });
}
