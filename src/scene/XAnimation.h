#pragma once
// An animation of a mesh: node-transform keys or blend-shape keys. Its kind
// (plain, parametric, additive) is read from the name when the scene object
// is built, so the name keeps its "__" parts.

#include "scene/XBSKey.h"
#include "scene/XKey.h"

#include "core/Array.h"
#include "core/StringA.h"

class XAnimation : public VQStruct {
public:
    uint32_t m_dwUser0 = 0;             // run-time words, never stored
    uint32_t m_dwUser1 = 0;
    StringA m_sName;                    // 1
    StringA m_sName2;                   // 2
    float m_fSpeed = 1.0f;              // 5, from version 3 on
    ARRAY<XKey> m_aKeys;                // 3, element chunks tagged 3
    ARRAY<XBSKey> m_aBlendShapeKeys;    // 4, element chunks tagged 4

    void Transfer(VQArchive& ar) override;
};
