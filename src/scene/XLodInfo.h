#pragma once
// One level-of-detail entry of a level: the group it belongs to, the level
// kind it selects and the projected size from which it is chosen.

#include "scene/VQStruct.h"

#include "core/StringA.h"

class XLodInfo : public VQStruct {
public:
    StringA m_sName;             // 1
    StringA m_sTarget;           // 2
    float m_fDistance = 0.0f;    // 3

    void Transfer(VQArchive& ar) override;
};
