#pragma once
// Heights around the eye that the policies keep to: the water surface (flat
// at 0 without a water object), the land and the sea floor of the current
// environment, and the water band the camera jumps across.

float PolicyWaterHeight(float x, float z);
float PolicyLandHeight(float x, float z);
float PolicySeaFloorHeight();
// max(the environment's water clearance, 1).
float PolicyWaterBand();
