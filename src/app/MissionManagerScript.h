#pragma once

// The mission manager for scripts: "MissionManager" with its signal
// "signalReleaseCurrentMission", and "getMissionManager", added to "_common"
// through the module registry at start-up.
void RegisterMissionManagerScript();
