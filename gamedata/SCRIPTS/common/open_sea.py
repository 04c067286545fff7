# The plain open-sea scene that several campaign missions start from: the
# ocean environment (or another the mission names: Night.xml, Rain.xml), a
# frame count the mission's think keeps, and the HUD refreshed every frame.
import _common
import _environment
import common.input


class OpenSea(object):
    def __init__(self, environment='Ocean.xml'):
        self.frames = 0
        # The sea belongs to the mission's scene; a check of the script
        # without one loads nothing.
        if _common.getRoot() is not None:
            _environment.set(environment)

    def think(self):
        self.frames += 1
        common.input.think()
