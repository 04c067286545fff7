#pragma once
// The look target that is wherever the current camera is when asked. It
// lives under the current scene root.
#include "crew/CLookTarget.h"

class CCameraTarget : public CLookTarget {
public:
    explicit CCameraTarget(float fDuration);
    bool Update(const float4x3& mParentWorld) override;
    float3 GetTargetPosition() override;
};
