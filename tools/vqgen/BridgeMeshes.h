#pragma once
#include <string>

// The torpedo boat's bridge: the wheelhouse in two levels of detail (the
// high one with its animated instruments and the "ln_Camera" eye) and the
// radar antenna that turns and lowers.
bool SaveBridgeMeshes(const std::string& folder);
