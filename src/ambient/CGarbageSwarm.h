#pragma once
#include "ambient/CSwarm.h"

// Floating garbage: its units are scattered within m_fPatrolRad of the
// swarm's place, each turned at random, and move with the swarm.
class CGarbageSwarm : public CSwarm {
public:
    static const char TYPEID[];

    explicit CGarbageSwarm(CLots* pOwner = nullptr) : CSwarm(pOwner) {}

    void AddUnit(CSwarmUnit* pUnit) override;
    // Moves every unit by the change of the swarm's translation.
    void SetTransform(const float4x3& m) override;
    void CopyKindFrom(const CSwarm& other) override;
    void Transfer(EdaxArchive& ar) override;

    float m_fPatrolRad = 0.0f;

protected:
    CSwarm* CreateEmpty() const override { return new CGarbageSwarm(m_pOwner); }
};

namespace ambient {
// (sin a, 0, cos a) x r for a random angle a and r uniform in [0, radius].
float3 RandomHorizontalOffset(float fRadius);
// Moves every unit of the list, last to first, by the offset.
void ShiftUnits(const ARRAY<CSwarmUnit*>& units, const float3& vcOffset);
} // namespace ambient
