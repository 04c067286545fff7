#pragma once
#include "config/InputBlock.h"
#include "view/CCameraDirectionLimiter.h"
#include "view/CCameraPolicy.h"
#include "view/CPolicyTarget.h"

// The editors' orbit camera: Alt with the left button rotates, with the
// middle one pans and with the right one zooms; the wheel zooms too and
// Home recentres.
class CCameraPolicy_Editor : public CCameraPolicy {
public:
    static constexpr const char* TYPEID = CCameraPolicy::TYPEID_EDITOR;
    static constexpr int32_t kKeyLeftAlt = 56;
    static constexpr int32_t kKeyRightAlt = 184;
    static constexpr int32_t kKeyHome = 199;

    explicit CCameraPolicy_Editor(float fStartTime);
    TypeId GetTypeId() const override { return TYPEID; }
    void Update(CCamera& camera) override;

    CCameraDirectionLimiter m_limiter;
    CPolicyTarget m_target;
    INPUT_BLOCK m_input;
    float m_fZoomVelocity = 0.0f;
    float m_fZoomSpeed = 0.0f;
    float m_fDistance = 10.0f;
    float m_fPitch = 0.0f;
    float m_fYaw = 0.0f;
    float3 m_vcCentre;
    // Set by the editor that creates the policy.
    float m_fMinDistance = 1.0f;
    float m_fMaxDistance = 1000.0f;

private:
    // True when a wheel message arrived this frame.
    bool ReadWheel();
};
