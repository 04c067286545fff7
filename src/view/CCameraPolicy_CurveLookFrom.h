#pragma once
#include "core/List.h"
#include "view/CCameraDirectionLimiter.h"
#include "view/CCameraPolicy.h"
#include "view/CPolicyTarget.h"
#include "view/CameraPolicyNodes.h"

// Stands at an eye point and swings its gaze along a timed curve of look-at
// targets; the player may look around within the limiter.
class CCameraPolicy_CurveLookFrom : public CCameraPolicy {
public:
    static constexpr const char* TYPEID = CCameraPolicy::TYPEID_CURVE_LOOK_FROM;
    using NODE = CurveLookFromNode;

    explicit CCameraPolicy_CurveLookFrom(float fStartTime, float fWorldUpWeight = 0.0f);
    TypeId GetTypeId() const override { return TYPEID; }
    void Update(CCamera& camera) override;
    // The base keys, children "m_eye", "m_limiter", "m_vcMouseSpeed", the nodes
    // as "m_vecNodes0", "m_vecNodes1", ..., "m_fDuration", "fWorldUpWeight",
    // "m_vcRelativeDirection".
    bool TransferState(SaveLoadSystem::State* pState) override;

    CPolicyTarget m_eye;
    CCameraDirectionLimiter m_limiter{{0.0f, 0.0f}, {0.0f, 0.0f}};
    float2 m_vcMouseSpeed{0.1f, 0.1f};
    LIST<NODE> m_vecNodes;
    float m_fDuration = 0.0f;
    float fWorldUpWeight = 0.0f;
    float3 m_vcRelativeDirection{0.0f, 0.0f, 1.0f};

private:
    float3 LookPoint(const float4x3& M);
};
