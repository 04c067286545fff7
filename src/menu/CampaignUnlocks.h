#pragma once
#include "core/StringA.h"

#include <functional>
#include <vector>

class CampainsDesc;

namespace Gui {

// Whether a mission, given by its statistics key, counts as completed.
using MissionCompleted = std::function<bool(const StringA& sKey)>;

// Which episodes of a campaign are open. The first two always are; a later
// one opens once at least min(4, missions of the previous episode's last
// side) missions of the previous episode are completed, counted over all its
// sides. The seventh follows its own rule: it opens when the missions
// completed in episodes 1 to 5 outnumber the missions of episodes 1 to 4.
// The first episode's missions never count.
std::vector<bool> EpisodeUnlocks(const CampainsDesc& campaign, const MissionCompleted& completed);

// Which of a side's missions may be played, in order: every one up to and
// including the first that is not completed. With bAllOpen every one.
class MissionLockChain {
public:
    explicit MissionLockChain(bool bAllOpen) : allOpen(bAllOpen) {}
    // The next mission's state; its completion closes the chain after it.
    bool next(bool bCompleted);

private:
    bool allOpen;
    bool available = true;
};

} // namespace Gui
