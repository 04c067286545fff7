#pragma once
// One target of a blend-shape key: the subset that is the target and its weight.

#include "scene/VQStruct.h"

#include "core/StringA.h"

#include <bit>
#include <cstdint>

class XBShapeNode : public VQStruct {
public:
    StringA m_sName;                                              // 1
    float m_fWeight = std::bit_cast<float>(uint32_t(0xFFFFFFFF));  // 2, all bits set (a NaN)

    void Transfer(VQArchive& ar) override;
};
