#pragma once
// Carries a person through the air: a jump overboard, a man thrown off the
// deck by a blast, and a parachutist with his free fall, the canopy opening
// and the descent under it. Once the man is deep enough in the sea the
// drift controller takes him on: the living swim, the dead float.
#include "crew/CHumanAIController.h"

#include "core/List.h"
#include "core/Vector.h"
#include "world/ObjectPtr.h"
#include "world/SCALED_ANI.h"

#include <cstdint>

class CParticleEmitter;

class CAirController : public CHumanAIController {
public:
    static constexpr const char* kLogSource = "OBJECTS/human/AirController";
    enum State : int32_t {
        AC_JUMP_FALL = 0,
        AC_BLOWUP = 1,
        AC_PARASHUTE_JUMP = 2,
        AC_PARASHUTE_FREEFALL = 3,
        AC_PARASHUTE_PREOPEN = 4,
        AC_PARASHUTE_OPEN = 5,
        AC_PARASHUTE_FALL = 6,
        AC_PARASHUTE_END = 7,
        AC_PARASHUTE_DEATH = 8,
        kStateCount = 9,
    };
    // Below this height a canopy has no time to open.
    static constexpr float kCanopyMinHeight = 150.0f;
    static constexpr const char* kCanopyItem = "parashute";
    static constexpr float kCanopyBoundsScale = 5.0f;
    // The body's physics comes on this long into a step.
    static constexpr float kBodyWakeDelay = 0.5f;

    static void RegisterKind();
    static CHumanAIController* Make();

    CAirController() = default;
    ~CAirController() override;

    void Transfer(EdaxArchive& ar) override;
    // With its man the controller makes its splash ready: the frame the man
    // enters the sea only places and starts it.
    void SetOwner(CHumanObject* pOwner) override;

    // ---- entry commands ----
    void JumpOut(const float3& vcPos, const float3& vcForward, const float3& vcVelocity, int32_t nIndex) override;
    void BlowUpLaunch(const float3& vcPos, const float3& vcForward, const float3& vcVelocity,
                      const float3& vcSpin) override;
    // Thrown off a post: a blow-up flight from the post's placement.
    void TakeOver(const float4x3& mxStart, const float3& vcVelocity) override;
    void StartParachuteJump(const float3& vcPos, const float3& vcForward, const float3& vcVelocity);

    // ---- the controller ----
    int32_t OnHit(HUMAN_HIT* pHit) override;
    StringA GetStateName() const override;
    StringA GetDescription() const override;
    int32_t IsBusy(int32_t) override { return 0; }
    void BeginStep(CONTROLLER_ACTION* pAction) override;
    void UpdateStep(CONTROLLER_ACTION* pAction) override;
    void EndStep(CONTROLLER_ACTION* pAction) override;
    void OnQueueEmpty() override {}

    static StringA StateName(int32_t nState);
    int32_t GetState() const noexcept { return m_eState; }
    int32_t GetPrevState() const noexcept { return m_ePrevState; }
    // Whether the splash into the sea was made (once per controller).
    bool HasSplashed() const noexcept { return m_bSplashed; }
    CAbstract3DObject* GetSplash() const noexcept { return m_pSplash.Get(); }
    float GetMaxDivingDepth() const noexcept { return max_diving_depth; }
    float GetMinOpenTime() const noexcept { return parashute_min_open_time; }
    float GetMaxOpenTime() const noexcept { return parashute_max_open_time; }

private:
    static CONTROLLER_ACTION Step(int32_t nState, const SCALED_ANI& ani, float fDuration, const float3& vcVector);
    void BeginCurrent();
    void PlaceMover(const float3& vcPos, const float3& vcFacing) const;
    void MakeSplash(const float3& vcAt, float fWater);
    void PrepareSplash();
    void OpenCanopy(const CONTROLLER_ACTION& action);
    // The fall is over: the drift controller takes the man.
    void HandToDrift();

    LIST<SCALED_ANI> jump_fall_ani;
    SCALED_ANI blowup_ani;
    SCALED_ANI parashute_jump_ani;
    SCALED_ANI parashute_freefall_ani;
    SCALED_ANI parashute_preopen_ani;
    SCALED_ANI parashute_open_ani;
    SCALED_ANI parashute_fall_ani;
    SCALED_ANI parashute_end_ani;
    SCALED_ANI parashute_death_ani;
    StringA splash_emitter;
    float human_air_resist_coeff = 0.0f;
    float parashute_air_resist_coeff = 0.0f;
    float parashute_ang_resist_coeff = 0.0f;
    float parashute_min_alt = 0.0f;
    float parashute_max_alt = 0.0f;
    float parashute_length = 0.0f;
    float parashute_max_open_time = 0.0f;
    float parashute_min_open_time = 0.0f;
    // A file without it ends the fall at the surface.
    float max_diving_depth = 0.0f;
    float3 m_vcPosition;
    float3 m_vcDirection{0.0f, 0.0f, 1.0f};
    float3 m_vcVelocity;
    int32_t m_eState = AC_JUMP_FALL;
    int32_t m_ePrevState = AC_JUMP_FALL;
    bool m_bSplashed = false;
    // Hung into the scene root; it ends with its effect or with the scene.
    ObjectPtr m_pSplash;
    // Made with the man, held here until he splashes.
    CParticleEmitter* m_pReadySplash = nullptr;
};
