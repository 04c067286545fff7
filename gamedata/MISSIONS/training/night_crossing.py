# Campaign, night crossing: the open sea at night around the boat, under the
# stars and the moon; the rest of the scene is built by the mission functions
# of the script bridge as they come.
from common.open_sea import OpenSea

scene = OpenSea('Night.xml')


def think():
    scene.think()
