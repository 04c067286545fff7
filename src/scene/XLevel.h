#pragma once
// One level of a mesh's geometry ("MAIN", "COLL", ...), with its subsets,
// level-of-detail entries and stored collision surface.

#include "scene/XCollisionSurface.h"
#include "scene/XLodInfo.h"
#include "scene/XSubset.h"

#include "core/Array.h"
#include "core/StringA.h"

class XLevel : public VQStruct {
public:
    uint32_t m_dwUser0 = 0;                  // run-time words, never stored
    uint32_t m_dwUser1 = 0;
    StringA m_sName;                         // 1, not trimmed
    ARRAY<XSubset> m_aSubsets;               // 2
    ARRAY<XLodInfo> m_aLods;                 // 4
    XCollisionSurface m_CollisionSurface;    // 3

    void Transfer(VQArchive& ar) override;
};
