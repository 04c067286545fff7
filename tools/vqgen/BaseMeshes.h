#pragma once
#include <string>

// The shore base on the rock: its main body (a bunker and a gun pit), the
// decor (a chimney whose top carries the smoke) and the locations mesh
// whose "ln_" nodes place the damageable parts and the buildings, in
// "ENVIRONMENTS/ISLANDS/Rock", with the concrete texture. False (said)
// when a file cannot be written.
bool SaveBaseMeshes(const std::string& folder);
