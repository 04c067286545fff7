/*
 * Places each new shore-base part on host 1, the base's locations mesh.
 */
#include "ambient/CBaseFormalComponent.h"

const char CBaseFormalComponent::TYPEID[] = "CBaseFormalComponent::TYPEID";

CBaseFormalComponent::CBaseFormalComponent(CCompositeInteractiveObject* pOwner) : CFormalComponent(pOwner)
{
    m_nHostIndex = kLocationsHost;
}
