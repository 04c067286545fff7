/*
 * Runs an object that carries a crew, ammunition stocks and sockets with guns or searchlights.
 * Transfer reads the crew and stock records and lists the weapon sockets; LoadXml then needs those
 * records to attach the crew and fill the stocks. Update moves the other children first and the
 * crew last, and returns the crew's answer. A hit on a component is traced as a line through boxes
 * around the listed weapons. The list holds plain pointers, so ForgetComponent has to drop a
 * socket that goes.
 */
#include "world/CArmedInteractiveObject.h"

#include "config/FrameValues.h"
#include "core/State.h"
#include "edax/EdaxObjectRef.h"
#include "edax/RecordField.h"
#include "world/BurningEffect.h"
#include "world/CArmedObjectSearchlightSocket.h"
#include "world/CArmedObjectWeaponSocket.h"
#include "world/HitSources.h"
#include "world/ISocketHeld.h"
#include "world/SegmentBox.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace armeddetail {

// Where the segment a..b first enters the box; false when it misses it.
bool SegmentEntersBox(const float3& a, const float3& b, const float3& vcMin, const float3& vcMax, float3& vcEntry)
{
    // Each axis narrows the share of the segment, 0 at a and 1 at b, that lies between its two
    // faces. From (0,0,0) to (10,0,0) with a box from (4,-1,-1) to (6,1,1), x gives 0.4 to 0.6 and
    // the entry is (4,0,0). A start inside the box leaves tEnter at 0, so the entry is a.
    const float3 d = b - a;
    float tEnter = 0.0f;
    float tExit = 1.0f;
    const float from[3] = {a.x, a.y, a.z};
    const float along[3] = {d.x, d.y, d.z};
    const float lo[3] = {vcMin.x, vcMin.y, vcMin.z};
    const float hi[3] = {vcMax.x, vcMax.y, vcMax.z};
    for (int i = 0; i < 3; ++i) {
        // A segment parallel to these faces would divide by zero, so it only has to start between
        // them.
        if (along[i] == 0.0f) {
            if (from[i] < lo[i] || from[i] > hi[i])
                return false;
            continue;
        }
        float t0 = (lo[i] - from[i]) / along[i];
        float t1 = (hi[i] - from[i]) / along[i];
        if (t0 > t1)
            std::swap(t0, t1);
        tEnter = std::max(tEnter, t0);
        tExit = std::min(tExit, t1);
        if (tEnter > tExit)
            return false;
    }
    vcEntry = a + d * tEnter;
    return true;
}

} // namespace armeddetail

// ---- ammunition records -------------------------------------------------------

void CArmedInteractiveObject::AmmoSource::Transfer(EdaxArchive& ar)
{
    EdaxStruct::Transfer(ar);
    RecordField(ar, type, "type");
    RecordField(ar, count, "count");
}

bool CArmedInteractiveObject::AmmoSource::TransferState(SaveLoadSystem::State* pState)
{
    if (!pState)
        return false;
    pState->TransferString("ammoType", &type);
    pState->TransferDword("dwCount", &count);
    return true;
}

// ---- the object -----------------------------------------------------------------

ItemFactoryTable& CArmedInteractiveObject::Items()
{
    static ItemFactoryTable s_items = [] {
        ItemFactoryTable items;
        items.Register("weapon_socket", [](EdaxStruct& owner) -> EdaxStruct* {
            return new CArmedObjectWeaponSocket(dynamic_cast<CArmedInteractiveObject*>(&owner));
        });
        items.Register("searchlight_socket", [](EdaxStruct& owner) -> EdaxStruct* {
            return new CArmedObjectSearchlightSocket(dynamic_cast<CArmedInteractiveObject*>(&owner));
        });
        return items;
    }();
    return s_items;
}

CArmedInteractiveObject::CArmedInteractiveObject() = default;

CArmedInteractiveObject::~CArmedInteractiveObject()
{
    CAbstract3DObject* pCrew = m_pCrew.Get();
    // A crew with a parent is left to that parent; only one without is released here.
    if (pCrew && !pCrew->GetParent())
        pCrew->Release();
}

void CArmedInteractiveObject::Release()
{
    CAbstract3DObject* pCrew = m_pCrew.Get();
    // Detached first, so that the loop over the children cannot release the crew with them.
    if (pCrew)
        pCrew->DetachFromParent();
    while (GetChildCount() > 0)
        ReleaseChildAt(0);
    if (CAbstract3DObject* pStillCrew = m_pCrew.Get())
        pStillCrew->Release();
    DetachFromParent();
    delete this;
}

