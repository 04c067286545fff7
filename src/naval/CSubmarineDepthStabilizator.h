#pragma once
#include "naval/CNavalFormalComponent.h"

#include <sigc++/connection.h>

class CPhysActor;

// Pushes the hull up or down towards the depth it is sent to, harder the
// further off it is, never beyond its force coefficient.
class CSubmarineDepthStabilizator : public CNavalFormalComponent {
public:
    static const char TYPEID[];

    explicit CSubmarineDepthStabilizator(CNavalObject* pOwner);
    ~CSubmarineDepthStabilizator() override;

    TypeId GetTypeId() const override { return TYPEID; }
    void Transfer(EdaxArchive& ar) override;
    void AttachToOwner() override;

    void ApplyForce(CPhysActor* pActor, float fStep);
    // The upward force for a centre-of-mass height.
    float ForceAt(float fHeight) const;

    void SetTargetDepth(float fDepth) noexcept { m_fTargetDepth = fDepth; }
    void SetActive(bool bActive) noexcept { m_bActive = bActive; }
    float GetTargetDepth() const noexcept { return m_fTargetDepth; }
    bool IsActive() const noexcept { return m_bActive; }
    bool IsDisabled() const noexcept { return m_bDisabled; }
    void SetForceCoefficient(float k) noexcept { force_coefficient = k; }

private:
    float m_fTargetDepth = 0.0f;
    float force_coefficient = 0.0f;
    bool m_bDisabled = false;
    bool m_bActive = false;
    sigc::connection m_connForce;
};
