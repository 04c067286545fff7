# Training, first patrol: the player's torpedo boat runs a course of
# waypoints past a rock whose shore base is held by the enemy, with an
# iceberg drifting off the rock's near side. The base's gun opens fire once
# it sees the boat; an enemy seaplane circles overhead and, once it has the
# boat in sight, reports her to the base, whose gunners then watch the whole
# of the gun's reach. The tasks: reach every waypoint, and silence the base's
# gun or pass out of its reach. Both done, the patrol is won; the boat sunk,
# or run aground on the rock or the iceberg, loses it.
#
# Each waypoint is watched by a distance trigger around it; the seaplane's
# sweep over the boat runs on a chronometer trigger. Started in
# automatic mode (-automission), the mission steers the boat itself from
# waypoint to waypoint at two-thirds speed. It leaves the game's clock
# alone: while a shell flies the game holds the clock at normal speed, and
# a faster one asked for then is stepped down by the HUD to a pause, in
# which the shell never lands and the patrol would stand still for good.
import math

import _air
import _camera
import _common
import _environment
import _hud
import _map
import _naval
import _trigger
import common.input
import common.mission
from _common import InputCmd, float3
from _interactive import ObjectType, RelationType
from _naval import AttackType, NavalSpeed

BOAT = 'elco\\def.xml'
SEAPLANE = 'Seaplane\\def.xml'
ROCK = 'RockBase.xml'
ICEBERG = 'Iceberg.xml'
# The rock stands at the origin, its shore base on it. The boat starts 900 m
# south of it and the iceberg drifts off the rock's near side.
ROCK_AT = float3(0.0, 0.0, 0.0)
BOAT_START = float3(0.0, 0.0, -900.0)
ICEBERG_AT = float3(-160.0, 0.0, -280.0)
# The course: out past the rock's eastern shore, round its far side and off
# to the north-west, where the last waypoint lies beyond the gun's reach.
WAYPOINTS = [float3(330.0, 0.0, -450.0), float3(420.0, 0.0, 50.0), float3(200.0, 0.0, 550.0),
             float3(-300.0, 0.0, 1150.0)]
# How near a waypoint the boat must come to have reached it, and how often
# its trigger looks.
WAYPOINT_RADIUS = 120.0
WAYPOINT_PERIOD = 0.5
# The base's gun: how far its gunners see the boat on their own, and how far
# they watch once the seaplane has reported her; the boat is out of its
# reach beyond the second. Training gunners shoot wide with their
# quick-firing gun.
BASE_LOOK = 800.0
BASE_REACH = 1100.0
BASE_ACCURACY = 0.05
BASE_GUN = AttackType.LightGun
# What the base's sight and aim settings apply to: every kind of target.
EVERY_KIND = ObjectType.names['None']
# The seaplane circles the boat at its patrol height and reports her once it
# is this near her.
SEAPLANE_START = float3(250.0, 180.0, -600.0)
SEAPLANE_REPORT_DISTANCE = 700.0
SEAPLANE_SWEEP = 2.0
# Run aground: the boat nearly stopped for this long with her engine ahead,
# on the rock's shore or against the iceberg.
AGROUND_SPEED = 0.8
AGROUND_SECONDS = 4.0
AGROUND_MARGIN = 40.0
# The automatic pilot's rudder: full over beyond this heading error
# (radians), in proportion below it.
PILOT_FULL_RUDDER = 0.5

TASK_WAYPOINTS = 'Reach the waypoints'
TASK_GUN = 'Silence the gun or pass out of its reach'
# The ideal patrol: done within four minutes, no loss.
IDEAL_SECONDS = 240
MESSAGE_AT = (50.0, 12.0)
MESSAGE_SECONDS = 5.0
MESSAGE_COLOUR = 0xFFFFE040

TELEGRAPH = [NavalSpeed.FullBack, NavalSpeed.OneHalfBack, NavalSpeed.OneThirdsBack, NavalSpeed.Stop,
             NavalSpeed.OneThirdsForward, NavalSpeed.OneHalfForward, NavalSpeed.TwoThirdsForward,
             NavalSpeed.FullForward]
PILOT_NOTCH = TELEGRAPH.index(NavalSpeed.TwoThirdsForward)

boat = None
island = None
iceberg = None
base = None
gun = None
seaplane = None
notch = TELEGRAPH.index(NavalSpeed.Stop)
startTime = 0.0
# The waypoints reached so far, in order; the triggers that watch them.
reached = 0
waypointTriggers = []
sweepClock = None
reported = False
underFire = False
gunSilenced = False
outOfReach = False
stoppedSince = None
commanded = False
# None while the patrol lasts; 'patrol complete' once won, 'boat sunk' or
# 'boat aground' once lost.
result = None


def now():
    return common.mission.elapsed(startTime)


