#pragma once
// The local matrix of one named node in one animation key (row vectors,
// translation in the fourth row).

#include "scene/VQStruct.h"

#include "core/Matrix.h"
#include "core/StringA.h"

class XTransform : public VQStruct {
public:
    StringA m_sName;              // 1, trimmed after every transfer
    float4x4 m_mxTransform;       // 2, all zero at construction

    void Transfer(VQArchive& ar) override;
};
