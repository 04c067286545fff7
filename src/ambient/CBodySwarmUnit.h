#pragma once
#include "ambient/CSwarmUnit.h"

#include <sigc++/connection.h>

#include <memory>

class CPhysActor;
class CPhysModel;
class CPhysShape;

// A swarm unit with a body of its own: one sphere actor whose step, contact
// and hit handlers the kind connects, put to sleep and out of collisions
// with its handlers blocked while the unit is suspended.
class CBodySwarmUnit : public CSwarmUnit {
public:
    using CSwarmUnit::CSwarmUnit;
    ~CBodySwarmUnit() override;

    CPhysActor* GetActor() const;
    bool HasPhysics() const noexcept { return m_pPhysics != nullptr; }

protected:
    // A new model of one actor of the group with a sphere of the radius,
    // carried by no buoyancy; null when the actor cannot be made. The
    // sphere's shape goes to *ppShape when asked for.
    CPhysActor* CreateSphereBody(int nGroup, float fRad, CPhysShape** ppShape = nullptr);
    // Disconnects the handlers and lets go of the body.
    void ReleasePhysics();
    void Suspend(bool bSuspend);

    sigc::connection m_connStep;
    sigc::connection m_connContact;
    sigc::connection m_connHit;
    std::unique_ptr<CPhysModel> m_pPhysics;
};
