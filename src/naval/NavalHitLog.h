#pragma once
// A line in the log for each kind of hit that costs a vessel hit points: the
// first few of a kind and then every hundredth, so a long machine-gun duel
// stays readable while every kind that struck home shows.
#include "core/StringA.h"

#include <cstdint>

namespace NavalHitLog {

enum Kind : uint32_t {
    kBullet,
    kShell,
    kTorpedo,
    kDepthCharge,
    kRocket,
    kBomb,
    kCount,
};

// The kind of a shell of that calibre (millimetres): below 25 it is a bullet.
Kind KindOfCalibre(float fCalibre) noexcept;
// The kind of an explosion's kind code, or kCount for one that is no
// weapon's own hit (a shell's burst, a tank going up).
Kind KindOfExplosion(int32_t nExplosionKind) noexcept;
// The kind's name as the log writes it.
const char* Name(Kind eKind) noexcept;
// Counts a hit of the kind on the named vessel that took her hit points
// down from one value to the other, and logs it when its count is due.
void Note(const StringA& sVessel, Kind eKind, float fHPBefore, float fHPAfter);

} // namespace NavalHitLog
