# The Channel, coastal raid: an enemy freighter lies moored off the coast,
# under a shore base on the hill's seaward slope whose two guns and
# searchlight watch the anchorage; two patrol boats run their beats off the
# shore. The player's torpedo boat comes in from the open sea, sinks the
# freighter with her torpedoes and gets out of the guns' reach again. The
# guns may be silenced on the way, for credit. The raid is lost when the
# boat goes down or runs aground on the coast, when her tubes are empty with
# the freighter still afloat, or when the freighter casts off before she is
# sunk.
#
# The anchorage is watched by a distance trigger around the freighter: the
# boat inside it is within torpedo range. The freighter's sailing time runs
# on a chronometer trigger. Started in automatic mode (-automission), the
# mission steers the boat itself: at two-thirds speed down to the
# anchorage, both torpedoes launched once she points at the freighter in
# range, then hard about and out to sea. It leaves the game's clock alone
# (a faster clock asked for while a shell flies becomes a pause).
import math

import _camera
import _common
import _environment
import _hud
import _map
import _naval
import _trigger
import common.input
import common.mission
from _common import InputCmd, float2, float3
from _interactive import ObjectType, RelationType
from _naval import AttackType, NavalSpeed

BOAT = 'elco\\def.xml'
FREIGHTER = 'transport\\def.xml'
# The enemy's patrol boats; the vessel is named here alone.
PATROL_BOAT = 'elco\\def.xml'
BASE = 'COAST/base.xml'
ENVIRONMENT = 'Coast.xml'
# The coast is a hill round the origin, 45 m high, its shore some 300 m out.
LAND_AT = float3(0.0, 0.0, 0.0)
SHORE_RADIUS = 305.0
# The base stands on the hill's sunlit south-eastern slope, its bunker's
# floor (40 m up the base's own meshes) a little above the ground, so that
# the gun pit on its uphill side clears the slope.
BASE_AT = float3(220.0, -30.8, -148.0)
# The freighter lies moored bows east in 14 m of water south-west of the
# base: a boat coming in at her from the south has the guns on her far
# side, and their shots at the boat pass clear of the freighter.
FREIGHTER_AT = float3(-250.0, 0.0, -330.0)
FREIGHTER_HEADING = float3(1.0, 0.0, 0.0)
# The boat comes in from the south, bow to the coast.
BOAT_START = float3(-350.0, 0.0, -2000.0)
BOAT_HEADING = float3(0.0, 0.0, 1.0)
# Each patrol boat runs its beat to and fro, one either flank of the
# anchorage.
PATROL_BEATS = [[float2(-1300.0, -300.0), float2(-1100.0, -1100.0)],
                [float2(900.0, -500.0), float2(500.0, -1200.0)]]
# The base's gunners: how far they see the boat, how far their guns reach
# (out of it, the boat has escaped), and how wide they shoot at dusk.
BASE_LOOK = 1000.0
BASE_REACH = 1300.0
BASE_ACCURACY = 0.02
BASE_GUN = AttackType.LightGun
EVERY_KIND = ObjectType.names['None']
# Torpedo range of the freighter, and how often the trigger looks.
TORPEDO_RANGE = 550.0
RANGE_PERIOD = 0.5
# How long after the last torpedo has gone the freighter may still be
# sinking from its blow before the tubes count as spent in vain.
SINKING_GRACE = 20.0
# The freighter casts off after this long, out of reach for good.
FREIGHTER_SAILS_AFTER = 900.0
# Run aground: nearly stopped for a while with the engine ahead, at the shore.
AGROUND_SPEED = 0.8
AGROUND_SECONDS = 4.0
AGROUND_MARGIN = 40.0
# The automatic pilot's run in: the points it makes for before turning on
# the freighter, each reached within APPROACH_RADIUS.
APPROACH = [float3(-260.0, 0.0, -1100.0)]
APPROACH_RADIUS = 120.0
# The automatic pilot: full rudder beyond this heading error (radians), in
# proportion below it; it launches only when pointing within LAUNCH_AIM of
# the freighter, the second torpedo a little after the first, and then runs
# out to ESCAPE_POINT.
PILOT_FULL_RUDDER = 0.5
LAUNCH_AIM = 0.08
SECOND_TORPEDO_AFTER = 1.5
ESCAPE_POINT = float3(-1200.0, 0.0, -1700.0)

TASK_FREIGHTER = 'Sink the freighter'
TASK_ESCAPE = 'Get out of the guns\' reach'
TASK_GUNS = 'Silence the shore guns'
# The ideal raid: over in five minutes, no loss.
IDEAL_SECONDS = 300
MESSAGE_AT = (50.0, 12.0)
MESSAGE_SECONDS = 5.0
MESSAGE_COLOUR = 0xFFFFE040

