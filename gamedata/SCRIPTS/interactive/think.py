# The per-frame hook a mission gets when its script defines no think().


def think():
    pass
