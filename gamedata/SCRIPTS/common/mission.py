# What the campaign's missions share: their clock, their messages on the
# screen, the tactical map's units each frame, the boat handed to the
# player, and small questions about their vessels.
import math

import _camera
import _common
import _hud
import _map


def elapsed(startTime):
    # The mission's own time since it started; 0 without a scene.
    root = _common.getRoot()
    return root.time - startTime if root is not None else 0.0


def post(text, seconds, colour, at):
    # A message in the menus' hint font, centred on the point at.
    style = _hud.TextMessageStyle()
    style.time = seconds
    style.color = colour
    style.font = 'Menu.MainBar.Hints'
    style.position = _common.float2(*at)
    style.centerAlign = True
    _hud.createMessage(text, style)


def flatDistance(a, b):
    return math.hypot(a.x - b.x, a.z - b.z)


def torpedoLaunchers(vessel):
    # The weapons of the vessel's weapon sockets that launch torpedoes.
    launchers = []
    for component in vessel.getComponents() if vessel is not None else []:
        getWeapon = getattr(component, 'getWeapon', None)
        weapon = getWeapon() if getWeapon is not None else None
        if weapon is not None and weapon.isTorpedoLauncher():
            launchers.append(weapon)
    return launchers


def showOnMap(units):
    # The tactical map's cycle: this frame's units, centred on what the
    # camera follows.
    tactical = _map.getMap()
    if tactical is None:
        return
    tactical.clearDynamicObjects()
    for unit in units:
        tactical.add(unit)
    camera = _camera.getCamera()
    if camera is not None:
        tactical.update(camera)


def handToThePlayer(boat):
    # The boat becomes the player's selected unit.
    _hud.setObjectsCanGrabFocus([boat])
    _hud.selectAllUnitButtons()
