/*
 * Reports the depth section's own kind code as type id.
 */
#include "naval/CNavalDepthRoolSection.h"

#include "naval/NavalKinds.h"

CAbstract3DObject::TypeId CNavalDepthRoolSection::GetTypeId() const
{
    return NavalKind::FromCode(NavalKind::kDepthRoolSection);
}
