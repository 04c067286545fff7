/*
 * Walks a binary tree of bounding spheres and gathers the triangles of leaves that a line or
 * sphere may touch. A node that fails its own test cuts off its whole subtree, so a parent's
 * sphere must enclose its children's; the constructor takes the sphere as given. Hits are appended
 * to the query's list, which is not cleared here.
 */
#include "scene/SphereNode.h"

#include <cmath>
#include <vector>

SphereNode::SphereNode(const float3& vCentre, float fRadius)
    : m_vCentre(vCentre), m_fRadius(fRadius), m_fRadiusSq(fRadius * fRadius)
{
}

SphereNode::SphereNode(const float3& vCentre, float fRadius, std::unique_ptr<SphereNode> pChild0,
                       std::unique_ptr<SphereNode> pChild1)
    : m_vCentre(vCentre), m_fRadius(fRadius), m_fRadiusSq(fRadius * fRadius), m_pChild0(std::move(pChild0)),
      m_pChild1(std::move(pChild1))
{
}

SphereNode::~SphereNode()
{
    // Deep trees are freed without deep recursion: children are moved out
    // onto a list first.
    std::vector<std::unique_ptr<SphereNode>> pending;
    if (m_pChild0)
        pending.push_back(std::move(m_pChild0));
    if (m_pChild1)
        pending.push_back(std::move(m_pChild1));
    while (!pending.empty()) {
        std::unique_ptr<SphereNode> pNode = std::move(pending.back());
        pending.pop_back();
        if (pNode->m_pChild0)
            pending.push_back(std::move(pNode->m_pChild0));
        if (pNode->m_pChild1)
            pending.push_back(std::move(pNode->m_pChild1));
    }
}

bool SphereNode::PassesLine(const SphereTreeQuery& query) const
{
    const float3 d = m_vCentre - query.vPoint;
    const float c = LengthSq(d) - m_fRadiusSq;
    if (c < 0.0f)
        return true;
    // b is the distance along the line to the point nearest the centre. With d = (3,1,0),
    // direction (1,0,0) and radius 2, c is 6 and b squared is 9: a hit. Squaring makes both
    // directions count.
    const float b = Dot(query.vDirection, d);
    return b * b > c;
}

bool SphereNode::PassesSphere(const SphereTreeQuery& query) const
{
    const float r = query.fRadius + m_fRadius;
    return r * r > LengthSq(m_vCentre - query.vPoint);
}

bool SphereNode::CollectAlongLine(SphereTreeQuery& query) const
{
    if (!PassesLine(query))
        return false;
    // Both children are walked before the results are joined; a direct || would skip the second
    // after a hit in the first.
    const bool b0 = m_pChild0 && m_pChild0->CollectAlongLine(query);
    const bool b1 = m_pChild1 && m_pChild1->CollectAlongLine(query);
    return b0 || b1;
}

bool SphereNode::CollectInSphere(SphereTreeQuery& query) const
{
    if (!PassesSphere(query))
        return false;
    const bool b0 = m_pChild0 && m_pChild0->CollectInSphere(query);
    const bool b1 = m_pChild1 && m_pChild1->CollectInSphere(query);
    return b0 || b1;
}

void MergeSpheres(const float3& a, float ra, const float3& b, float rb, float3& vCentre, float& fRadius)
{
    const float3 ab = a - b;
    const double d = std::sqrt(double(ab.x) * ab.x + double(ab.y) * ab.y + double(ab.z) * ab.z);
    if (d < 1e-11) {
        vCentre = a;
        fRadius = ra > rb ? ra : rb;
        return;
    }
    if (rb > ra && rb > ra + d) {
        vCentre = b;
        fRadius = rb;
        return;
    }
    if (ra >= rb && ra > rb + d) {
        vCentre = a;
        fRadius = ra;
        return;
    }
    // Averages the two outermost points on the line of centres: radius 1 at x = 10 and radius 3 at
    // 0 give ends 11 and -3, so centre 4 and radius 7.
    const float3 n = ab / float(d);
    vCentre = ((a + n * ra) + (b - n * rb)) * 0.5f;
    fRadius = float((ra + rb + d) * 0.5);
}
