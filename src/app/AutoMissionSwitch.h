#pragma once
#include <string>
#include <vector>

// Our own start switch, -automission:<mission> (or /automission, any case):
// the mission played at once with its automatic pilot, a name below the
// missions folder such as "training/torpedo_run". The framework's switches
// pass over it. Returns false with a message naming the switch when its value
// is not such a name; an absent switch leaves the mission empty. The last
// one given counts.
bool ReadAutoMissionSwitch(const std::vector<std::string>& args, std::string& mission, std::string& error);
