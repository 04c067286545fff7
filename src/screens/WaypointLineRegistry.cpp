/*
 * Manages the buoy objects of each vessel from creation to release. setBuoyCount grows or shrinks
 * a vessel's vector through createBuoy and releaseBuoys, and the lookups search the same map from
 * vessel to buoys or back. Each buoy's release signal leads to forget, so a buoy is taken out of
 * its vector, or the vector out of the map, before it is released here; otherwise forget would
 * change the container being worked on.
 */
#include "screens/WaypointLineRegistry.h"

#include "physics/PhysActor.h"
#include "physics/PhysModel.h"
#include "physics/PhysShape.h"
#include "platform/rigid/Shape.h"
#include "platform/rigid/Types.h"
#include "scene/SceneObjectRegistry.h"
#include "world/CAbstractInteractiveObject.h"
#include "world/CGameObject.h"
#include "world/CRootObject.h"

#include <algorithm>
#include <utility>

namespace {

WaypointLineRegistry* g_pWaypointRegistry = nullptr;

} // namespace

WaypointLineRegistry& WaypointLineRegistry::instance()
{
    if (!g_pWaypointRegistry)
        g_pWaypointRegistry = new WaypointLineRegistry();
    return *g_pWaypointRegistry;
}

bool WaypointLineRegistry::exists() noexcept
{
    return g_pWaypointRegistry != nullptr;
}

void WaypointLineRegistry::destroyInstance()
{
    delete std::exchange(g_pWaypointRegistry, nullptr);
}

WaypointLineRegistry::WaypointLineRegistry() : m_pBuoyMesh(GetSceneObject(kBuoyMesh))
{
}

WaypointLineRegistry::~WaypointLineRegistry()
{
    clear();
    if (m_pBuoyMesh)
        UnrefSceneObject(m_pBuoyMesh);
}

CAbstractInteractiveObject* WaypointLineRegistry::createBuoy()
{
    auto* pBuoy = new CAbstractInteractiveObject(kBuoyCollisionGroup);
    pBuoy->SetName(kBuoyName);
    if (CPhysActor* pActor = pBuoy->GetPhysModel()->AddActor(true)) {
        // It reports what enters and leaves it and never pushes anything.
        pActor->SetBuoyancy(false);
        pActor->SetResponse(false);
        if (CPhysShape* pShape = pActor->CreateSphereShape(float3{}, kBuoyRadius))
            if (rigid::Shape* pSdk = pShape->GetSDKShape())
                pSdk->setFlag(rigid::ShapeTriggerAll, true);
        pActor->DisablePlaceholderShape();
    }
    // The mesh object takes one more use of the shared buoy mesh.
    if (m_pBuoyMesh)
        if (CSceneObject* pMesh = GetSceneObject(kBuoyMesh))
            pBuoy->AttachChild(new CGameObject(pMesh));
    if (CRootObject* pRoot = CRootObject::Current())
        pRoot->AttachChild(pBuoy);
    pBuoy->signalRelease.connect([this, pBuoy] { forget(pBuoy); });
    return pBuoy;
}

void WaypointLineRegistry::releaseBuoys(Buoys& buoys, size_t first)
{
    while (buoys.size() > first) {
        // Popped first: forget, reached through the release signal, would otherwise remove the
        // pointer itself, and pop_back would then take off one buoy too many.
        CAbstractInteractiveObject* pBuoy = buoys.back();
        buoys.pop_back();
        pBuoy->Release();
    }
}

void WaypointLineRegistry::forget(CAbstractInteractiveObject* pBuoy)
{
    // A vector emptied here keeps its entry in the map. Erasing entries would break setBuoyCount,
    // which still uses its iterator after releasing buoys.
    for (auto& [pVessel, buoys] : m_buoys)
        buoys.erase(std::remove(buoys.begin(), buoys.end(), pBuoy), buoys.end());
}

void WaypointLineRegistry::setBuoyCount(CNavalObject* pVessel, int32_t nCount)
{
    auto it = m_buoys.find(pVessel);
    if (it == m_buoys.end()) {
        if (nCount <= 0)
            return;
        it = m_buoys.emplace(pVessel, Buoys()).first;
    }
    Buoys& buoys = it->second;
    // A negative count becomes 0 before the cast, since -1 as size_t would be a huge number.
    const size_t count = static_cast<size_t>(std::max(nCount, 0));
    while (buoys.size() < count)
        buoys.push_back(createBuoy());
    // At most one of the two steps does work: from three buoys to one, nothing is created and
    // indices 2 and 1 are released, in that order.
    releaseBuoys(buoys, count);
    if (buoys.empty())
        m_buoys.erase(it);
}

WaypointLineRegistry::Buoys WaypointLineRegistry::getBuoys(const CNavalObject* pVessel) const
{
    const Buoys* pBuoys = findBuoys(pVessel);
    return pBuoys ? *pBuoys : Buoys();
}

const WaypointLineRegistry::Buoys* WaypointLineRegistry::findBuoys(const CNavalObject* pVessel) const
{
    const auto it = m_buoys.find(pVessel);
    return it == m_buoys.end() ? nullptr : &it->second;
}

void WaypointLineRegistry::showBuoys(const CNavalObject* pVessel, bool bShow)
{
    const Buoys* pBuoys = findBuoys(pVessel);
    if (!pBuoys)
        return;
    CRootObject* pRoot = CRootObject::Current();
    for (CAbstractInteractiveObject* pBuoy : *pBuoys) {
        // Detached even when they are to be shown, so that a buoy still under an earlier root
        // moves to the current one. Without a root they stay out of the scene but remain in the
        // registry.
        if (pBuoy->GetParent())
            pBuoy->DetachFromParent();
        if (bShow && pRoot)
            pRoot->AttachChild(pBuoy);
    }
}

int32_t WaypointLineRegistry::indexOfBuoy(const CNavalObject* pVessel, const CAbstractInteractiveObject* pBuoy) const
{
    const Buoys* pBuoys = pVessel && pBuoy ? findBuoys(pVessel) : nullptr;
    if (!pBuoys)
        return -1;
    // An absent buoy gives the distance to the end, 3 for a vessel with three buoys, so callers
    // must compare against the count as well as -1.
    return static_cast<int32_t>(std::find(pBuoys->begin(), pBuoys->end(), pBuoy) - pBuoys->begin());
}

CNavalObject* WaypointLineRegistry::vesselOfBuoy(const CAbstractInteractiveObject* pBuoy) const
{
    if (!pBuoy)
        return nullptr;
    for (const auto& [pVessel, buoys] : m_buoys)
        if (std::find(buoys.begin(), buoys.end(), pBuoy) != buoys.end())
            return const_cast<CNavalObject*>(pVessel);
    return nullptr;
}

void WaypointLineRegistry::removeVessel(const CNavalObject* pVessel)
{
    const auto it = m_buoys.find(pVessel);
    if (it == m_buoys.end())
        return;
    Buoys buoys = std::move(it->second);
    m_buoys.erase(it);
    releaseBuoys(buoys, 0);
}

void WaypointLineRegistry::clear()
{
    std::map<const CNavalObject*, Buoys> buoys;
    // Swapped into a local map, so that forget finds m_buoys empty while the releases run and
    // cannot alter the vectors being walked.
    buoys.swap(m_buoys);
    for (auto& [pVessel, list] : buoys)
        releaseBuoys(list, 0);
}
