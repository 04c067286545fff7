// Runs page scripts made from the input bytes against the network pages'
// widget records: members given widgets of every kind (the wrong ones
// among them), None, numbers, strings and the records themselves, read back,
// kept by the script or left to the framework's list, and the list cleared
// in between. Only TypeError may come of an assignment; a member never
// points at a freed widget; once nothing holds the widgets, every member is
// empty and both records say so.
#include "../NetPageSupport.h"
#include "../../script/fuzz/ScriptFuzzFolder.h"

#include "menu/Framework.h"
#include "menu/NetMenuWidgets.h"
#include "menu/NetRespawnWidgets.h"
#include "script/PythonError.h"

#include <Python.h>
#include <boost/python.hpp>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

namespace bp = boost::python;

template <class Record>
std::vector<std::string> MemberNames()
{
    std::vector<std::string> names;
    Record::forEachMember([&](const char* pszName, auto) { names.emplace_back(pszName); });
    return names;
}

// Touches every widget a record holds (a freed one trips the sanitizer) and
// checks that the record's own account of its empty members agrees.
template <class Record>
size_t CheckRecord()
{
    const Record& record = Record::instance();
    size_t nSet = 0;
    Record::forEachMember([&](const char*, auto member) {
        if (auto* pWidget = (record.*member).get()) {
            if (pWidget->GetRefCount() <= 0)
                std::abort();
            ++nSet;
        }
    });
    if (nSet + record.unsetMembers().size() != MemberNames<Record>().size())
        std::abort();
    return nSet;
}

void ClearList() { Gui::Framework::getInstance().clearGuiObjects(); }

std::string PageLine(const uint8_t* op)
{
    static const std::vector<std::string> s_menu = MemberNames<Gui::NetMenuWidgets>();
    static const std::vector<std::string> s_respawn = MemberNames<Gui::NetRespawnWidgets>();
    const bool bMenu = op[0] & 1;
    const std::vector<std::string>& names = bMenu ? s_menu : s_respawn;
    const std::string target = std::string(bMenu ? "menu." : "respawn.") + names[op[1] % names.size()];
    const char* creator = netpages::kCreators[(op[2] >> 3) % std::size(netpages::kCreators)];
    switch (op[2] % 8) {
    case 4:
        return target + " = None";
    case 5: {
        static const char* const s_others[] = {"5", "'errBBt'", "menu", "respawn", "1.5", "[]"};
        return target + " = " + s_others[(op[2] >> 3) % std::size(s_others)];
    }
    case 6:
        return "kept.append(" + target + ")";
    case 7:
        return (op[0] & 2) ? "kept = []" : "_hud.getGui().clearGuiObjects()";
    default:
        return target + " = " + creator + "()";
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool s_bStarted = [] {
        StartScriptFuzzFolder("menu_net_pages", "SCRIPTS");
        return true;
    }();
    (void)s_bStarted;
    constexpr size_t kMaxLines = 256;
    std::string page = "import _hud\n"
                       "menu = _hud.getNetMenuWidgets()\n"
                       "respawn = _hud.getNetRespawnWidgets()\n"
                       "kept = []\n";
    for (size_t i = 0; i + 3 <= size && i / 3 < kMaxLines; i += 3)
        page += "try:\n    " + PageLine(data + i) + "\nexcept TypeError:\n    pass\n";

    bp::object ns = bp::dict();
    ns["__builtins__"] = bp::handle<>(bp::borrowed(PyEval_GetBuiltins()));
    netpages::PreparePageNamespace(ns);
    try {
        bp::exec(page.c_str(), ns, ns);
    } catch (const bp::error_already_set&) {
        // Anything but a refused assignment is a fault of the records.
        std::fprintf(stderr, "%s\n%s\n", FetchPythonErrorText().c_str(), page.c_str());
        std::abort();
    }
    CheckRecord<Gui::NetMenuWidgets>();
    CheckRecord<Gui::NetRespawnWidgets>();

    ns.attr("clear")();
    ns = bp::object();
    PyGC_Collect();
    ClearList();
    if (CheckRecord<Gui::NetMenuWidgets>() != 0 || CheckRecord<Gui::NetRespawnWidgets>() != 0)
        std::abort();
    if (Gui::NetMenuWidgets::instance().unsetMembers().size() != MemberNames<Gui::NetMenuWidgets>().size())
        std::abort();
    return 0;
}