TELEGRAPH = [NavalSpeed.FullBack, NavalSpeed.OneHalfBack, NavalSpeed.OneThirdsBack, NavalSpeed.Stop,
             NavalSpeed.OneThirdsForward, NavalSpeed.OneHalfForward, NavalSpeed.TwoThirdsForward,
             NavalSpeed.FullForward]
PILOT_NOTCH = TELEGRAPH.index(NavalSpeed.TwoThirdsForward)
# A torpedo launched at speed kicks the boat off her heading, so in range
# the pilot steers at a third, stops the engine once she points at the
# freighter and launches when she has slowed below LAUNCH_SPEED (metres a
# second).
STEER_NOTCH = TELEGRAPH.index(NavalSpeed.OneThirdsForward)
STOP_NOTCH = TELEGRAPH.index(NavalSpeed.Stop)
LAUNCH_SPEED = 4.0

boat = None
freighter = None
base = None
guns = []
searchlight = None
patrols = []
notch = TELEGRAPH.index(NavalSpeed.Stop)
startTime = 0.0
rangeTrigger = None
sailingClock = None
inRange = False
lit = False
freighterSunk = False
gunsSilenced = False
torpedoesAway = 0
torpedoesRunning = 0
lastTorpedoGone = None
lastLaunch = None
approached = 0
stoppedSince = None
commanded = False
# None while the raid lasts; 'raid complete' once won; 'boat sunk', 'boat
# aground', 'torpedoes spent' or 'freighter sailed' once lost.
result = None


def now():
    return common.mission.elapsed(startTime)


def say(text):
    print('coastal_raid: ' + text, flush=True)


def post(text):
    common.mission.post(text, MESSAGE_SECONDS, MESSAGE_COLOUR, MESSAGE_AT)


flatDistance = common.mission.flatDistance


def alive(unit):
    # A wreck taken away leaves a wrapper without its methods.
    isDead = getattr(unit, 'isDead', None)
    return isDead is not None and not isDead()


def finish(won, reason):
    global result
    if result is not None:
        return
    result = reason
    say('mission %s at %.1f s: %s' % ('completed' if won else 'failed', now(), reason))
    _map.endMission(won)


# ---- the scene -------------------------------------------------------------


def weaponSockets(shoreBase, method):
    # The base's sockets that hold a weapon (getWeaponObject) or a light
    # (getSearchlight).
    return [c for c in shoreBase.getComponents() if getattr(c, method, None) is not None]


def placeBase():
    global base, guns, searchlight
    base = _environment.createBase(BASE)
    if base is None:
        say('no shore base over the anchorage')
        return
    base.setPosition(BASE_AT)
    base.setRelation(RelationType.Enemy)
    base.setLookDistance(BASE_LOOK, EVERY_KIND)
    base.setAIWeaponAccuracyFactor(BASE_GUN, BASE_ACCURACY, EVERY_KIND)
    guns = weaponSockets(base, 'getWeaponObject')
    lights = weaponSockets(base, 'getSearchlight')
    searchlight = lights[0].getSearchlight() if lights else None
    say('shore base with %d guns and %s searchlight' % (len(guns), 'a' if searchlight is not None else 'no'))


def placeFreighter(root):
    global freighter
    freighter = _naval.create(FREIGHTER, RelationType.Enemy)
    if freighter is None:
        return
    root.attach(freighter)
    freighter.setPosition(FREIGHTER_AT)
    freighter.setDirection(FREIGHTER_HEADING)
    freighter.setSpeed(NavalSpeed.Stop)
    freighter.signalDead.connect(onFreighterSunk)


def walkBeat(vessel, beat):
    for point in beat:
        vessel.pushWaypoint(point)
    vessel.enableWaypointMovement(True)


def placePatrols(root):
    for beat in PATROL_BEATS:
        vessel = _naval.create(PATROL_BOAT, RelationType.Enemy)
        if vessel is None:
            continue
        root.attach(vessel)
        vessel.setPosition(float3(beat[0].x, 0.0, beat[0].y))
        walkBeat(vessel, beat[1:])
        patrols.append((vessel, beat))


