# Scene-side script helpers shared by every mission.

# What missions keep of the world (lists of targets, markers on the map) is
# refreshed by the functions they register here. The engine calls
# populateWorldObjects() each time a launcher puts a new object into the
# world (a torpedo, an air bomb), so the lists take it in.
_worldObjectRefreshers = []


def addWorldObjectsRefresher(refresher):
    if refresher not in _worldObjectRefreshers:
        _worldObjectRefreshers.append(refresher)


def removeWorldObjectsRefresher(refresher):
    if refresher in _worldObjectRefreshers:
        _worldObjectRefreshers.remove(refresher)


def populateWorldObjects():
    for refresher in list(_worldObjectRefreshers):
        refresher()
