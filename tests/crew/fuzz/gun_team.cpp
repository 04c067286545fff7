// Arbitrary text as a gun team's record: the posts are read, asked every
// question a weapon asks, written back and read again; ASan and UBSan catch
// what goes wrong.
#include "TeamFuzz.h"
#include "crew/CMachineGunTeam.h"
#include "crew/CMachineGunner.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return teamfuzz::RoundTrip<CMachineGunTeam>(data, size, [](CMachineGunTeam& team) {
        for (int32_t n = -1; n < 34; ++n) {
            (void)team.AreDeviceSlotsReady(0, n);
            (void)team.AreClipSlotsReady(n);
            (void)team.IsClipServed(n);
            team.OnTriggerPulled(n, 0.0f, 1.0f);
            team.OnClipReload(n, 0.0f, 1.0f);
        }
        (void)team.IsTurnReady(0);
        (void)team.IsRaiseReady(0);
        team.SetTraverse(0.5f);
        team.SetElevation(0.25f);
    });
}
