#pragma once

// Automatic mode: the first mission was named by the -automission switch or
// start.ini's auto_mission key and plays itself (missions run their automatic
// pilot) until the player reaches the menu. Main thread only.
bool IsAutomaticMode() noexcept;
void SetAutomaticMode(bool bOn) noexcept;
