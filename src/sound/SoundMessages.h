#pragma once
#include "core/StringA.h"
#include "sound/SoundPlayParams.h"

#include <cstdint>
#include <limits>

class ISceneSound;

// A command for the sound thread. Both keys at kDefaultKey address the
// default voice table; any other pair a listener slot's table.
struct MESSAGE {
    enum Kind : int32_t { StopVoice = 0, StartVoice = 1, UpdateVoice = 2, Listener = 3, Volume = 4, Doppler = 5 };
    static constexpr int64_t kDefaultKey = std::numeric_limits<int64_t>::min();

    explicit MESSAGE(int32_t nKind) : kind(nKind) {}
    virtual ~MESSAGE() = default;

    bool AddressesDefault() const { return listener == kDefaultKey && slot == kDefaultKey; }

    int32_t kind;
    int64_t listener = kDefaultKey;
    int64_t slot = kDefaultKey;
    ISceneSound* owner = nullptr;
};

// Kinds 0, 1 and 2: a voice's stop, start and update.
struct MESSAGE_3DSOUND : MESSAGE {
    explicit MESSAGE_3DSOUND(int32_t nKind) : MESSAGE(nKind) {}

    int32_t handle = 0;
    StringA name;
    float start = 0.0f; // seconds into the sample
    bool looped = false;
    SoundPlayParams params;
    // A one-shot start whose sound was destroyed before the thread took it
    // (DropOwnerCommands): it plays disowned, with the flags its sound had.
    bool ownerGone = false;
    uint32_t ownerFlags = 0;
};

// Kind 3.
struct MESSAGE_LISTENER : MESSAGE {
    MESSAGE_LISTENER() : MESSAGE(Listener) {}
    LISTENER_PARAMS params;
};

// Kind 4: the master volume in millibels.
struct MESSAGE_VOLUME : MESSAGE {
    MESSAGE_VOLUME() : MESSAGE(Volume) {}
    int32_t millibels = 0;
};

// Kind 5.
struct MESSAGE_DOPPLER : MESSAGE {
    MESSAGE_DOPPLER() : MESSAGE(Doppler) {}
    float factor = 1.0f;
};
