# Test mission: three friendly torpedo boats on the open sea under the
# player's command in the third-person view. Each gets a button in the
# groups panel; all are selected, and the mission says what the in-game
# screens handed it (the units in focus, game mode requests).
import _camera
import _common
import _environment
import _hud
import _naval
import common.input
from _common import float3
from _interactive import RelationType

BOAT = 'elco\\def.xml'
SPACING = 40.0

units = []
frames = 0
gameMode = 3


def say(text):
    print('three_units: ' + text, flush=True)


def setGameMode(mode):
    # The in-game screens queue this to leave the tactical view.
    global gameMode
    gameMode = mode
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
        camera = _camera.getCamera()
        if camera is not None:
            camera.setFreeLockOnPolicy(units[1])
    say('%d units' % len(units))


setUp()


def think():
    global frames
    frames += 1
    if frames == 4:
        # The next unit after the first alone, as its button's click does.
        _hud.focusNextUnit()
        focused = [i for i, unit in enumerate(units) if unit.isInFocus()]
        say('next unit: focus on units %s' % focused)
    if frames != 2:
        return
    # From the second step on the in-game screen and its HUD are up.
    hud = _hud.getHud()
    if hud is not None:
        hud.changeHud(3)
    _hud.setObjectsCanGrabFocus(units)
    say('groups panel %s' % _hud.hasGroupsPanel())
    _hud.selectAllUnitButtons()
    focused = [i for i, unit in enumerate(units) if unit.isInFocus()]
    say('focus on units %s' % focused)
    say('selected %s' % _hud.hasSelectedUnits())


def processInput(cmd, val, delta):
    common.input.processInput(cmd, val, delta)
