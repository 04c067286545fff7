#pragma once

// The last part of "_common": the dictionaries' lookups and "VoiceInfo", the
// input and start-up flags, the processor count, the window's aspect, and
// the network game functions as they answer outside a network game (the
// network library replaces them through the module registry). "getMissionManager"
// answers None until the game client registers the mission manager.
void RegisterCommonScene();
