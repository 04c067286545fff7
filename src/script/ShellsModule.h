#pragma once

// "_shells": "createDriftMine", which lays a drift mine of an ammunition type
// at a place (the further numbers optional), and the class "DriftMine".
void RegisterShellsModule();
