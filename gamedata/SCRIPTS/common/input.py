# The input hook a mission gets when its script defines no processInput(),
# and the keys every mission hands on to it: the helm of the player's vessel
# (the engine telegraph up and down, the rudder) and its torpedo tubes;
# Escape brings the pause menu;
# the help window, the logbook and the full-screen map open and close; the
# cabin key takes the player into the wheelhouse of the vessel in view; the
# views (the bridge's first-person station or the tactical view, the
# binoculars, the own boat, the next unit, the last torpedo, the free
# camera); the weapons (choosing the machine guns, the anti-aircraft or the
# heavy guns, firing and reloading the chosen ones, the next target); the
# submarine's periscope; and the group orders of the HUD's groups panel.
# think() is the per-frame part: the HUD shows the values of this frame and
# the periscope goes up once the submarine is deep enough.
# cmd: the bound command (unsigned), val: key state or axis value,
# delta: 1 / -1 for a key pressed / released, the change for an axis.
#
# A mission names the player's vessel with setPlayerVessel(vessel) and the
# vessels its weapons may aim at with setTargets(vessels); without them the
# keys that need a vessel do nothing.
from _common import InputCmd

_WINDOW_KEYS = {
    InputCmd.Escape: 'pauseScreen',
    InputCmd.ToggleHelp: 'toggleHelp',
    InputCmd.ToggleObjectives: 'toggleObjectives',
    InputCmd.ToggleMaximizeMap: 'toggleMaximizeMap',
    InputCmd.Hud1Commands: 'toggleHud1Commands',
    InputCmd.ToggleMessagesPanel: 'toggleMessagesPanel',
    InputCmd.PushZoom1xButton: 'pushButtonX1',
    InputCmd.PushZoom4xButton: 'pushButtonX4',
}

# How far ahead the camera looks for the vessel whose wheelhouse it enters.
CABIN_SIGHT = 3000.0
# How far off the line of sight (the cosine of the angle) the player's own
# vessel may lie and still be the one in view: a camera that follows her
# from astern looks level over her deck at whatever lies ahead.
CABIN_SIGHT_COS = 0.97


def cabinOf(vessel):
    import _naval
    for component in vessel.getComponents():
        if isinstance(component, _naval.Cabin):
            return component
    return None


def showCabin(vessel):
    # The wheelhouse view: the cabin has the focus, the camera looks out
    # from its camera point and the HUD shows the bridge. False for a vessel
    # without a cabin.
    cabin = cabinOf(vessel) if vessel else None
    if cabin is None:
        return False
    import _camera
    import _hud
    vessel.setFocusOnCabin()
    camera = _camera.getCamera()
    if camera is not None:
        camera.setFreeLookFromPolicy(cabin)
    hud = _hud.getHud()
    if hud is not None:
        hud.setupContext(cabin)
    return True


def inSight(camera, vessel):
    # Whether the vessel lies near the middle of the view, within sight.
    eye, ahead, at = camera.getEye(), camera.getDirection(), vessel.getPosition()
    x, y, z = at.x - eye.x, at.y - eye.y, at.z - eye.z
    distance = (x * x + y * y + z * z) ** 0.5
    if distance > CABIN_SIGHT:
        return False
    if distance < 1.0:
        return True
    return (x * ahead.x + y * ahead.y + z * ahead.z) / distance >= CABIN_SIGHT_COS


def cabinOfVesselInView():
    # A friendly vessel the line of sight meets first, else the player's own
    # vessel near the middle of the view.
    import _camera
    from _interactive import RelationType
    camera = _camera.getCamera()
    if camera is None:
        return False
    vessel = camera.getObservedNaval(CABIN_SIGHT)
    if not vessel or vessel.getRelation() != RelationType.Friend:
        vessel = player if _alive(player) and inSight(camera, player) else None
    if vessel is None:
        return False
    if not showCabin(vessel):
        return False
    say('wheelhouse of %s' % vessel.getName())
    return True


# The groups panel's orders, by the names of its script functions.
_GROUP_ORDERS = {
    InputCmd.SelectAllUnits: 'selectAllUnitButtons',
    InputCmd.MoveForward: 'press_tw_waypoint_button',
    InputCmd.MoveZigZag: 'press_tw_zigzag_button',
    InputCmd.Retreat: 'press_tw_retreat_button',
    InputCmd.UserFormation: 'press_tf_user_formation_button',
    InputCmd.HLineFormation: 'press_tf_hline_button',
    InputCmd.VLineFormation: 'press_tf_vline_button',
    InputCmd.QuadFormation: 'press_tf_quad_button',
    InputCmd.RemoveLastWaypoint: 'removeLastWaypoint',
    InputCmd.DeleteAllWaypoints: 'deleteAllWaypoints',
    InputCmd.CrewShowHide: 'press_people_inside_button',
}

# The gun kinds the weapon keys choose, with the HUD's weapon button of each.
_LIGHT, _FLAK, _HEAVY = 1, 2, 3
_GUN_KEYS = {
    InputCmd.NextLightGun: _LIGHT,
    InputCmd.NextFlakGun: _FLAK,
    InputCmd.NextHeavyGun: _HEAVY,
}

