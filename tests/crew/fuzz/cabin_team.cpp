// Arbitrary text as a cabin's helm team: the helmsmen are read, handed
// throttle and wheel values, asked whether they are ready, written back and
// read again; ASan and UBSan catch what goes wrong.
#include "core/Logger.h"
#include "crew/CCabinTeam.h"
#include "crew/CCabiner.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

namespace {

void Exercise(CCabinTeam& team)
{
    for (float fValue : {0.0f, 0.75f, -1.0f, std::numeric_limits<float>::quiet_NaN(), 1e30f}) {
        team.SetThrottle(fValue);
        team.SetRule(fValue);
        (void)team.AreThrottleSlotsReady();
        (void)team.AreRuleSlotsReady();
        team.SetFirstPersonValue(fValue);
    }
    team.SetActive(true, 0);
    team.SetActive(false, team.GetSlotCount());
    (void)team.FindVacantSlot(-1e30f);
    (void)team.FindReleasableSlot(1e30f);
    team.Hide(0.0f, 1.0f);
    team.Unhide();
    for (uint32_t i = 0; i <= team.GetSlotCount(); ++i)
        if (CTeamSlot* pSlot = team.GetTeamSlot(i)) {
            (void)pSlot->GetDescription();
            (void)pSlot->IsBusy(int32_t(i));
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
    CCabinTeam first(nullptr);
    first.LoadFromString(text.c_str());
    Exercise(first);
    const StringA sSaved = first.SaveToString();
    CCabinTeam second(nullptr);
    second.LoadFromString(sSaved.c_str());
    Exercise(second);
    return 0;
}
