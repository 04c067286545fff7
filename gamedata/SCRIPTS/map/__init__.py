# The tactical map's script side: the objects missions keep on the map,
# which they add again after every clear of its dynamic objects. A mission
# load empties the list.
__objects = []
