#pragma once
// One key of a blend-shape animation.

#include "scene/XBShapeNode.h"

#include "core/Array.h"

class XBSKey : public VQStruct {
public:
    float m_fTime = 0.0f;                // 1
    ARRAY<XBShapeNode> m_aTargets;       // 2, element chunks tagged 2

    void Transfer(VQArchive& ar) override;
};
