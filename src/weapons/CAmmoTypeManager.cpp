/*
 * Loads the ammunition table from XML and answers lookups by name for a type's data and its mesh,
 * and picks and plays the impact sounds of a type. One shared instance is built on first use, and
 * the first lookup reads the table. Loading resolves the tracer colour and sound set names inside
 * each type, then copies the types into a map and takes one use of each mesh, which is given back
 * on reload, unload or destruction. Unknown names yield a fallback type, a null mesh, a zero
 * colour or the silent set, so callers get a usable answer. Sounds leave through a replaceable
 * output object.
 */
#include "weapons/CAmmoTypeManager.h"

#include "config/FrameValues.h"
#include "config/ICamera.h"
#include "core/FileSystem.h"
#include "core/Logger.h"
#include "core/XmlDocument.h"
#include "edax/RecordField.h"
#include "platform/os/Random.h"
#include "scene/SceneObjectRegistry.h"
#include "sound/SoundEngine.h"
#include "world/CAbstractInteractiveObject.h"

#include <memory>

namespace {
constexpr const char* kAmmoTypesLog = "WEAPONS\\AmmoTypeManager";
} // namespace

namespace ammodetail {

// Holds the single instance in a function-local static, so it is constructed on first use. An
// instance still present at exit is destroyed with the slot and gives its mesh uses back then.
std::unique_ptr<CAmmoTypeManager>& InstanceSlot()
{
    static std::unique_ptr<CAmmoTypeManager> s_pInstance;
    return s_pInstance;
}

AmmoSoundOutput s_engineOutput;
// Never null: it starts at the engine output, and Set puts that back when it is handed null, so
// Get can dereference it unchecked.
AmmoSoundOutput* s_pSoundOutput = &s_engineOutput;

// The effect kind and base flags of each impact kind.
struct ClashKindEntry {
    int nEffectKind;
    uint32_t dwBaseFlags;
};
// Indexed directly by ClashKind, so the rows must stay in the order splash, explosion, wood,
// metal, glass. A new kind needs a row here, a case in GetKind and a wider range check in
// PlayClashSound.
constexpr ClashKindEntry kClashKinds[] = {{3, 0x1000}, {4, 0x8000}, {2, 0x1000}, {2, 0x1000}, {2, 0x1000}};

constexpr uint32_t kUnderWaterFlags = 0x4011;
constexpr uint32_t kAirFlags = 0x4001;
// Added to the air sample's flags when an underwater sample was started for the same impact.
constexpr uint32_t kAfterUnderWater = 8;
// Scales both distances of an air sample heard by a submerged camera when the type has no
// underwater sample: 10 and 100 become 3 and 30.
constexpr float kUnderWaterReach = 0.3f;

} // namespace ammodetail

// ---- sound output -----------------------------------------------------------------

void AmmoSoundOutput::PlayEffect(int nKind, const StringA& sSample, const SoundPlayParams& params, uint32_t dwFlags)
{
    // Without a sound engine the request is dropped silently, so impacts need no check of their
    // own.
    if (SoundEngine* pEngine = SoundEngine::Instance())
        pEngine->PlayEffectSound(nullptr, params, sSample, dwFlags, nKind);
}

void AmmoSoundOutput::Preload(const StringA& sSample)
{
    if (SoundEngine* pEngine = SoundEngine::Instance())
        pEngine->Preload(sSample);
}

bool AmmoSoundOutput::IsCameraUnderWater() const
{
    const ICamera* pCamera = CurrentFrame().pCamera;
    // No camera counts as above water, which leaves the distances of air samples unscaled.
    return pCamera && pCamera->IsUnderWater();
}

AmmoSoundOutput& AmmoSoundOutput::Get() noexcept
{
    return *ammodetail::s_pSoundOutput;
}

// The pointer is stored without ownership, so the caller must keep its object alive until another
// output is set.
void AmmoSoundOutput::Set(AmmoSoundOutput* pOutput) noexcept
{
    ammodetail::s_pSoundOutput = pOutput ? pOutput : &ammodetail::s_engineOutput;
}

// ---- records ----------------------------------------------------------------------

