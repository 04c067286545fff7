#pragma once
// One node of a mesh's node hierarchy; children are held by value in order.

#include "scene/VQStruct.h"

#include "core/Array.h"
#include "core/StringA.h"

class XHierarchy : public VQStruct {
public:
    // Run-time words, copied with the node but never stored.
    uint32_t m_dwUser0 = 0;
    uint32_t m_dwUser1 = 0;
    StringA m_sName;                    // 1, trimmed after every transfer
    ARRAY<XHierarchy> m_aChildren;      // 2, element chunks tagged 2

    void Transfer(VQArchive& ar) override;
};
