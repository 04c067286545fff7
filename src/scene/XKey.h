#pragma once
// One key of a node-transform animation: its time in seconds and the poses.

#include "scene/XTransform.h"

#include "core/Array.h"

class XKey : public VQStruct {
public:
    float m_fTime = 0.0f;                 // 1
    ARRAY<XTransform> m_aTransforms;      // 2, element chunks tagged 2

    void Transfer(VQArchive& ar) override;
};