void CAmmoTypeManager::CLASH_SOUND::Transfer(EdaxArchive& ar)
{
    // The base part goes first, then the fields by their tags; the tags are the table's format, so
    // renaming one loses the values stored under the old tag.
    EdaxStruct::Transfer(ar);
    RecordField(ar, name, "name");
    RecordField(ar, splash_sound, "splash_sound");
    RecordField(ar, splash_sound_near_distance, "splash_sound_near_distance");
    RecordField(ar, splash_sound_far_distance, "splash_sound_far_distance");
    RecordField(ar, engine_sound, "engine_sound");
    RecordField(ar, engine_sound_near_distance, "engine_sound_near_distance");
    RecordField(ar, engine_sound_far_distance, "engine_sound_far_distance");
    RecordField(ar, explosion_sound, "explosion_sound");
    RecordField(ar, explosion_sound_near_distance, "explosion_sound_near_distance");
    RecordField(ar, explosion_sound_far_distance, "explosion_sound_far_distance");
    RecordField(ar, wood_clash_sound, "wood_clash_sound");
    RecordField(ar, wood_clash_sound_near_distance, "wood_clash_sound_near_distance");
    RecordField(ar, wood_clash_sound_far_distance, "wood_clash_sound_far_distance");
    RecordField(ar, metal_clash_sound, "metal_clash_sound");
    RecordField(ar, metal_clash_sound_near_distance, "metal_clash_sound_near_distance");
    RecordField(ar, metal_clash_sound_far_distance, "metal_clash_sound_far_distance");
    RecordField(ar, glass_clash_sound, "glass_clash_sound");
    RecordField(ar, glass_clash_sound_near_distance, "glass_clash_sound_near_distance");
    RecordField(ar, glass_clash_sound_far_distance, "glass_clash_sound_far_distance");
}

// For an unknown kind the two distances are left untouched, so test the returned pointer before
// using them. The list may still be empty for a known kind. The engine sounds are no impact kind
// and cannot be reached here.
const ARRAY<StringA>* CAmmoTypeManager::CLASH_SOUND::GetKind(int nKind, float& fNear, float& fFar) const
{
    switch (nKind) {
    case kSplash:
        fNear = splash_sound_near_distance;
        fFar = splash_sound_far_distance;
        return &splash_sound;
    case kExplosion:
        fNear = explosion_sound_near_distance;
        fFar = explosion_sound_far_distance;
        return &explosion_sound;
    case kWood:
        fNear = wood_clash_sound_near_distance;
        fFar = wood_clash_sound_far_distance;
        return &wood_clash_sound;
    case kMetal:
        fNear = metal_clash_sound_near_distance;
        fFar = metal_clash_sound_far_distance;
        return &metal_clash_sound;
    case kGlass:
        fNear = glass_clash_sound_near_distance;
        fFar = glass_clash_sound_far_distance;
        return &glass_clash_sound;
    default:
        return nullptr;
    }
}

void CAmmoTypeManager::TRACER_COLOR::Transfer(EdaxArchive& ar)
{
    EdaxStruct::Transfer(ar);
    RecordField(ar, name, "name");
    RecordField(ar, color, "color");
}

void CAmmoTypeManager::SPLASH_MAP::Transfer(EdaxArchive& ar)
{
    EdaxStruct::Transfer(ar);
    RecordField(ar, impulse, "impulse");
    RecordField(ar, emitter, "emitter");
}

