#include "naval/NavalHitLog.h"

#include "core/Logger.h"

#include <atomic>

namespace NavalHitLog {

namespace {

constexpr const char* kHitLog = "OBJECTS\\NAVAL\\NavalHits";
constexpr float kBulletCalibre = 25.0f;
constexpr uint32_t kFirstLogged = 3;
constexpr uint32_t kLogEvery = 100;
// Explosion kind codes of the weapons.
constexpr int32_t kAirBombExplosion = 2;
constexpr int32_t kTorpedoExplosion = 3;
constexpr int32_t kDepthChargeExplosion = 4;
constexpr int32_t kRocketExplosion = 5;

// Hits of each kind in the whole game so far; hits may come from the
// physics workers' reports as well as the main thread.
std::atomic<uint32_t> s_counts[kCount];

} // namespace

Kind KindOfCalibre(float fCalibre) noexcept
{
    return fCalibre < kBulletCalibre ? kBullet : kShell;
}

Kind KindOfExplosion(int32_t nExplosionKind) noexcept
{
    switch (nExplosionKind) {
    case kAirBombExplosion: return kBomb;
    case kTorpedoExplosion: return kTorpedo;
    case kDepthChargeExplosion: return kDepthCharge;
    case kRocketExplosion: return kRocket;
    default: return kCount;
    }
}

const char* Name(Kind eKind) noexcept
{
    static constexpr const char* kNames[kCount] = {"bullet", "shell", "torpedo", "depth charge", "rocket", "bomb"};
    return eKind < kCount ? kNames[eKind] : "unknown";
}

void Note(const StringA& sVessel, Kind eKind, float fHPBefore, float fHPAfter)
{
    // A hit the armour took whole is not counted: the log tells what hurt.
    if (eKind >= kCount || !(fHPAfter < fHPBefore))
        return;
    const uint32_t n = s_counts[eKind].fetch_add(1, std::memory_order_relaxed) + 1;
    if (n > kFirstLogged && n % kLogEvery != 0)
        return;
    Logger::Instance().Log(Logger::Notice, kHitLog, __LINE__, "Vessel '%s' hit by %s #%u: hit points %.1f -> %.1f",
                           sVessel.c_str(), Name(eKind), n, fHPBefore, fHPAfter);
}

} // namespace NavalHitLog
