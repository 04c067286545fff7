# The input hook a mission gets when its script defines no processInput(),
# and the keys every mission hands on to it: Escape brings the pause menu,
# the help window, the logbook and the full-screen map open and close, and
# the cabin key takes the player into the wheelhouse of the vessel in view.
# cmd: the bound command (unsigned), val: key state or axis value,
# delta: 1 / -1 for a key pressed / released, the change for an axis.
from _common import InputCmd

_WINDOW_KEYS = {
    InputCmd.Escape: 'pauseScreen',
    InputCmd.ToggleHelp: 'toggleHelp',
    InputCmd.ToggleObjectives: 'toggleObjectives',
    InputCmd.ToggleMaximizeMap: 'toggleMaximizeMap',
}

# How far ahead the camera looks for the vessel whose wheelhouse it enters.
CABIN_SIGHT = 3000.0


def cabinOf(vessel):
    import _naval
    for component in vessel.getComponents():
        if isinstance(component, _naval.Cabin):
            return component
    return None


def showCabin(vessel):
    # The wheelhouse view: the cabin has the focus, the camera looks out
    # from its camera point and the HUD shows the bridge. False for a vessel
    # without a cabin.
    cabin = cabinOf(vessel) if vessel else None
    if cabin is None:
        return False
    import _camera
    import _hud
    vessel.setFocusOnCabin()
    camera = _camera.getCamera()
    if camera is not None:
        camera.setFreeLookFromPolicy(cabin)
    hud = _hud.getHud()
    if hud is not None:
        hud.setupContext(cabin)
    return True


def cabinOfVesselInView():
    # The player's own vessel that the camera looks at, if any.
    import _camera
    from _interactive import RelationType
    camera = _camera.getCamera()
    if camera is None:
        return False
    vessel = camera.getObservedNaval(CABIN_SIGHT)
    if not vessel or vessel.getRelation() != RelationType.Friend:
        return False
    return showCabin(vessel)


def processInput(cmd, val, delta):
    if delta <= 0:
        return
    if cmd == InputCmd.Cabin:
        cabinOfVesselInView()
        return
    action = _WINDOW_KEYS.get(cmd)
    if action is None:
        return
    import _hud
    hud = _hud.getHud()
    if hud is not None:
        getattr(hud, action)()
