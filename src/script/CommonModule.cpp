/*
 * Publishes to Python the basic tools of the scripts: the input command enum, the host folders,
 * the two output streams and the signal class, followed by the converters and the scene functions.
 * RegisterCommonModule drives it all by calling one registration function after another, and the
 * Boost.Python definitions made here land in whatever module is the current scope, so the
 * interpreter must be running and that scope set beforehand. The streams are singletons on the C++
 * side, which Python refers to but does not own.
 */
#include "script/CommonModule.h"

#include "config/InputSettings.h"
#include "core/FileSystem.h"
#include "core/StringA.h"
#include "platform/os/PathResolver.h"
#include "platform/os/TextCodec.h"
#include "script/CommonScene.h"
#include "script/IPythonSignal.h"
#include "script/PyStdOut.h"
#include "script/PythonError.h"
#include "script/PythonWrapperMap.h"
#include "script/ScriptEnums.h"
#include "script/SequenceConverters.h"
#include "script/SignalBridge.h"
#include "script/StringConverters.h"
#include "script/VectorClasses.h"

#include <boost/python.hpp>

namespace bp = boost::python;

// The module functions of the interpreter's own tools.
struct CommonToolsFunctions {
    // Takes the text and drops it, so a script that calls "alert" simply carries on.
    static void Alert(const StringA&) {}

    // Host folders, so scripts can hand them to open(); engine text like
    // every string a script receives (the resolver answers in UTF-8).
    static StringA RootDir() { return ProgramFolder; }
    // Resolves the game data path to a host folder that ends in a slash, so a script can append a
    // file name directly: "C:/game/data" becomes "C:/game/data/", while a path already ending in
    // "/" is left as it is.
    static StringA GamedataDir() {
        std::string sFolder = os::PathResolver::Instance().Resolve(GetGameDataPath().View());
        // The empty test must come first, because back() on an empty string is undefined.
        if (sFolder.empty() || sFolder.back() != '/')
            sFolder += '/';
        // Recoding comes after the slash is added; that order does no harm, since "/" is the same
        // byte in UTF-8 and in code page 1251.
        return StringA(os::TextCodec::Utf8ToCp1251(sFolder).c_str());
    }

    // Both stream getters return the singleton by reference, so they have to be bound with a
    // policy that neither copies nor deletes it.
    static CPythonError& StdErr() { return CPythonError::Instance(); }
    static PyStdOut& StdOut() { return PyStdOut::Instance(); }
};