# The engine telegraph's notches, astern to ahead, by their speed names; a
# vessel starts stopped.
TELEGRAPH = ('FullBack', 'OneHalfBack', 'OneThirdsBack', 'Stop', 'OneThirdsForward', 'OneHalfForward',
             'TwoThirdsForward', 'FullForward')
STOP_NOTCH = TELEGRAPH.index('Stop')

# The HUD's modes.
_FIRST_PERSON, _BINOCULAR, _TACTICAL = 1, 2, 3
# The sight a vessel gives the binocular view when it is a submarine under
# by enough of her periscope depth.
_PERISCOPE = 2

player = None
targets = []
# The chosen gun kind and weapon, and the one the view or the fire key is on.
gunKind = _LIGHT
gunIndex = -1
firing = []
target = None
lastTorpedo = None
notch = STOP_NOTCH
# The periscope key's state: None, 'diving' (to periscope depth, the
# periscope goes up once there) or 'up'.
periscopeState = None


def say(text):
    print('input: ' + text, flush=True)


def setPlayerVessel(vessel):
    global player, gunIndex, target, lastTorpedo, notch, periscopeState
    player = vessel
    gunIndex = -1
    target = None
    lastTorpedo = None
    notch = STOP_NOTCH
    periscopeState = None
    del firing[:]


def takeVessel(vessel):
    # A network game hands the player his vessel, or takes it (None): his
    # keys steer it, the camera follows it and the tactical HUD shows it.
    setPlayerVessel(vessel)
    hud = _hud().getHud()
    if vessel is None:
        if hud is not None:
            hud.changeHud(0)
        return
    camera = _camera()
    if camera is not None:
        camera.setFreeLockOnPolicy(vessel)
    if hud is not None:
        hud.setupTacticContext(vessel)
        hud.changeHud(_TACTICAL)


def setTargets(vessels):
    targets[:] = [v for v in vessels if v is not None]


def noteTorpedo(torpedo):
    # The last torpedo away, for the view that follows it.
    global lastTorpedo
    lastTorpedo = torpedo


def _hud():
    import _hud
    return _hud


def _camera():
    import _camera
    return _camera.getCamera()


def _alive(vessel):
    try:
        return vessel is not None and not vessel.isDead()
    except Exception:
        return False


def weaponsOf(vessel):
    weapons = []
    if vessel is None:
        return weapons
    for component in vessel.getComponents():
        getWeapon = getattr(component, 'getWeapon', None)
        weapon = getWeapon() if getWeapon is not None else None
        if weapon is not None:
            weapons.append(weapon)
    return weapons


def _isKind(weapon, kind):
    if kind == _LIGHT:
        return weapon.isLightGun()
    if kind == _FLAK:
        return weapon.isFlakGun()
    return weapon.isHeavyGun()


def guns(kind):
    return [w for w in weaponsOf(player) if _isKind(w, kind)]


def chosenGuns():
    # The chosen gun, or every gun of the chosen kind before one is chosen.
    kinds = guns(gunKind)
    if 0 <= gunIndex < len(kinds):
        return [kinds[gunIndex]]
    return kinds


def chooseGun(kind):
    # The first press chooses the kind, each further press the next gun of
    # it; the bridge's first-person view moves to the gun chosen.
    global gunKind, gunIndex
    kinds = guns(kind)
    if not kinds:
        say('no gun of kind %d aboard' % kind)
        return
    gunIndex = (gunIndex + 1) % len(kinds) if kind == gunKind else 0
    gunKind = kind
    hudModule = _hud()
    hud = hudModule.getHud()
    if hud is not None:
        hud.toggleWeaponPanelButton(hudModule.WeaponType.values[kind])
        if hud.getHudType() == _FIRST_PERSON:
            hud.setupContext(kinds[gunIndex])
    say('gun %d of kind %d chosen' % (gunIndex, kind))


def fire(pressed):
    # Held down, the chosen guns fire at the target (or where they point).
    if not pressed:
        for weapon in firing:
            weapon.stopFire()
        del firing[:]
        return
    if not _alive(player):
        return
    for weapon in chosenGuns():
        if _alive(target):
            weapon.setTarget(target)
        weapon.startFire()
        firing.append(weapon)
    if firing:
        say('fire with %d gun(s)' % len(firing))


def telegraph(step):
    # One notch up or down the telegraph; in a network game the vessel's
    # copy asks the server, which steers it.
    global notch
    if not _alive(player):
        return
    from _naval import NavalSpeed
    notch = max(0, min(len(TELEGRAPH) - 1, notch + step))
    player.setSpeed(getattr(NavalSpeed, TELEGRAPH[notch]))
    say('telegraph at notch %d' % (notch - STOP_NOTCH))


def steer(value):
    if _alive(player):
        player.setRudders(value)


def launchTorpedo():
    # The first loaded tube fires, at the target when there is one.
    if not _alive(player):
        return
    for weapon in weaponsOf(player):
        if weapon.isTorpedoLauncher() and weapon.hasAmmo():
            if _alive(target):
                weapon.setTarget(target)
            weapon.makeShot()
            say('torpedo launched')
            return
    say('no loaded torpedo tube')