void CAmmoTypeManager::AMMO_TTX::Transfer(EdaxArchive& ar)
{
    EdaxStruct::Transfer(ar);
    RecordField(ar, name, "name");
    RecordField(ar, mesh, "mesh");
    RecordField(ar, splash_effect, "splash_effect");
    RecordField(ar, explosion_effect, "explosion_effect");
    RecordField(ar, water_effect, "water_effect");
    RecordField(ar, water_particle_effect, "water_particle_effect");
    RecordField(ar, wood_clash_effect, "wood_clash_effect");
    RecordField(ar, metal_clash_effect, "metal_clash_effect");
    RecordField(ar, glass_clash_effect, "glass_clash_effect");
    RecordField(ar, tail_effect, "tail_effect");
    // Kilograms, from a bullet to the heaviest bomb; a projectile of no mass
    // cannot fly and a heavier one throws whatever it hits out of the world.
    RecordField(ar, mass, "mass", NumberRange{0.001, 1e5});
    RecordField(ar, explosion, "explosion");
    RecordField(ar, explosion_min_radius, "explosion_min_radius");
    RecordField(ar, explosion_max_radius, "explosion_max_radius");
    RecordField(ar, explosion_max_impact, "explosion_max_impact");
    RecordField(ar, surface_explosion_max_impact, "surface_explosion_max_impact");
    RecordField(ar, deepness, "deepness");
    RecordField(ar, volume, "volume");
    RecordField(ar, calibre, "calibre");
    RecordField(ar, underwater_speed, "underwater_speed");
    RecordField(ar, lifetime, "lifetime");
    // The tag differs from the member's name because "class" is a reserved word in C++.
    RecordField(ar, ammo_class, "class");
    RecordField(ar, static_cast<EdaxStruct&>(tracers[0]), "day_tracer");
    RecordField(ar, static_cast<EdaxStruct&>(tracers[1]), "dusk_tracer");
    RecordField(ar, static_cast<EdaxStruct&>(tracers[2]), "night_tracer");
    RecordField(ar, detonator_delay, "detonator_delay");
    RecordField(ar, detonator_sensitivity, "detonator_sensitivity");
    RecordField(ar, detonator_activation_time, "detonator_activation_time");
    RecordField(ar, bubbles_emitter, "bubbles_emitter");
    RecordField(ar, bubbles_emitter_locator, "bubbles_emitter_locator");
    RecordField(ar, clash_sounds, "clash_sounds");
    RecordField(ar, clash_sounds_underwater, "clash_sounds_underwater");
    RecordField(ar, fuel, "fuel");
    RecordField(ar, fuel_consumption, "fuel_consumption");
    RecordField(ar, acceleration, "acceleration");
    RecordField(ar, detonator_activation_distance, "detonator_activation_distance");
}

// ---- launch record ------------------------------------------------------------------

CAmmoTypeManager::AMMO_PARAMS::AMMO_PARAMS(const float3& vcVelocity, CAbstract3DObject* pTrackedObject)
    : vcInitialVelocity(vcVelocity), pTracked(pTrackedObject)
{
}

CAmmoTypeManager::AMMO_PARAMS::AMMO_PARAMS(const AMMO_PARAMS& other) = default;

CAmmoTypeManager::AMMO_PARAMS& CAmmoTypeManager::AMMO_PARAMS::operator=(const AMMO_PARAMS& other) = default;

CAmmoTypeManager::AMMO_PARAMS::~AMMO_PARAMS() = default;

CAbstractInteractiveObject* CAmmoTypeManager::AMMO_PARAMS::GetShooter() const
{
    // The downcast holds because SetShooter accepts interactive objects only. The pointer member
    // is public, so code that fills it directly must keep to the same type.
    return static_cast<CAbstractInteractiveObject*>(pShooter.Get());
}

void CAmmoTypeManager::AMMO_PARAMS::SetShooter(CAbstractInteractiveObject* pObject)
{
    pShooter.Reset(pObject);
}

CAbstractInteractiveObject* CAmmoTypeManager::AMMO_PARAMS::GetTarget() const
{
    // Relies on SetTarget in the same way as GetShooter relies on SetShooter.
    return static_cast<CAbstractInteractiveObject*>(pTarget.Get());
}

void CAmmoTypeManager::AMMO_PARAMS::SetTarget(CAbstractInteractiveObject* pObject)
{
    pTarget.Reset(pObject);
}

// ---- the manager ----------------------------------------------------------------------

CAmmoTypeManager::CAmmoTypeManager()
{
    // The fallback carries only a mass. Its explosion and impact figures are zero and its sound
    // sets are silent, so a projectile of this type creates no explosion and plays no impact
    // sound.
    m_fallback.mass = kFallbackMass;
    m_fallback.explosion = 0.0f;
}

CAmmoTypeManager::~CAmmoTypeManager()
{
    ReleaseMeshes();
}

CAmmoTypeManager* CAmmoTypeManager::GetInstance()
{
    // A reference to the slot itself, so that the new instance is stored in it. The constructor is
    // private, which rules out std::make_unique.
    std::unique_ptr<CAmmoTypeManager>& slot = ammodetail::InstanceSlot();
    if (!slot)
        slot.reset(new CAmmoTypeManager());
    return slot.get();
}

void CAmmoTypeManager::Unload()
{
    std::unique_ptr<CAmmoTypeManager>& slot = ammodetail::InstanceSlot();
    // An instance that has not loaded holds no meshes and is left in place. After a real unload,
    // pointers to the manager and references to its types are invalid.
    if (!slot || !slot->IsLoaded())
        return;
    slot->ReleaseMeshes();
    slot->m_dwLoaded = 0;
    slot.reset();
}

