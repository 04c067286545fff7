#pragma once
#include <string>

// Writes video.dds into the GUI folder (its path ends with a slash).
bool WriteVideoTexture(const std::string& folder);
