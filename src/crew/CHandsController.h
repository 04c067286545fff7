#pragma once
// Turns a person's upper body and hands towards an object he points at: a
// left or a right yaw animation posed at a place that follows the object's
// bearing, blended in over half a second, held, and blended out. Bearings
// are degrees.
#include "core/Vector.h"
#include "core/StringA.h"
#include "edax/EdaxStruct.h"
#include "world/ObjectPtr.h"

#include <cstdint>

class CHumanObject;

class CHandsController : public EdaxStruct {
public:
    enum Phase : int32_t { kOff = 0, kBlendIn = 1, kBlendOut = 2, kHold = 3 };
    static constexpr float kBlendTime = 0.5f;
    // Beyond this bearing to either side nobody points.
    static constexpr float kReach = 100.0f;
    // The place follows the bearing by a fifth every 0.1 s.
    static constexpr float kFollowStep = 0.1f;
    static constexpr float kFollowKeep = 0.8f;

    explicit CHandsController(CHumanObject* pOwner);
    ~CHandsController() override;

    void Transfer(EdaxArchive& ar) override;

    // 0 when the object lies outside both sides (nothing changes).
    int32_t PointAt(CAbstract3DObject* pTarget, float fHold);
    void Update(float fFrameStep);
    // The gesture ends where it stands (a man who dies points no more).
    void Stop() noexcept { m_ePhase = kOff; }
    void SetEnabled(bool bEnabled) noexcept { m_bEnabled = bEnabled ? 1 : 0; }
    bool IsEnabled() const noexcept { return m_bEnabled != 0; }

    int32_t GetPhase() const noexcept { return m_ePhase; }
    bool IsRight() const noexcept { return m_bRight != 0; }
    float GetPosition() const noexcept { return m_fPosition; }
    int32_t GetAnimation() const noexcept { return m_nAnim; }
    // The bearing of a point from the man, less his heading, within ±180.
    float BearingTo(const float3& vcPoint) const;

private:
    float PlaceFor(float fBearing) const;
    void Pose(float fWeight);
    static float Now();

    CHumanObject* m_pOwner = nullptr;
    StringA left_yaw_ani;
    StringA right_yaw_ani;
    float2 left_yaw_bounds;
    float2 right_yaw_bounds;
    ObjectPtr m_target;
    float3 m_vcTargetPos;
    int32_t m_bActive = 0;
    int32_t m_nAnim = -1;
    float m_fLow = 0.0f;
    float m_fHigh = 0.0f;
    float m_fPosition = 0.0f;
    int32_t m_ePhase = kOff;
    int32_t m_bRight = 0;
    float m_fBlendIn = kBlendTime;
    float m_fBlendOut = kBlendTime;
    float m_fHold = 0.0f;
    float m_fPhaseStart = 0.0f;
    int32_t m_bEnabled = 1;
};