void CAmmoTypeManager::ReleaseMeshes()
{
    for (auto& [name, pMesh] : m_meshes) {
        // A slot may hold null when the registry had no mesh to give; there is no use to return
        // for it.
        if (pMesh)
            UnrefSceneObject(pMesh);
        pMesh = nullptr;
    }
    // Emptying the map makes a second call harmless, which matters because Unload releases the
    // meshes and the destructor then does so again.
    m_meshes.clear();
}

void CAmmoTypeManager::Transfer(EdaxArchive& ar)
{
    EdaxStruct::Transfer(ar);
    RecordField(ar, tracer_color, "tracer_color");
    RecordField(ar, clash_sounds, "clash_sounds");
    RecordField(ar, ammo_ttx, "ammo_ttx");
    RecordField(ar, splash_map, "splash_map");
}

void CAmmoTypeManager::LoadXml(XmlDocument& doc)
{
    // The base fills the lists first; the name lookups below search tracer_color and clash_sounds
    // and would find nothing before that.
    EdaxStruct::LoadXml(doc);
    for (AMMO_TTX& ammo : ammo_ttx) {
        for (CTracerManager::TRACER& tracer : ammo.tracers) {
            tracer.tracerColor = FindTracerColor(tracer.m_sTracerColor);
            tracer.smokeColor = FindTracerColor(tracer.m_sSmokeColor);
        }
        // The sets are stored inside the type, so PlayClashSound needs no lookup by name at impact
        // time. An unknown name gives the silent set.
        ammo.airSounds = FindClashSound(ammo.clash_sounds);
        ammo.underwaterSounds = FindClashSound(ammo.clash_sounds_underwater);
    }
}

void CAmmoTypeManager::Load()
{
    // Loading again starts from the file: the old mesh uses go back first.
    ReleaseMeshes();
    m_types.clear();
    XmlDocument doc(GetGameDataPath() + kFileName, false);
    if (!doc.IsOpen())
        Logger::Instance().Log(Logger::Error, kAmmoTypesLog, __LINE__,
                               "The ammunition table '%s' could not be read: no ammunition type is known, and every "
                               "weapon fires a stand-in shell of %g kg in place of its own ammunition",
                               doc.GetPath().c_str(), double(kFallbackMass));
    // Runs before the copies below are made, so that the types in the map already have their
    // colours and sound sets resolved.
    LoadXml(doc);
    // From the last to the first, so that the first of two alike wins.
    for (const LIST<AMMO_TTX>::Node* pNode = ammo_ttx.GetTail(); pNode; pNode = pNode->pPrev) {
        const AMMO_TTX& ammo = pNode->value;
        const std::string key(ammo.name.c_str());
        // Assignment overwrites, so walking backwards leaves the entry nearest the head: with two
        // types of one name at positions 2 and 5, 5 is stored first and 2 replaces it.
        m_types[key] = ammo;
        if (ammo.mesh.IsEmpty())
            continue;
        // The new mesh is fetched before the old one is released, so two entries of one name
        // sharing a mesh do not drop its last use in between. The map ends with one use per name.
        CSceneObject* pMesh = GetSceneObject(ammo.mesh.c_str());
        CSceneObject*& pSlot = m_meshes[key];
        if (pSlot)
            UnrefSceneObject(pSlot);
        pSlot = pMesh;
    }
    // Set even when the file could not be read. Otherwise each lookup would try the file again and
    // log the same error; instead lookups fall through to the fallback.
    m_dwLoaded = 1;
}

// The first call may read the table from disk, so a lookup before play avoids a stall later. The
// reference points into the map and stays valid until the next Load or Unload.
const CAmmoTypeManager::AMMO_TTX& CAmmoTypeManager::GetAmmoType(const StringA& sName)
{
    if (!IsLoaded())
        Load();
    const auto it = m_types.find(sName.c_str());
    return it != m_types.end() ? it->second : m_fallback;
}

CSceneObject* CAmmoTypeManager::GetAmmoMesh(const StringA& sName)
{
    if (!IsLoaded())
        Load();
    // A type without a mesh and an unknown name both give null. The manager keeps its use of the
    // mesh; the caller receives none of its own.
    const auto it = m_meshes.find(sName.c_str());
    return it != m_meshes.end() ? it->second : nullptr;
}

