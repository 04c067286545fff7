// Arbitrary text as a gun team's record: the posts are read, asked every
// question a weapon asks, written back and read again; ASan and UBSan catch
// what goes wrong.
#include "core/Logger.h"
#include "crew/CMachineGunTeam.h"
#include "crew/CMachineGunner.h"
#include "crew/CTeamSlot.h"

#include <cstdint>
#include <string>

namespace {

void Exercise(CMachineGunTeam& team)
{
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
    (void)team.FindVacantSlot(-1e30f);
    (void)team.FindReleasableSlot(1e30f);
    for (uint32_t i = 0; i <= team.GetSlotCount(); ++i)
        if (CTeamSlot* pSlot = team.GetTeamSlot(i)) {
            (void)pSlot->GetDescription();
            pSlot->SelectPriority(i);
            pSlot->BindMesh(nullptr);
            pSlot->Update();
        }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool s_bQuiet = [] {
        Logger::Instance().SetThreshold(5);
        return true;
    }();
    (void)s_bQuiet;
    const std::string text(reinterpret_cast<const char*>(data), size);
    CMachineGunTeam first(nullptr);
    first.LoadFromString(text.c_str());
    Exercise(first);
    const StringA sSaved = first.SaveToString();
    CMachineGunTeam second(nullptr);
    second.LoadFromString(sSaved.c_str());
    Exercise(second);
    return 0;
}
