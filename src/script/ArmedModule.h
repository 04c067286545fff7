#pragma once
#include "script/EnvironmentModule.h"

// "_armed": the composite object and its components and sockets, the armed
// object with its stocks, weapons and crew, and the shore base with its
// meshes. Its body also lets "_environment" build shore bases.
void RegisterArmedModule();

// Shore bases as scripts create them: a new base loaded from its document
// and placed in the current scene, and its script object of the class "Base".
EnvironmentObjectCreator BaseObjectCreator();
