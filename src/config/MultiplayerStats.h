/*
 * Holds two counters, zero by default, saved as part of a profile.
 */
#pragma once
#include "edax/EdaxStruct.h"

// The player's network-game totals.
class MultiplayerStats : public EdaxStruct {
public:
    void Transfer(EdaxArchive& ar) override;

    int sum_frags = 0;
    int sum_deaths = 0;
};
