#include "aircraft/CAirPlaneComponent.h"

void CAirPlaneComponent::AttachToPart(CAirPlane::CPart& part)
{
    m_pPart = &part;
    // The part's body carries no mesh nodes yet: the component sits at the
    // part's own frame.
    m_mxLocator = float4x3::Identity();
}
