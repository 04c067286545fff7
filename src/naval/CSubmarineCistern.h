#pragma once
#include "naval/CNavalInteractiveComponent.h"

#include <sigc++/connection.h>

class CPhysActor;

// A ballast tank: its water weighs on the hull at its lever point. The
// pump moves the water towards the wanted mass frame by frame, never past
// it, and never outside [0, max_mass].
class CSubmarineCistern : public CNavalInteractiveComponent {
public:
    static const char TYPEID[];
    static constexpr float kGravity = 9.81f;

    explicit CSubmarineCistern(CNavalObject* pOwner);
    ~CSubmarineCistern() override;

    TypeId GetTypeId() const override { return TYPEID; }
    void Transfer(EdaxArchive& ar) override;
    void LoadXml(XmlDocument& doc) override;
    bool Update(const float4x3& mParentWorld) override;
    void AttachToOwner() override;

    void ApplyForce(CPhysActor* pActor, float fStep);
    // The pump's work over a time.
    void Pump(float fTime);

    // Held in [0, max_mass].
    void SetDesiredMass(float fMass);
    void SetMaxMass(float fMass);
    void SetPumpOutput(float fOutput);
    void SetLever(const float3& vcLever) noexcept { lever = vcLever; }
    float GetMass() const noexcept { return mass; }
    float GetDesiredMass() const noexcept { return desired_mass; }
    float GetMaxMass() const noexcept { return max_mass; }
    float GetPumpOutput() const noexcept { return pump_output; }
    const float3& GetLever() const noexcept { return lever; }
    bool IsDisabled() const noexcept { return m_bDisabled; }

private:
    void Sanitize();

    bool m_bDisabled = false;
    float3 lever{};
    float mass = 0.0f;
    float desired_mass = 0.0f;
    float max_mass = 0.0f;
    float pump_output = 0.0f;
    sigc::connection m_connForce;
};
