# The per-frame hook a mission gets when its script defines no think(): the
# HUD's values and the keys' per-frame part.
import common.input


def think():
    common.input.think()


# Whether the player may look around freely; the game gives it back when the
# player's vessel is lost.
freeLookPermitted = True


def permitFreeLook(flag):
    global freeLookPermitted
    freeLookPermitted = bool(flag)
