#pragma once
#include <string>

// The people's shared meshes below HUMANS/Meshes: the body (heads, skins,
// palms, caps and a corpse as levels; walk and death animations; the face's
// blend-shape keys), the low-poly body and the first-person mesh. False
// (said) when one cannot be written.
bool SaveHumanMeshes(const std::string& folder);
