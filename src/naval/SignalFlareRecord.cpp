/*
 * Ties a flare's description to archive fields and forwards launches to a function registered at
 * run time, so this code need not know the one that flies the flare. Registering again replaces
 * the earlier launcher, and an empty one makes Launch return false again.
 */
#include "naval/SignalFlareRecord.h"

#include "edax/RecordField.h"

#include <utility>

void SignalFlareRecord::Transfer(EdaxArchive& ar)
{
    RecordField(ar, rising_emitter, "rising_emitter");
    RecordField(ar, falling_emitter, "falling_emitter");
    RecordField(ar, max_height, "max_height");
    RecordField(ar, falling_velocity, "falling_velocity");
    RecordField(ar, light_start, "light_start");
    RecordField(ar, light_end, "light_end");
    RecordField(ar, light_color, "light_color");
}

namespace signalflare {
SignalFlareLaunch::Launcher& Registered()
{
    // Built on first use, so a Register call made during another file's static initialisation
    // already finds it.
    static SignalFlareLaunch::Launcher s_launch;
    return s_launch;
}
} // namespace signalflare

void SignalFlareLaunch::Register(Launcher fnLaunch)
{
    signalflare::Registered() = std::move(fnLaunch);
}

bool SignalFlareLaunch::Launch(const SignalFlareRecord& flare, const float3& vcPosition, const float3& vcVelocity)
{
    const Launcher& fnLaunch = signalflare::Registered();
    if (!fnLaunch)
        return false;
    fnLaunch(flare, vcPosition, vcVelocity);
    return true;
}
