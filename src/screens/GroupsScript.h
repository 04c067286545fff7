#pragma once

// The "_hud" functions through which mission scripts reach the player's
// units: which vessels get buttons, the groups panel, selection and focus.
void RegisterGroupsScript();