def say(text):
    print('patrol: ' + text, flush=True)


def post(text):
    common.mission.post(text, MESSAGE_SECONDS, MESSAGE_COLOUR, MESSAGE_AT)


flatDistance = common.mission.flatDistance


def finish(won, reason):
    global result
    if result is not None:
        return
    result = reason
    say('mission %s at %.1f s: %s' % ('completed' if won else 'failed', now(), reason))
    _map.endMission(won)


def checkVictory():
    if reached == len(WAYPOINTS) and (gunSilenced or outOfReach):
        finish(True, 'patrol complete')


def onWaypoint(vessel):
    # Waypoints count in order: each trigger watches only while its
    # waypoint is the next one.
    global reached
    if result is not None or reached >= len(WAYPOINTS):
        return
    trigger = waypointTriggers[reached]
    trigger.cancel()
    trigger.removeAllInteractiveObjects()
    reached += 1
    say('waypoint %d of %d reached at %.1f s' % (reached, len(WAYPOINTS), now()))
    post('waypoint %d of %d' % (reached, len(WAYPOINTS)))
    if reached == len(WAYPOINTS):
        _map.markMissionTaskAsCompleted(TASK_WAYPOINTS)
        checkVictory()
    else:
        watchWaypoint(reached)


def watchWaypoint(index):
    trigger = waypointTriggers[index]
    trigger.addInteractiveObject(boat)
    trigger.run(WAYPOINT_PERIOD)


def report():
    # The seaplane has the boat in sight: the base learns where she is and
    # its gunners watch the whole of the gun's reach.
    global reported
    reported = True
    if base is not None and not base.isDead():
        base.setLookDistance(BASE_REACH, EVERY_KIND)
    say('the seaplane reported the boat at %.1f s' % now())
    post('an enemy seaplane has reported you')


def onBoatDead():
    finish(False, 'boat sunk')


def checkGun():
    # The gun is silenced when it is destroyed, or the whole base with it.
    global gunSilenced
    if gunSilenced or base is None:
        return
    if not base.isDead() and (gun is None or not gun.isDead()):
        return
    gunSilenced = True
    say('the base\'s gun silenced at %.1f s' % now())
    post('the shore battery is silenced')
    completeGunTask()


def completeGunTask():
    _map.markMissionTaskAsCompleted(TASK_GUN)
    checkVictory()


def findGun(shoreBase):
    for component in shoreBase.getComponents():
        getWeapon = getattr(component, 'getWeaponObject', None)
        if getWeapon is not None:
            return component
    return None


def setTelegraph(step):
    global notch
    notch = max(0, min(len(TELEGRAPH) - 1, notch + step))
    if boat is not None:
        boat.setSpeed(TELEGRAPH[notch])


def placeScene(root):
    global island, iceberg, base, gun
    _environment.set('Ocean.xml')
    island = _environment.createIsland(ROCK)
    if island is not None:
        island.setPosition(ROCK_AT)
        base = island.getBase()
    if base is not None:
        base.setRelation(RelationType.Enemy)
        base.setLookDistance(BASE_LOOK, EVERY_KIND)
        base.setAIWeaponAccuracyFactor(BASE_GUN, BASE_ACCURACY, EVERY_KIND)
        gun = findGun(base)
    else:
        say('the rock has no shore base')
    iceberg = _environment.createIceberg(ICEBERG)
    if iceberg is not None:
        iceberg.setPosition(ICEBERG_AT)


def launchSeaplane(root):
    global seaplane, sweepClock
    seaplane = _air.createAirPlane(SEAPLANE)
    if seaplane is None:
        return
    root.attach(seaplane)
    seaplane.setRelation(RelationType.Enemy)
    seaplane.setPosition(SEAPLANE_START)
    seaplane.patrol(BOAT_START)
    sweepClock = _trigger.createChronometerTrigger()
    sweepClock.signalCutoff.connect(sweep)
    sweepClock.run(SEAPLANE_SWEEP)


def setUp():
    global boat, startTime, waypointTriggers
    root = _common.getRoot()
    if root is None:
        return
    startTime = root.time
    _map.setMissionStatisticParameters(IDEAL_SECONDS, 0, 1)
    _map.addMissionTask(TASK_WAYPOINTS, 0, 60)
    _map.addMissionTask(TASK_GUN, 0, 40)
    placeScene(root)
    boat = _naval.create(BOAT, RelationType.Friend)
    if boat is None:
        return
    root.attach(boat)
    boat.setPosition(BOAT_START)
    boat.setSpeed(NavalSpeed.Stop)
    boat.signalDead.connect(onBoatDead)
    common.input.setPlayerVessel(boat)
    camera = _camera.getCamera()
    if camera is not None:
        camera.setFreeLockOnPolicy(boat)
    hud = _hud.getHud()
    if hud is not None:
        hud.setupTacticContext(boat)
    if _hud.hasGroupsPanel():
        _hud.setObjectsCanGrabFocus([boat])
    if base is not None:
        common.input.setTargets([base])
    for point in WAYPOINTS:
        trigger = _trigger.createDistanceTrigger(point)
        trigger.setDistance(WAYPOINT_RADIUS)
        trigger.signal.connect(onWaypoint)
        waypointTriggers.append(trigger)
    watchWaypoint(0)
    launchSeaplane(root)


