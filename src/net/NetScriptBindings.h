#pragma once

namespace Net {

// The network game's calls in "_common": setNetName (the own name to use),
// setNetNaval (the own next vessel type), setNetRespawnPoints (a list of
// (x, z) pairs), isNetSingle (true outside a network game), the
// self-destruction bar (netStartDeathPBar, netStopDeathPBar) and the
// statistics table (netShowStat, netHideStat). The calls
// act on the program's network system; without a game they do nothing.
void RegisterCommonNetBindings();

} // namespace Net
