// The selection mark under a unit on the projected-grid sea: drawn as the
// orders' lines are, the ship-mark texture in the item's colour.
// VDADD(0, TEX2)
#include "WaypointPath.fx"
