#pragma once
#include "aircraft/CPlane.h"

// A wing: the plane's drag, and lift along its normal while the air comes
// from ahead.
class CAerofoil : public CPlane {
public:
    void Transfer(EdaxArchive& ar) override;
    void LoadXml(XmlDocument& doc) override;
    void ApplyForces(const float4x3& mxActorPose) override;
    // The centre follows the tree's mass in height and along the chord.
    void OnMassChanged(float fMass, const float3& vcCenter) override;

    float GetLiftFactor() const noexcept { return m_fLiftFactor; }

    float m_fLiftCoefficient = 0.0f;

private:
    float m_fLiftFactor = 0.0f;
};
