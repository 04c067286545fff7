#pragma once

// The mission manager for scripts: "MissionManager" with its signal
// "signalReleaseCurrentMission", and "getMissionManager", added to "_common"
// through the module registry at start-up.
void RegisterMissionManagerScript();

// Wires the missions to the script bridge: each mission keeps the classes of
// the objects released while it runs, and the script connections to
// process-wide signals end with it. Once; StartPython calls it.
void ConnectMissionScriptServices();
