#pragma once

// The sea's height under a point as the running physics step sees it: the
// step's published copy of the waves, so a handler on the physics task never
// reads the live sea the main thread changes. 0 (the calm level) without a sea.
float NavalWaterHeightInStep(float x, float z);
