#include "script/SwarmsModule.h"

#include "ambient/CLots.h"
#include "core/FileSystem.h"
#include "core/Logger.h"
#include "script/PythonWrapperMap.h"
#include "script/ScriptArguments.h"

#include <boost/python.hpp>

#include <string_view>

namespace bp = boost::python;

namespace {

constexpr const char* kSwarmsLog = "Python/SwarmsWrap";

// Whether a description name stays inside the swarms folder: no host or
// drive path, no leading separator and no parent-folder step, so a script
// cannot have any file of the host read as a description.
bool IsInsideSwarmsFolder(const StringA& sName)
{
    if (IsFileSystemAbsolute(sName) || sName.View().find(':') != std::string_view::npos)
        return false;
    std::string_view rest = sName.View();
    if (!rest.empty() && (rest.front() == '\\' || rest.front() == '/'))
        return false;
    while (!rest.empty()) {
        const size_t nEnd = rest.find_first_of("\\/");
        if (rest.substr(0, nEnd) == "..")
            return false;
        rest = nEnd == std::string_view::npos ? std::string_view() : rest.substr(nEnd + 1);
    }
    return true;
}

struct SwarmsFunctions {
    // The registry's one script object: every call answers the same object
    // while the registry lives. A description that cannot be read is logged
    // by the registry and leaves it as it was.
    static bp::object Create(const StringA& sName)
    {
        if (!IsInsideSwarmsFolder(sName)) {
            Logger::Instance().Log(Logger::Error, kSwarmsLog, __LINE__,
                                   "create: swarm description '%s' lies outside the swarms folder", sName.c_str());
            return GetPythonWrapper(&CLots::GetLots());
        }
        return GetPythonWrapper(&CLots::Create(sName));
    }

    // A new script object per call that refers to the registry; None while
    // there is none. Never makes the registry. The object reads as released
    // with the registry, so a kept one cannot reach freed memory.
    static bp::object GetLots() { return PythonWrapperMap::Instance().GetSeparate(CLots::FindLots()); }

    // An unknown template or swarm name is logged by the registry and changes
    // nothing.
    static void PutSwarmAtPos(CLots& lots, const StringA& sSwarmName, const StringA& sNewName,
                              const float3& vcPosition)
    {
        RequireFiniteArgument(vcPosition, "position");
        lots.PutSwarmAtPos(sSwarmName, sNewName, vcPosition);
    }
    static void EnableSwarm(CLots& lots, const StringA& sName) { lots.EnableSwarm(sName); }
    static void DisableSwarm(CLots& lots, const StringA& sName) { lots.DisableSwarm(sName); }
};

} // namespace

void RegisterSwarmsModule()
{
    using F = SwarmsFunctions;
    bp::def("create", &F::Create);
    bp::def("getLots", &F::GetLots);
    bp::class_<CLots, PythonPtr<CLots>, bp::bases<CAbstractInteractiveObject>, boost::noncopyable>("Lots",
                                                                                                   bp::no_init)
        .def("putSwarmAtPos", &F::PutSwarmAtPos)
        .def("enableSwarm", &F::EnableSwarm)
        .def("disableSwarm", &F::DisableSwarm);
}
