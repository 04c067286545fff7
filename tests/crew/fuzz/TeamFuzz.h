#pragma once
// What every team fuzz target does with arbitrary text: read it as the team,
// ask the questions every team answers, write it back and read that again.
#include "core/Logger.h"
#include "crew/CTeam.h"
#include "crew/CTeamSlot.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace teamfuzz {

inline void ExerciseSlots(CTeam& team)
{
    (void)team.FindVacantSlot(-1e30f);
    (void)team.FindReleasableSlot(1e30f);
    for (uint32_t i = 0; i <= team.GetSlotCount(); ++i)
        if (CTeamSlot* pSlot = team.GetTeamSlot(i)) {
            (void)pSlot->GetDescription();
            (void)pSlot->IsBusy(int32_t(i));
            pSlot->SelectPriority(i);
            pSlot->BindMesh(nullptr);
            pSlot->Update();
        }
}

// Exercise(Team&) asks the team's own questions.
template <class Team, class Exercise>
int RoundTrip(const uint8_t* data, size_t size, Exercise exercise)
{
    static const bool s_bQuiet = [] {
        Logger::Instance().SetThreshold(5);
        return true;
    }();
    (void)s_bQuiet;
    const std::string text(reinterpret_cast<const char*>(data), size);
    Team first(nullptr);
    first.LoadFromString(text.c_str());
    exercise(first);
    ExerciseSlots(first);
    const StringA sSaved = first.SaveToString();
    Team second(nullptr);
    second.LoadFromString(sSaved.c_str());
    exercise(second);
    ExerciseSlots(second);
    return 0;
}

} // namespace teamfuzz
