// Reads arbitrary widget-tree XML through the class registry, lays the tree
// out, attaches it to a table cell of the spans the first eight bytes give,
// and writes it back.
#include "core/Logger.h"
#include "edax/RecordField.h"
#include "gui/Container.h"
#include "gui/Table.h"
#include "gui/WidgetFactory.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace {

// The archive fills this holder from the child element named "widget" and writes it back through
// the same Transfer call.
struct TreeHolder : EdaxStruct {
    RefPtr<Gui::Widget> widget;
    void Transfer(EdaxArchive& ar) override { RecordField(ar, widget, "widget"); }
};

void Exercise(Gui::Widget& widget)
{
    auto* pContainer = dynamic_cast<Gui::Container*>(&widget);
    if (!pContainer)
        return;
    // The bound is inclusive, so getChild is also asked for the index one past the last child; the
    // null test skips an empty answer.
    for (uint32_t i = 0; i <= pContainer->getNumChilds(); ++i)
        if (Gui::Widget* pChild = pContainer->getChild(i))
            Exercise(*pChild);
    pContainer->sendMouseMove(50.0f, 50.0f);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool s_bQuiet = [] {
        Logger::Instance().SetThreshold(Logger::Critical);
        return true;
    }();
    (void)s_bQuiet;
    // Input shorter than eight bytes keeps spans of 1 and 1 and goes whole to the XML reader.
    uint32_t spans[2] = {1, 1};
    if (size >= sizeof(spans)) {
        std::memcpy(spans, data, sizeof(spans));
        data += sizeof(spans);
        size -= sizeof(spans);
    }
    // The copy adds the terminator that c_str() needs; a zero byte inside the input ends the XML
    // early.
    const std::string sText(reinterpret_cast<const char*>(data), size);
    TreeHolder holder;
    holder.LoadFromString(sText.c_str());
    if (!holder.widget)
        return 0;
    RefPtr<Gui::Widget> root = holder.widget;
    Exercise(*root);
    root->setSize(100.0f, 100.0f);
    (void)holder.SaveToString(EDAX_MODE_INLINE, 0);

    RefPtr<Gui::Table> table = Gui::Table::create();
    // The remainder keeps the first two numbers within 0 to 6 while the spans go in raw: a span of
    // 9 is paired with 2.
    table->attach(root.Get(), spans[0] % 7, spans[1] % 7, spans[0], spans[1]);
    table->setSize(100.0f, 100.0f);
    if (auto* pContainer = dynamic_cast<Gui::Container*>(root.Get()))
        pContainer->clear();
    root->unparent();
    return 0;
}
