#pragma once
#include "world/WorldServices.h"

// Lends the object model its scene sounds: single-sample and random-sample
// sounds that belong to their holder (persistent), loaded with the holder's
// description and hung on its objects.
class ObjectSoundBridge final : public WorldSounds {
public:
    static ObjectSoundBridge& Instance() noexcept;

    std::unique_ptr<IObjectSound> CreateSound(bool bRandom) override;
};