def reload():
    for weapon in chosenGuns():
        weapon.reloadAmmo()


def nextTarget():
    # The next enemy still afloat, in the mission's order; the guns aim at it.
    global target
    afloat = [v for v in targets if _alive(v) and v is not player]
    if not afloat:
        target = None
        return
    index = afloat.index(target) + 1 if target in afloat else 0
    target = afloat[index % len(afloat)]
    for weapon in weaponsOf(player):
        weapon.setPriorityTarget(target)
    say('target %s' % target.getName())


def toggleStation():
    # The bridge's first-person station and the tactical view in turn.
    hud = _hud().getHud()
    camera = _camera()
    if hud is None or not _alive(player):
        return
    if hud.getHudType() == _TACTICAL:
        hud.setupContext(player)
        if camera is not None:
            camera.setFreeLookFromPolicy(player)
        say('first-person station')
    else:
        if hud.isBinocular():
            hud.disableBinocular()
        hud.setupTacticContext(player)
        hud.changeHud(_TACTICAL)
        if camera is not None:
            camera.setFreeLockOnPolicy(player)
        say('tactical view')


def toggleBinoculars():
    hud = _hud().getHud()
    if hud is None:
        return
    if hud.isBinocular():
        hud.disableBinocular()
        say('binoculars down')
    elif _alive(player):
        hud.enableBinocular(player)
        say('binoculars up')


def periscope():
    # Surfaced, the submarine dives to periscope depth and the periscope
    # goes up once she is there; pressed again, it comes down and she
    # surfaces.
    global periscopeState
    if not _alive(player) or not hasattr(player, 'emersion'):
        say('no periscope aboard')
        return
    if periscopeState is None:
        periscopeState = 'diving'
        player.diving()
        say('diving to periscope depth')
        return
    periscopeState = None
    hud = _hud().getHud()
    if hud is not None and hud.isBinocular():
        hud.disableBinocular()
    player.emersion()
    say('periscope down, surfacing')


def raisePeriscope(hud):
    global periscopeState
    if periscopeState != 'diving' or not _alive(player) or player.getNavalBinocularType() != _PERISCOPE:
        return
    periscopeState = 'up'
    if hud.isBinocular():
        hud.disableBinocular()
    hud.enableBinocular(player)
    say('periscope up')


def think():
    # Every frame: the periscope up once the boat is deep enough, and the
    # HUD's panels given this frame's values (the first-person HUD's
    # compass, weapon panels, minimap and messages, the tactical bar).
    # A copy without the in-game screens has no HUD to give values to.
    getHud = getattr(_hud(), 'getHud', None)
    hud = getHud() if getHud is not None else None
    if hud is None:
        return
    raisePeriscope(hud)
    hud.update()


def view(cmd):
    camera = _camera()
    if camera is None:
        return
    if cmd == InputCmd.ThisActor:
        if _alive(player):
            camera.setFreeLockOnPolicy(player)
            say('view on the own boat')
    elif cmd == InputCmd.NextActor:
        _hud().focusNextUnit()
        say('view on the next unit')
    elif cmd == InputCmd.NextTorpedo:
        if _alive(lastTorpedo):
            camera.setFreeLockOnPolicy(lastTorpedo)
            say('view on the torpedo')
    elif cmd == InputCmd.FreeLook:
        camera.setFreeLookPolicy()
        say('free camera')


_VIEW_KEYS = (InputCmd.ThisActor, InputCmd.NextActor, InputCmd.NextTorpedo, InputCmd.FreeLook)


def processInput(cmd, val, delta):
    # The engine asks for the next unit itself when the object the camera
    # followed is gone.
    if cmd == InputCmd.NextActor and delta == 0 and val > 0:
        view(cmd)
        return
    if cmd == InputCmd.Fire:
        if delta != 0:
            fire(delta > 0)
        return
    if cmd == InputCmd.Turning:
        steer(val)
        return
    if delta <= 0:
        return
    if cmd == InputCmd.Cabin:
        cabinOfVesselInView()
        return
    action = _WINDOW_KEYS.get(cmd)
    if action is not None:
        hud = _hud().getHud()
        if hud is not None:
            getattr(hud, action)()
        return
    order = _GROUP_ORDERS.get(cmd)
    if order is not None:
        getattr(_hud(), order)()
        return
    if cmd == InputCmd.UpMovingSlider:
        telegraph(1)
    elif cmd == InputCmd.DownMovingSlider:
        telegraph(-1)
    elif cmd == InputCmd.LaunchTorpedo:
        launchTorpedo()
    elif cmd in _GUN_KEYS:
        chooseGun(_GUN_KEYS[cmd])
    elif cmd == InputCmd.Reload:
        reload()
    elif cmd == InputCmd.DirectPrimaryTarget:
        nextTarget()
    elif cmd == InputCmd.SwitchTacticMode:
        toggleStation()
    elif cmd == InputCmd.Zoom:
        toggleBinoculars()
    elif cmd == InputCmd.DivingEmersion:
        periscope()
    elif cmd in _VIEW_KEYS:
        view(cmd)
