#pragma once

// Adds the debriefing's methods to the scripts' "Hud" class of the current
// module: the report, the statistics table and their window's state.
void RegisterDebriefingScript();

// The module's own "showStat" and "hideStat", the Hud's two without it.
void RegisterStatisticsFunctions();
