// Builds GUI records from the input bytes and reads them through the class-id
// registry: widget and cell elements naming any id of the table, unknown ids
// (wrong case, colons, empty, random), cell ids where widgets belong and the
// reverse, odd field values, nesting far deeper than the readers allow, and
// "ref" files in the user folder that lead to each other and back. Reading,
// laying out, writing back and releasing must never crash or leak.
#include "FuzzUserFolder.h"

#include "core/FileSystem.h"
#include "core/Logger.h"
#include "edax/RecordField.h"
#include "gui/Container.h"
#include "gui/WidgetFactory.h"

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

namespace {

struct TreeHolder : EdaxStruct {
    RefPtr<Gui::Widget> widget;
    void Transfer(EdaxArchive& ar) override { RecordField(ar, widget, "widget"); }
};

class Bytes {
public:
    Bytes(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    uint8_t next() { return m_pos < m_size ? m_data[m_pos++] : 0; }
    bool done() const { return m_pos >= m_size; }
    // Long chains are few per input, so an input stays cheap to read.
    bool takeChain() { return m_chains > 0 ? (--m_chains, true) : false; }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_pos = 0;
    int m_chains = 2;
};

const char* const kIds[] = {
    "Gui__Widget", "Gui__GenericContainer", "Gui__GenericContainer__Cell", "Gui__Label", "Gui__Bin",
    "Gui__AnimatedImage", "Gui__Box__Cell", "Gui__Table__Cell", "Gui__StretchingContainer",
    "Gui__StretchingContainer__Cell", "Gui__Image", "Gui__Button", "Gui__ToggleButton",
    "Gui__ObjectTargetHighlight", "Gui__PBar2", "Gui__DropBox", "Gui__ListContainer", "Gui__VScrollBar",
    "Gui__HScrollBar", "", "gui__label", "Gui::Label", "Gui__HtmlPanel", "Gui__HProgressBar",
};
constexpr size_t kIdCount = sizeof(kIds) / sizeof(kIds[0]);
constexpr int kRefFiles = 3;
const char* const kValues[] = {"0", "1", "-1", "100", "1e30", "-1e30", "nan", "inf", "0.5", "x"};

std::string Id(Bytes& in)
{
    const uint8_t pick = in.next();
    if (pick < 240)
        return kIds[pick % kIdCount];
    // A made-up id of harmless characters.
    std::string id;
    for (int n = in.next() % 12; n > 0; --n)
        id += "Gu_:iAbz"[in.next() % 8];
    return id;
}

std::string RefPath(int index)
{
    return std::string(GetUserFolderPath().c_str()) + "gui_record_" + std::to_string(index) + ".xml";
}

// The fields and children of one record; depth bounds only the generator.
void Body(Bytes& in, std::string& out, int depth)
{
    static const char* const kFields[] = {"left", "top", "right", "bottom", "pivot", "visible", "scaler", "color"};
    for (int n = in.next() % 4; n > 0; --n)
        out += std::string("<") + kFields[in.next() % 8] + " val=\"" + kValues[in.next() % 10] + "\"/>";
    const uint8_t shape = in.next();
    if (shape % 5 == 0 && in.takeChain()) {
        // A long chain in one breath: deeper than the readers go.
        for (int i = 0; i < 150; ++i)
            out += "<cell><clsid>Gui__GenericContainer__Cell</clsid><widget><clsid>Gui__GenericContainer</clsid>";
        for (int i = 0; i < 150; ++i)
            out += "</widget></cell>";
    }
    for (int n = shape % 4; n > 0 && depth < 200 && !in.done(); --n) {
        const bool asCell = in.next() % 4 != 0;
        out += asCell ? "<cell>" : "<widget>";
        out += "<clsid>" + Id(in) + "</clsid>";
        if (in.next() % 6 == 0) {
            out += "<ref>" + RefPath(in.next() % kRefFiles) + "</ref>";
        } else if (asCell) {
            out += "<widget><clsid>" + Id(in) + "</clsid>";
            Body(in, out, depth + 1);
            out += "</widget>";
        } else {
            Body(in, out, depth + 1);
        }
        out += asCell ? "</cell>" : "</widget>";
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static FuzzUserFolder s_folder("gui_records");
    static const bool s_bQuiet = [] {
        Logger::Instance().SetThreshold(Logger::Critical);
        return true;
    }();
    (void)s_bQuiet;
    Bytes in(data, size);

    // The registry on its own: whatever it hands out is released once.
    ReleaseObject(Gui::CreateByClassId(Id(in).c_str()));

    // Files that refer to each other (or to themselves).
    static_cast<void>(GetUserFolderPath());
    for (int i = 0; i < kRefFiles; ++i) {
        std::string body;
        Body(in, body, 1);
        std::ofstream(RefPath(i)) << "<root>" << body << "</root>";
    }
    std::string text = "<root><widget><clsid>" + Id(in) + "</clsid>";
    if (in.next() % 3 == 0)
        text += "<ref>" + RefPath(0) + "</ref>";
    Body(in, text, 0);
    text += "</widget></root>";

    TreeHolder holder;
    holder.LoadFromString(text.c_str());
    if (RefPtr<Gui::Widget> root = holder.widget) {
        root->setSizeRequest(100.0f, 100.0f);
        root->sendMouseMove(50.0f, 50.0f);
        (void)holder.SaveToString(EDAX_MODE_INLINE, 0);
        if (auto* pContainer = dynamic_cast<Gui::Container*>(root.Get()))
            pContainer->clear();
    }
    return 0;
}
