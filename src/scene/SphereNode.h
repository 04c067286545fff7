#pragma once
// The bounding-sphere tree over the triangles of a collision surface: inner
// nodes hold two children, leaves one triangle. The two walks collect the
// triangles of every leaf whose sphere passes a line or sphere test.

#include "core/Array.h"
#include "core/Vector.h"

#include <cstdint>
#include <memory>

struct SphereTreeQuery {
    float3 vPoint;        // the line's origin or the sphere's centre
    float3 vDirection;    // unit length, lines only
    float fRadius = 0.0f; // spheres only
    ARRAY<uint32_t> aTriangles;
};

class SphereNode {
public:
    float3 m_vCentre;
    float m_fRadius = 0.0f;
    float m_fRadiusSq = 0.0f;
    std::unique_ptr<SphereNode> m_pChild0;
    std::unique_ptr<SphereNode> m_pChild1;

    SphereNode(const float3& vCentre, float fRadius);
    SphereNode(const float3& vCentre, float fRadius, std::unique_ptr<SphereNode> pChild0,
               std::unique_ptr<SphereNode> pChild1);
    virtual ~SphereNode();
    SphereNode(const SphereNode&) = delete;
    SphereNode& operator=(const SphereNode&) = delete;

    // The line through the point both ways, without a length.
    virtual bool CollectAlongLine(SphereTreeQuery& query) const;
    virtual bool CollectInSphere(SphereTreeQuery& query) const;

    virtual bool IsLeaf() const { return false; }
    virtual int GetTriangle() const { return -1; }

protected:
    bool PassesLine(const SphereTreeQuery& query) const;
    bool PassesSphere(const SphereTreeQuery& query) const;
};

// The smallest sphere around both (a containing one wins; coincident centres
// keep a's centre and the larger radius).
void MergeSpheres(const float3& vCentreA, float fRadiusA, const float3& vCentreB, float fRadiusB, float3& vCentre,
                  float& fRadius);
