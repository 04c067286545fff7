# The network menu's page: the server list and the hosting page under two
# tabs, with the filter, favourite, password and error boxes above them.
# Every member of the record gets its widget; the engine wires the rest.
import _hud
from _hud import *
from _common import float2

try:
    from _common import getTranslated
except ImportError:
    def getTranslated(key):
        return key

page = _hud.getNetMenuWidgets()

CELL = 'NewMenu.LabelMidWhite'


def label(text, style=CELL):
    """A label of the dictionary's text for the key (the key itself when
    the dictionary has none)."""
    widget = createLbl()
    widget.setStyle(style)
    widget.setText(getTranslated(text))
    widget.switchPickable(False)
    return widget


def button(parent, text, x, y, w=14.0, h=4.0):
    widget = createButton()
    widget.setSizeRequest(w, h)
    widget.setChild(label(text))
    parent.addChild(widget, float2(x, y), 1.0, False)
    return widget


def toggle(parent, text, x, y, w=14.0, h=4.0):
    widget = createTButton()
    widget.setSizeRequest(w, h)
    widget.setChild(label(text))
    parent.addChild(widget, float2(x, y), 1.0, False)
    return widget


def container(parent, x, y, w, h):
    widget = createGC()
    widget.setSizeRequest(w, h)
    if parent is not None:
        parent.addChild(widget, float2(x, y), 1.0, False)
    return widget


def listBox(parent, x, y, w, h):
    widget = createLBox2()
    widget.setSizeRequest(w, h)
    parent.addChild(widget, float2(x, y), 1.0, False)
    return widget


def edit(parent, x, y, w=30.0, h=4.0):
    widget = createEdit()
    widget.setSizeRequest(w, h)
    parent.addChild(widget, float2(x, y), 1.0, False)
    return widget


def image(parent, x, y, w, h):
    widget = createImg()
    widget.setSizeRequest(w, h)
    parent.addChild(widget, float2(x, y), 1.0, False)
    return widget


BOX_BACKGROUND = 'NewMenu.ListControl.Entry.BgImage'


def box(parent, title, w, h):
    """A hidden dialog box in the middle of the page, on a background of its
    own so that the page does not show through it."""
    widget = container(parent, (100.0 - w) / 2.0, (100.0 - h) / 2.0, w, h)
    back = createImg()
    back.setBitmap(BOX_BACKGROUND)
    back.setSizeRequest(w, h)
    back.switchPickable(False)
    widget.addChild(back, float2(0.0, 0.0), 0.0, False)
    widget.addChild(label(title), float2(2.0, 1.0), 1.0, False)
    widget.hide()
    return widget


root = container(None, 0.0, 0.0, 100.0, 100.0)
page.root = root

tabs = createTab()
tabs.setSizeRequest(96.0, 80.0)
tabs.setTabCount(2)
tabs.setTabLabel(0, getTranslated('CREATE GAME'))
tabs.setTabLabel(1, getTranslated('SERVER LIST'))
root.addChild(tabs, float2(2.0, 2.0), 1.0, False)
page.mainTab = tabs
host = tabs.getTabBody(0)
servers = tabs.getTabBody(1)

# The hosting page.
host.addChild(label('SERVER NAME'), float2(2.0, 2.0), 1.0, False)
page.scSoName = edit(host, 20.0, 2.0, 24.0)
host.addChild(label('PASSWORD'), float2(2.0, 7.0), 1.0, False)
page.scSoPass = edit(host, 20.0, 7.0, 24.0)
host.addChild(label('GAME MODE'), float2(2.0, 12.0), 1.0, False)
page.scSoGameModeType = createDrop()
page.scSoGameModeType.setSizeRequest(24.0, 4.0)
host.addChild(page.scSoGameModeType, float2(20.0, 12.0), 1.0, False)
# The entry's position is the game mode: all against all, two sides, and
# players against bots.
page.scSoGameModeType.pushEntries(3)
for entry, text in enumerate(('DEATHMATCH', 'TEAM DEATHMATCH', 'PLAYERS VS BOTS')):
    page.scSoGameModeType.getEntryCont(entry).addChild(label(text), float2(0.0, 0.0), 1.0, False)

rules = (('scGrRespawnTime', 'RESPAWN TIME'), ('scGrMaxRespawns', 'MAX DEATHS'),
         ('scGrMaxPlayers', 'MAX PLAYERS'), ('scGrMaxScore', 'MAX FRAGS'),
         ('scGrTimeLimit', 'MAP TIME'), ('scGrMaxPing', 'BOTS'))
for row, (member, text) in enumerate(rules):
    host.addChild(label(text), float2(2.0, 18.0 + 5.0 * row), 1.0, False)
    setattr(page, member, edit(host, 20.0, 18.0 + 5.0 * row, 10.0))
page.scDoInfinityAmmo = toggle(host, 'INFINITY AMMO', 2.0, 50.0, 20.0)
page.scDoInfinityTorpedos = toggle(host, 'INFINITY TORPEDOS', 2.0, 55.0, 20.0)
page.scDoRealisticTorpedos = toggle(host, 'REALISTIC TORPEDOS', 2.0, 60.0, 20.0)

