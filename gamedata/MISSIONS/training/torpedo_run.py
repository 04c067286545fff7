# Training, torpedo run: the player's torpedo boat lies stopped on the open
# sea while an enemy transport crosses 300 m ahead. The telegraph keys step
# the speed a notch, the turning keys put the rudder over, the torpedo key
# launches at the transport. Started in automatic mode (-automission), the
# mission launches a torpedo itself after 10 s, so an unattended run ends the
# same way. Sinking the transport is the mission's one task; it ends the
# mission as won. The run is lost when the boat goes down, or when her last
# torpedo has run its course with the transport still afloat. Both
# vessels show on the tactical map, given to it again every think. The HUD
# serves the boat and is refreshed every think; the boat is the player's
# one unit, selected from the first think on, so the bottom bar shows it; a
# launch is posted on the screen.
import _common
import _environment
import _hud
import _naval
import _camera
import _map
import _swarms
import common.input
import common.mission
from _common import InputCmd, float3
from _interactive import RelationType
from _naval import NavalSpeed

BOAT = 'elco\\def.xml'
TARGET = 'transport\\def.xml'
# Where the transport starts: dead ahead of the boat, steaming across its
# bow, so that a torpedo run straight ahead strikes it amidships.
TARGET_START = float3(0.0, 0.0, 300.0)
TARGET_HEADING = float3(1.0, 0.0, 0.0)
AUTO_LAUNCH_AFTER = 10.0
# How long after the last torpedo has gone the transport may still be sinking
# from its blow before the run counts as lost.
SINKING_GRACE = 5.0
# A flock of gulls roaming over the sea between the boat and the transport.
FLOCK_AT = float3(0.0, 0.0, 180.0)
TASK = 'Sink the transport'
# The ideal run: the transport down within a minute, no friendly loss.
IDEAL_SECONDS = 60
# The launch's line on the screen: amber at the top centre, for a few
# seconds.
LAUNCH_TEXT = 'torpedo away'
LAUNCH_TEXT_AT = (50.0, 12.0)
LAUNCH_TEXT_SECONDS = 5.0
LAUNCH_TEXT_COLOUR = 0xFFFFE040

# The telegraph's notches from full astern to full ahead.
TELEGRAPH = [NavalSpeed.FullBack, NavalSpeed.OneHalfBack, NavalSpeed.OneThirdsBack, NavalSpeed.Stop,
             NavalSpeed.OneThirdsForward, NavalSpeed.OneHalfForward, NavalSpeed.TwoThirdsForward,
             NavalSpeed.FullForward]

boat = None
target = None
notch = TELEGRAPH.index(NavalSpeed.Stop)
startTime = 0.0
torpedoesAway = 0
# Torpedoes still running, and when the last one ended.
torpedoesRunning = 0
lastTorpedoGone = None
autoLaunchTried = False
commanded = False
# None while the run lasts; 'target sunk' once the transport has gone down,
# 'boat sunk' or 'torpedoes spent' once the run is lost.
result = None


def now():
    return common.mission.elapsed(startTime)


def say(text):
    print('torpedo_run: ' + text, flush=True)


torpedoLaunchers = common.mission.torpedoLaunchers


def postLaunch():
    common.mission.post(LAUNCH_TEXT, LAUNCH_TEXT_SECONDS, LAUNCH_TEXT_COLOUR, LAUNCH_TEXT_AT)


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
    say('torpedo away at %.1f s' % now())
    postLaunch()


def onTargetBroken(fore, aft):
    say('target broke in two at %.1f s' % now())


def onTargetDead():
    global result
    if result is None:
        result = 'target sunk'
        say('target sunk at %.1f s' % now())
        _map.markMissionTaskAsCompleted(TASK)
        _map.endMission(True)


def lose(reason):
    global result
    if result is None:
        result = reason
        say('run lost at %.1f s: %s' % (now(), reason))
        _map.endMission(False)


def onBoatDead():
    lose('boat sunk')


