/*
 * Builds a client's copy of an aircraft the server announces. The name, the place, the number of
 * copies and the network id are all checked before anything is created, so a refused message costs
 * no loading. The aircraft then gets its replica, and only once that is bound is it placed in the
 * world.
 */
#include "net/NetObjectsCreator.h"

#include "aircraft/AirPlaneCreation.h"
#include "aircraft/CAirPlane.h"
#include "core/Logger.h"
#include "net/NetAirSyncObject.h"
#include "net/NetNavalSyncObject.h"
#include "net/NetSystem.h"
#include "platform/net/ReplicaManager.h"
#include "platform/net/StringCompressor.h"

#include <algorithm>
#include <cctype>

namespace Net {

namespace {

constexpr const char* kAirCreatorLog = "NET\\NetObjectsCreator";

} // namespace

void NetObjectsCreator::BuildAirPlane(net::BitStream& in, const Construction& c)
{
    std::string sType;
    if (!net::StringCompressor::DecodeString(sType, kMaxWireName, in) || sType.empty())
        return;
    // The name is about to name a folder: nothing but a plain name passes.
    if (!IsSafeTypeName(sType)) {
        // Only the length is logged, which keeps the unchecked text out of the log.
        Logger::Instance().Log(Logger::Error, kAirCreatorLog, __LINE__,
                               "An aircraft type of %zu characters that is no plain name: nothing is built",
                               sType.size());
        return;
    }
    float4x3 mx;
    if (!ReadPlace(in, mx))
        return;
    if (!IsSanePlace(mx)) {
        m_system.refuseMessage(c.sender, "an aircraft placed where none can be");
        return;
    }
    // With 128 copies standing, the next one is refused.
    if (CountCopies<NetAirSyncObject>() >= kMaxAircraftCopies) {
        m_system.refuseMessage(c.sender, "more aircraft than a game has");
        return;
    }
    if (c.pExisting) {
        Logger::Instance().Log(Logger::Error, kAirCreatorLog, __LINE__,
                               "Aircraft '%s' comes with network id %u, which is taken: nothing is built",
                               sType.c_str(), unsigned(c.id));
        return;
    }
    // Both cases pass the name check, so "Abc_1" is looked up as "abc_1". The unsigned char
    // parameter keeps tolower defined for every byte.
    std::transform(sType.begin(), sType.end(), sType.begin(), [](unsigned char ch) { return char(std::tolower(ch)); });
    const StringA sName(sType.c_str());
    CAirPlane* pAirPlane = CreateNetAirPlane(sName);
    if (!pAirPlane)
        return;
    auto* pReplica = NetSyncObject::Create<NetAirSyncObject>(m_system.getObjectList(), *pAirPlane, sName);
    if (!Bind(*pReplica, c)) {
        // The release takes the replica with it.
        pAirPlane->Release();
        return;
    }
    pAirPlane->SetDamageLocked(true);
    // The transform is set first, so the aircraft enters the world where the server put it.
    pAirPlane->SetFlightTransform(mx);
    PlaceInWorld(*pAirPlane);
    pAirPlane->SetRelation(kEnemyRelation);
}

} // namespace Net
