#include "naval/CNavalDepthRoolSection.h"

CAbstract3DObject::TypeId CNavalDepthRoolSection::GetTypeId() const
{
    return NavalKind::FromCode(NavalKind::kDepthRoolSection);
}
