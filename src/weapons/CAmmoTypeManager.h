#pragma once
#include "core/Array.h"
#include "core/List.h"
#include "core/StringA.h"
#include "core/Vector.h"
#include "edax/EdaxStruct.h"
#include "sound/SoundPlayParams.h"
#include "weapons/CTracerManager.h"
#include "world/ObjectPtr.h"

#include <cstdint>
#include <map>
#include <string>

class CAbstractInteractiveObject;
class CSceneObject;

// Where the impact sounds of ammunition go: the sound engine, unless a test
// listens instead.
class AmmoSoundOutput {
public:
    virtual ~AmmoSoundOutput() = default;
    virtual void PlayEffect(int nKind, const StringA& sSample, const SoundPlayParams& params, uint32_t dwFlags);
    virtual void Preload(const StringA& sSample);
    // Whether the current camera is under water.
    virtual bool IsCameraUnderWater() const;

    static AmmoSoundOutput& Get() noexcept;
    // Null goes back to the sound engine.
    static void Set(AmmoSoundOutput* pOutput) noexcept;
};

// The ammunition types of the game, read once from
// WEAPONS/_AMMO_TYPES/AmmoTypeManager.xml: every projectile takes its mesh,
// mass, explosion, effects, tracers and impact sounds from its type.
class CAmmoTypeManager : public EdaxStruct {
public:
    static constexpr const char* kFileName = "WEAPONS\\_AMMO_TYPES\\AmmoTypeManager.xml";
    static constexpr const char* kSilence = "silence";
    static constexpr float kFallbackMass = 10000.0f;

    enum ClashKind : int { kSplash = 0, kExplosion = 1, kWood = 2, kMetal = 3, kGlass = 4 };
    enum AmmoClass : uint32_t { kShell = 0, kTorpedo = 1, kAirBurst = 2, kDepthCharge = 3, kRocket = 4, kAirBomb = 5 };

    // A named set of impact sounds: per kind a list of samples (one picked
    // per impact) and its near and far distances.
    struct CLASH_SOUND : EdaxStruct {
        StringA name{kSilence};
        ARRAY<StringA> splash_sound;
        float splash_sound_near_distance = 0.0f;
        float splash_sound_far_distance = 0.0f;
        ARRAY<StringA> engine_sound;
        float engine_sound_near_distance = 0.0f;
        float engine_sound_far_distance = 0.0f;
        ARRAY<StringA> explosion_sound;
        float explosion_sound_near_distance = 0.0f;
        float explosion_sound_far_distance = 0.0f;
        ARRAY<StringA> wood_clash_sound;
        float wood_clash_sound_near_distance = 0.0f;
        float wood_clash_sound_far_distance = 0.0f;
        ARRAY<StringA> metal_clash_sound;
        float metal_clash_sound_near_distance = 0.0f;
        float metal_clash_sound_far_distance = 0.0f;
        ARRAY<StringA> glass_clash_sound;
        float glass_clash_sound_near_distance = 0.0f;
        float glass_clash_sound_far_distance = 0.0f;

        void Transfer(EdaxArchive& ar) override;
        // The list and distances of an impact kind; null for another kind.
        const ARRAY<StringA>* GetKind(int nKind, float& fNear, float& fFar) const;
    };

    struct TRACER_COLOR : EdaxStruct {
        StringA name;
        float4 color{};
        void Transfer(EdaxArchive& ar) override;
    };

    struct SPLASH_MAP : EdaxStruct {
        float impulse = 0.0f;
        StringA emitter;
        void Transfer(EdaxArchive& ar) override;
    };

