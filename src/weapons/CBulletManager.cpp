/*
 * Hands out shells from a preallocated pool and steps the ones in flight. Two index lists share
 * the m_nNext and m_nPrev links inside the shells, so a shell sits in one list at a time:
 * CreateBullet moves it from the free list to the live list and launches it, and Update passes
 * each shell whose step returned false to FreeBullet, which moves it back. The static live count
 * follows these moves. Release ends the pool together with the manager.
 */
#include "weapons/CBulletManager.h"

#include "weapons/CBullet.h"
#include "world/CRootObject.h"

#include <cmath>

namespace {

CBulletManager* s_pInstance = nullptr;
int32_t s_nLiveBullets = 0;

} // namespace

CBulletManager::CBulletManager()
{
    SetName("BulletManager");
    m_pool.reserve(kInitialPoolSize);
    AppendBullets(kInitialPoolSize);
    m_nFreeHead = 0;
}

CBulletManager::~CBulletManager()
{
    for (CBullet* pBullet : m_pool)
        delete pBullet;
    m_pool.clear();
    if (s_pInstance == this)
        s_pInstance = nullptr;
}

CBulletManager* CBulletManager::GetInstance()
{
    if (!s_pInstance)
        s_pInstance = new CBulletManager();
    // Checked on each call, so a manager made while there was no scene root joins one at a later
    // call.
    if (!s_pInstance->GetParent())
        if (CRootObject* pRoot = CRootObject::Current())
            pRoot->AttachChild(s_pInstance);
    return s_pInstance;
}

bool CBulletManager::HasInstance() noexcept
{
    return s_pInstance != nullptr;
}

int32_t CBulletManager::GetLiveBulletCount() noexcept
{
    return s_nLiveBullets;
}

// Links the new shells only among themselves: with 1024 present and 512 added, shell 1024 gets no
// predecessor and shell 1535 no successor. The caller must point m_nFreeHead at the first of them.
void CBulletManager::AppendBullets(uint32_t dwCount)
{
    const int32_t n = static_cast<int32_t>(m_pool.size());
    const int32_t m = n + static_cast<int32_t>(dwCount);
    for (int32_t k = n; k < m; ++k) {
        auto* pBullet = new CBullet(k);
        pBullet->m_nNext = k + 1 < m ? k + 1 : -1;
        pBullet->m_nPrev = k > n ? k - 1 : -1;
        m_pool.push_back(pBullet);
    }
}

// Must run only with an empty free list, because the new block becomes the whole list: 1024 shells
// grow to 1536 and the head becomes 1024. The pool holds pointers, so shells in flight keep their
// addresses.
void CBulletManager::Grow()
{
    const size_t n = m_pool.size();
    const auto m = static_cast<size_t>(std::lround(static_cast<double>(n) * 1.5));
    m_pool.reserve(m);
    AppendBullets(static_cast<uint32_t>(m - n));
    m_nFreeHead = static_cast<int32_t>(n);
}

CBullet* CBulletManager::CreateBullet(const CAmmoTypeManager::AMMO_TTX& ammo, const float3& vcPosition,
                                      const float3& vcVelocity, float fMass, float fLaunchTime, float fExplosion,
                                      const CAmmoTypeManager::AMMO_PARAMS& params)
{
    (void)fExplosion;
    if (m_nFreeHead == -1)
        Grow();
    CBullet& bullet = *m_pool[static_cast<size_t>(m_nFreeHead)];
    ++s_nLiveBullets;
    m_nFreeHead = bullet.m_nNext;
    if (m_nFreeHead != -1)
        m_pool[static_cast<size_t>(m_nFreeHead)]->m_nPrev = -1;
    bullet.m_nNext = m_nLiveHead;
    if (m_nLiveHead != -1)
        m_pool[static_cast<size_t>(m_nLiveHead)]->m_nPrev = bullet.m_nPoolIndex;
    bullet.m_nPrev = -1;
    m_nLiveHead = bullet.m_nPoolIndex;
    bullet.Launch(ammo, vcPosition, vcVelocity, fMass, fLaunchTime, params);
    return &bullet;
}

void CBulletManager::FreeBullet(CBullet& bullet)
{
    bullet.Release();
    --s_nLiveBullets;
    // The live neighbours are joined before the shell's links are overwritten, since the same two
    // fields then serve the free list.
    if (bullet.m_nPrev != -1)
        m_pool[static_cast<size_t>(bullet.m_nPrev)]->m_nNext = bullet.m_nNext;
    else
        m_nLiveHead = bullet.m_nNext;
    if (bullet.m_nNext != -1)
        m_pool[static_cast<size_t>(bullet.m_nNext)]->m_nPrev = bullet.m_nPrev;
    bullet.m_nNext = m_nFreeHead;
    bullet.m_nPrev = -1;
    if (m_nFreeHead != -1)
        m_pool[static_cast<size_t>(m_nFreeHead)]->m_nPrev = bullet.m_nPoolIndex;
    m_nFreeHead = bullet.m_nPoolIndex;
}

bool CBulletManager::Update(const float4x3& mParentWorld)
{
    int32_t nIndex = m_nLiveHead;
    while (nIndex != -1) {
        CBullet& bullet = *m_pool[static_cast<size_t>(nIndex)];
        // Read before the step: FreeBullet turns m_nNext into a free-list link, and the walk would
        // go on among idle shells. A shell launched during the walk enters at the head and waits
        // for the next update.
        nIndex = bullet.m_nNext;
        if (!bullet.Update(mParentWorld))
            FreeBullet(bullet);
    }
    return true;
}

void CBulletManager::Release()
{
    // Live shells leave the count with their tracers.
    for (int32_t nIndex = m_nLiveHead; nIndex != -1; nIndex = m_pool[static_cast<size_t>(nIndex)]->m_nNext)
        --s_nLiveBullets;
    m_nLiveHead = -1;
    for (CBullet* pBullet : m_pool)
        pBullet->Release();
    while (GetChildCount() > 0)
        ReleaseChildAt(0);
    DetachFromParent();
    // The destructor deletes the shells and clears the instance pointer, so the next GetInstance
    // makes a new manager.
    delete this;
}

int32_t CBulletManager::AddToRenderCycle(ICamera& camera, int32_t nVisibility, int32_t nLod)
{
    (void)camera;
    (void)nVisibility;
    (void)nLod;
    return 0;
}

void CBulletManager::Render(ICamera& camera, int32_t nVisibility, int32_t nLod, bool bCollect)
{
    (void)camera;
    (void)nVisibility;
    (void)nLod;
    (void)bCollect;
}

void CBulletManager::DrawQueuedItem(ICamera& camera, API3DEffect* pEffect, uint32_t dwWord, uint32_t dwSubset)
{
    (void)camera;
    (void)pEffect;
    (void)dwWord;
    (void)dwSubset;
}

uint32_t CBulletManager::CountLive() const
{
    uint32_t n = 0;
    for (int32_t i = m_nLiveHead; i != -1; i = m_pool[static_cast<size_t>(i)]->m_nNext)
        ++n;
    return n;
}

uint32_t CBulletManager::CountFree() const
{
    uint32_t n = 0;
    for (int32_t i = m_nFreeHead; i != -1; i = m_pool[static_cast<size_t>(i)]->m_nNext)
        ++n;
    return n;
}

bool CBulletManager::IsLive(const CBullet* pBullet) const
{
    for (int32_t i = m_nLiveHead; i != -1; i = m_pool[static_cast<size_t>(i)]->m_nNext)
        if (m_pool[static_cast<size_t>(i)] == pBullet)
            return true;
    return false;
}
