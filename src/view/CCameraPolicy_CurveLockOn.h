#pragma once
#include "core/Array.h"
#include "view/CCameraDirectionLimiter.h"
#include "view/CCameraPolicy.h"
#include "view/CPolicyTarget.h"

// Circles a target along a timed curve of elevations, headings and
// distances; the player may look around within the limiter.
class CCameraPolicy_CurveLockOn : public CCameraPolicy {
public:
    static constexpr const char* TYPEID = CCameraPolicy::TYPEID_CURVE_LOCK_ON;

    struct CURVE_KEY {
        float fTime = 0.0f;
        // Quarter turns, positive looks down.
        float fElevation = 0.0f;
        // Turns.
        float fHeading = 0.0f;
        float fDistance = 0.0f;
    };

    CCameraPolicy_CurveLockOn(float fStartTime, bool bLoop, float fWorldUpWeight = 0.0f);
    TypeId GetTypeId() const override { return TYPEID; }
    void Update(CCamera& camera) override;
    // The base keys, children "m_target" and "m_limiter", "m_vcMouseSpeed",
    // "m_fDuration", "m_bLocalSpaceRotate", "fWorldUpWeight"; the keys are not saved.
    bool TransferState(SaveLoadSystem::State* pState) override;

    // Follows the object at its first locator, flattened, keeping its last frame.
    void SetTarget(CAbstract3DObject* pObject);

    CPolicyTarget m_target;
    CCameraDirectionLimiter m_limiter{{0.0f, 0.0f}, {0.0f, 0.0f}};
    float2 m_vcMouseSpeed{0.1f, 0.1f};
    ARRAY<CURVE_KEY> m_aKeys;
    float m_fDuration = 0.0f;
    bool m_bLocalSpaceRotate = false;
    float fWorldUpWeight = 0.0f;
    bool m_bLoop = false;
    float3 m_vcLookAround{0.0f, 0.0f, 1.0f};

private:
    // Elevation, heading and distance at the policy's time.
    float3 CurveValues();
};