def torpedoesSpent():
    # Every tube empty, nothing running, and the transport given time to
    # sink from a late blow.
    if boat is None or torpedoesRunning > 0 or torpedoesAway == 0:
        return False
    if any(launcher.hasAmmo() for launcher in torpedoLaunchers(boat)):
        return False
    return lastTorpedoGone is not None and now() - lastTorpedoGone >= SINKING_GRACE


def launchTorpedo():
    # One torpedo at the transport; the launcher fires its last loaded tube.
    launchers = torpedoLaunchers(boat)
    if not launchers:
        say('no torpedo launcher on the boat at %.1f s; nothing is launched' % now())
        return False
    for launcher in launchers:
        if launcher.hasAmmo():
            # Once the run is decided the transport may be gone: the tube
            # fires where it points.
            if result is None:
                launcher.setTarget(target)
            launcher.makeShot()
            return True
    say('every torpedo tube is empty at %.1f s' % now())
    return False


def setTelegraph(step):
    global notch
    notch = max(0, min(len(TELEGRAPH) - 1, notch + step))
    if boat is not None:
        boat.setSpeed(TELEGRAPH[notch])


def releaseGulls(root):
    # Placed before the vessels, which read their own swarm descriptions.
    lots = _swarms.create('Wildlife')
    root.attach(lots)
    lots.putSwarmAtPos('Gulls', 'gulls', FLOCK_AT)
    lots.enableSwarm('gulls')
    say('gulls over the sea')


def setUp():
    global boat, target, startTime
    root = _common.getRoot()
    if root is None:
        return
    startTime = root.time
    _map.setMissionStatisticParameters(IDEAL_SECONDS, 1, 1)
    _map.addMissionTask(TASK, 0, 100)
    _environment.set('Ocean.xml')
    releaseGulls(root)
    boat = _naval.create(BOAT, RelationType.Friend)
    target = _naval.create(TARGET, RelationType.Enemy)
    if boat is not None:
        root.attach(boat)
        boat.setSpeed(NavalSpeed.Stop)
        for launcher in torpedoLaunchers(boat):
            launcher.signalShotOffToPython.connect(onTorpedoAway)
        boat.signalDead.connect(onBoatDead)
        common.input.setPlayerVessel(boat)
        camera = _camera.getCamera()
        if camera is not None:
            camera.setFreeLockOnPolicy(boat)
        hud = _hud.getHud()
        if hud is not None:
            hud.setupTacticContext(boat)
        # The boat is the player's unit from the load on: what shows its
        # orders on the sea is built with the load.
        if _hud.hasGroupsPanel():
            _hud.setObjectsCanGrabFocus([boat])
    if target is not None:
        root.attach(target)
        target.setPosition(TARGET_START)
        target.setDirection(TARGET_HEADING)
        target.setSpeed(NavalSpeed.OneThirdsForward)
        target.signalDead.connect(onTargetDead)
        target.signalDivide.connect(onTargetBroken)
        common.input.setTargets([target])


setUp()


def showOnMap():
    # The tactical map's cycle: this frame's units, centred on what the
    # camera follows.
    # A sunk vessel leaves the map: its wreck is soon taken away.
    shown = [vessel for vessel, sunk in ((boat, 'boat sunk'), (target, 'target sunk')) if result != sunk]
    common.mission.showOnMap([vessel for vessel in shown if vessel is not None])


def commandBoat():
    # The groups panel exists once the in-game screen is up.
    global commanded
    if commanded or boat is None or not _hud.hasGroupsPanel():
        return
    commanded = True
    common.mission.handToThePlayer(boat)


def think():
    global autoLaunchTried
    showOnMap()
    commandBoat()
    common.input.think()
    if result is None and torpedoesSpent():
        lose('torpedoes spent')
    # The automatic pilot: the player's own run launches nothing by itself.
    if boat is None or autoLaunchTried or torpedoesAway > 0 or not _common.isAutomaticMode():
        return
    if now() >= AUTO_LAUNCH_AFTER:
        autoLaunchTried = True
        launchTorpedo()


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
        if delta > 0:
            launchTorpedo()
    else:
        common.input.processInput(cmd, val, delta)
