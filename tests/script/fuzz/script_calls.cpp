// Calls the functions, constructors and methods of the engine's script
// modules with arguments picked by the input bytes: wrong types, None,
// negative and oversized integers, NaN, text with NUL, generators, sized
// iterators, self-changing lists, signals whose handlers raise, connect and
// disconnect, world objects live and released (released in handlers too),
// weapons of several kinds with and without their owner's stocks, a torpedo
// launched by a live object and one by a released one, the scene root with
// its chronometers, the scene camera with curves of every form (unsorted,
// malformed, NaN, released targets) and its policies stepped once a run,
// sounds made by "_sound" (looping, flat, unattached, speech, released)
// over an engine without a device; GUI rectangles of every shape and widgets
// alone, in a container and let go of by their container, with handlers on
// their signals; every container kind, lists with entries; the widgets
// scripts make through "_hud", the framework's screens and layers and its
// cursor; and triggers running, watching objects released in their
// handlers, and destroyed under their script objects.
// The leaf widgets too: images, labels, buttons, check boxes, scroll bars,
// widget lists with the list and combo boxes showing them, and edit boxes,
// with handlers that raise, reparent and clear.
// Vessels, one live and one released, take their detection settings, weapon
// switches and speed limits with NaN, object types past the table (26, -1)
// and a speed of 0, and their AI's group, docking, weapon and sight orders
// with fleets holding None and offset lists too short or NaN. People of the
// scripts' own crew take the methods of "_human".
// The in-game screen's script face: the reels begun and ended, subtitles
// queued with NaN and endless times and huge texts, hint and text messages
// made, changed, released and used after their release; the HUD with
// every context form (None too), refreshed over live and released vessels
// while the in-game screen is current, its panels' getters, buttons and
// spawners, and the groups panel's functions.
// The swarm registry (its one script object and a separate reference, both
// kept past its release at the end of a run), the data-folder service and
// the inert save calls.
// An aircraft with a pilot and no parts, a shore base, a drift mine, and an
// aircraft and a base released at once.
// The tactical map's script face: the map with NaN, infinite and empty
// points and routes, None objects, land names that load, do not load and
// are empty.
// Every call must return or raise.
#include "aircraft/CAirPlane.h"
#include "ambient/CBase.h"
#include "ambient/CLots.h"
#include "config/FrameValues.h"
#include "core/Logger.h"
#include "core/XmlDocument.h"
#include "gui/AnimatedImage.h"
#include "gui/Box.h"
#include "gui/Checkbox.h"
#include "gui/ComboBox.h"
#include "gui/Cursor.h"
#include "gui/DropBox.h"
#include "gui/EditBox.h"
#include "gui/GenericContainer.h"
#include "gui/Image.h"
#include "gui/Label.h"
#include "gui/ListBox.h"
#include "gui/ListContainer.h"
#include "gui/ListData.h"
#include "gui/PBar2.h"
#include "gui/ScrollBar.h"
#include "gui/StretchingContainer.h"
#include "gui/TabContainer.h"
#include "gui/TableBox.h"
#include "gui/ToggleButton.h"
#include "gui/UpDownBox.h"
#include "gui/Window.h"
#include "menu/Framework.h"
#include "menu/GuiFrameworkScript.h"
#include "ai/CNavalAI.h"
#include "naval/CNavalObject.h"
#include "naval/NavalServices.h"
#include "screens/IngameScreen.h"
#include "screens/GroupsScript.h"
#include "screens/Hud1pScript.h"
#include "screens/IngameScreenScript.h"
#include "screens/IngameScriptScreens.h"
#include "screens/MapScript.h"
#include "screens/ScreensHost.h"
#include "script/GuiScriptObjects.h"
#include "script/PythonInterpreter.h"
#include "script/EnvironmentModule.h"
#include "script/PythonWrapperMap.h"
#include "physics/PhysicsAPI.h"
#include "sound/SoundEngine.h"
#include "soundscene/C3DSound.h"
#include "weapons/CAmmoTypeManager.h"
#include "weapons/CDriftMine.h"
#include "weapons/CTorpedo.h"
#include "view/CCamera.h"
#include "weapons/CWeaponAmmoClip.h"
#include "weapons/CWeaponBarrel.h"
#include "weapons/CWeaponDevice.h"
#include "weapons/CWeaponObject.h"
#include "world/AmmoSourceMap.h"
#include "world/CAbstractInteractiveObject.h"
#include "world/CRootObject.h"
#include "world/ObjectPtr.h"

#include <Python.h>
#include <boost/python.hpp>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

// The calls are chosen in script code, which sees the modules as scripts do.
constexpr const char* kScriptCallsHarness = R"(
import sys
import _common
import _interactive
import _weapon
import _camera
import _sound
import _hud
import _trigger
import _fuzz_world
import _naval
import _swarms
import _filesystem
import _save
import _human
import _map