def showOnMap():
    common.mission.showOnMap([unit for unit in (boat, seaplane) if unit is not None and not unit.isDead()])


def commandBoat():
    # Once the in-game screen is up: the rock's outline joins the tactical
    # map (cleared as the mission finishes loading), and the boat is the
    # player's selected unit.
    global commanded
    if commanded or boat is None or not _hud.hasGroupsPanel():
        return
    commanded = True
    tactical = _map.getMap()
    if tactical is not None and island is not None:
        tactical.setLand('Rock', island)
    common.mission.handToThePlayer(boat)


def sweep():
    # Every few seconds the seaplane turns its circle over the boat, and
    # reports her once she lies below it.
    if seaplane is None or seaplane.isDead() or boat is None or boat.isDead():
        return
    seaplane.patrol(boat.getPosition())
    if not reported and flatDistance(seaplane.getPosition(), boat.getPosition()) < SEAPLANE_REPORT_DISTANCE:
        report()
    sweepClock.run(SEAPLANE_SWEEP)


def watchTheGun():
    # The boat is under fire once inside what the base's gunners watch; out
    # of the gun's reach again after that, she has passed it.
    global underFire, outOfReach
    if boat is None or base is None or gunSilenced or outOfReach:
        return
    distance = flatDistance(boat.getPosition(), ROCK_AT)
    if not underFire and distance < (BASE_REACH if reported else BASE_LOOK):
        underFire = True
        say('in reach of the base\'s gun at %.1f s' % now())
    elif underFire and distance > BASE_REACH:
        outOfReach = True
        say('out of the gun\'s reach at %.1f s' % now())
        post('out of the shore battery\'s reach')
        completeGunTask()


def aground():
    # Nearly stopped with her engine ahead, on the rock's shore or against
    # the iceberg, for a while.
    global stoppedSince
    if boat is None or boat.isDead():
        return False
    at = boat.getPosition()
    nearLand = island is not None and flatDistance(at, ROCK_AT) < island.getXmlBoundingRadius() + AGROUND_MARGIN
    nearIce = iceberg is not None and flatDistance(at, ICEBERG_AT) < iceberg.getXmlBoundingRadius() + AGROUND_MARGIN
    stuck = notch > TELEGRAPH.index(NavalSpeed.Stop) and boat.getVelocityLength() < AGROUND_SPEED and (nearLand or nearIce)
    if not stuck:
        stoppedSince = None
        return False
    if stoppedSince is None:
        stoppedSince = now()
    return now() - stoppedSince >= AGROUND_SECONDS


def pilot():
    # The automatic pilot: two-thirds ahead (a boat flung about at full
    # speed in a swell may break her back), the rudder toward the next
    # waypoint.
    if boat is None or boat.isDead() or reached >= len(WAYPOINTS) and outOfReach:
        return
    if notch != PILOT_NOTCH:
        setTelegraph(PILOT_NOTCH - notch)
    target = WAYPOINTS[min(reached, len(WAYPOINTS) - 1)]
    at = boat.getPosition()
    heading = boat.getDirection()
    wanted = math.atan2(target.x - at.x, target.z - at.z)
    current = math.atan2(heading.x, heading.z)
    error = (wanted - current + math.pi) % (2.0 * math.pi) - math.pi
    # A positive rudder turns the bow to port (toward -x when heading +z).
    boat.setRudders(max(-1.0, min(1.0, -error / PILOT_FULL_RUDDER)))


setUp()


def think():
    # Nothing to play without the scene (a check of the script).
    if boat is None:
        return
    showOnMap()
    commandBoat()
    hud = _hud.getHud()
    if hud is not None:
        hud.update()
    checkGun()
    watchTheGun()
    checkVictory()
    if result is None and aground():
        finish(False, 'boat aground')
    if not _common.isAutomaticMode() or result is not None:
        return
    pilot()


def processInput(cmd, val, delta):
    if cmd == InputCmd.UpMovingSlider:
        if delta > 0:
            setTelegraph(1)
    elif cmd == InputCmd.DownMovingSlider:
        if delta > 0:
            setTelegraph(-1)
    elif cmd == InputCmd.Turning:
        if boat is not None:
            boat.setRudders(val)
    else:
        common.input.processInput(cmd, val, delta)
