#pragma once

// "_save": the saved-variable and saved-game calls of older mission scripts.
// They are accepted and do nothing; "loadVar" answers None.
void RegisterSaveModule();