MODULES = ['_common', '_interactive', '_naval', '_submarine', '_weapon', '_air', '_environment', '_swarms',
           '_shells', '_camera', '_human', '_hud', '_map', '_sound', '_filesystem', '_save', '_trigger', '_armed']
SAMPLE_MODULES = {'_common', '_interactive', '_weapon', '_camera', '_sound', '_hud', '_trigger', '_swarms',
                  '_filesystem', '_human', '_air', '_shells', '_armed', '_map'}
NAVAL_SETTERS = ['setInfinityAmmo', 'setDebugWeapon', 'releaseWeapon', 'setLookDistance', 'getDetailLookingMaxDist',
                 'setRecognizingParams', 'setLookingParams', 'setDetailLookingParams', 'setNonVisibleNaval',
                 'unsetNonVisibleNaval', 'isTypeEnemyObjectVisible', 'getRecognizingProc', 'isCamicadze',
                 'setNightLookDistance', 'setMaxPhysicalSpeed', 'isSearchLighted', 'setRelation', 'getAmmoCount',
                 'getTotalAmmoCount', 'isObjectVisible', 'stay', 'isWaiting', 'moveTo', 'retreat', 'moveForward',
                 'turnTo', 'followTo', 'retreatFrom', 'isRetreating', 'pursuit', 'pursuitTarget', 'smoke',
                 'getTargetPos', 'pushWaypoint', 'pushWaypointSp', 'clearWaypoints', 'getWaypointsCount',
                 'getWaypoints', 'enableWaypointMovement', 'waypointMovementEnabled', 'lockCruiseControl',
                 'setAISpeed', 'setAIControllMode', 'freeAttack', 'freeAttackType', 'attack', 'torpedoAttack',
                 'cover', 'defend', 'setDefendTarget', 'isAttacking', 'isCovering', 'forceTorpedoLaunch',
                 'enableZigzag', 'isZigzag', 'setPriorAttackTarget', 'setBattleBehavior', 'setCriticalDamage',
                 'setAlarmMessageTime', 'setAlarmMessageDetectionCount', 'freeGroup', 'goOutGroup',
                 'restoreFormation', 'returnToLeader', 'getLeader', 'getStatus', 'isUnderLeaderControl',
                 'makeGroup', 'groupAttack', 'groupCover', 'groupMoveTo', 'dockTo', 'isDockingTo',
                 'enableCruiseControl', 'disableCruiseControl', 'setAIMaxSpeed', 'setEnemyAvoidingDistance',
                 'addMissionExcludedObstacle', 'resetMissionExcludedObstacles', 'bomb', 'setWeaponPrioritets',
                 'alarm', 'peace', 'getWeaponAmmoCount', 'isWeaponFiring', 'setAIWeaponEffDistFactor',
                 'setAIWeaponAccuracyFactor', 'setAIWeaponAccuracyFactorTargetType', 'setLowAIAttackAgressionLevel',
                 'addMissionExcludedTarget', 'resetMissionExcludedTargets', 'getEnemyAttacker',
                 'setTorpedoLookingParams', 'setDetectedObject', 'isObjectSeenInBinocular', 'getAIObjectCount',
                 'getLastDetectedObject', 'getLastRecognizedObject', 'getLastDetectedObjectType',
                 'setSearchLightNeedDetectionTime', 'setNavalSearchLightBehavior', 'finishLoading', 'getCrew']
OPERATORS = {'__add__', '__sub__', '__mul__', '__truediv__', '__eq__', '__ne__', '__bool__', '__repr__', '__str__'}

def _gen():
    yield 1
    yield 'two'

class _GrowingList(list):
    def __iter__(self):
        self.append(len(self))
        return list.__iter__(self)

class _SizedIterator:
    def __init__(self, items):
        self.items = list(items)
    def __iter__(self):
        return self
    def __length_hint__(self):
        return len(self.items) + 1
    def __next__(self):
        if not self.items:
            raise StopIteration
        return self.items.pop()

class _RaisingIterator(_SizedIterator):
    def __next__(self):
        raise RuntimeError('iteration fails')

def _raising(*args):
    raise ValueError('handler fails')

def _signal():
    signal = _common.Signalvoid()
    signal.connect(lambda *args: None)
    signal.connect(_raising)
    signal.connect(_raising, 'extra')
    ending = []
    ending.append(signal.connect(lambda *args: ending[0].disconnect()))
    signal.connectOnce(lambda *args: signal.connect(len))
    return signal, ending[0]

