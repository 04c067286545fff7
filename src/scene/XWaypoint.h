#pragma once
// A point of a mesh's walking graph and the names of the points it links to.

#include "scene/VQStruct.h"

#include "core/Array.h"
#include "core/StringA.h"

class XWaypoint : public VQStruct {
public:
    StringA m_sName;             // 1
    StringA m_sType;             // 2: "DOOR", "HATCH", "STAIRS", "LADDER", "DIVERAIL", "DIVE" or a plain point
    StringA m_sName3;            // 4
    ARRAY<StringA> m_aLinks;     // 3

    void Transfer(VQArchive& ar) override;
};
