# The per-frame hook a mission gets when its script defines no think().


def think():
    pass


# Whether the player may look around freely; the game gives it back when the
# player's vessel is lost.
freeLookPermitted = True


def permitFreeLook(flag):
    global freeLookPermitted
    freeLookPermitted = bool(flag)