page.scMiImg = image(host, 48.0, 2.0, 22.0, 16.0)
page.scMiWin = listBox(host, 72.0, 2.0, 22.0, 16.0)
page.scMsLeftListBox = listBox(host, 48.0, 20.0, 20.0, 20.0)
page.scMsRightListBox = listBox(host, 74.0, 20.0, 20.0, 20.0)
page.scMsToRight = button(host, '>', 68.5, 22.0, 5.0)
page.scMsToLeft = button(host, '<', 68.5, 27.0, 5.0)
page.scMsAllToRight = button(host, '>>', 68.5, 32.0, 5.0)
page.scMsAllToLeft = button(host, '<<', 68.5, 37.0, 5.0)
host.addChild(label('ENVIRONMENT'), float2(48.0, 43.0), 1.0, False)
page.scMsEnvironment = createDrop()
page.scMsEnvironment.setSizeRequest(24.0, 4.0)
host.addChild(page.scMsEnvironment, float2(66.0, 43.0), 1.0, False)
host.addChild(label('PORT'), float2(48.0, 48.0), 1.0, False)
page.scGrPort = edit(host, 66.0, 48.0, 10.0)

# The ship choice, a box over the hosting page.
ships = box(root, 'SHIPS', 50.0, 34.0)
page.scNsCont = ships
page.scNsLeftLC = listBox(ships, 2.0, 5.0, 18.0, 24.0)
page.scNsRightHeaderTopImg = image(ships, 28.0, 5.0, 20.0, 2.0)
page.scNsRightLC = listBox(ships, 28.0, 7.0, 20.0, 10.0)
page.scNsRightHeaderBottomImg = image(ships, 28.0, 17.0, 20.0, 2.0)
page.scNsRightBottomLC = listBox(ships, 28.0, 19.0, 20.0, 10.0)
page.scNsToRight = button(ships, '>', 21.5, 6.0, 5.0)
page.scNsToLeft = button(ships, '<', 21.5, 11.0, 5.0)
page.scNsAllToRight = button(ships, '>>', 21.5, 16.0, 5.0)
page.scNsAllToLeft = button(ships, '<<', 21.5, 21.0, 5.0)
page.scNsCloseButton = button(ships, 'OK', 21.5, 26.0, 5.0)
page.scNsAddedLbl = label('0/12')
ships.addChild(page.scNsAddedLbl, float2(2.0, 30.0), 1.0, False)
page.scNsCloseButton.signalClick.connect(ships.hide)
button(host, 'SHIPS', 48.0, 50.0).signalClick.connect(ships.show)

tape = container(host, 0.0, 70.0, 46.0, 6.0)
page.scTape = tape
page.scMainMenuBt = button(tape, 'MAIN MENU', 0.0, 1.0)
page.scDefaultBt = button(tape, 'DEFAULT', 15.0, 1.0)
page.scCreateBt = button(tape, 'CREATE', 30.0, 1.0)

# The server list.
table = createTable()
table.setSizeRequest(60.0, 40.0)
table.initColumns([0.5, 0.15, 0.2, 0.15])
servers.addChild(table, float2(2.0, 2.0), 1.0, False)
page.slTableCont = table
page.slMiImg = image(servers, 64.0, 2.0, 30.0, 18.0)
page.slMiWin = listBox(servers, 64.0, 22.0, 30.0, 20.0)
page.slSiLeftCont = container(servers, 2.0, 44.0, 40.0, 24.0)
page.slSiRightCont = container(servers, 44.0, 44.0, 40.0, 24.0)

tape = container(servers, 0.0, 70.0, 94.0, 6.0)
page.slTape = tape
page.slMainMenuBt = button(tape, 'MAIN MENU', 0.0, 1.0)
page.slFavoritesBt = button(tape, 'FAVORITES', 16.0, 1.0)
page.slFilterBt = button(tape, 'FILTER', 32.0, 1.0)
page.slRefreshBt = button(tape, 'REFRESH', 48.0, 1.0)
page.slConnectBt = button(tape, 'CONNECT', 64.0, 1.0)

# The filter box: the local network or the favourites.
filters = box(root, 'FILTER', 40.0, 30.0)
page.ftCont = filters
page.ftLAN = toggle(filters, 'LAN', 2.0, 6.0, 16.0)
page.ftFavorites = toggle(filters, 'FAVORITES', 20.0, 6.0, 16.0)
page.ftFull = toggle(filters, 'FULL', 2.0, 12.0, 16.0)
page.ftPassProtected = toggle(filters, 'PASSWORD', 20.0, 12.0, 16.0)
page.ftCloseBt = button(filters, 'OK', 13.0, 22.0)


def onLan():
    page.ftFavorites.setDown(not page.ftLAN.isDown())


def onFavorites():
    page.ftLAN.setDown(not page.ftFavorites.isDown())


page.ftLAN.signalClick.connect(onLan)
page.ftFavorites.signalClick.connect(onFavorites)
page.slFilterBt.signalClick.connect(filters.show)

# The add-favourite box.
favorites = box(root, 'ADD FAVORITE', 40.0, 20.0)
page.favCont = favorites
page.favEdit = edit(favorites, 2.0, 6.0, 36.0)
page.favAddBt = button(favorites, 'ADD', 4.0, 13.0)
page.favCancelBt = button(favorites, 'CANCEL', 22.0, 13.0)
page.favAddBt.signalClick.connect(favorites.hide)
page.favCancelBt.signalClick.connect(favorites.hide)
page.slFavoritesBt.signalClick.connect(favorites.show)

# The password box.
password = box(root, 'PASSWORD', 40.0, 20.0)
page.pibCont = password
page.pibEdit = edit(password, 2.0, 6.0, 36.0)
page.pibOkBt = button(password, 'OK', 4.0, 13.0)
page.pibCancelBt = button(password, 'CANCEL', 22.0, 13.0)
page.pibOkBt.signalClick.connect(password.hide)
page.pibCancelBt.signalClick.connect(password.hide)

# The error box.
errors = box(root, '', 50.0, 16.0)
page.errBCont = errors
page.errBLbl = label('')
errors.addChild(page.errBLbl, float2(2.0, 4.0), 1.0, False)
page.errBBt = button(errors, 'OK', 18.0, 10.0)
page.errBBt.signalClick.connect(errors.hide)
