#pragma once
#include "core/Vector.h"
#include "weapons/CAmmoTypeManager.h"
#include "world/CAbstract3DObject.h"

#include <cstdint>
#include <vector>

class CBullet;

// Owns every shell of the running mission and steps the flying ones once a
// frame. Shells are pooled: a free list and a live list run through the
// pool by index, a shot takes the most recently freed shell, and the pool
// grows by half only when every shell flies. A scene object without a
// picture, attached to the scene root so that the scene update reaches it.
class CBulletManager : public CAbstract3DObject {
public:
    static constexpr uint32_t kInitialPoolSize = 1024;

    CBulletManager();
    ~CBulletManager() override;

    // The manager, made on first use; it joins the current scene root when
    // it has no parent yet.
    static CBulletManager* GetInstance();
    static bool HasInstance() noexcept;
    // Shells handed out and not yet taken back, over every manager.
    static int32_t GetLiveBulletCount() noexcept;

    // A launched shell at the head of the live list; never null. The
    // explosion value is not used.
    CBullet* CreateBullet(const CAmmoTypeManager::AMMO_TTX& ammo, const float3& vcPosition, const float3& vcVelocity,
                          float fMass, float fLaunchTime, float fExplosion,
                          const CAmmoTypeManager::AMMO_PARAMS& params);
    // Steps each shell that was live when the walk reached it; shells whose
    // step ends are taken back. Always true.
    bool Update(const float4x3& mParentWorld) override;
    // Ends every shell, the children and the manager.
    void Release() override;

    // Nothing to draw.
    void ApplyLights(const LightList& lights) override { (void)lights; }
    int32_t AddToRenderCycle(ICamera& camera, int32_t nVisibility, int32_t nLod) override;
    void Render(ICamera& camera, int32_t nVisibility, int32_t nLod, bool bCollect) override;
    void DrawQueuedItem(ICamera& camera, API3DEffect* pEffect, uint32_t dwWord, uint32_t dwSubset) override;

    uint32_t GetPoolSize() const noexcept { return static_cast<uint32_t>(m_pool.size()); }
    CBullet* GetBullet(uint32_t dwIndex) const { return dwIndex < m_pool.size() ? m_pool[dwIndex] : nullptr; }
    int32_t GetFreeHead() const noexcept { return m_nFreeHead; }
    int32_t GetLiveHead() const noexcept { return m_nLiveHead; }
    // Walks of the two lists, for checks.
    uint32_t CountLive() const;
    uint32_t CountFree() const;
    bool IsLive(const CBullet* pBullet) const;

private:
    void Grow();
    void FreeBullet(CBullet& bullet);
    void AppendBullets(uint32_t dwCount);

    std::vector<CBullet*> m_pool;
    int32_t m_nFreeHead = -1;
    int32_t m_nLiveHead = -1;
};
