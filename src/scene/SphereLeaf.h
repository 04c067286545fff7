#pragma once
// A leaf of the sphere tree: one triangle inside its sphere.

#include "scene/SphereNode.h"

class SphereLeaf final : public SphereNode {
public:
    uint32_t m_nTriangle;

    SphereLeaf(const float3& vCentre, float fRadius, uint32_t nTriangle);
    // A right or obtuse triangle: the sphere on its longest edge; an acute
    // one: its circumsphere.
    static std::unique_ptr<SphereLeaf> FromTriangle(const float3& a, const float3& b, const float3& c,
                                                    uint32_t nTriangle);

    bool CollectAlongLine(SphereTreeQuery& query) const override;
    bool CollectInSphere(SphereTreeQuery& query) const override;
    bool IsLeaf() const override { return true; }
    int GetTriangle() const override { return int(m_nTriangle); }
};
