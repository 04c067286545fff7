#pragma once
// Something a person turns his head to: another person's head, a point on
// an object, a fixed point or (CCameraTarget) the player's camera. It knows
// its world position, how long it stays current once it is, and whether the
// queue that holds it owns it. Attached to an object, it follows the object
// and goes with it.
#include "core/Vector.h"
#include "world/CAbstract3DObject.h"

#include <cstdint>

class LookTargetQueue;

class CLookTarget : public CAbstract3DObject {
public:
    // Released by its queue when it expires or the queue is emptied.
    static constexpr uint32_t kOwned = 0x02;
    // Handed to the head together with the position.
    static constexpr uint32_t kWithPosition = 0x08;
    // Never expires.
    static constexpr uint32_t kKept = 0x10;

    // On an object at a node of it.
    CLookTarget(CAbstract3DObject& object, int nNode, float fDuration);
    // On an object, moved by an offset.
    CLookTarget(CAbstract3DObject& object, const float3& vcOffset, float fDuration);
    // At a fixed point.
    CLookTarget(const float3& vcPoint, uint32_t dwFlags, float fDuration);
    ~CLookTarget() override;

    void Release() override;
    bool Update(const float4x3& mParentWorld) override;
    virtual float3 GetTargetPosition();

    bool IsCameraTarget() const noexcept { return m_nCamera != 0; }
    LookTargetQueue* GetQueue() const noexcept { return m_pQueue; }
    void SetQueue(LookTargetQueue* pQueue) noexcept { m_pQueue = pQueue; }
    uint32_t GetFlags() const noexcept { return m_dwFlags; }
    void SetFlags(uint32_t dwFlags) noexcept { m_dwFlags = dwFlags; }
    float GetDuration() const noexcept { return m_fDuration; }
    float GetExpiry() const noexcept { return m_fExpiry; }
    void SetExpiry(float fExpiry) noexcept { m_fExpiry = fExpiry; }

protected:
    // The camera target's base.
    CLookTarget(uint32_t dwFlags, float fDuration, int32_t nCamera);
    // Out of its queue, if in one.
    void LeaveQueue() noexcept;

    int32_t m_nCamera = 0;
    LookTargetQueue* m_pQueue = nullptr;
    uint32_t m_dwFlags = 0;
    float m_fDuration = 0.0f;
    float m_fExpiry = 0.0f;
    float3 m_vcPosition;
};
