# A network respawn screen page that gives every member of its record a widget of the
# member's own class, each made by the creation function scripts use.
import _hud
from _hud import *

page = _hud.getNetRespawnWidgets()
page.root = createGC()
page.playerNameRoot = createGC()
page.playerNameLbl = createLbl()
page.playerNameEB = createEdit()
page.sideContRoot = createGC()
page.sideContLbl = createLbl()
page.sideDrop = createDrop()
page.mainCont = createGC()
page.accNavals = createTable()
page.navalDesc = createTable()
page.players = createTable()
page.cancelBt = createButton()
page.mainMenuBt = createButton()
page.selectBt = createButton()
page.exitToMainMenuCont = createGC()
page.etmOKBt = createButton()
page.etmCancelBt = createButton()