def placeBoat(root):
    global boat
    boat = _naval.create(BOAT, RelationType.Friend)
    if boat is None:
        return
    root.attach(boat)
    boat.setPosition(BOAT_START)
    boat.setDirection(BOAT_HEADING)
    boat.setSpeed(NavalSpeed.Stop)
    boat.signalDead.connect(onBoatDead)
    for launcher in torpedoLaunchers(boat):
        launcher.signalShotOffToPython.connect(onTorpedoAway)
    common.input.setPlayerVessel(boat)
    camera = _camera.getCamera()
    if camera is not None:
        camera.setFreeLockOnPolicy(boat)
    hud = _hud.getHud()
    if hud is not None:
        hud.setupTacticContext(boat)
    if _hud.hasGroupsPanel():
        _hud.setObjectsCanGrabFocus([boat])


def startTriggers():
    global rangeTrigger, sailingClock
    rangeTrigger = _trigger.createDistanceTrigger(FREIGHTER_AT)
    rangeTrigger.setDistance(TORPEDO_RANGE)
    rangeTrigger.signal.connect(onInRange)
    rangeTrigger.addInteractiveObject(boat)
    rangeTrigger.run(RANGE_PERIOD)
    sailingClock = _trigger.createChronometerTrigger()
    sailingClock.signalCutoff.connect(onFreighterSails)
    sailingClock.run(FREIGHTER_SAILS_AFTER)


def setUp():
    global startTime
    root = _common.getRoot()
    if root is None:
        return
    startTime = root.time
    _map.setMissionStatisticParameters(IDEAL_SECONDS, 1, 1)
    _map.addMissionTask(TASK_FREIGHTER, 0, 60)
    _map.addMissionTask(TASK_ESCAPE, 0, 40)
    _map.addMissionTask(TASK_GUNS, 1, 20)
    _environment.set(ENVIRONMENT)
    placeBase()
    placeFreighter(root)
    placePatrols(root)
    placeBoat(root)
    if boat is None:
        return
    common.input.setTargets([freighter] + [vessel for vessel, beat in patrols])
    startTriggers()


# ---- the events ------------------------------------------------------------


def onInRange(vessel):
    global inRange
    rangeTrigger.cancel()
    rangeTrigger.removeAllInteractiveObjects()
    inRange = True
    say('in torpedo range of the freighter at %.1f s' % now())
    post('the freighter is in torpedo range')


def onFreighterSunk():
    global freighterSunk
    if freighterSunk:
        return
    freighterSunk = True
    say('the freighter sunk at %.1f s' % now())
    post('the freighter is going down: get out to sea')
    _map.markMissionTaskAsCompleted(TASK_FREIGHTER)


def onFreighterSails():
    if not freighterSunk:
        say('the freighter cast off at %.1f s' % now())
        finish(False, 'freighter sailed')


def onBoatDead():
    # Wrecked on the shore or sunk at sea.
    nearShore = flatDistance(boat.getPosition(), LAND_AT) < SHORE_RADIUS + AGROUND_MARGIN
    finish(False, 'boat aground' if nearShore else 'boat sunk')


def onTorpedoGone():
    global torpedoesRunning, lastTorpedoGone
    torpedoesRunning = max(0, torpedoesRunning - 1)
    lastTorpedoGone = now()


def onTorpedoAway(torpedo):
    global torpedoesAway, torpedoesRunning
    torpedoesAway += 1
    torpedoesRunning += 1
    if torpedo is not None:
        torpedo.signalRelease.connect(onTorpedoGone)
        common.input.noteTorpedo(torpedo)
    say('torpedo away at %.1f s, %.0f m from the freighter' % (now(), flatDistance(boat.getPosition(), FREIGHTER_AT)))
    post('torpedo away')


# ---- the weapons -----------------------------------------------------------


torpedoLaunchers = common.mission.torpedoLaunchers


def launchTorpedo():
    global lastLaunch
    for launcher in torpedoLaunchers(boat):
        if launcher.hasAmmo():
            launcher.setTarget(freighter)
            launcher.makeShot()
            lastLaunch = now()
            return True
    say('every torpedo tube is empty at %.1f s' % now())
    return False


def hasTorpedoes():
    return any(launcher.hasAmmo() for launcher in torpedoLaunchers(boat))


def torpedoesSpent():
    # Every tube empty, nothing running, and the freighter given time to
    # sink from a late blow.
    if freighterSunk or torpedoesAway == 0 or torpedoesRunning > 0 or hasTorpedoes():
        return False
    return lastTorpedoGone is not None and now() - lastTorpedoGone >= SINKING_GRACE


# ---- each think ------------------------------------------------------------


def checkGuns():
    global gunsSilenced
    if gunsSilenced or base is None or not guns:
        return
    if not base.isDead() and any(not gun.isDead() for gun in guns):
        return
    gunsSilenced = True
    say('the shore guns silenced at %.1f s' % now())
    post('the shore guns are silenced')
    _map.markMissionTaskAsCompleted(TASK_GUNS)


