# Network test mission: a strait between a rock and an iceberg, fought over
# by every player for himself. The game mode loads the environment and
# brings the vessels; this script builds only the scene that every joining
# client rebuilds from the server's record.
import _common
import _environment

if _common.getRoot() is not None:
    rock = _environment.createIsland('Rock.xml')
    if rock:
        rock.setPosition(_common.float3(0, 0, 1500))
    ice = _environment.createIceberg('Iceberg.xml')
    if ice:
        ice.setPosition(_common.float3(-600, 0, -900))
