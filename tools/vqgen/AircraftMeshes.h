#pragma once
#include <string>

// The seaplane's parts: the fuselage on its floats with the locators where
// the wings, the tail and the propeller sit, the wings, the tail and the
// propeller, and their plated skin.
bool SaveAircraftMeshes(const std::string& folder);
