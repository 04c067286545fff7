// The vessel in the camera's collection: its own queueing and, where the
// camera draws sun shadows, the vessel as one large caster, so that its
// superstructure shades its deck and the water beside it.
#include "naval/CNavalObject.h"

#include "view/CShadowMap.h"

int32_t CNavalObject::AddToRenderCycle(ICamera& camera, int32_t nVisibility, int32_t nLod)
{
    const int32_t nResult = CAbstractInteractiveObject::AddToRenderCycle(camera, nVisibility, nLod);
    if (m_bOmitAddToRenderCycle)
        return nResult;
    // The hull parts still carried, with what stands on them, in the
    // vessel's own space.
    AABB box = AABB::Empty();
    for (const HullPart& part : hull_part) {
        if (!part.m_pObject || part.m_pObject->GetParent() != this)
            continue;
        AABB partBox;
        part.m_pObject->GetLocalBounds(partBox);
        if (IsUsableBox(partBox))
            box.Union(partBox);
    }
    CShadowMap::OfferLargeCaster(camera, *this, box);
    return nResult;
}