// The quoted names are what scripts write, as in InputCmd.Fire, so renaming one breaks the scripts
// that use it, while the engine constant beside it can change its value freely. A new command
// needs a line here before scripts can name it.
void RegisterInputCommands() {
    const bp::object commands = bp::enum_<InputSettings::INPUT_COMMANDS>("InputCmd")
        .value("Fire", InputSettings::IUK_WEAPON_FIRE)
        .value("Zoom", InputSettings::IUK_HUD_TOGGLE_BINOCULAR)
        .value("Projector", InputSettings::IUK_PROJECTOR)
        .value("Reload", InputSettings::IUK_WEAPON_RELOAD)
        .value("LaunchTorpedo", InputSettings::IUK_WEAPON_LAUNCH_TORPEDO)
        .value("DropCharge", InputSettings::IUK_WEAPON_DROP_CHARGE)
        .value("Escape", InputSettings::IUK_SYS_ESCAPE)
        .value("NextActor", InputSettings::IUK_CAMERA_NEXT_ACTOR)
        .value("NextTorpedo", InputSettings::IUK_CAMERA_NEXT_TORPEDO)
        .value("NextLightGun", InputSettings::IUK_CAMERA_NEXT_LIGHT_GUN)
        .value("NextFlakGun", InputSettings::IUK_CAMERA_NEXT_FLAK_GUN)
        .value("NextHeavyGun", InputSettings::IUK_CAMERA_NEXT_HEAVY_GUN)
        .value("ThisActor", InputSettings::IUK_CAMERA_THIS_ACTOR)
        .value("Cabin", InputSettings::IUK_CAMERA_CABIN)
        .value("FreeLook", InputSettings::IUK_CAMERA_FREE_LOOK)
        .value("CameraForward", InputSettings::IUK_CAMERA_FORWARD)
        .value("CameraBack", InputSettings::IUK_CAMERA_BACK)
        .value("CameraLeft", InputSettings::IUK_CAMERA_LEFT)
        .value("CameraRight", InputSettings::IUK_CAMERA_RIGHT)
        .value("CameraFast", InputSettings::IUK_CAMERA_FAST)
        .value("CameraSlow", InputSettings::IUK_CAMERA_SLOW)
        .value("SmokeTender", InputSettings::IUK_NAVAL_SMOKE_TENDER)
        .value("SignalFlare", InputSettings::IUK_NAVAL_SIGNAL_FLARE)
        .value("DirectPrimaryTarget", InputSettings::IUK_NAVAL_SELECT_PRIMARY_TARGET)
        .value("ScrollPrimaryTarget", InputSettings::IUD_NAVAL_SCROLL_PRIMARY_TARGET)
        .value("Turning", InputSettings::IUD_NAVAL_TURNING)
        .value("ToggleMessagesPanel", InputSettings::IUK_HUD_TOGGLE_MESSAGES_PANEL)
        .value("PushZoom1xButton", InputSettings::IUK_HUD_ZOOM_1X_RADAR)
        .value("PushZoom4xButton", InputSettings::IUK_HUD_ZOOM_4X_RADAR)
        .value("UpMovingSlider", InputSettings::IUK_NAVAL_UP_ENGINE_POWER)
        .value("DownMovingSlider", InputSettings::IUK_NAVAL_DOWN_ENGINE_POWER)
        .value("UpDepthRudder", InputSettings::IUK_SUBMARINE_DEPTH_RUDDER_UP)
        .value("DownDepthRudder", InputSettings::IUK_SUBMARINE_DEPTH_RUDDER_DOWN)
        .value("DivingEmersion", InputSettings::IUK_SUBMARINE_DIVING_EMERSION)
        .value("lshft", InputSettings::IUK_SYS_L_SHIFT)
        .value("rshft", InputSettings::IUK_SYS_R_SHIFT)
        .value("lctrl", InputSettings::IUK_SYS_L_CONTROL)
        .value("rctrl", InputSettings::IUK_SYS_R_CONTROL)
        .value("lalt", InputSettings::IUK_SYS_L_ALT)
        .value("ralt", InputSettings::IUK_SYS_R_ALT)
        .value("SwitchTacticMode", InputSettings::IUK_HUD_SWITCH_TACTIC_MODE)
        .value("ToggleHelp", InputSettings::IUK_HUD_HELP)
        .value("ToggleObjectives", InputSettings::IUK_HUD_OBJECTIVES)
        .value("ToggleMaximizeMap", InputSettings::IUK_HUD_TOGGTE_MAXIMIZE_MAP)
        .value("SelectAllUnits", InputSettings::IUK_GROUPS_SELECTALLUNITS)
        .value("NetSuicide", InputSettings::IUK_NET_SUICIDE)
        .value("CrewShowHide", InputSettings::IUK_CREW_SHOW_HIDE)
        .value("MoveForward", InputSettings::IUK_FORWARD)
        .value("MoveZigZag", InputSettings::IUK_ZIGZAG)
        .value("Retreat", InputSettings::IUK_RETREAT)
        .value("UserFormation", InputSettings::IUK_USER_FORMATION)
        .value("HLineFormation", InputSettings::IUK_HLINE_FORMATION)
        .value("VLineFormation", InputSettings::IUK_VLINE_FORMATION)
        .value("QuadFormation", InputSettings::IUK_QUAD_FORMATION)
        .value("GuiTime1x", InputSettings::IUK_GUI_TIME1X)
        .value("GuiTime2x", InputSettings::IUK_GUI_TIME2X)
        .value("EngineRepair", InputSettings::IUK_ENGINE_REPAIR)
        .value("CatapultPlane", InputSettings::IUK_CATAPULT_PLANE)
        .value("FireRepair", InputSettings::IUK_FIRE_REPAIR)
        .value("HullRepair", InputSettings::IUK_HULL_REPAIR)
        .value("NetStat", InputSettings::IUK_NET_STAT)
        .value("Hud1Commands", InputSettings::IUK_HUD1_COMMANDS)
        .value("RunDebugger", InputSettings::IUK_RUN_DEBUGGER)
        .value("RemoveLastWaypoint", InputSettings::IUK_REMOVE_LAST_WAYPOINT)
        .value("DeleteAllWaypoints", InputSettings::IUK_DELETE_ALL_WAYPOINTS);
    // The chain of value() calls yields the enum builder, and storing it as a plain object keeps a
    // reference to the same Python type. The guard therefore receives the enum with its values
    // already added.
    GuardScriptEnum(commands);
}

// A getter may be defined before the class it returns, as with the streams here, because
// Boost.Python looks up the converter when the function is called, not when it is defined.
void RegisterCommonTools() {
    RegisterInputCommands();
    bp::def("alert", &CommonToolsFunctions::Alert);
    bp::def("getGamedataDir", &CommonToolsFunctions::GamedataDir);
    bp::def("getRootDir", &CommonToolsFunctions::RootDir);
    bp::def("getStdErr", &CommonToolsFunctions::StdErr, bp::return_value_policy<bp::reference_existing_object>());
    // With no_init a script cannot construct a second stream, and noncopyable stops Boost.Python
    // from requiring a copy constructor. The methods write and flush are the pair Python itself
    // uses on an object placed in sys.stderr.
    bp::class_<CPythonError, boost::noncopyable>("PythonError", bp::no_init)
        .def("write", &CPythonError::write)
        .def("flush", &CPythonError::flush);
    bp::def("getStdOut", &CommonToolsFunctions::StdOut, bp::return_value_policy<bp::reference_existing_object>());
    // Exposes the same two methods as the error stream, so either object can stand in for a Python
    // output file.
    bp::class_<PyStdOut, boost::noncopyable>("PyStdOut", bp::no_init)
        .def("write", &PyStdOut::write)
        .def("flush", &PyStdOut::flush);
    // Scripts can connect to a signal but not create one from this class. As it is noncopyable, a
    // signal has to reach Python by reference or pointer, not by value.
    bp::class_<IPythonSignal, boost::noncopyable>("Signal", bp::no_init).def("connect", &IPythonSignal::connect);
}

// The scene part goes last: its functions take and return strings, vectors, point lists and
// signals, and so lean on the conversions set up by the calls before it. Keep new conversions
// ahead of the code that uses them.
void RegisterCommonModule() {
    RegisterCommonTools();
    RegisterStringConverters();
    RegisterSignalBridge();
    RegisterReleasedObjectWarner();
    RegisterSequenceConverters();
    RegisterVectorClasses();
    RegisterCommonScene();
}
