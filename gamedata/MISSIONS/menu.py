# The menu mission holder: the scene behind the menus, empty but for the
# post-effect list that the credits turn into an old television.
import _common
import _environment

# Without a scene (a check of the script) there is nothing to lay it over.
if _common.getRoot() is not None:
    _environment.set('Menu.xml')

frames = 0


def think():
    global frames
    frames += 1


def processInput(cmd, val, delta):
    pass
