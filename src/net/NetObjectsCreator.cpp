/*
 * Turns a construction message into a copy on a client. The leading kind byte picks a reader,
 * which either finds an object this machine already made or builds a new one, and Bind then gives
 * that object's replica the server's network id and hands it to the replica manager. The readers
 * share one Construction record with the message's stamp, id, sender and start offset. A
 * projectile that cannot be bound has its stream stored with the network system, while a mine that
 * cannot be bound is released. A stream that runs short ends the work without building anything.
 */
#include "net/NetObjectsCreator.h"

#include "core/Logger.h"
#include "net/NetAirSyncObject.h"
#include "net/NetMessages.h"
#include "net/NetNavalSyncObject.h"
#include "net/NetScript.h"
#include "net/NetSimpleSyncObject.h"
#include "net/NetSyncObject.h"
#include "net/NetSystem.h"
#include "platform/net/ReplicaManager.h"
#include "platform/net/StringCompressor.h"
#include "weapons/CDriftMine.h"
#include "world/CAbstract3DObject.h"

#include <algorithm>
#include <cctype>

namespace Net {

namespace {

constexpr const char* kCreatorLog = "NET\\NetObjectsCreator";

// Used for log lines only. BuildCopy passes just the four projectile kinds on, so the default case
// stands for kRocket.
const char* ProjectileName(uint8_t nKind)
{
    switch (nKind) {
    case NetObjectsCreator::kTorpedo: return "CTorpedo";
    case NetObjectsCreator::kCharge: return "CDepthCharge";
    case NetObjectsCreator::kAirBomb: return "CAirBomb";
    default: return "CRocket";
    }
}

} // namespace

CNavalObject* NetObjectsCreator::CreateNavalByScript(NetScriptRunner& script, const StringA& sType)
{
    if (sType.IsEmpty())
        return nullptr;
    // The variable has to be set before the run, since the type reaches the script through it.
    script.setText(NetScripts::kNavalTypeVariable, sType);
    if (!script.run(NetScripts::kCreateNaval))
        return nullptr;
    return script.naval(NetScripts::kCreatedNavalVariable);
}

bool NetObjectsCreator::IsSafeTypeName(const std::string& sName)
{
    // Dots and slashes fail the test, so a name such as "../x" cannot lead out of its folder. The
    // cast matters because isalnum is undefined for a negative char, which a byte above 127 can
    // be.
    return !sName.empty() && sName.size() <= kMaxTypeName && std::all_of(sName.begin(), sName.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-';
    });
}

bool NetObjectsCreator::ReadPlace(net::BitStream& in, float4x3& m)
{
    // The floats go straight into the matrix in storage order. On a short stream it is left partly
    // filled, so callers must drop it when this returns false.
    for (int i = 0; i < 12; ++i)
        if (!in.Read(m.Data()[i]))
            return false;
    return true;
}

bool NetObjectsCreator::IsSanePlace(const float4x3& m)
{
    // All four rows are held to the same coordinate limit, so one bad number anywhere in the
    // matrix rejects the place.
    for (int r = 0; r < 4; ++r)
        if (!NetNavalSyncObject::IsSaneVector(m.Row(r), NetNavalSyncObject::kMaxCoordinate))
            return false;
    return true;
}

template <class T>
size_t NetObjectsCreator::CountCopies() const
{
    size_t nCount = 0;
    // The conditional takes the whole && expression, so a replica adds one only if it is of type T
    // and its parent is a network copy. Objects this machine owns do not use up the limits on
    // copies.
    for (NetSyncObject* pReplica : m_system.getObjectList())
        nCount += dynamic_cast<T*>(pReplica) && pReplica->IsParentNetworkCopy() ? 1 : 0;
    return nCount;
}

// The template's body is visible in this source file alone, so the types other source files count
// must be instantiated here or they fail to link.
template size_t NetObjectsCreator::CountCopies<NetNavalSyncObject>() const;
template size_t NetObjectsCreator::CountCopies<NetAirSyncObject>() const;

// A linear search by parent. Null is answered before it, so a caller can pass on the result of a
// lookup that found nothing.
NetSyncObject* NetObjectsCreator::FindReplica(const CAbstract3DObject* pObject) const
{
    if (!pObject)
        return nullptr;
    for (NetSyncObject* pReplica : m_system.getObjectList())
        if (pReplica->GetParentObject() == pObject)
            return pReplica;
    return nullptr;
}

net::ReplicaResult NetObjectsCreator::ReceiveConstruction(net::BitStream& in, uint32_t nTimestamp, net::NetworkId id,
                                                          net::NetworkIdObject* pExisting, const net::Address& sender,
                                                          net::ReplicaManager& manager)
{
    // Anything but a client ignores the message. The result is the same whether or not a copy was
    // built, so the caller cannot tell from it.
    if (m_system.isClient())
        BuildCopy(in, nTimestamp, id, pExisting, sender, manager);
    return net::ReplicaResult::ProcessingDone;
}

