#pragma once

// The own body of "_interactive": "loadPointLists", the world object classes
// "AbstractObject" and "InteractiveObject", and the enumerations
// "CollisionGroup", "CGFlags", "RelationType" and "ObjectType".
void RegisterInteractiveModule();
