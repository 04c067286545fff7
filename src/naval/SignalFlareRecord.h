#pragma once
#include "core/StringA.h"
#include "core/Vector.h"
#include "edax/EdaxStruct.h"

#include <functional>

// The description of one signal flare as a cabin lists it: the trails of
// its climb and its fall, the height it climbs to, how fast it falls, when
// its light burns and in which colour. The flare in flight reads it (the
// weapons name it SignalFlareObject::SIGNAL_FLARE).
struct SignalFlareRecord : EdaxStruct {
    void Transfer(EdaxArchive& ar) override;

    StringA rising_emitter;
    StringA falling_emitter;
    // Left out of a description, the flare climbs nowhere and stays dark:
    // the flare itself decides what to make of that.
    float max_height = 0.0f;
    float falling_velocity = 0.0f;
    float light_start = 0.0f;
    float light_end = 0.0f;
    float3 light_color{};
};

// Where a cabin's flare goes up: the weapons register the launch of a flare
// built from a record, from a position with a velocity. Inert until then.
class SignalFlareLaunch {
public:
    using Launcher = std::function<void(const SignalFlareRecord& flare, const float3& vcPosition,
                                        const float3& vcVelocity)>;

    static void Register(Launcher fnLaunch);
    // False when no launch is registered.
    static bool Launch(const SignalFlareRecord& flare, const float3& vcPosition, const float3& vcVelocity);
};