float4 CAmmoTypeManager::FindTracerColor(const StringA& sName) const
{
    // Counts down with an unsigned index: the test comes before the decrement, so size 3 visits 2,
    // 1, 0 and size 0 visits nothing. Here the last of two equal names wins, while among
    // ammunition types the first does.
    for (uint32_t i = tracer_color.GetSize(); i-- > 0;)
        if (tracer_color[i].name == sName)
            return tracer_color[i].color;
    return float4{};
}

const CAmmoTypeManager::CLASH_SOUND& CAmmoTypeManager::FindClashSound(const StringA& sName) const
{
    for (uint32_t i = clash_sounds.GetSize(); i-- > 0;)
        if (clash_sounds[i].name == sName)
            return clash_sounds[i];
    // Static because a reference is returned. Its lists are empty, so a type with an unknown set
    // name stays silent without special handling.
    static const CLASH_SOUND s_silence;
    return s_silence;
}

// Covers the engine sounds too, which GetKind does not offer. Empty names are skipped.
void CAmmoTypeManager::PreloadSet(const CLASH_SOUND& set) const
{
    AmmoSoundOutput& output = AmmoSoundOutput::Get();
    for (const ARRAY<StringA>* pList : {&set.splash_sound, &set.explosion_sound, &set.wood_clash_sound,
                                        &set.metal_clash_sound, &set.glass_clash_sound, &set.engine_sound})
        for (const StringA& sSample : *pList)
            if (!sSample.IsEmpty())
                output.Preload(sSample);
}

// Does not load the table itself: before Load the lists are empty and nothing is preloaded. A
// sample shared by a named set and by types is requested once for each.
void CAmmoTypeManager::PreloadSounds()
{
    for (const CLASH_SOUND& set : clash_sounds)
        PreloadSet(set);
    for (const AMMO_TTX& ammo : ammo_ttx) {
        PreloadSet(ammo.airSounds);
        PreloadSet(ammo.underwaterSounds);
    }
}

void CAmmoTypeManager::PlayClashSound(int nKind, const AMMO_TTX& ammo, const float3& vcPosition)
{
    // Guards the table index below; a kind outside the five is ignored.
    if (nKind < kSplash || nKind > kGlass)
        return;
    const ammodetail::ClashKindEntry& entry = ammodetail::kClashKinds[nKind];
    AmmoSoundOutput& output = AmmoSoundOutput::Get();
    SoundPlayParams params;
    params.nMask = 63;
    params.lVolume = 1;
    params.vcPosition = vcPosition;
    params.vcVelocity = float3{};

    float fNear = 0.0f;
    float fFar = 0.0f;
    // The underwater set is tried first because its result changes how the air sample is played.
    // An impact can start two samples, one from each set.
    const ARRAY<StringA>* pUnder = ammo.underwaterSounds.GetKind(nKind, fNear, fFar);
    const bool bUnder = pUnder && pUnder->GetSize() > 0;
    if (bUnder) {
        params.fMinDistance = fNear;
        params.fMaxDistance = fFar;
        // The unsigned cast keeps the index within the list whatever the sign of the random
        // number: 7 with three samples picks index 1.
        const StringA& sSample = (*pUnder)[uint32_t(os::Random::Next()) % pUnder->GetSize()];
        output.PlayEffect(entry.nEffectKind, sSample, params, entry.dwBaseFlags | ammodetail::kUnderWaterFlags);
    }
    // Overwrites both distances with those of the air set, so the underwater values must already
    // be in params by now.
    const ARRAY<StringA>* pAir = ammo.airSounds.GetKind(nKind, fNear, fFar);
    if (!pAir || pAir->GetSize() == 0)
        return;
    const StringA& sSample = (*pAir)[uint32_t(os::Random::Next()) % pAir->GetSize()];
    // The camera matters only without an underwater sample; with one, the air sample keeps its
    // full distances and gets the extra flag instead.
    if (!bUnder && output.IsCameraUnderWater()) {
        fNear *= ammodetail::kUnderWaterReach;
        fFar *= ammodetail::kUnderWaterReach;
    }
    params.fMinDistance = fNear;
    params.fMaxDistance = fFar;
    const uint32_t dwFlags = entry.dwBaseFlags | ammodetail::kAirFlags | (bUnder ? ammodetail::kAfterUnderWater : 0u);
    output.PlayEffect(entry.nEffectKind, sSample, params, dwFlags);
}
