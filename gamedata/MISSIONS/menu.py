# The menu mission holder: the scene behind the menus, the day sky under
# the post-effect list that the credits turn into an old television.
import _environment

_environment.set('Menu.xml')

frames = 0


def think():
    global frames
    frames += 1


def processInput(cmd, val, delta):
    pass
