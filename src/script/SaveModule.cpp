#include "script/SaveModule.h"

#include "core/StringA.h"

#include <boost/python.hpp>

namespace bp = boost::python;

namespace {

// The names still cross as str, so a script passing anything else learns of
// it; nothing is stored, read or written.
struct SaveFunctions {
    static void SaveVar(const bp::object&, const StringA&) {}
    static bp::object LoadVar(const StringA&) { return bp::object(); }
    static void Clear() {}
    static void SaveGame(const StringA&) {}
    static void LoadGame(const StringA&) {}
};

} // namespace

void RegisterSaveModule()
{
    using F = SaveFunctions;
    bp::def("saveVar", &F::SaveVar);
    bp::def("loadVar", &F::LoadVar);
    bp::def("clear", &F::Clear);
    bp::def("saveGame", &F::SaveGame);
    bp::def("loadGame", &F::LoadGame);
}
