# The network respawn screen's page: the player's name, the side (shown in
# team games), the vessel types with the chosen one's description, the
# players' table, and the buttons to respawn, go back or leave the game.
# Every member of the record gets its widget; the engine wires the rest.
import _hud
from _hud import *
from _common import float2

try:
    from _common import getTranslated
except ImportError:
    def getTranslated(key):
        return key

page = _hud.getNetRespawnWidgets()

CELL = 'NewMenu.LabelMidWhite'
ROW = 3.0


def label(text, style=CELL):
    widget = createLbl()
    widget.setStyle(style)
    widget.setText(getTranslated(text))
    widget.switchPickable(False)
    return widget


def container(parent, x, y, w, h):
    widget = createGC()
    widget.setSizeRequest(w, h)
    if parent is not None:
        parent.addChild(widget, float2(x, y), 1.0, False)
    return widget


def button(parent, text, x, y, w=16.0, h=4.0):
    widget = createButton()
    widget.setSizeRequest(w, h)
    widget.setChild(label(text))
    parent.addChild(widget, float2(x, y), 1.0, False)
    return widget


def table(parent, x, y, w, h, columns, titles=()):
    widget = createTable()
    widget.setSizeRequest(w, h)
    widget.initColumns(columns)
    widget.setDefaultEntryHeight(ROW)
    for column, title in enumerate(titles):
        widget.setColLabel(column, getTranslated(title))
    parent.addChild(widget, float2(x, y), 1.0, False)
    return widget


root = container(None, 0.0, 0.0, 100.0, 100.0)
page.root = root

# The name under which to play.
nameRoot = container(root, 4.0, 4.0, 44.0, 6.0)
page.playerNameRoot = nameRoot
page.playerNameLbl = label('PLAYER NAME')
nameRoot.addChild(page.playerNameLbl, float2(0.0, 1.0), 1.0, False)
page.playerNameEB = createEdit()
page.playerNameEB.setSizeRequest(26.0, 4.0)
nameRoot.addChild(page.playerNameEB, float2(17.0, 1.0), 1.0, False)

# The side, in team games only; the first entry is the first side.
sideRoot = container(root, 52.0, 4.0, 44.0, 6.0)
page.sideContRoot = sideRoot
page.sideContLbl = label('SIDE')
sideRoot.addChild(page.sideContLbl, float2(0.0, 1.0), 1.0, False)
page.sideDrop = createDrop()
page.sideDrop.setSizeRequest(26.0, 4.0)
sideRoot.addChild(page.sideDrop, float2(17.0, 1.0), 1.0, False)
page.sideDrop.pushEntries(2)
for entry, text in enumerate(('BLUE TEAM', 'RED TEAM')):
    page.sideDrop.getEntryCont(entry).addChild(label(text), float2(0.0, 0.0), 1.0, False)
page.sideDrop.selEntry(0)

# The vessel types, the chosen one's description and the players.
main = container(root, 4.0, 12.0, 92.0, 66.0)
page.mainCont = main
page.accNavals = table(main, 0.0, 0.0, 30.0, 40.0, [1.0], ('SHIPS',))
page.navalDesc = table(main, 32.0, 0.0, 60.0, 40.0, [1.0], ('DESCRIPTION',))
page.players = table(main, 0.0, 42.0, 92.0, 24.0, [0.55, 0.15, 0.15, 0.15],
                     ('PLAYER', 'FRAGS', 'DEATHS', 'PING'))

# The buttons.
page.cancelBt = button(root, 'CANCEL', 4.0, 82.0)
page.mainMenuBt = button(root, 'MAIN MENU', 42.0, 82.0)
page.selectBt = button(root, 'RESPAWN', 80.0, 82.0)

# Leaving the game asks first.
leave = container(root, 30.0, 40.0, 40.0, 16.0)
page.exitToMainMenuCont = leave
leave.addChild(label('LEAVE THE GAME?'), float2(2.0, 2.0), 1.0, False)
page.etmOKBt = button(leave, 'YES', 3.0, 9.0)
page.etmCancelBt = button(leave, 'NO', 21.0, 9.0)
leave.hide()
page.mainMenuBt.signalClick.connect(leave.show)
page.etmOKBt.signalClick.connect(leave.hide)
page.etmCancelBt.signalClick.connect(leave.hide)
