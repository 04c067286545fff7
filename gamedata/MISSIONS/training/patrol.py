# Training, first patrol: the open sea around the boat. The rest of the scene
# is built by the mission functions of the script bridge as they come.
import _common
import _environment
import _map
import common.input

island = None

# The sea belongs to the mission's scene; a check of the script without one
# loads nothing.
if _common.getRoot() is not None:
    _environment.set('Ocean.xml')
    # A rock ahead of the camera, land the sea and the ships know of, with
    # its shore base on top.
    island = _environment.createIsland('RockBase.xml')
    if island:
        island.setPosition(_common.float3(0, 0, 900))
    # An iceberg drifting off the rock's near side.
    iceberg = _environment.createIceberg('Iceberg.xml')
    if iceberg:
        iceberg.setPosition(_common.float3(-160, 0, 620))

frames = 0


def think():
    global frames
    frames += 1
    common.input.think()
    # The rock's outline joins the tactical map once the mission runs: the
    # map is cleared as the mission finishes loading.
    if frames == 1 and island:
        tactical = _map.getMap()
        if tactical is not None:
            tactical.setLand('Rock', island)
