// The HUD's refresh as a mission's think() runs it every frame: "Hud.update"
// from a script, the player at the torpedo sight of a vessel of 8 torpedo
// launchers and 6 machine sections; against direct C++ calls of the getters
// the refresh reads (each launcher's count, reserve and reload, each
// section's condition, the vessel's velocity, condition and crew). Read the
// pair as a ratio: the rest is the script call, the panels' text and the
// indicators. The steady refresh allocates nothing (the screens tests count
// it).
#include "BenchPython.h"

#include "config/FrameValues.h"
#include "core/XmlDocument.h"
#include "naval/CNavalMachineSection.h"
#include "naval/CNavalObject.h"
#include "physics/PhysicsAPI.h"
#include "screens/Hud.h"
#include "screens/IngameScreen.h"
#include "screens/IngameScreenScript.h"
#include "screens/ScreensHost.h"
#include "script/PythonWrapperMap.h"
#include "weapons/CAmmoTypeManager.h"
#include "weapons/CNavalWeaponSocket.h"
#include "weapons/CTorpedoSight.h"
#include "weapons/CWeaponObject.h"
#include "world/CArmedObjectWeaponSocket.h"
#include "world/CRootObject.h"

#include <Python.h>
#include <benchmark/benchmark.h>
#include <boost/python.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <vector>

namespace {

namespace bp = boost::python;
namespace fs = std::filesystem;

constexpr int kLaunchers = 8;
constexpr int kMachineSections = 6;

// The in-game screen current, as the program's framework has it in a mission.
struct CurrentScreen : Gui::ScreensHost::Framework {
    Gui::IngameScreen* ingameScreen() const override { return screen; }
    bool isIngameScreenCurrent() const override { return true; }
    Gui::IngameScreen* screen = nullptr;
};

// The torpedo boat's description with its two tubes four times over and six
// engine rooms, beside the shipped boat's part files.
fs::path WriteVessel(const fs::path& gamedata)
{
    const fs::path built(KORVANE_GAMEDATA_DIR);
    fs::copy(built / "WEAPONS", gamedata / "WEAPONS",
             fs::copy_options::recursive | fs::copy_options::skip_existing);
    const fs::path dir = gamedata / "NAVALS" / "Bench";
    fs::create_directories(dir);
    fs::copy(built / "NAVALS" / "Elco", dir, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    std::ofstream def(dir / "bench.xml");
    def << "<?xml version=\"1.0\"?>\n<root>\n<name>Bench</name>\n<maximum_speed val=\"10\"/>\n";
    for (int i = 0; i < kLaunchers; ++i)
        def << "<component><clsid>weapon_socket</clsid><ref>torpedo_tube_" << (i % 2 ? "port" : "starboard")
            << ".xml</ref></component>\n";
    for (int i = 0; i < kMachineSections; ++i)
        def << "<component><clsid>machine_section</clsid><ref>machine_section.xml</ref></component>\n";
    def << "<component><clsid>cabin</clsid><ref>cabin.xml</ref></component>\n</root>\n";
    return dir / "bench.xml";
}

struct Scene {
    Scene()
    {
        StartBenchPython();
        AddPythonModule("_hud", &RegisterIngameScreenScript);
        PhysicsAPI::Instance().Init();
        CNavalWeaponSocket::RegisterKind();
        CTorpedoSight::RegisterKind();
        CAmmoTypeManager::GetInstance()->Load();
        pRoot = new CRootObject();
        CurrentFrame().Bind(*pRoot);
        pRoot->Resume();
        screen = Gui::IngameScreen::create();
        host.screen = screen.Get();
        Gui::ScreensHost::setFramework(&host);

        const fs::path gamedata = fs::path(ProgramFolder.c_str()) / "gamedata";
        pVessel = new CNavalObject();
        XmlDocument doc(StringA(WriteVessel(gamedata).string().c_str()), false);
        pVessel->LoadXml(doc);
        pRoot->AttachChild(pVessel);
        for (CNavalComponent* p : pVessel->GetComponentList()) {
            const auto* pSocket = dynamic_cast<const CArmedObjectWeaponSocket*>(p);
            if (auto* pWeapon = pSocket ? dynamic_cast<CWeaponObject*>(pSocket->GetWeaponObject()) : nullptr)
                launchers.push_back(pWeapon);
            if (auto* pSection = dynamic_cast<CNavalMachineSection*>(p))
                sections.push_back(pSection);
        }
        pSight = new CTorpedoSight(pVessel);
        pRoot->AttachChild(pSight);

        ns = bp::dict();
        ns["__builtins__"] = bp::handle<>(bp::borrowed(PyEval_GetBuiltins()));
        ns["boat"] = GetPythonWrapper(pVessel);
        ns["sight"] = GetPythonWrapper(pSight);
        bp::exec("import _hud\n"
                 "hud = _hud.getHud()\n"
                 "hud.setupContext(boat)\n"
                 "hud.setupContext(sight)\n"
                 "def frame():\n"
                 "    hud.update()\n",
                 ns, ns);
        frame = ns["frame"];
    }

    CurrentScreen host;
    RefPtr<Gui::IngameScreen> screen;
    CRootObject* pRoot = nullptr;
    CNavalObject* pVessel = nullptr;
    CTorpedoSight* pSight = nullptr;
    std::vector<CWeaponObject*> launchers;
    std::vector<CNavalMachineSection*> sections;
    bp::object ns;
    bp::object frame;
};

Scene& TheScene()
{
    static auto* s_pScene = new Scene();
    return *s_pScene;
}

void BM_ScriptRefreshesTheHud(benchmark::State& state)
{
    Scene& scene = TheScene();
    for (auto _ : state)
        scene.frame();
    state.counters["launchers"] = double(scene.launchers.size());
    state.counters["sections"] = double(scene.sections.size());
}
BENCHMARK(BM_ScriptRefreshesTheHud);

void BM_DirectGetterCalls(benchmark::State& state)
{
    Scene& scene = TheScene();
    const CNavalObject& vessel = *scene.pVessel;
    for (auto _ : state) {
        int32_t count = 0;
        int32_t reserve = 0;
        float progress = 0.0f;
        for (const CWeaponObject* pWeapon : scene.launchers) {
            count += pWeapon->GetAmmoCount();
            reserve = pWeapon->GetAmmoReserve();
            progress = std::max(progress, pWeapon->GetLoadingProgress());
        }
        float sections = 0.0f;
        for (const CNavalMachineSection* pSection : scene.sections)
            sections += pSection->GetDamage();
        const float3 v = vessel.GetVelocity();
        benchmark::DoNotOptimize(count + reserve + vessel.GetCrewCount());
        benchmark::DoNotOptimize(progress + sections + v.x + v.z + vessel.GetDamage());
    }
}
BENCHMARK(BM_DirectGetterCalls);

} // namespace
