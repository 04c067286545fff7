#pragma once
#include "aircraft/CAirPlaneComponent.h"
#include "core/StringA.h"

#include <cstdint>

// The flaps of a part: each release of the flap switch reverses them, and
// they move at their speed between retracted and fully extended. They
// start fully extended and move only while the part flies on its body.
class CFlap : public CAirPlaneComponent {
public:
    void Transfer(EdaxArchive& ar) override;
    // A largest angle or a speed that is no number, or not above 0, is
    // logged and taken as 0: such flaps stay retracted.
    void LoadXml(XmlDocument& doc) override;
    void AttachToPart(CAirPlane::CPart& part) override;
    void ApplyForces(const float4x3& mxActorPose) override;

    float GetAngle() const noexcept { return m_fAngle; }
    bool IsRetracting() const noexcept { return m_bRetracting; }
    // Where the animation is posed: the share of the largest angle.
    float GetExtension() const noexcept;

    float m_fCoefficientMultiplier = 0.0f;
    float m_fMaxAngle = 0.0f;
    float m_fAngularSpeed = 0.0f;
    StringA m_sAnimation;

private:
    int m_nAnimation = -1;
    int32_t m_nLastSwitch = 0;
    bool m_bRetracting = false;
    float m_fAngle = 0.0f;
};
