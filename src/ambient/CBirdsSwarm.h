#pragma once
#include "ambient/CPatrolSwarm.h"

// A flock: its patrol area floats m_fMinHeight..m_fMaxHeight above the
// swarm, and moves by a random offset within m_fMigrationRad whenever one
// of its birds is struck.
class CBirdsSwarm : public CPatrolSwarm {
public:
    static const char TYPEID[];

    explicit CBirdsSwarm(CLots* pOwner = nullptr) : CPatrolSwarm(pOwner) {}

    float3 PatrolPoint() const override;
    // A new migration offset, then new targets for every bird.
    void StartMigration();
    const float3& GetMigrationOffset() const noexcept { return m_vcMigration; }

protected:
    CSwarm* CreateEmpty() const override { return new CBirdsSwarm(m_pOwner); }

private:
    // Never copied: each placed flock migrates on its own.
    float3 m_vcMigration;
};
