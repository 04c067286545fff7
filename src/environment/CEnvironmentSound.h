#pragma once
#include "core/Array.h"
#include "core/StringA.h"
#include "environment/C3DSoundEnvironment.h"
#include "soundscene/C3DSound.h"
#include "soundscene/C3DSoundRnd.h"
#include "world/CAbstract3DObject.h"

#include <cstdint>

class CEnvironmentObject;
class ICamera;

// The ambient sound around the camera ("Sound"): the sea above water and its
// muffled counterpart below, faded into each other as the camera crosses the
// surface; short sea sounds at random points around the camera; the wind,
// with a second layer that quietens with height; and the rain.
class CEnvironmentSound : public CAbstract3DObject {
public:
    static constexpr const char* kLogSource = "OBJECTS/ENVIRONMENT/EnvironmentSound";
    // Fades go down to this level; a sound that starts a step there stops.
    static constexpr int32_t kFadedOut = -4500;
    static constexpr int32_t kWindStereoLowest = -2500;
    static constexpr float kMinOneShotInterval = 3.0f;
    static constexpr float kOneShotFarExtra = 220.0f;

    enum State : uint32_t { SeaOn = 0x1, WindOn = 0x2, RainOn = 0x4 };

    explicit CEnvironmentSound(CEnvironmentObject* pEnvironment = nullptr);
    ~CEnvironmentSound() override;

    void Transfer(EdaxArchive& ar) override;

    // Wind and sea on, the rain when it has samples.
    void Init();
    // Everything off and away from the scene.
    void ReleaseResources();
    void SetSea(bool bOn);
    void SetWind(bool bOn);
    void SetRain(bool bOn);
    // The per-frame step from the camera: levels, places and starts.
    void UpdateSounds(const ICamera& camera);

    uint32_t GetState() const noexcept { return m_dwState; }
    float GetOneShotInterval() const noexcept { return m_fInterval; }

    // The fade speeds shared by every environment sound, read from the
    // sound settings on first use; set here they are taken as read.
    static void SetFadeSpeeds(float fSea2Air, float fAir2Sea) noexcept;
    // Forgets the shared speeds and check times (a new game, or a test).
    static void ResetSharedState() noexcept;

    // One step of a fade towards kFadedOut or up to the configured level.
    static void FadeOut(C3DSound& sound, float fStep);
    static void FadeIn(C3DSoundEnvironment& sound, float fStep);

    float sound_rolloff = 0.0f;
    float sea_volume = -1000.0f;
    float sea_sounds_count = 0.0f;
    float sea_sound_radius = 30.0f;
    ARRAY<StringA> sea_sounds;
    C3DSoundEnvironment sound_sea;
    C3DSoundEnvironment sound_wind;
    C3DSoundRnd sound_rain;
    float sound_wind_height = 0.0f;
    C3DSoundEnvironment sound_wind_stereo;
    float sound_wind_stereo_height = 0.0f;
    C3DSoundEnvironment sound_underworld;
    float sound_underworld_height = 0.0f;
    C3DSound sound_onboat;

private:
    CAbstract3DObject* SceneRoot() const;
    void AttachToRoot(C3DSound& sound) const;
    static void StopAndDetach(C3DSound& sound);
    void UpdateWind(const float3& vcEye);
    void UpdateSea(const ICamera& camera, float fTime, float fStep);
    void UpdateOneShots(const float3& vcEye, float fTime);
    void StartOneShot(const float3& vcEye, float fTime);
    void UpdateRain(const float3& vcEye);

    CEnvironmentObject* m_pEnvironment;
    uint32_t m_dwState = 0;
    float m_fInterval = 0.0f;
    float m_fAccumulated = 0.0f;
};