def _world():
    live, gone, weapons = _fuzz_world.fresh()
    triggers = _triggers(live)
    releasing = _common.Signalvoid()
    releasing.connect(lambda *args: live[0].release())
    releasing.connect(lambda *args: releasing.emit(1, 2, 3) if live[0] else None)
    ended = _common.createChronometer()
    _common.releaseChronometer(ended)
    due = _common.createChronometer()
    due.signalCutoff.connect(lambda: live[1].release())
    due.run(0)
    for weapon in weapons:
        if isinstance(weapon, _weapon.WeaponObject):
            weapon.signalShotOffToPython.connect(_raising)
            weapon.signalShotOff.connect(lambda: live[0].release())
    return live + weapons + triggers + _curves(live[0], gone) + [gone, releasing, ended, due, _common.getRoot(), _fuzz_world.camera(), [_common.float2(5, 1), _common.float2(-1, 2)],
                   _interactive.RelationType.Enemy, _interactive.ObjectType.Cruiser, _interactive.CollisionGroup.Naval]

def _curves(live, gone):
    f3, nan = _common.float3(3, 4, 5), _common.float3(float('nan'), 0, float('inf'))
    return [[(0.0, 0.0, 0.0, 10.0), (1.0, 0.0, 0.25, 10.0)], [(1.0, 0.5, 0.0, 1.0), (0.0, 0.0, 0.0, 1.0), (1.0, 0, 0, 0)],
            [(0.0, 0.0, 0.0, 0.0)], [(float('nan'), 0.0, 0.0, 1.0)], [(0.0, 'x', None, 1.0)], [(0.0, 1.0), (2.0, -1.0)],
            [(1.0, f3), (0.0, live)], [(0.0, gone)], [(0.0, nan)], [(0.0, f3, live), (0.5, live, f3), (0.2, f3, f3)],
            [(0.0, gone, f3)], [(0.0, f3, f3, f3)], [[0.0, f3]]]

def _sounds():
    gone = _sound.play2DLoop('e.wav')
    if gone:
        gone.release()
    return [_sound.play3DLoop('a.wav', _common.float3(0, 0, 5)), _sound.play2DLoop('b.wav', -100, 1.0, 0.5),
            _sound.createSound('c.wav'), _sound.create2DSpeechSound('d.wav'), gone, _sound.SoundSample.ClickDown,
            getattr(_sound.SoundSample, 'None')]

def _gui():
    widgets = _fuzz_world.widgets()
    child = widgets[1]
    child.signalMouseMove.connect(_raising)
    child.signalKeyPress.connect(lambda code: child.unparent())
    child.signalHide.connect(lambda: widgets[0].clearSignals())
    nan = float('nan')
    gui = _hud.getGui()
    made = [_hud.createGC(), _hud.createLbl(), _hud.createHBox(), _hud.createImgColor(), _hud.createPBar()]
    made[1].signalShow.connect(lambda: made[1].hide())
    made[0].signalHide.connect(lambda: gui.clearGuiObjects())
    layer = gui.pushFadeModal(made[2])
    return widgets + made + [gui, gui.getCursor(), layer, _hud.CurAppearance.Hand,
                             child.signalMouseMove, child.signalKeyPress, child.windowRect(), child.sizeRequest(),
                      _hud.Rect(), _hud.Rect(3, 4, 1, 2), _hud.Rect(nan, 0, float('inf'), -1e38),
                      _hud.Rect(_common.float2(5, 1), _common.float2(-1, 2)), _hud.Pivot.Center,
                      _hud.Pivot.BottomRight, 'BlinkImage'] + _containers()

# Every container kind, the lists with entries and handlers that raise.
def _containers():
    boxes = _fuzz_world.containers()
    for box in boxes:
        if hasattr(box, 'signalSelectEntry'):
            box.signalSelectEntry.connect(_raising)
    boxes[0].signalChamberSizeChange.connect(_raising)
    return boxes + [_hud.BoxPackType.Expand, _hud.BoxPackType.Pad, _hud.WinScrollPolicy.Never,
                    [0.5, 0.25], [0.5, 'x'], [1.0] * 70, 'NewMenu.ListControl']

# Leaf widgets, a list of widget records and the boxes that show it.
def _gui_leaves():
    leaves = _fuzz_world.leaves()
    by_type = {type(w).__name__: w for w in leaves}
    by_type['Button'].signalClick.connect(_raising)
    by_type['Button'].signalClick.connect(lambda: by_type['Label'].unparent())
    by_type['HScrollBar'].SignalScroll.connect(lambda: by_type['ListData'].clear())
    by_type['ToggleButton'].signalClick.connect(lambda: by_type['Checkbox'].setLabel(None, 0.0, False))
    return leaves + [_hud.ButtonState.Hover, _hud.Blinking.Active, getattr(_hud.Blinking, 'None'),
                     _sound.SoundSample.Sample05, 'GreenSprite', '0123456789', 4294967295]

