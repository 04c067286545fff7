#pragma once

namespace Net {

// The network game's calls in "_common": setNetName (the own name to use),
// setNetNaval (the own next vessel type), setNetRespawnPoints (a list of
// (x, z) pairs) and isNetSingle (true outside a network game). The calls
// act on the program's network system; without a game they do nothing.
void RegisterCommonNetBindings();

} // namespace Net
