#pragma once
#include "aircraft/CAirPlaneComponent.h"
#include "core/StringA.h"
#include "core/Vector.h"

#include <cstdint>

struct SPlaneControls;

// A control surface: its part's mesh is posed at the surface's animation
// from the control record, and the part reports the surface present. The
// elevator and the rudder are its kinds; only a dead aileron stops moving.
class CAileron : public CAirPlaneComponent {
public:
    void Transfer(EdaxArchive& ar) override;
    void AttachToPart(CAirPlane::CPart& part) override;
    // The locator rides at the height of the tree's centre of mass.
    void OnMassChanged(float fMass, const float3& vcCenter) override;
    bool Update(const float4x3& mxPartWorld) override;

    int GetAnimationIndex() const noexcept { return m_nAnimation; }

    float3 m_vcLever;
    float m_fDragCoefficient = 0.0f;
    float m_fArea = 0.0f;
    float m_fMaxAngle = 0.0f;
    float m_fSwingAngle = 0.0f;
    float m_fAngularAcceleration = 0.0f;
    float m_fMaxAngularSpeed = 0.0f;
    StringA m_sAnimation;

protected:
    // The kind's flag in the part's state and its position in the record.
    virtual int32_t& StateFlag(CAirPlane::CPart& part) const;
    virtual float Position(const SPlaneControls& controls) const;
    virtual bool MovesWhenDead() const { return false; }

private:
    int m_nAnimation = -1;
};

class CElevator : public CAileron {
protected:
    int32_t& StateFlag(CAirPlane::CPart& part) const override;
    float Position(const SPlaneControls& controls) const override;
    bool MovesWhenDead() const override { return true; }
};

class CRudder : public CAileron {
protected:
    int32_t& StateFlag(CAirPlane::CPart& part) const override;
    float Position(const SPlaneControls& controls) const override;
    bool MovesWhenDead() const override { return true; }
};
