// The vessel's own operations on its cabin.
#include "naval/CNavalCabin.h"
#include "naval/CNavalObject.h"

CNavalCabin* CNavalObject::GetFirstCabin() const
{
    for (CNavalComponent* pComponent : m_vecComponent)
        if (auto* pCabin = dynamic_cast<CNavalCabin*>(pComponent))
            return pCabin;
    return nullptr;
}

void CNavalObject::SetFocusOnCabin()
{
    SetFocus(true);
    if (CNavalCabin* pCabin = GetFirstCabin())
        pCabin->SetFocus(true);
}

// Without a cabin the subfocus is cleared whatever bHigh says, so a request for high detail cannot
// leave an earlier subfocused object in place.
void CNavalObject::SetHighDetailCabinMode(bool bHigh)
{
    CNavalCabin* pCabin = GetFirstCabin();
    if (!pCabin) {
        SetSubfocusedObject(nullptr);
        return;
    }
    // Showing the cabin goes with giving it the subfocus, hiding it with clearing that.
    pCabin->SetHidden(!bHigh);
    SetSubfocusedObject(bHigh ? pCabin : nullptr);
}