# A trigger destroyed by its root before the calls, then a running
# chronometer and a distance trigger over this run's objects whose handlers
# release them and raise.
def _triggers(live):
    destroyed = _trigger.createChronometerTrigger()
    destroyed.release()
    _fuzz_world.settle()
    clock = _trigger.createChronometerTrigger()
    clock.signalCutoff.connect(_raising)
    clock.run(0)
    near = _trigger.createDistanceTrigger(_common.float3(0, 0, 0))
    near.setDistance(50.0)
    for obj in live:
        near.addInteractiveObject(obj)
    near.signal.connect(lambda o: o.release())
    near.signal.connect(_raising)
    near.run(0)
    return [destroyed, clock, near, clock.signalCutoff, near.signal]

def _samples():
    f2, f3, f4 = _common.float2(1, -2), _common.float3(0, 0.5, 1e30), _common.float4(1, 2, 3, 4)
    signal, connection = _signal()
    return [None, 0, -1, 1, True, 2 ** 31, 2 ** 32 - 1, 2 ** 32, 2 ** 64, -2 ** 63, float('nan'), float('inf'),
            -0.0, 1e-30, 1e-50, '', 'a\x00b', '\u043f\u4e2d', 'x' * 300, '..\\..\\x.xml', '/tmp/x.xml',
            '%n%s%n', b'bytes', [], [1, 2], [1.5], ['x', 'y'],
            (1,), (f3,), range(3), range(2 ** 31, 2 ** 31 + 2), iter([1, 2]), iter(['a']), _gen(), {1: 2}, {1},
            f2, f3, f4, [f2, f2], [f3, 1], _GrowingList([1, 2]), _SizedIterator([3, 4]), _RaisingIterator([]),
            object(), _common.InputCmd.Fire, _common.getStdErr(), _common.getStdOut(), len, _common, signal,
            connection, _common.SignalConnection(), _raising] + _world() + _sounds() + _gui() + _gui_leaves() + _vessels() + _data() + _ingame() + _fuzz_world.armed() + _maps()

# The in-game screen's HUD object, text messages live, released and run out,
# styles (one placed at NaN) and a huge text.
def _ingame():
    style = _hud.TextMessageStyle()
    style.time = 0.5
    placed = _hud.TextMessageStyle()
    placed.position = _common.float2(float('nan'), 1e30)
    released = _hud.createMessage('gone')
    released.release()
    hud = _hud.getHud()
    hud.queueSubtitle('due', -1.0, 2.0)
    hud.setupContext(None)
    hud.setupContext()
    hud.update()
    centred = _hud.TextMessageStyle()
    centred.centerAlign = True
    centred.time = -1.0
    cleared = _hud.createMessage('cleared', centred)
    _hud.clearAllMessages()
    return [hud, _hud.createMessage(), _hud.createMessage('text'), _hud.createSysMessage('sys', style), released,
            cleared, style, placed, centred, 'w ' * 50000, _common._beginReel, _common._endReel,
            _hud.WeaponType.NextGun, _hud.WeaponType.PrevGun, _hud.DifficultyLevel.Hard, 3, 2]

# The tactical map with points and routes it must refuse or bear.
def _maps():
    nan, inf = float('nan'), float('inf')
    tactical = _map.getMap()
    odd = [_common.float2(nan, 0), _common.float2(0, inf), _common.float2(-1e38, 1e38)]
    return [tactical, [], odd, [_common.float2(0, 0), _common.float2(100, 0)], [_common.float2(0, 0), None],
            _interactive.ObjectType(0), _interactive.RelationType.Friend, 'detector', 'FlatLand', 'none_such']

# The swarm registry and a separate reference to it, the data folders' service
# and its entry kinds.
def _data():
    return [_swarms.create('none.xml'), _swarms.getLots(), _filesystem.getFileSystem(),
            _filesystem.fsElementType.File, _filesystem.fsElementType.All, 'SCRIPTS', 'gamedata/', 'A']

# A vessel and a released one, with the kinds and numbers their setters refuse;
# the fleet as a group and offsets for it; people of the scripts' own crew.
def _vessels():
    nan = float('nan')
    fleet = _fuzz_world.vessels()
    at, nowhere = _common.float3(0, 2, 0), _common.float3(nan, 0, 0)
    people = [_human.createHuman('HUMANS\\private', at, at, at), _human.createParachutist('none', at, at, at),
              _human.Team.focusMemberLost, _human.HumanObject.signalCameraWatch]
    return fleet + people + [fleet, fleet + [None], [at, nowhere], [at] * 4, _common.float3(0, -3, 0)] + [_interactive.ObjectType(26), _interactive.ObjectType(-1), _interactive.ObjectType(9),
                                    _naval.NavalType.Cutter, _naval.NavalType(-1), _naval.NavalType(26), 0.0,
                                    nan, 1200.0, 26, 'torpedo_tube_port']

