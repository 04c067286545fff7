#pragma once

// The mission's statistics and end for scripts: the tasks, the ideal values,
// the end and the restart of the current mission, and the briefing map,
// added to "_map" through the module registry at start-up.
void RegisterMissionStatsScript();
