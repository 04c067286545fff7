#pragma once

// The own body of "_interactive" as far as the engine has it: "loadPointLists"
// and the collision-group enumerations "CollisionGroup" and "CGFlags".
void RegisterInteractiveModule();
