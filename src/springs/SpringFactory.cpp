/*
 * Matches a lower-cased copy of the name against fixed strings and returns a raw new object for
 * the caller to own, or null.
 */
#include "springs/SpringFactory.h"

#include "springs/CAntenna.h"
#include "springs/CFlagVQ.h"
#include "springs/CWire.h"

CSpringObject* CreateSpringObject(const StringA& sKind)
{
    StringA sKey = sKind;
    sKey.MakeLower();
    if (sKey == "flag" || sKey == "flagvq")
        return new CFlagVQ();
    if (sKey == "wire")
        return new CWire();
    if (sKey == "antenna")
        return new CAntenna();
    return nullptr;
}
