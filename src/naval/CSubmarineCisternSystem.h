#pragma once
#include "naval/CNavalFormalComponent.h"
#include "world/ObjectPtr.h"

#include <sigc++/connection.h>

class CPhysActor;
class CSubmarineCistern;
struct BuoyancyResult;

// Sizes and commands the two ballast cisterns of a submarine, one forward
// and one aft of the centre of buoyancy: how much of the hull's buoyancy is
// left (the coefficient) and how hard the hull is trimmed (the torque).
class CSubmarineCisternSystem : public CNavalFormalComponent {
public:
    static const char TYPEID[];
    // Water per cubic metre of the hull's floating shapes.
    static constexpr float kWaterDensity = 1000.0f;
    // Lengths, times and masses at or below this divide nothing.
    static constexpr float kTiny = 1e-6f;

    explicit CSubmarineCisternSystem(CNavalObject* pOwner);
    ~CSubmarineCisternSystem() override;

    TypeId GetTypeId() const override { return TYPEID; }
    void Transfer(EdaxArchive& ar) override;
    void AttachToOwner() override;

    // Sizes the cisterns from a hull of a mass and floating volume (m^3),
    // its centre of mass in its own frame.
    void SizeFor(float fHullMass, float fVolume, const float3& vcCentre);
    // New targets for the cisterns: the buoyancy coefficient to keep and
    // the trim torque (signed, newton-metres), each within its maximum;
    // the actor's current mass is what is already aboard.
    void SetTrim(float fCoefficient, float fTorque);
    void OnBuoyancyReport(const BuoyancyResult& result);

    CSubmarineCistern* GetCisternA() const;
    CSubmarineCistern* GetCisternB() const;
    float GetMaxCoefficient() const noexcept { return m_fMaxCoefficient; }
    float GetCoefficient() const noexcept { return m_fCoefficient; }
    float GetMaxTorque() const noexcept { return m_fMaxTorque; }
    float GetTorque() const noexcept { return m_fTorque; }
    float GetFullBallast() const noexcept { return m_fFullBallast; }
    float GetDisplacementMass() const noexcept { return m_fDisplacementMass; }
    float GetPumpOutput() const noexcept { return m_fPumpOutput; }
    bool IsDisabled() const noexcept { return m_bDisabled; }
    void SetLayout(float fLever, float fMinResidual, float fTankageTime) noexcept
    {
        cistern_lever = fLever;
        min_residual_buoyancy_coefficient = fMinResidual;
        full_tankage_time = fTankageTime;
    }

private:
    void ReleaseCisterns();
    // Builds the two cisterns and hangs them on the vessel.
    void MakeCisterns();
    float CurrentMass() const;

    bool m_bDisabled = false;
    // Hung in the vessel's tree, which may end them first.
    ObjectPtr m_cisternA;
    ObjectPtr m_cisternB;
    float cistern_lever = 0.0f;
    float full_tankage_time = 0.0f;
    float m_fPumpOutput = 0.0f;
    float min_residual_buoyancy_coefficient = 0.0f;
    float m_fMaxCoefficient = 0.0f;
    float m_fCoefficient = 0.0f;
    float m_fMaxTorque = 0.0f;
    float m_fTorque = 0.0f;
    float m_fHullMass = 0.0f;
    float m_fDisplacementMass = 0.0f;
    float m_fFullBallast = 0.0f;
    CPhysActor* m_pHull = nullptr;
    sigc::connection m_connBuoyancy;
};
