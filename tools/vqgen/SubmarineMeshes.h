#pragma once
#include <string>

// The submarine's hull, with the locators of its parts and the numbered
// bubble locators along its keel, and the blade of its diving planes, with
// their textures.
bool SaveSubmarineMeshes(const std::string& folder);
