#pragma once
#include "core/RefClass.h"
#include "core/StringA.h"
#include "edax/EdaxStruct.h"

#include <cstdint>

// One task of a mission: its label, kind, points and completion time.
class CMissionTaskStats : public EdaxStruct, public RefClass<0> {
public:
    // Reference counting, not the state tree's deleting release.
    using RefClass<0>::Release;

    void Transfer(EdaxArchive& ar) override;

    bool IsPrimary() const noexcept { return isPrimaryTask != 0; }
    bool IsCompleted() const noexcept { return taskCompletionTime > 0.0f; }

    StringA missionTaskLabel;
    int isPrimaryTask = 0;
    uint32_t taskPoints = 0;
    // Seconds of game time from the mission's start; 0 while not completed.
    float taskCompletionTime = 0.0f;
};