void NetObjectsCreator::BuildCopy(net::BitStream& in, uint32_t nTimestamp, net::NetworkId id,
                                  net::NetworkIdObject* pExisting, const net::Address& sender,
                                  net::ReplicaManager& manager)
{
    // The offset is taken before the kind byte is read, so nStart marks the whole construction.
    // The record holds references to the sender and the manager and must not outlive this call.
    const Construction c{nTimestamp, id, pExisting, sender, manager, in.GetReadOffset()};
    uint8_t nKind = 0;
    if (!in.Read(nKind))
        return;
    switch (nKind) {
    case kNaval:
        ReceiveNaval(in, c);
        break;
    case kTorpedo:
    case kCharge:
    case kAirBomb:
    case kRocket:
        BindProjectile(in, c, nKind);
        break;
    case kAirPlane:
        BuildAirPlane(in, c);
        break;
    case kMine:
        BuildMine(in, c);
        break;
    default:
        Logger::Instance().Log(Logger::Notice, kCreatorLog, __LINE__, "No copy is built for construction kind %d",
                               int(nKind));
        break;
    }
}

bool NetObjectsCreator::Bind(NetSyncObject& replica, const Construction& c)
{
    // An id already held here belongs to another object: the copy stays
    // unbound rather than steal it.
    net::NetworkIdManager* pIds = m_system.getNetworkIdManager();
    // A replica that already holds the id itself passes, so binding it again is no conflict.
    if (!pIds || c.id == net::kUnassignedNetworkId || (pIds->GetObjectFromId(c.id) && pIds->GetObjectFromId(c.id) != &replica)) {
        Logger::Instance().Log(Logger::Error, kCreatorLog, __LINE__, "Network id %u is taken; the copy stays unbound",
                               unsigned(c.id));
        return false;
    }
    // The id is set before Construct, so the manager is handed a replica that already carries the
    // server's id.
    replica.SetNetworkIDManager(pIds);
    replica.SetNetworkID(c.id);
    c.manager.Construct(&replica, true, c.sender, false);
    return true;
}

void NetObjectsCreator::BindProjectile(net::BitStream& in, const Construction& c, uint8_t nKind)
{
    std::array<uint32_t, 3> key{};
    net::NetworkId launcher = net::kUnassignedNetworkId;
    if (!in.Read(key[0]) || !in.Read(key[1]) || !in.Read(key[2]))
        return;
    const uint32_t nAt = in.GetReadOffset();
    if (!in.Read(launcher))
        return;
    // The launcher is only peeked at for the lookup: the read position goes back to just behind
    // the key before the stream may be stored.
    in.SetReadOffset(nAt);
    CAbstract3DObject* pObject = m_system.takeDeferredConstruction(key, launcher);
    NetSyncObject* pReplica = FindReplica(pObject);
    if (pReplica && Bind(*pReplica, c)) {
        Logger::Instance().Log(Logger::Notice, kCreatorLog, __LINE__, "%s created as Net object", ProjectileName(nKind));
        return;
    }
    // Reached when no local object matches, when the object has no replica, or when Bind refuses.
    m_system.storeConstructionStream(in, c.nStamp, c.id, c.pExisting, &c.manager, c.nStart, c.sender);
    Logger::Instance().Log(Logger::Warning, kCreatorLog, __LINE__, "can't create existing %s", ProjectileName(nKind));
}

void NetObjectsCreator::BuildMine(net::BitStream& in, const Construction& c)
{
    net::NetworkId launcher = net::kUnassignedNetworkId;
    std::string sAmmo;
    float3 P{}, vcForward{}, V{}, W{};
    // Fields are read in wire order, and nothing is made until all have arrived.
    if (!in.Read(launcher) || !net::StringCompressor::DecodeString(sAmmo, kMaxWireName, in) ||
        !Msg::readFloat3(in, P) || !Msg::readFloat3(in, vcForward) || !Msg::readFloat3(in, V) ||
        !Msg::readFloat3(in, W))
        return;
    if (!NetNavalSyncObject::IsSaneVector(P, NetSimpleSyncObject::kMaxCoordinate) ||
        !NetNavalSyncObject::IsSaneVector(vcForward, NetSimpleSyncObject::kMaxCoordinate) ||
        !NetNavalSyncObject::IsSaneVector(V, NetSimpleSyncObject::kMaxSpeed) ||
        !NetNavalSyncObject::IsSaneVector(W, NetSimpleSyncObject::kMaxSpeed)) {
        m_system.refuseMessage(c.sender, "a drift mine placed or moving where none can be");
        return;
    }
    // The ammunition name only looks a record up (an unknown one takes the
    // default); the mine starts where the server's has drifted to by now.
    const float fAge = NetSyncObject::PredictionAge(net::GetTime(), c.nStamp);
    // With P.x = 100, V.x = 4 and an age of 0.25 s the mine starts at x = 101. PredictionAge stops
    // at half a second, so an old stamp moves it no further than V * 0.5.
    CDriftMine* pMine = CreateDriftMine(StringA(sAmmo.c_str()), P + V * fAge, CDriftMine::kDefaultDensity,
                                        CDriftMine::kDefaultHitPoints, vcForward, V, W, -1.0f);
    if (!pMine)
        return;
    pMine->SetNetworkCopy(true);
    pMine->SetRelation(kEnemyRelation);
    // No replica is made here: the mine's own must be in the system's list by the time
    // CreateDriftMine returns.
    NetSyncObject* pReplica = FindReplica(pMine);
    if (!pReplica || !Bind(*pReplica, c)) {
        // A copy the server cannot end would drift here for ever.
        pMine->Release();
        return;
    }
    Logger::Instance().Log(Logger::Notice, kCreatorLog, __LINE__, "DriftMine created as Net object");
}

} // namespace Net
