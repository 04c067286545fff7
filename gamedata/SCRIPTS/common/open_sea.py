# The plain open-sea scene that several campaign missions start from: the
# ocean environment, and a frame count the mission's think keeps.
import _common
import _environment


class OpenSea(object):
    def __init__(self):
        self.frames = 0
        # The sea belongs to the mission's scene; a check of the script
        # without one loads nothing.
        if _common.getRoot() is not None:
            _environment.set('Ocean.xml')

    def think(self):
        self.frames += 1
