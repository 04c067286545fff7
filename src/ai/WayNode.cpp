/*
 * Builds a way node from position, state and time in one call.
 */
#include "ai/WayNode.h"

namespace NAI {

WayNode WayNode::WayNodeAt(const float3& vPosition, int32_t eState, float fTime)
{
    WayNode node;
    node.m_vPosition = vPosition;
    node.m_eState = eState;
    node.m_fTime = fTime;
    return node;
}

} // namespace NAI