def watchWithTheSearchlight():
    # Once the gunners see the boat the searchlight holds her.
    global lit
    if searchlight is None or not alive(base) or not alive(boat):
        return
    at = boat.getPosition()
    if not lit and flatDistance(at, BASE_AT) < BASE_LOOK:
        lit = True
        searchlight.enable()
        say('the searchlight is on the boat at %.1f s' % now())
    if lit:
        searchlight.setTargetPosition(at)


def checkEscape():
    if result is not None or not freighterSunk or not alive(boat) or flatDistance(boat.getPosition(), BASE_AT) < BASE_REACH:
        return
    say('out of the guns\' reach at %.1f s' % now())
    _map.markMissionTaskAsCompleted(TASK_ESCAPE)
    finish(True, 'raid complete')


def keepPatrolling():
    # A patrol boat at the end of her beat walks it back.
    for vessel, beat in patrols:
        if alive(vessel) and vessel.getWaypointsCount() == 0:
            beat.reverse()
            walkBeat(vessel, beat)


def aground():
    global stoppedSince
    if not alive(boat):
        return False
    nearShore = flatDistance(boat.getPosition(), LAND_AT) < SHORE_RADIUS + AGROUND_MARGIN
    stuck = notch > TELEGRAPH.index(NavalSpeed.Stop) and boat.getVelocityLength() < AGROUND_SPEED and nearShore
    if not stuck:
        stoppedSince = None
        return False
    if stoppedSince is None:
        stoppedSince = now()
    return now() - stoppedSince >= AGROUND_SECONDS


def setTelegraph(step):
    global notch
    notch = max(0, min(len(TELEGRAPH) - 1, notch + step))
    if boat is not None:
        boat.setSpeed(TELEGRAPH[notch])


def setNotch(wanted):
    if notch != wanted:
        setTelegraph(wanted - notch)


def steerFor(target):
    # The rudder toward a point; the heading error left, in radians.
    at = boat.getPosition()
    heading = boat.getDirection()
    wanted = math.atan2(target.x - at.x, target.z - at.z)
    current = math.atan2(heading.x, heading.z)
    error = (wanted - current + math.pi) % (2.0 * math.pi) - math.pi
    # A positive rudder turns the bow to port (toward -x when heading +z).
    boat.setRudders(max(-1.0, min(1.0, -error / PILOT_FULL_RUDDER)))
    return error


def pilot():
    # Two-thirds ahead through the run in, then for the freighter; in range,
    # slowed and pointing at her, a torpedo from each tube; then out to sea.
    global approached
    if not alive(boat):
        return
    attacking = not freighterSunk and (torpedoesAway == 0 or hasTorpedoes() and torpedoesAway < 2)
    if not (attacking and inRange):
        setNotch(PILOT_NOTCH)
    if approached < len(APPROACH):
        steerFor(APPROACH[approached])
        if flatDistance(boat.getPosition(), APPROACH[approached]) < APPROACH_RADIUS:
            approached += 1
        return
    if not attacking:
        steerFor(ESCAPE_POINT)
        return
    error = steerFor(FREIGHTER_AT)
    if not inRange:
        return
    aimed = abs(error) <= LAUNCH_AIM
    setNotch(STOP_NOTCH if aimed else STEER_NOTCH)
    if not aimed or boat.getVelocityLength() > LAUNCH_SPEED:
        return
    if lastLaunch is None or now() - lastLaunch >= SECOND_TORPEDO_AFTER:
        launchTorpedo()


def showOnMap():
    common.mission.showOnMap([unit for unit in [boat, freighter] + [vessel for vessel, beat in patrols] if alive(unit)])


def commandBoat():
    # Once the in-game screen is up the boat is the player's selected unit.
    global commanded
    if commanded or boat is None or not _hud.hasGroupsPanel():
        return
    commanded = True
    common.mission.handToThePlayer(boat)


setUp()


def think():
    # Nothing to play without the scene (a check of the script).
    if boat is None:
        return
    showOnMap()
    commandBoat()
    common.input.think()
    keepPatrolling()
    checkGuns()
    watchWithTheSearchlight()
    checkEscape()
    if result is None and aground():
        finish(False, 'boat aground')
    if result is None and torpedoesSpent():
        finish(False, 'torpedoes spent')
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
    elif cmd == InputCmd.LaunchTorpedo:
        if delta > 0 and freighter is not None:
            launchTorpedo()
    else:
        common.input.processInput(cmd, val, delta)
