#pragma once
#include "core/StringA.h"
#include "net/NetMessages.h"
#include "net/NetSimpleSyncObject.h"
#include "net/NetSystem.h"
#include "physics/PhysActor.h"
#include "platform/net/StringCompressor.h"
#include "weapons/NetShotRecord.h"
#include "weapons/ProjectileReplicas.h"

namespace Net {

// The replica of one kind of projectile, reaching it through what all the
// projectiles share: their actor, their facing and their copy flag. The
// kinds add their construction record and their own end.
template <class TProjectile>
class NetProjectileSyncObject : public NetSimpleSyncObject, public IProjectileSyncObject {
public:
    explicit NetProjectileSyncObject(TProjectile& projectile) : m_projectile(projectile) {}
    // The projectile goes with its replica: the clients' copies end too.
    ~NetProjectileSyncObject() override { DestructEverywhere(); }

    void UpdateFromObject() override { NetSimpleSyncObject::UpdateFromObject(); }
    // A projectile is its launcher's owner's (a drift mine, launched by
    // nobody, the server's).
    net::Address GetOwnerAddress() const override
    {
        if constexpr (requires(const TProjectile& p) { p.GetLauncher(); })
            return OwnerOf(m_projectile.GetLauncher());
        else if constexpr (requires(const TProjectile& p) { p.GetLaunchParams()->GetShooter(); })
            return OwnerOf(m_projectile.GetLaunchParams()->GetShooter());
        else
            return net::Address::Unassigned();
    }
    TProjectile& GetProjectile() const noexcept { return m_projectile; }

protected:
    static constexpr uint32_t kMaxAmmoNameChars = 255;

    // Made in the list's system; the server has it built on every client.
    template <class TKind>
    static TKind* Make(NetObjectList& list, TProjectile& projectile)
    {
        auto* pReplica = NetSyncObject::Create<TKind>(list, projectile);
        pReplica->SetParent(&projectile);
        pReplica->ConstructEverywhere();
        return pReplica;
    }

    // The network id of the launcher's replica on this system; unassigned
    // when it has none.
    net::NetworkId LauncherId(const CAbstract3DObject* pLauncher) const
    {
        NetSystem* pSystem = GetSystem();
        if (!pLauncher || !pSystem)
            return net::kUnassignedNetworkId;
        for (NetSyncObject* pReplica : pSystem->getObjectList())
            if (pReplica->GetParentObject() == pLauncher)
                return pReplica->GetNetworkID();
        return net::kUnassignedNetworkId;
    }
    // The shot's key, the launcher's id and the ammunition's name that
    // every shot's record starts with after its kind byte.
    void WriteShotHead(net::BitStream& out, uint8_t nKind, const NetShotRecord& shot,
                       const CAbstract3DObject* pLauncher) const
    {
        out.Write(nKind);
        for (uint32_t dwId : shot.dwIds)
            out.Write(dwId);
        WriteLauncherAndAmmo(out, pLauncher);
    }
    void WriteLauncherAndAmmo(net::BitStream& out, const CAbstract3DObject* pLauncher) const
    {
        out.Write(LauncherId(pLauncher));
        const auto* pAmmo = m_projectile.GetAmmoType();
        net::StringCompressor::EncodeString(pAmmo ? pAmmo->name.c_str() : "", kMaxAmmoNameChars, out);
    }
    float3 Forward() const { return m_projectile.GetLocalMatrix().Row(2); }

    bool HasBody() const override { return Actor() != nullptr; }
    float3 GetBodyPosition() const override
    {
        CPhysActor* pActor = Actor();
        return pActor ? pActor->GetGlobalPosition() : m_projectile.GetPosition();
    }
    float3 GetBodyVelocity() const override
    {
        CPhysActor* pActor = Actor();
        return pActor ? pActor->GetLinearVelocity() : float3{};
    }
    void SetBodyPosition(const float3& p) override
    {
        if (CPhysActor* pActor = Actor())
            pActor->SetGlobalPosition(p);
    }
    void SetBodyVelocity(const float3& v) override
    {
        CPhysActor* pActor = Actor();
        if (pActor && !pActor->IsImmovable() && !pActor->IsKinematic())
            pActor->SetLinearVelocity(v);
    }
    void SetBodyDirection(const float3& vcDirection) override { m_projectile.SetDirection(vcDirection); }
    bool IsBodyNetworkCopy() const override { return m_projectile.IsNetworkCopy(); }
    void ClearBodyNetworkCopy() override { m_projectile.SetNetworkCopy(false); }

    CPhysActor* Actor() const { return m_projectile.GetActor(); }

private:
    TProjectile& m_projectile;
};

} // namespace Net
