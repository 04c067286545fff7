#pragma once
#include "core/Array.h"
#include "core/StringA.h"
#include "view/ParticleDesc.h"
#include "view/ParticleSound.h"

#include <cstdint>
#include <memory>

class XmlDocument;

// One particle effect: one description file of "/PARTICLES/" and its layers.
struct ParticleEffectDesc {
    ParticleEffectDesc() = default;
    // A copy takes everything but the sound, which starts empty.
    ParticleEffectDesc(const ParticleEffectDesc& other);
    ParticleEffectDesc& operator=(const ParticleEffectDesc& other);
    ~ParticleEffectDesc();

    StringA name;
    float period_time = 0.0f;
    ARRAY<ParticleDesc> particles;
    int32_t periods = 0;
    float owner_rotation_lock = 0.0f;
    int32_t sort_from_origin = 0;
    int32_t backward_draworder = 0;
    // The file has a "sound" element; its record is read through the
    // scene-sound library (none without it).
    bool has_sound = false;
    std::unique_ptr<IParticleSound> sound;
    // The largest far distance of the layers, worked out when first asked.
    mutable float far_distance_cache = -1.0f;

    // From the children of the cursor's element; the layers are replaced.
    void LoadXml(XmlDocument& doc);
    // Under the cursor's element.
    void SaveXml(XmlDocument& doc);
    float GetFarDistance() const;
};
