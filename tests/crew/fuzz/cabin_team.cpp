// Arbitrary text as a cabin's helm team: the helmsmen are read, handed
// throttle and wheel values, asked whether they are ready, written back and
// read again; ASan and UBSan catch what goes wrong.
#include "TeamFuzz.h"
#include "crew/CCabinTeam.h"
#include "crew/CCabiner.h"

#include <limits>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return teamfuzz::RoundTrip<CCabinTeam>(data, size, [](CCabinTeam& team) {
        for (float fValue : {0.0f, 0.75f, -1.0f, std::numeric_limits<float>::quiet_NaN(), 1e30f}) {
            team.SetThrottle(fValue);
            team.SetRule(fValue);
            (void)team.AreThrottleSlotsReady();
            (void)team.AreRuleSlotsReady();
            team.SetFirstPersonValue(fValue);
        }
        team.SetActive(true, 0);
        team.SetActive(false, team.GetSlotCount());
        team.Hide(0.0f, 1.0f);
        team.Unhide();
    });
}
