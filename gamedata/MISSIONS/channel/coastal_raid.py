# Campaign, coastal raid: the open sea around the boat; the rest of the scene is
# built by the mission functions of the script bridge as they come.
from common.open_sea import OpenSea

scene = OpenSea()


def think():
    scene.think()
