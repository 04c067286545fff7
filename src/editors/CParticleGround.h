#pragma once
// The particle editor's preview stand: one object in front of the camera
// that plays the chosen effect looped, as periodic bursts or as one burst,
// on the game clock. The mouse wheel moves it along the view (never nearer
// than 5, in whole units), holding left Ctrl places it in front of the
// camera again, and the main camera shows its distance beside it. There is
// at most one; it lives in the scene it was placed in.
#include "world/CAbstract3DObject.h"
#include "world/ObjectPtr.h"

#include "config/InputBlock.h"

#include "core/StringA.h"

#include <cstdint>

class CCamera;
class CParticleEmitter;

class CParticleGround : public CAbstract3DObject {
public:
    enum Mode : int32_t { kStopped = 0, kLoop = 1, kPeriodic = 2, kOnce = 3 };
    static constexpr float kInitialDistance = 10.0f;
    static constexpr float kMinDistance = 5.0f;
    static constexpr float kWheelStep = 10.0f;
    static constexpr uint32_t kWheelCommand = 3000;
    static constexpr int32_t kLeftControl = 29;
    static constexpr uint32_t kMainCameraKinds = 0x0F;
    static constexpr const char* kInputBlockName = "CParticleGround";

    ~CParticleGround() override;

    // The ground, or null.
    static CParticleGround* Get() noexcept { return s_pGround; }
    // Releases the ground, or makes one at the point in the current scene.
    static void Toggle(const float3& vcPoint);
    static void PlaceAt(const float3& vcPoint);
    static void StopPlaying();
    // Without a ground this only places one in front of the camera; the
    // next play command starts the effect.
    static void Play(const StringA& sEffect, Mode mode);

    bool Update(const float4x3& mParentWorld) override;
    int32_t AddToRenderCycle(ICamera& camera, int32_t nVisibility, int32_t nLod) override;

    Mode GetMode() const noexcept { return m_mode; }
    float GetDistance() const noexcept { return m_fDistance; }
    float GetLastBurstTime() const noexcept { return m_fLastBurst; }
    bool IsBurstDone() const noexcept { return m_bBurstDone; }
    CParticleEmitter* GetEmitter() const noexcept;
    const INPUT_BLOCK& InputBlock() const noexcept { return m_input; }

private:
    CParticleGround();
    void ReadWheel();
    void DrawDistance(CCamera& camera);
    void Stop();
    void Start(const StringA& sEffect, Mode mode);
    // Alive particles or spawns still queued.
    static bool HasParticles(const CParticleEmitter& emitter);

    static CParticleGround* s_pGround;

    ObjectPtr m_emitter;
    Mode m_mode = kStopped;
    bool m_bBurstDone = false;
    float m_fLastBurst = 0.0f;
    float m_fDistance = kInitialDistance;
    INPUT_BLOCK m_input;
    StringA m_sText;
};