void CArmedInteractiveObject::Transfer(EdaxArchive& ar)
{
    CCompositeInteractiveObject::Transfer(ar);
    CAbstract3DObject* pCrew = m_pCrew.Get();
    RecordField(ar, pCrew, "crew");
    if (pCrew != m_pCrew.Get())
        m_pCrew = pCrew;
    RecordField(ar, m_ammoSources, "ammo_source");
    // The flag is set only once a socket was found, so an empty pass is tried again at the next
    // Transfer and a filled list is not gathered twice.
    if (!m_bWeaponListBuilt)
        CollectWeaponSockets();
}

EdaxStruct* CArmedInteractiveObject::CreateItem(const StringA& sClassId)
{
    return Items().Create(sClassId, *this);
}

void CArmedInteractiveObject::LoadXml(XmlDocument& doc)
{
    CAbstractInteractiveObject::LoadXml(doc);
    if (CAbstract3DObject* pCrew = m_pCrew.Get()) {
        AttachChild(pCrew);
        if (auto* pCrewState = dynamic_cast<IArmedObjectCrew*>(pCrew))
            pCrewState->SetCrewState(1, CurrentFrame().fGameTime);
    }
    // The cap keeps the signed count from turning negative: 3000000000 becomes 2147483647.
    for (const AmmoSource& source : m_ammoSources)
        m_stocks.SetCount(source.type, static_cast<int32_t>(std::min<uint32_t>(source.count, INT_MAX)));
}

void CArmedInteractiveObject::CollectWeaponSockets()
{
    static const TypeId kCounted[] = {WorldTypeIds::kLightGun, WorldTypeIds::kFlakGun, WorldTypeIds::kHeavyGun};
    // One pass per kind orders the list light, flak, heavy, whatever the order of the components.
    // GetWeapon counts in this order and SetDamagedWeaponProc destroys from its front, so light
    // guns go first.
    for (const TypeId pKind : kCounted) {
        for (CInteractiveObjectComponent* pComponent : m_components) {
            auto* pSocket = dynamic_cast<CArmedObjectWeaponSocket*>(pComponent);
            if (pSocket && pSocket->GetWeaponObject() && pSocket->GetTypeId() == pKind)
                m_weapons.Add(pSocket);
        }
    }
    if (m_weapons.GetSize() > 0)
        m_bWeaponListBuilt = true;
}

void CArmedInteractiveObject::ForgetComponent(CInteractiveObjectComponent* pComponent)
{
    CCompositeInteractiveObject::ForgetComponent(pComponent);
    for (uint32_t i = 0; i < m_weapons.GetSize(); ++i) {
        if (m_weapons[i] == pComponent) {
            m_weapons.RemoveAt(i);
            return;
        }
    }
}

bool CArmedInteractiveObject::Update(const float4x3& mParentWorld)
{
    ServePhysicsHits();
    m_mxWorld = m_mxLocal * mParentWorld;
    CAbstract3DObject* pCrew = m_pCrew.Get();
    uint32_t i = 0;
    // The index stays put after a release, because the next child has moved into the freed place.
    while (i < m_children.GetSize()) {
        CAbstract3DObject* pChild = m_children[i];
        // The crew is a child too, but is skipped here and updated below with the parent's matrix.
        if (pChild == pCrew || pChild->Update(m_mxWorld))
            ++i;
        else
            ReleaseChildAt(i);
    }
    const bool bAlive = pCrew ? pCrew->Update(mParentWorld) : true;
    UpdateMotion();
    return bAlive;
}

void CArmedInteractiveObject::SetSubfocusedObject(CAbstractInteractiveObject* pObject)
{
    CCompositeInteractiveObject::SetSubfocusedObject(pObject);
    for (CInteractiveObjectComponent* pComponent : m_components) {
        if (!pComponent)
            continue;
        if (pObject)
            pComponent->OnOwnerSubfocused();
        else
            pComponent->OnOwnerSubfocusCleared();
    }
}

void CArmedInteractiveObject::OnComponentDamaged(CAbstractInteractiveObject* pHit, const float3& vcPoint,
                                                 const float3& vcDirection, float fValue)
{
    (void)fValue;
    if (pHit && !pHit->IsDamageLocked())
        RouteHitToWeapons(pHit, vcPoint, vcDirection);
}

CAbstractInteractiveObject* CArmedInteractiveObject::GetWeapon(uint32_t n) const
{
    return n < m_weapons.GetSize() ? m_weapons[n]->GetWeaponObject() : nullptr;
}