def _targets(samples):
    found = []
    for name in MODULES:
        module = sys.modules[name]
        for attr in sorted(dir(module)):
            value = getattr(module, attr)
            if not attr.startswith('__') and callable(value):
                found.append(value)
    for sample in samples:
        if isinstance(sample, _naval.NavalObject):
            found.extend(getattr(sample, name) for name in NAVAL_SETTERS)
        if type(sample).__module__ not in SAMPLE_MODULES:
            continue
        for attr in sorted(dir(type(sample))):
            # An enumeration value without a name has no 'name'.
            if (attr in OPERATORS or not attr.startswith('_')) and hasattr(sample, attr):
                found.append(getattr(sample, attr))
    return found

def run(data):
    samples = _samples()
    targets = _targets(samples)
    pos = 0
    calls = 0
    while pos + 2 <= len(data) and calls < 16:
        target = targets[data[pos] % len(targets)]
        count = data[pos + 1] % 5
        pos += 2
        args = []
        for i in range(count):
            args.append(samples[data[pos] % len(samples)] if pos < len(data) else None)
            pos += 1
        calls += 1
        try:
            target(*args)
        except Exception:
            pass
    _fuzz_world.clear()
)";

// The objects of one run under the one scene root: made fresh, one of them
// released at once, and whatever the calls left released at the end (the
// root updated once, so its chronometers fire and marked ones go).
struct FuzzWorld {
    static FuzzWorld& Instance() {
        static auto* s_pWorld = new FuzzWorld();
        return *s_pWorld;
    }
    FuzzWorld() {
        PhysicsAPI::Instance().Init();
        CurrentFrame().fRealTime = 100.0f;
        CurrentFrame().bInLogic = true;
        pRoot = new CRootObject();
        pRoot->SetCamera(&camera);
        pRoot->UpdateScene();
        pRoot->Resume();
        // The sounds' commands queue up without a device; a run's unattached
        // sounds are kept as a mission would keep them.
        sound.SetDeviceReadyForTest(true);
        Gui::Framework::getInstance().setCursor(cursor.Get());
        ingame = Gui::IngameScreen::create();
        screenHost.screen = ingame.Get();
        screenHost.pointer = cursor.Get();
        Gui::ScreensHost::setFramework(&screenHost);
        ScriptScreens::Set(&scriptScreens);
        SetScriptObjectTracker([](CAbstract3DObject* pObject) {
            Instance().objects.push_back(std::make_unique<ObjectPtr>(pObject));
            return true;
        });
    }
    static boost::python::tuple Fresh() {
        FuzzWorld& world = Instance();
        boost::python::list live;
        for (int i = 0; i < 2; ++i) {
            auto* pObject = new CAbstractInteractiveObject();
            world.pRoot->AttachChild(pObject);
            world.objects.push_back(std::make_unique<ObjectPtr>(pObject));
            live.append(GetPythonWrapper(pObject));
        }
        auto* pGone = new CAbstractInteractiveObject();
        boost::python::object gone = GetPythonWrapper(pGone);
        pGone->Release();
        return boost::python::make_tuple(live, gone, world.Weapons());
    }
    // A launcher and a gun of one loaded barrel each, the gun drawing on the
    // owner's stocks, and a weapon already released.
    boost::python::list Weapons() {
        boost::python::list weapons;
        for (auto pKind : {CWeaponObject::TYPEID_TORPEDO_LAUNCHER, CWeaponObject::TYPEID_ROCKET_LAUNCHER}) {
            auto* pWeapon = new CWeaponObject(pKind);
            CWeaponAmmoClip* pClip = pWeapon->AddClip();
            pClip->name = "c";
            pClip->ammo_type = AmmoSourceMap::kDefaultType;
            pClip->capacity = 2;
            pClip->ammo_count = 2;
            CWeaponDevice* pDevice = pWeapon->AddDevice();
            auto* pBarrel = new CWeaponBarrel(pDevice);
            pBarrel->ammo_clip = "c";
            pBarrel->firing_rate = 60.0f;
            pDevice->AddBarrel(pBarrel);
            pDevice->Bind();
            if (pKind == CWeaponObject::TYPEID_ROCKET_LAUNCHER)
                pWeapon->SetAmmoStockMap(&stocks);
            pRoot->AttachChild(pWeapon);
            objects.push_back(std::make_unique<ObjectPtr>(pWeapon));
            weapons.append(GetPythonWrapper(pWeapon));
        }
        auto* pGone = new CWeaponObject(CWeaponObject::TYPEID_LIGHT_GUN);
        weapons.append(GetPythonWrapper(pGone));
        pGone->Release();
        for (bool bOwnerGoes : {false, true})
            weapons.append(GetPythonWrapper(Torpedo(bOwnerGoes)));
        return weapons;
    }
    // A torpedo of the fallback ammunition type in the world, its launcher
    // one of this run's objects or one released at once.
    CTorpedo* Torpedo(bool bOwnerGoes) {
        auto* pOwner = new CAbstractInteractiveObject();
        pRoot->AttachChild(pOwner);
        CAmmoTypeManager::AMMO_PARAMS params;
        params.SetShooter(pOwner);
        const float3 z{0.0f, 0.0f, 1.0f};
        auto* pTorpedo = new CTorpedo(params, CAmmoTypeManager::GetInstance()->GetAmmoType(StringA("none")),
                                      float3{0.0f, -5.0f, 0.0f}, z, float3{}, z, CurrentFrame().fGameTime, 30.0f, 0.0f);
        pRoot->AttachChild(pTorpedo);
        objects.push_back(std::make_unique<ObjectPtr>(pTorpedo));
        if (bOwnerGoes)
            pOwner->Release();
        else
            objects.push_back(std::make_unique<ObjectPtr>(pOwner));
        return pTorpedo;
    }
    // One update of the root between a run's set-up steps.
    static void Settle() {
        CurrentFrame().fRealTime += 0.1f;
        Instance().pRoot->AdvanceClock();
        Instance().pRoot->UpdateScene();
    }
    // A vessel without a description (its hit points whole, so it lives)
    // and one released at once.
    static boost::python::list Vessels() {
        FuzzWorld& world = Instance();
        boost::python::list vessels;
        auto* pVessel = new CNavalObject();
        pVessel->SetHP(100.0f, 100.0f);
        world.pRoot->AttachChild(pVessel);
        world.objects.push_back(std::make_unique<ObjectPtr>(pVessel));
        vessels.append(GetPythonWrapper(pVessel));
        // One steered by the naval AI, for the orders.
        static struct : INavalServices {
            INavalAI* CreateAI(CNavalObject& vessel) override { return new NAI::CNavalAI(&vessel); }
        } aiServices;
        NavalServices::Register(&aiServices);
        auto* pSteered = new CNavalObject();
        NavalServices::Register(nullptr);
        pSteered->SetHP(100.0f, 100.0f);
        world.pRoot->AttachChild(pSteered);
        world.objects.push_back(std::make_unique<ObjectPtr>(pSteered));
        vessels.append(GetPythonWrapper(pSteered));
        auto* pGone = new CNavalObject();
        vessels.append(GetPythonWrapper(pGone));
        pGone->Release();
        return vessels;
    }
    static boost::python::list Armed() {
        FuzzWorld& world = Instance();
        boost::python::list made;
        auto keep = [&world, &made](auto* pObject) {
            world.pRoot->AttachChild(pObject);
            world.objects.push_back(std::make_unique<ObjectPtr>(pObject));
            made.append(GetPythonWrapper(pObject));
        };
        for (bool bGone : {false, true}) {
            auto* pPlane = new CAirPlane();
            Load(*pPlane, "<root><name>plane</name><initial_hp val=\"100\"/><cruise_manual><clsid>SPlaneManual</clsid>"
                          "<speed val=\"60\"/></cruise_manual></root>");
            auto* pBase = new CBase();
            Load(*pBase, "<root><component><clsid>formal_component</clsid><name>depot</name><hp val=\"50\"/>"
                         "</component><component><clsid>mesh</clsid><name>wall</name></component><component>"
                         "<clsid>weapon_socket</clsid><name>gun</name></component><ammo_source><type>shell</type>"
                         "<count val=\"20\"/></ammo_source></root>");
            if (!bGone) {
                keep(pPlane);
                keep(pBase);
                continue;
            }
            made.append(GetPythonWrapper(pPlane));
            made.append(GetPythonWrapper(pBase));
            pPlane->Release();
            pBase->Release();
        }
        if (CDriftMine* pMine = CreateDriftMine("Drift_Mine", float3{0.0f, 0.0f, 40.0f}, 0.8f, 100.0f,
                                                float3{0.0f, 0.0f, 1.0f}, float3{}, float3{}, -1.0f)) {
            world.objects.push_back(std::make_unique<ObjectPtr>(pMine));
            made.append(GetPythonWrapper(pMine));
        }
        return made;
    }
    static void Load(EdaxStruct& record, const char* pszXml) {
        XmlDocument doc;
        doc.ParseText(pszXml);
        record.LoadXml(doc);
    }
    static boost::python::object Camera() { return boost::python::object(boost::python::ptr(&Instance().camera)); }
    // A container with a child, a widget alone, and one that its container
    // let go of once the script had it.
    static boost::python::list Widgets() {
        FuzzWorld& world = Instance();
        RefPtr<Gui::GenericContainer> pTop = Gui::GenericContainer::create();
        RefPtr<Gui::Widget> pChild = Gui::Widget::create();
        pTop->addChild(pChild.Get(), {1.0f, 2.0f}, 0.0f, true);
        RefPtr<Gui::Widget> pAlone = Gui::Widget::create();
        RefPtr<Gui::GenericContainer> pDropping = Gui::GenericContainer::create();
        RefPtr<Gui::Widget> pDropped = Gui::Widget::create();
        pDropping->addChild(pDropped.Get(), {0.0f, 0.0f}, 0.0f, false);
        boost::python::list widgets;
        for (Gui::Widget* pWidget : {static_cast<Gui::Widget*>(pTop.Get()), pChild.Get(), pAlone.Get(), pDropped.Get()})
            widgets.append(GuiWidgetScriptObject(pWidget));
        pDropping->clear();
        world.widgets = {pTop, pChild, pAlone};
        return widgets;
    }
    // One of each container kind, the lists holding two entries each.
    static boost::python::list Containers() {
        FuzzWorld& world = Instance();
        RefPtr<Gui::TabContainer> pTabs = Gui::TabContainer::create();
        pTabs->setTabCount(2);
        RefPtr<Gui::ListContainer> pList = Gui::ListContainer::create();
        pList->pushEntries(2, 10.0f);
        RefPtr<Gui::DropBox> pDrop = Gui::DropBox::create();
        pDrop->pushEntries(2);
        RefPtr<Gui::UpDownBox> pUpDown = Gui::UpDownBox::create();
        pUpDown->pushEntries(2);
        RefPtr<Gui::TableBox> pTable = Gui::TableBox::create();
        pTable->initColumns({0.5f, 0.5f});
        pTable->pushRows(2, -1.0f);
        const RefPtr<Gui::Widget> made[] = {
            Gui::GenericContainer::create(), Gui::StretchingContainer::create(), Gui::Bin::create(),
            Gui::HBox::create(), Gui::VBox::create(), Gui::Window::create(), pTabs, pList, pDrop, pUpDown, pTable,
            Gui::PBar2::create()};
        boost::python::list containers;
        for (const RefPtr<Gui::Widget>& pWidget : made) {
            containers.append(GuiWidgetScriptObject(pWidget.Get()));
            world.widgets.push_back(pWidget);
        }
        return containers;
    }
    // One of each leaf widget, the label and widgets in a list of records
    // that a list box and a combo box show, a check box with its label.
    static boost::python::list Leaves() {
        FuzzWorld& world = Instance();
        RefPtr<Gui::Label> pLabel = Gui::Label::create();
        RefPtr<Gui::Button> pButton = Gui::Button::create();
        pButton->setChild(pLabel.Get());
        RefPtr<Gui::Checkbox> pCheckbox = Gui::Checkbox::create();
        RefPtr<Gui::Label> pCheckLabel = Gui::Label::create();
        pCheckbox->setLabel(pCheckLabel.Get(), 1.0f, false);
        RefPtr<Gui::WidgetListData> pData = Gui::WidgetListData::create();
        RefPtr<Gui::ListBox> pList = Gui::ListBox::create();
        RefPtr<Gui::ComboBox> pCombo = Gui::ComboBox::create();
        RefPtr<Gui::EditBox> pEdit = Gui::EditBox::create();
        pEdit->setText("text");
        const RefPtr<Gui::Widget> leaves[] = {
            Gui::Image::create(), Gui::AnimatedImage::create(), pLabel, pButton, Gui::ToggleButton::create(),
            pCheckbox, Gui::HScrollBar::create(), Gui::VScrollBar::create(), pList, pCombo, pEdit};
        pData->addRecord(pCheckLabel.Get());
        pData->addRecord(Gui::Label::create().Get());
        pData->addRecord(nullptr);
        pList->setData(pData.Get());
        pCombo->setData(pData.Get());
        boost::python::list widgets;
        for (const RefPtr<Gui::Widget>& pWidget : leaves) {
            widgets.append(GuiWidgetScriptObject(pWidget.Get()));
            world.widgets.push_back(pWidget);
        }
        world.widgets.push_back(pCheckLabel);
        widgets.append(GuiListDataScriptObject(pData.Get()));
        world.lists.push_back(pData);
        return widgets;
    }
    static void Clear() {
        FuzzWorld& world = Instance();
        world.camera.UpdatePolicies();
        world.camera.ClearPolicies();
        CurrentFrame().fRealTime += 0.1f;
        world.pRoot->AdvanceClock();
        world.pRoot->UpdateScene();
        for (auto& pObject : world.objects)
            if (CAbstract3DObject* p = pObject->Get())
                p->Release();
        world.objects.clear();
        // The sounds scripts left playing under the root, and the queue.
        for (uint32_t i = world.pRoot->GetChildCount(); i-- > 0;)
            if (dynamic_cast<C3DSound*>(world.pRoot->GetChild(i)))
                world.pRoot->GetChild(i)->Release();
        world.sound.StopMusic();
        world.sound.DrainQueue();
        // What scripts made, showed and hung on the pointer goes with the run.
        Gui::Framework& gui = Gui::Framework::getInstance();
        gui.clearGuiObjects();
        gui.setupNothing();
        world.cursor->setBuddy(nullptr);
        world.cursor->clearSignals();
        world.cursor->signalClick.clear();
        // Handlers that hold their own widget's script object go with the run.
        for (RefPtr<Gui::Widget>& pWidget : world.widgets)
            pWidget->clearSignals();
        world.widgets.clear();
        world.lists.clear();
        // This run's triggers go at the next run's first update.
        const TriggerList& triggers = world.pRoot->GetTriggers();
        for (uint32_t i = 0; i < triggers.GetCount(); ++i)
            triggers.GetAt(i)->release();
        // The registry goes with the run; its script objects stay behind
        // released.
        if (CLots* pLots = CLots::FindLots())
            pLots->Release();
        // Messages, hints and the reel go with the run.
        world.ingame->reset();
        world.pRoot->SetFixedTimeMode(false);
        world.pRoot->SetTimeScale(1.0f);
        world.pRoot->Resume();
    }
    CRootObject* pRoot = nullptr;
    CCamera camera{1};
    std::vector<std::unique_ptr<ObjectPtr>> objects;
    std::vector<RefPtr<Gui::Widget>> widgets;
    RefPtr<Gui::Cursor> cursor = Gui::Cursor::create();
    // The in-game screen the scripts reach, as the framework and the
    // program would register it.
    struct ScreenHost : Gui::ScreensHost::Framework {
        Gui::IngameScreen* ingameScreen() const override { return screen; }
        Gui::Cursor* cursor() const override { return pointer; }
        // Current, so that the HUD's refresh and its buttons run.
        bool isIngameScreenCurrent() const override { return true; }
        Gui::IngameScreen* screen = nullptr;
        Gui::Cursor* pointer = nullptr;
    } screenHost;
    RefPtr<Gui::IngameScreen> ingame;
    Gui::IngameScriptScreens scriptScreens;
    std::vector<RefPtr<Gui::WidgetListData>> lists;
    AmmoSourceMap stocks;
    SoundEngine sound;
};

