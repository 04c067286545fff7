/*
 * Keeps the one registered seam, which is not owned here, and answers vessel questions by type id
 * and, for the naval type, through that seam.
 */
#include "view/PolicyVesselSeam.h"

#include "world/CAbstractInteractiveObject.h"
#include "world/WorldObjectRegistry.h"

namespace {

PolicyVesselSeam* g_pPolicyVesselSeam = nullptr;

} // namespace

PolicyVesselSeam* PolicyVesselSeam::Current() { return g_pPolicyVesselSeam; }
void PolicyVesselSeam::Register(PolicyVesselSeam* pSeam) { g_pPolicyVesselSeam = pSeam; }
void PolicyVesselSeam::Unregister(PolicyVesselSeam* pSeam)
{
    // Only the seam still registered is cleared, so a late Unregister of a replaced seam leaves
    // its successor in place.
    if (g_pPolicyVesselSeam == pSeam)
        g_pPolicyVesselSeam = nullptr;
}

bool IsPolicyVessel(const CAbstract3DObject* pObject)
{
    return pObject && pObject->GetTypeId() == WorldTypeIds::kNaval;
}

int32_t GetPolicyNavalType(const CAbstract3DObject* pObject)
{
    const PolicyVesselSeam* pSeam = PolicyVesselSeam::Current();
    if (!pSeam || !IsPolicyVessel(pObject))
        return -1;
    // The static cast has no run-time check and relies on the type id matched above.
    return pSeam->GetNavalType(static_cast<const CAbstractInteractiveObject&>(*pObject));
}