void CArmedInteractiveObject::RouteHitToWeapons(CAbstractInteractiveObject* pProjectile, const float3& vcPoint,
                                                const float3& vcDirection)
{
    auto* pHit = dynamic_cast<IWeaponHit*>(pProjectile);
    if (!pHit)
        return;
    // The line runs this far to both sides of the hit, given a direction of length one. A radius
    // of 50 still reaches 200 each way.
    const float fReach = std::max(GetBoundingRadius(), kMinHitReach);
    const float3 a = vcPoint - vcDirection * fReach;
    const float3 b = vcPoint + vcDirection * fReach;
    // The box is sized by the projectile, not the weapon: a size value of 4 gives a half edge of
    // 1, a cube 2 wide.
    const float fHalf = pHit->GetSizeValue() * 0.25f;
    CArmedObjectWeaponSocket* pBest = nullptr;
    // Starting at the limit also sets the range: an entry 4 or more from the hit point is ignored.
    // Of entries at 3 and 1.5 the second wins; a tie keeps the first.
    float fBest = kWeaponHitDistance;
    float3 vcBestEntry{};
    for (CArmedObjectWeaponSocket* pSocket : m_weapons) {
        CAbstractInteractiveObject* pWeapon = pSocket->GetWeaponObject();
        IHeldWeapon* pHeld = pSocket->GetWeapon();
        if (!pWeapon || !pHeld || pWeapon->IsDead())
            continue;
        const float3 c = pHeld->GetMeshPosition();
        const float3 h{fHalf, fHalf, fHalf};
        float3 vcEntry{};
        if (!armeddetail::SegmentEntersBox(a, b, c - h, c + h, vcEntry))
            continue;
        const float fDistance = std::sqrt(LengthSq(vcEntry - vcPoint));
        if (fDistance < fBest) {
            fBest = fDistance;
            pBest = pSocket;
            vcBestEntry = vcEntry;
        }
    }
    if (!pBest)
        return;
    const float fSpeedSq = LengthSq(pHit->GetVelocity());
    // Only a zero matters here: a projectile without mass, size or speed does nothing to the
    // weapon.
    const float fEnergy = std::fabs(pHit->GetMass() * pHit->GetSizeValue() * fSpeedSq * 0.5f);
    if (fEnergy == 0.0f)
        return;
    CAbstractInteractiveObject* pWeapon = pBest->GetWeaponObject();
    pWeapon->OnCollision(pHit, vcBestEntry);
    // Dead weapons were passed over above, so the fire is set by the hit that kills the weapon.
    if (pWeapon->IsDead() && pBest->GetBurning())
        pBest->GetBurning()->SetIntensity(kWeaponFire);
}

float CArmedInteractiveObject::GetDamageWeaponsProc(bool bHeavyOnly) const
{
    uint32_t nWeapons = 0;
    uint32_t nDead = 0;
    for (CArmedObjectWeaponSocket* pSocket : m_weapons) {
        CAbstractInteractiveObject* pWeapon = pSocket->GetWeaponObject();
        IHeldWeapon* pHeld = pSocket->GetWeapon();
        // Weapons left out by bHeavyOnly count in neither number. One dead of four gives 0.25, and
        // no weapons give 0 rather than a division by zero.
        if (!pWeapon || (bHeavyOnly && !(pHeld && pHeld->IsHeavyOrRocket())))
            continue;
        ++nWeapons;
        if (pWeapon->IsDead())
            ++nDead;
    }
    return nWeapons ? static_cast<float>(nDead) / static_cast<float>(nWeapons) : 0.0f;
}

void CArmedInteractiveObject::SetDamagedWeaponProc(float x)
{
    const uint32_t nCount = m_weapons.GetSize();
    for (uint32_t i = 0; i < nCount; ++i) {
        // The share is rounded up: of four weapons, 0.5 takes two and 0.3 also takes two, since
        // 0.25 is below it. Weapons already dead use up their place. The negated test also stops
        // when x is not a number.
        if (!(static_cast<float>(i) / static_cast<float>(nCount) < x))
            break;
        CArmedObjectWeaponSocket* pSocket = m_weapons[i];
        CAbstractInteractiveObject* pWeapon = pSocket->GetWeaponObject();
        if (!pWeapon || pWeapon->IsDead())
            continue;
        pSocket->Ignite();
        pWeapon->SetDead(true);
    }
}

void CArmedInteractiveObject::ReleaseWeapon(CAbstractInteractiveObject* pWeapon)
{
    if (!pWeapon)
        return;
    // Searches the components rather than the weapon list, so that a weapon in an unlisted socket
    // is found as well.
    for (CInteractiveObjectComponent* pComponent : m_components) {
        auto* pSocket = dynamic_cast<CArmedObjectWeaponSocket*>(pComponent);
        if (pSocket && pSocket->GetWeaponObject() == pWeapon) {
            // Its release signal takes it off both lists.
            pSocket->Release();
            // The release changed the list this loop runs over, so it must not go on.
            return;
        }
    }
}
