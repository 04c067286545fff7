#pragma once
#include "ambient/CSwarm.h"
#include "core/Vector.h"

// A unit that roams between the points its swarm gives it.
class IPatrolUnit {
public:
    virtual void SetTarget(const float3& vcTarget) = 0;

protected:
    ~IPatrolUnit() = default;
};

// The animal swarms: each unit roams between random points of a patrol area
// around the swarm, at heights between m_fMinHeight and m_fMaxHeight. The
// kind decides where the heights are measured from.
class CPatrolSwarm : public CSwarm {
public:
    explicit CPatrolSwarm(CLots* pOwner = nullptr) : CSwarm(pOwner) {}

    // The units follow the change of the swarm's translation, then get new targets.
    void SetTransform(const float4x3& m) override;
    // Turned at random about the vertical, placed at a patrol point and sent to another.
    void AddUnit(CSwarmUnit* pUnit) override;
    void CopyKindFrom(const CSwarm& other) override;
    void Transfer(EdaxArchive& ar) override;

    // A random point of the patrol area.
    virtual float3 PatrolPoint() const = 0;
    // Every unit, last to first, gets a new patrol target.
    void RetargetUnits();

    float m_fPatrolRad = 0.0f;
    float m_fMigrationRad = 0.0f;
    float m_fMigrationPeriod = 0.0f;
    float m_fMinHeight = 0.0f;
    float m_fMaxHeight = 0.0f;

protected:
    // The random horizontal offset and height a patrol point is made of.
    void DrawPatrolOffset(float3& vcOffset, float& fHeight) const;
};
