#pragma once
#include "ambient/CPatrolSwarm.h"

// A school: its patrol area lies around the swarm with absolute heights
// m_fMinHeight..m_fMaxHeight (depths below the sea are negative), wherever
// the swarm is placed.
class CDolphinsSwarm : public CPatrolSwarm {
public:
    static const char TYPEID[];

    explicit CDolphinsSwarm(CLots* pOwner = nullptr) : CPatrolSwarm(pOwner) {}

    float3 PatrolPoint() const override;

protected:
    CSwarm* CreateEmpty() const override { return new CDolphinsSwarm(m_pOwner); }
};
