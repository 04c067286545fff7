#pragma once
// Rolls and loops flown by counting the angle turned, the combat turn (a
// half loop and a half roll), and the fixed demonstration sequence.
#include "aircraft/AirplaneAIManeuver.h"

#include <cstdint>

namespace AirplaneAI {

struct SBarrel : SManeuver {
    explicit SBarrel(CAirplaneAI* pAI, int32_t nId = BARREL, float fRotations = 1.0f) noexcept
        : SManeuver(pAI, nId), m_fRotations(fRotations)
    {
    }
    // Signed: the sign chooses the way round.
    void Set(float fRotations, float fTime);
    void Start() override;
    void Step() override;

    float m_fTime = 10000.0f;
    float m_fRotations;
    float m_fTotalAngle = 0.0f;
    float m_fAngle = 0.0f;
};

struct SLoop : SBarrel {
    explicit SLoop(CAirplaneAI* pAI) noexcept : SBarrel(pAI, LOOP, -1.0f) {}
    void Step() override;
};

struct SCombatTurn : SManeuver {
    explicit SCombatTurn(CAirplaneAI* pAI) noexcept : SManeuver(pAI, COMBAT_TURN) {}
    void Start() override;
    void Step() override;

    float m_fPitchChange = 0.0f;
    float m_fPitchTurned = 0.0f;
    int32_t m_bHalfLoopDone = 0;
    int32_t m_bWingsLevelled = 0;
};

struct SDemonstrator : SManeuver {
    // The object the demonstration attacks.
    static constexpr const char* kTargetName = "Elco";

    explicit SDemonstrator(CAirplaneAI* pAI) noexcept : SManeuver(pAI, DEMONSTRATOR) {}
    void Start() override;
    void Step() override;

    int32_t m_abStage[4] = {0, 0, 0, 0};
};

} // namespace AirplaneAI
