/*
 * Gives the mission scripts a set of Python functions that act on the running network game. The
 * calls look up the system or its mode each time they are made, so no pointer is kept that could
 * outlive a game.
 */
#include "net/NetScriptBindings.h"

#include "core/Logger.h"
#include "net/CommonNetMode.h"
#include "net/NetSystem.h"

#include <boost/python.hpp>

#include <cmath>

namespace Net {

namespace {

namespace bp = boost::python;

constexpr const char* kBindingsLog = "NET\\ScriptBindings";

// Also null when the running mode is of a kind that does not derive from CommonNetMode.
CommonNetMode* CurrentMode()
{
    NetSystem* pSystem = NetSystem::instance();
    return pSystem ? dynamic_cast<CommonNetMode*>(pSystem->getGameMode()) : nullptr;
}

void SetNetName(const std::string& sName)
{
    if (CommonNetMode* pMode = CurrentMode())
        pMode->setPendingName(StringA(sName.c_str()));
}

void SetNetNaval(const std::string& sType)
{
    if (CommonNetMode* pMode = CurrentMode())
        pMode->setNavalType(1, StringA(sType.c_str()));
}

// Pairs that are not two finite numbers are skipped (logged).
void SetNetRespawnPoints(const bp::object& points)
{
    CommonNetMode* pMode = CurrentMode();
    if (!pMode)
        return;
    std::vector<std::pair<float, float>> list;
    const Py_ssize_t nCount = bp::len(points);
    for (Py_ssize_t i = 0; i < nCount; ++i) {
        const bp::object item = points[i];
        bp::extract<bp::tuple> pair(item);
        // Only tuples pass: from [(10, 5), (1, 2, 3), [4, 6]] the list keeps the point (10, 5),
        // and the entries 1 and 2 are logged.
        if (pair.check() && bp::len(pair()) == 2) {
            bp::extract<float> x(pair()[0]);
            bp::extract<float> z(pair()[1]);
            if (x.check() && z.check() && std::isfinite(x()) && std::isfinite(z())) {
                list.emplace_back(x(), z());
                // Jumps over the warning below, which any failed check falls through to.
                continue;
            }
        }
        Logger::Instance().Log(Logger::Warning, kBindingsLog, __LINE__, "Respawn point %d is not two numbers",
                               int(i));
    }
    pMode->setRespawnPoints(std::move(list));
}

void NetStartDeathPBar(bool bFast)
{
    if (CommonNetMode* pMode = CurrentMode())
        pMode->startDeathBar(bFast);
}

void NetStopDeathPBar()
{
    if (CommonNetMode* pMode = CurrentMode())
        pMode->stopDeathBar();
}

void NetShowStat()
{
    if (CommonNetMode* pMode = CurrentMode())
        pMode->showStatTable(true);
}

void NetHideStat()
{
    if (CommonNetMode* pMode = CurrentMode())
        pMode->showStatTable(false);
}

// Asks the system and not the mode, so it is also true before a system exists and while one is
// neither client nor authority.
bool IsNetSingle()
{
    const NetSystem* pSystem = NetSystem::instance();
    return !pSystem || !(pSystem->isClient() || pSystem->isAuthority());
}

} // namespace

// Boost.Python's def adds to the current scope, so the target module's scope must be active during
// this call.
void RegisterCommonNetBindings()
{
    bp::def("setNetName", &SetNetName);
    bp::def("setNetNaval", &SetNetNaval);
    bp::def("setNetRespawnPoints", &SetNetRespawnPoints);
    bp::def("isNetSingle", &IsNetSingle);
    bp::def("netStartDeathPBar", &NetStartDeathPBar);
    bp::def("netStopDeathPBar", &NetStopDeathPBar);
    bp::def("netShowStat", &NetShowStat);
    bp::def("netHideStat", &NetHideStat);
}

} // namespace Net
