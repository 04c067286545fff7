#pragma once
#include "config/InputBlock.h"
#include "view/CCameraDirectionLimiter.h"
#include "view/CCameraPolicy.h"
#include "view/CPolicyTarget.h"

#include <vector>

// The high tactical view: the eye hangs over a focus point at a zoomed
// distance, looks down within fixed limits, scrolls over the water with the
// camera keys and marks the area of interest around the visible vessels.
class CCameraPolicy_Tactic : public CCameraPolicy {
public:
    static constexpr const char* TYPEID = CCameraPolicy::TYPEID_TACTIC;
    static constexpr float kMaxViewDistance = 256.0f;
    // Commands of the scrolling keys.
    static constexpr uint32_t kCmdForward = 12015;
    static constexpr uint32_t kCmdBack = 12016;
    static constexpr uint32_t kCmdLeft = 12017;
    static constexpr uint32_t kCmdRight = 12018;
    static constexpr uint32_t kCmdFast = 12019;
    static constexpr uint32_t kCmdSlow = 12020;

    explicit CCameraPolicy_Tactic(float fStartTime);
    TypeId GetTypeId() const override { return TYPEID; }
    void Update(CCamera& camera) override;
    // The focus moves under the point (x and z); the eye follows.
    void SetEye(const float3& vcNewEye) override;
    float* GetTrackedViewDistance() override { return &m_fViewDistance; }
    float* GetTrackedGroundHeight() override { return &m_fTrackedGround; }
    // The base keys, "m_fViewDistance", "m_fMinDistance", "m_fMaxDistance",
    // children "m_limiter" and "m_target".
    bool TransferState(SaveLoadSystem::State* pState) override;

    void Aim(const float3& vcNewDirection);
    // A fresh view taking over from the camera: its heading, looking down
    // within the limits, over where the camera's tactical view stands (at
    // that view's distance) or else over its look-at point at the nearest
    // distance; the eye is placed at once.
    void StartFrom(const CCamera& camera);
    void MoveFocus(const float2& vcStep);
    // The map's wheel: 30 units a step, reached over 0.2 s of real time.
    void Zoom(float fStep);
    void PlaceEye();
    void RefreshArea();

    float m_fViewDistance = 70.0f;
    float m_fMinDistance = 70.0f;
    float m_fMaxDistance = kMaxViewDistance;
    CCameraDirectionLimiter m_limiter{{-1.36590993f, -0.104719758f}, {-6.28318531f, 6.28318531f}};
    CPolicyTarget m_target;
    float m_fZoomTarget = 70.0f;
    float m_fZoomFrom = 70.0f;
    float m_fRefreshTimer = 0.0f;
    float m_fTrackedGround = -1.0f;
    float m_fMinEyeHeight = 6.0f;
    INPUT_BLOCK m_input;
    float m_fZoomStartTime = 0.0f;

private:
    void PlaceEyeAt(float fDistance);
    // The area's vessels, kept between refreshes so that a refresh
    // allocates nothing.
    std::vector<CAbstractInteractiveObject*> m_areaVessels;
    void Scroll(const CCamera& camera);
};
