#pragma once

// "_trigger": chronometer and distance triggers for mission scripts, owned by
// the scene root that was current when the script made them.
void RegisterTriggerModule();

// How many triggers scripts hold state for (the life their script objects
// share, their script signals); a destroyed trigger's state goes with it.
size_t TriggerScriptStateCount();
