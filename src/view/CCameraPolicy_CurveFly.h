#pragma once
#include "core/List.h"
#include "view/CCameraDirectionLimiter.h"
#include "view/CCameraPolicy.h"
#include "view/CameraPolicyNodes.h"

// Flies the eye and the look-at point together along a timed curve of node
// pairs (a cardinal spline slightly tighter than Catmull-Rom).
class CCameraPolicy_CurveFly : public CCameraPolicy {
public:
    static constexpr const char* TYPEID = CCameraPolicy::TYPEID_CURVE_FLY;
    using NODE = CurveFlyNode;

    explicit CCameraPolicy_CurveFly(float fStartTime, float fWorldUpWeight = 0.0f);
    TypeId GetTypeId() const override { return TYPEID; }
    void Update(CCamera& camera) override;
    // The base keys, children "m_limiter", "m_vcMouseSpeed", the nodes as
    // "m_vecNodes0", ..., "m_fDuration", "fWorldUpWeight", "m_vcRelativeDirection".
    bool TransferState(SaveLoadSystem::State* pState) override;

    CCameraDirectionLimiter m_limiter{{0.0f, 0.0f}, {0.0f, 0.0f}};
    float2 m_vcMouseSpeed{0.1f, 0.1f};
    LIST<NODE> m_vecNodes;
    float m_fDuration = 0.0f;
    float fWorldUpWeight = 0.0f;
    // Node eyes are their eye object's position plus the node's offset.
    bool m_bEyeOffsets = false;
    float3 m_vcRelativeDirection{0.0f, 0.0f, 1.0f};

private:
    struct FlyPoint {
        float3 vcEye;
        float3 vcUp;
        float3 vcLook;
    };
    FlyPoint NodePoint(NODE& node) const;
};
