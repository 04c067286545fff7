/*
 * Connects the script layer with the mission manager in both directions: one function installs
 * callbacks that act on the current mission, the other exposes the manager to Python. The
 * callbacks only peek at the manager and hold the mission for the length of the call, whereas the
 * script's getMissionManager creates the manager if needed.
 */
#include "app/MissionManagerScript.h"

#include "app/MissionManager.h"
#include "app/MissionServices.h"
#include "script/EnvironmentModule.h"
#include "script/PythonWrapperMap.h"
#include "script/SignalBridge.h"

#include <boost/python.hpp>

namespace bp = boost::python;

struct MissionManagerScriptFunctions {
    static CMissionManager& Manager() { return CMissionManager::Instance(); }
    // The current mission keeps the class its released objects take, so the
    // classes go when the mission ends.
    static _object* KeepReleasedObjectClass() {
        CMissionManager* pManager = CMissionManager::PeekInstance();
        const RefPtr<CMission> pMission = pManager ? pManager->GetMission() : RefPtr<CMission>();
        return pMission ? pMission->CreateReleasedObjectWarner() : nullptr;
    }
    // The current mission owns what scripts create by name.
    static bool TrackScriptObject(CAbstract3DObject* pObject) {
        CMissionManager* pManager = CMissionManager::PeekInstance();
        const RefPtr<CMission> pMission = pManager ? pManager->GetMission() : RefPtr<CMission>();
        if (!pMission)
            return false;
        // A null or already tracked object adds nothing, yet the answer is still true: it tells
        // that a mission is current.
        pMission->GetObjectHandle(pObject);
        return true;
    }
};

void ConnectMissionScriptServices() {
    static bool s_bConnected = false;
    // A second pass would connect the signal handler twice, and each emit would then run it twice.
    if (s_bConnected)
        return;
    s_bConnected = true;
    MissionServices& services = GetMissionServices();
    services.pfnCreateReleasedObjectWarner = &CreateReleasedObjectClass;
    services.signalClearScriptConnections.connect(&ClearStaticScriptConnections);
    SetReleasedObjectClassKeeper(&MissionManagerScriptFunctions::KeepReleasedObjectClass);
    SetScriptObjectTracker(&MissionManagerScriptFunctions::TrackScriptObject);
    SetEnvironmentObjectCreator(EnvironmentObjectKind::Island, IslandObjectCreator());
    SetEnvironmentObjectCreator(EnvironmentObjectKind::Iceberg, IcebergObjectCreator());
}

void RegisterMissionManagerScript() {
    // Scripts can neither construct nor copy the manager.
    bp::class_<CMissionManager, boost::noncopyable>("MissionManager", bp::no_init)
        .add_property("signalReleaseCurrentMission",
                      bp::make_getter(&CMissionManager::signalReleaseCurrentMission, bp::return_internal_reference<>()));
    // Python gets a plain reference without ownership, so DestroyInstance ends the manager even
    // while a script still holds the wrapper.
    bp::def("getMissionManager", &MissionManagerScriptFunctions::Manager,
            bp::return_value_policy<bp::reference_existing_object>());
}
