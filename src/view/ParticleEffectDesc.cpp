/*
 * Copies, loads and saves the description of one particle effect and works out the largest far
 * distance of its layers. Loading reads the numbers and the sound first, then counts the layers
 * and fills their records where they will stay. The far distance is computed on request and kept,
 * so loading has to mark the kept value as stale. Saving leaves out optional settings that are
 * switched off.
 */
#include "view/ParticleEffectDesc.h"

#include "core/XmlDocument.h"

#include <algorithm>

// The two members left out, has_sound and sound, take their defaults of false and null. A member
// added to the struct has to be added here and in operator= by hand, or copies silently lose it.
ParticleEffectDesc::ParticleEffectDesc(const ParticleEffectDesc& other)
    : name(other.name),
      period_time(other.period_time),
      particles(other.particles),
      periods(other.periods),
      owner_rotation_lock(other.owner_rotation_lock),
      sort_from_origin(other.sort_from_origin),
      backward_draworder(other.backward_draworder),
      far_distance_cache(other.far_distance_cache) {}

ParticleEffectDesc& ParticleEffectDesc::operator=(const ParticleEffectDesc& other) {
    // Without this test, assigning an effect to itself would throw away its own sound.
    if (this != &other) {
        name = other.name;
        period_time = other.period_time;
        particles = other.particles;
        periods = other.periods;
        owner_rotation_lock = other.owner_rotation_lock;
        sort_from_origin = other.sort_from_origin;
        backward_draworder = other.backward_draworder;
        far_distance_cache = other.far_distance_cache;
        has_sound = false;
        sound.reset();
    }
    return *this;
}

ParticleEffectDesc::~ParticleEffectDesc() = default;

void ParticleEffectDesc::LoadXml(XmlDocument& doc) {
    particles.SetSize(0);
    // A refused number keeps the effect's value and is logged.
    doc.ReadChildNumber("period_time", period_time, kNotNegative);
    doc.ReadChildNumber("periods", periods, kNotNegative);
    doc.ReadChildNumber("owner_rotation_lock", owner_rotation_lock);
    doc.ReadChildNumber("sort_from_origin", sort_from_origin);
    doc.ReadChildNumber("backward_draworder", backward_draworder);
    sound.reset();
    has_sound = doc.EnterChild("sound");
    if (has_sound) {
        // CreateSound may return null; has_sound then stays true, but SaveXml writes no sound
        // element.
        sound = ParticleSounds::Get().CreateSound();
        if (sound)
            sound->LoadXml(doc);
        doc.LeaveChild();
    }
    // The layers are read in place: a layer record is some 60 KB, so each is
    // made once, not made, copied and grown into.
    uint32_t nLayers = 0;
    for (pugi::xml_node layer = doc.GetCursor().child("particle"); layer; layer = layer.next_sibling("particle"))
        ++nLayers;
    // A block too small is replaced by one of new records; one large enough
    // keeps its place, and its old records are cleared.
    const bool bNewBlock = particles.GetCapacity() < nLayers;
    particles.SetSize(nLayers, false);
    if (nLayers > 0 && doc.EnterChild("particle")) {
        uint32_t i = 0;
        do {
            if (!bNewBlock)
                particles[i] = ParticleDesc{};
            particles[i++].LoadXml(doc);
        } while (i < nLayers && doc.NextSibling("particle"));
    }
    // A negative value makes GetFarDistance go through the new layers again.
    far_distance_cache = -1.0f;
}

void ParticleEffectDesc::SaveXml(XmlDocument& doc) {
    if (!doc.IsOpen())
        return;
    doc.WriteFloat("period_time", period_time);
    doc.WriteInt("periods", periods);
    // ApplyOwnerRotationLock ignores a lock of 0.0001 or less, so leaving it out loses nothing.
    if (owner_rotation_lock > 0.0001f)
        doc.WriteFloat("owner_rotation_lock", owner_rotation_lock);
    if (sort_from_origin != 0)
        doc.WriteInt("sort_from_origin", sort_from_origin);
    if (backward_draworder != 0)
        doc.WriteInt("backward_draworder", backward_draworder);
    if (has_sound && sound) {
        doc.BeginChild("sound");
        sound->SaveXml(doc);
        doc.LeaveChild();
    }
    for (ParticleDesc& layer : particles)
        layer.SaveXml(doc);
}

float ParticleEffectDesc::GetFarDistance() const {
    if (far_distance_cache > 0.0f)
        return far_distance_cache;
    // Layers of 100 and 250 give 250, which is then kept. An effect without layers gives 0, which
    // fails the test above and is worked out anew on each call.
    float fFar = 0.0f;
    for (const ParticleDesc& layer : particles)
        fFar = std::max(fFar, layer.far_distance);
    far_distance_cache = fFar;
    return fFar;
}