void MakeFuzzWorldModule() {
    PyObject* pModule = PyModule_New("_fuzz_world");
    PyDict_SetItemString(PyImport_GetModuleDict(), "_fuzz_world", pModule);
    boost::python::scope world{boost::python::object(boost::python::handle<>(pModule))};
    boost::python::def("fresh", &FuzzWorld::Fresh);
    boost::python::def("clear", &FuzzWorld::Clear);
    boost::python::def("camera", &FuzzWorld::Camera);
    boost::python::def("vessels", &FuzzWorld::Vessels);
    boost::python::def("widgets", &FuzzWorld::Widgets);
    boost::python::def("containers", &FuzzWorld::Containers);
    boost::python::def("leaves", &FuzzWorld::Leaves);
    boost::python::def("settle", &FuzzWorld::Settle);
    boost::python::def("armed", &FuzzWorld::Armed);
}

PyObject* ScriptCallsRunner() {
    static PyObject* s_pRun = [] {
        Logger::Instance().SetThreshold(Logger::Critical);
        if (!InitPythonInterpreter())
            std::abort();
        AddPythonModule("_hud", &RegisterIngameScreenScript);
        AddPythonModule("_hud", &RegisterHud1pScript);
        AddPythonModule("_hud", &RegisterGroupsScript);
        AddPythonModule("_hud", &RegisterGuiFrameworkScript);
        AddPythonModule("_map", &RegisterMapScript);
        RegisterPythonModules();
        RunStartupScript();
        MakeFuzzWorldModule();
        PyObject* pNamespace = PyDict_New();
        PyDict_SetItemString(pNamespace, "__builtins__", PyEval_GetBuiltins());
        PyObject* pResult = PyRun_String(kScriptCallsHarness, Py_file_input, pNamespace, pNamespace);
        if (!pResult) {
            PyErr_Print();
            std::abort();
        }
        Py_DECREF(pResult);
        PyObject* pRun = PyDict_GetItemString(pNamespace, "run");
        Py_XINCREF(pRun);
        return pRun;
    }();
    return s_pRun;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    PyObject* pRun = ScriptCallsRunner();
    PyObject* pBytes = PyBytes_FromStringAndSize(reinterpret_cast<const char*>(data), static_cast<Py_ssize_t>(size));
    PyObject* pResult = PyObject_CallOneArg(pRun, pBytes);
    if (!pResult) {
        // Only the harness itself can fail here; the calls catch their errors.
        PyErr_Print();
        std::abort();
    }
    Py_DECREF(pResult);
    Py_DECREF(pBytes);
    return 0;
}
