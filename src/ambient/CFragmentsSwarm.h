#pragma once
#include "ambient/CSwarm.h"

// Pieces thrown out of a breaking thing: each starts at the swarm's place,
// turned at random, with a random upward or level velocity and spin. The
// swarm ends once its last piece is gone.
class CFragmentsSwarm : public CSwarm {
public:
    static const char TYPEID[];

    explicit CFragmentsSwarm(CLots* pOwner = nullptr) : CSwarm(pOwner) {}

    // True while pieces are left.
    bool Update(const float4x3& mParentWorld) override;
    void AddUnit(CSwarmUnit* pUnit) override;
    // Every piece is put at the swarm's new place.
    void SetTransform(const float4x3& m) override;
    void CopyKindFrom(const CSwarm& other) override;
    void Transfer(EdaxArchive& ar) override;

    float m_fInitLinearSpeed = 0.0f;
    float m_fInitAngularSpeed = 0.0f;
    float m_fLinearRndCoefficient = 0.0f;
    float m_fAngularRndCoefficient = 0.0f;

protected:
    CSwarm* CreateEmpty() const override { return new CFragmentsSwarm(m_pOwner); }
};
