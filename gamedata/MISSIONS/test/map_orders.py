# Test mission: three friendly torpedo boats stopped on the open sea, all
# selected in the third-person view with the tactical map filling the
# screen, and given to the map every think. The mission reports where the
# boats are every second, so that an order given on the map shows as their
# way through the water.
import _camera
import _common
import _environment
import _hud
import _naval
import common.input
import common.mission
from _common import float3
from _interactive import RelationType

BOAT = 'elco\\def.xml'
SPACING = 40.0

units = []
frames = 0
lastReport = -1.0


def say(text):
    print('map_orders: ' + text, flush=True)


def setGameMode(mode):
    say('game mode %d' % mode)


def setUp():
    root = _common.getRoot()
    if root is None:
        return
    _environment.set('Ocean.xml')
    for i in range(3):
        boat = _naval.create(BOAT, RelationType.Friend)
        if boat is None:
            continue
        root.attach(boat)
        boat.setPosition(float3(SPACING * (i - 1), 0.0, 0.0))
        units.append(boat)
    if units:
        # The vessels answer the screens' focus texts.
        vessel = type(units[0])
        if not hasattr(vessel, 'setFocus'):
            vessel.setFocus = lambda self: None
    camera = _camera.getCamera()
    if camera is not None and units:
        camera.setFreeLockOnPolicy(units[1])
    say('%d units' % len(units))


setUp()


def report(root):
    global lastReport
    if root.time - lastReport < 1.0:
        return
    lastReport = root.time
    places = ' '.join('%.1f %.1f' % (u.getPosition().x, u.getPosition().z) for u in units)
    say('at %s' % places)


def showOnMap():
    # The units with their orders.
    common.mission.showOnMap(units)


def think():
    global frames
    frames += 1
    showOnMap()
    root = _common.getRoot()
    if frames == 2:
        hud = _hud.getHud()
        if hud is not None:
            hud.changeHud(3)
        _hud.setObjectsCanGrabFocus(units)
        _hud.selectAllUnitButtons()
    elif frames == 4:
        _hud.toggleMaximizeMap()
        say('maximised, selected %s' % _hud.hasSelectedUnits())
    elif frames > 4 and root is not None:
        report(root)


def processInput(cmd, val, delta):
    common.input.processInput(cmd, val, delta)
