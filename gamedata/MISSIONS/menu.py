# The menu mission holder: the scene behind the menus. The menus themselves
# are built by the menu scripts; until they exist this holder only keeps time.

frames = 0


def think():
    global frames
    frames += 1


def processInput(cmd, val, delta):
    pass