    // One ammunition type.
    struct AMMO_TTX : EdaxStruct {
        StringA name;
        StringA mesh;
        StringA splash_effect;
        StringA explosion_effect;
        StringA water_effect;
        StringA water_particle_effect;
        StringA wood_clash_effect;
        StringA metal_clash_effect;
        StringA glass_clash_effect;
        StringA tail_effect;
        float mass = 0.0f;
        float explosion = 0.0f;
        float explosion_min_radius = 0.0f;
        float explosion_max_radius = 0.0f;
        float explosion_max_impact = 0.0f;
        float surface_explosion_max_impact = 0.0f;
        float deepness = 0.0f;
        float volume = 0.0f;
        float calibre = 0.0f;
        float underwater_speed = 0.0f;
        float lifetime = 0.0f;
        uint32_t ammo_class = 0;
        // Day, dusk and night.
        CTracerManager::TRACER tracers[3];
        float detonator_delay = 0.0f;
        float detonator_sensitivity = 0.0f;
        float detonator_activation_time = 0.0f;
        StringA bubbles_emitter;
        StringA bubbles_emitter_locator;
        StringA clash_sounds;
        StringA clash_sounds_underwater;
        float fuel = 0.0f;
        float fuel_consumption = 0.0f;
        float acceleration = 0.0f;
        float detonator_activation_distance = 0.0f;
        // The sets the two names give, filled at load; not in the file.
        CLASH_SOUND airSounds;
        CLASH_SOUND underwaterSounds;

        void Transfer(EdaxArchive& ar) override;
    };

    // What travels with a shot from the weapon to its projectile: who fired
    // at what, the initial velocity, the torpedo's course, guidance and depth.
    // Shooter and target read null once their objects are gone.
    struct AMMO_PARAMS : EdaxStruct {
        explicit AMMO_PARAMS(const float3& vcInitialVelocity = float3{}, CAbstract3DObject* pTracked = nullptr);
        AMMO_PARAMS(const AMMO_PARAMS& other);
        AMMO_PARAMS& operator=(const AMMO_PARAMS& other);
        ~AMMO_PARAMS() override;

        CAbstractInteractiveObject* GetShooter() const;
        void SetShooter(CAbstractInteractiveObject* pShooter);
        CAbstractInteractiveObject* GetTarget() const;
        void SetTarget(CAbstractInteractiveObject* pTarget);

        uint32_t dwPlayerShot = 0;
        ObjectPtr pShooter;
        float3 vcInitialVelocity{};
        ObjectPtr pTarget;
        uint32_t dwGuidance = 0;
        ObjectPtr pTracked;
        float3 vcCourse{};
        float3 vcGuidancePoint{};
        float fGuidanceTime = 0.0f;
        float fRunDepth = 0.0f;
    };

    static CAmmoTypeManager* GetInstance();
    // Destroys a loaded instance (its mesh uses given back); the next
    // GetInstance builds a fresh one. A manager never loaded stays.
    static void Unload();

    void Transfer(EdaxArchive& ar) override;
    // The lists, then each type's tracer colours and impact-sound sets.
    void LoadXml(XmlDocument& doc) override;
    void Load();
    bool IsLoaded() const noexcept { return m_dwLoaded != 0; }

    // Exactly that name, else the fallback type.
    const AMMO_TTX& GetAmmoType(const StringA& sName);
    // The type's mesh; null without one.
    CSceneObject* GetAmmoMesh(const StringA& sName);
    void PreloadSounds();
    void PlayClashSound(int nKind, const AMMO_TTX& ammo, const float3& vcPosition);
    // The last item of that name wins; none gives (0, 0, 0, 0) and "silence".
    float4 FindTracerColor(const StringA& sName) const;
    const CLASH_SOUND& FindClashSound(const StringA& sName) const;

    const ARRAY<TRACER_COLOR>& GetTracerColors() const noexcept { return tracer_color; }
    const ARRAY<CLASH_SOUND>& GetClashSounds() const noexcept { return clash_sounds; }
    const LIST<AMMO_TTX>& GetAmmoList() const noexcept { return ammo_ttx; }
    const ARRAY<SPLASH_MAP>& GetSplashMap() const noexcept { return splash_map; }
    uint32_t GetTypeCount() const noexcept { return static_cast<uint32_t>(m_types.size()); }
    const AMMO_TTX& GetFallbackType() const noexcept { return m_fallback; }

    ~CAmmoTypeManager() override;

private:
    CAmmoTypeManager();
    void ReleaseMeshes();
    void PreloadSet(const CLASH_SOUND& set) const;

    ARRAY<TRACER_COLOR> tracer_color;
    ARRAY<CLASH_SOUND> clash_sounds;
    LIST<AMMO_TTX> ammo_ttx;
    ARRAY<SPLASH_MAP> splash_map;
    std::map<std::string, AMMO_TTX> m_types;
    std::map<std::string, CSceneObject*> m_meshes;
    AMMO_TTX m_fallback;
    uint32_t m_dwLoaded = 0;
};
