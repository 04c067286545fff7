#pragma once
// The ship the steering and order fuzzers build from the small destroyer
// description, and their failure stop.
#include "StateFuzzReader.h"

#include "edax/EdaxArchive.h"
#include "naval/CNavalObject.h"
#include "world/CAbstract3DObject.h"

#include <cstdlib>

inline void Check(bool bOk)
{
    if (!bOk)
        std::abort();
}

// A ship under the root at a place; the root owns it.
inline CNavalObject* MakeShip(CAbstract3DObject& root, const float3& vPosition)
{
    auto* pShip = new CNavalObject();
    pShip->LoadFromString(kFuzzShipXml, EDAX_MODE_INLINE);
    pShip->AttachComponents();
    root.AttachChild(pShip);
    pShip->SetPosition(vPosition);
    return pShip;
}
