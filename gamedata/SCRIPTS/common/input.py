# The input hook a mission gets when its script defines no processInput().
# cmd: the bound command (unsigned), val: key state or axis value,
# delta: 1 / -1 for a key pressed / released, the change for an axis.


def processInput(cmd, val, delta):
    pass
