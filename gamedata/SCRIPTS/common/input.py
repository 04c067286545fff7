# The input hook a mission gets when its script defines no processInput(),
# and the keys every mission hands on to it: Escape brings the pause menu,
# and the help window, the logbook and the full-screen map open and close.
# cmd: the bound command (unsigned), val: key state or axis value,
# delta: 1 / -1 for a key pressed / released, the change for an axis.
from _common import InputCmd

_WINDOW_KEYS = {
    InputCmd.Escape: 'pauseScreen',
    InputCmd.ToggleHelp: 'toggleHelp',
    InputCmd.ToggleObjectives: 'toggleObjectives',
    InputCmd.ToggleMaximizeMap: 'toggleMaximizeMap',
}


def processInput(cmd, val, delta):
    if delta <= 0:
        return
    action = _WINDOW_KEYS.get(cmd)
    if action is None:
        return
    import _hud
    hud = _hud.getHud()
    if hud is not None:
        getattr(hud, action)()
