#pragma once
#include "core/Matrix.h"
#include "core/StringA.h"
#include "platform/net/Replica.h"

#include <array>

class CAbstract3DObject;
class CNavalObject;

namespace Net {

class NetNavalSyncObject;
class NetScriptRunner;
class NetSyncObject;
class NetSystem;

// Builds, on a client, the copies of what the server constructs: binds the
// projectiles and vessel halves the client made itself, and makes the
// vessels the server announces. Every name a peer sends is checked before
// it names a file, and none of it ever runs as script.
class NetObjectsCreator final : public net::ReceiveConstructionInterface {
public:
    static constexpr size_t kMaxTypeName = 64;
    static constexpr uint32_t kMaxWireName = 255;
    // The side the copies of aircraft and mines take.
    static constexpr int32_t kEnemyRelation = 1;
    // Copies a server may have built here at once: no game has more, and
    // each costs the memory of a loaded vessel or aircraft.
    static constexpr size_t kMaxVesselCopies = 96;
    static constexpr size_t kMaxAircraftCopies = 128;
    static constexpr size_t kMaxPlayerRecords = 64;
    enum Kind : uint8_t { kNaval = 0, kAirPlane = 1, kTorpedo = 2, kCharge = 3, kAirBomb = 4, kRocket = 5, kMine = 6 };

    explicit NetObjectsCreator(NetSystem& system) : m_system(system) {}

    net::ReplicaResult ReceiveConstruction(net::BitStream& in, uint32_t nTimestamp, net::NetworkId id,
                                           net::NetworkIdObject* pExisting, const net::Address& sender,
                                           net::ReplicaManager& manager) override;

    // What a client does with a construction: binds or builds its copy.
    void BuildCopy(net::BitStream& in, uint32_t nTimestamp, net::NetworkId id, net::NetworkIdObject* pExisting,
                   const net::Address& sender, net::ReplicaManager& manager);

    // A friendly vessel of the type made by the mission's script, or null
    // for an empty name or when the script made none. The name goes into
    // the script as a variable; the variable holding the vessel is left in
    // place.
    static CNavalObject* CreateNavalByScript(NetScriptRunner& script, const StringA& sType);
    // Letters, digits, '_' and '-', 1 to 64 of them: a name that may name a
    // folder of the game data.
    static bool IsSafeTypeName(const std::string& sName);
    // A vessel of a type read from its folder under the game data, of the
    // class its description asks for (a submarine for a submarine's parts);
    // null, logged, when it cannot be built.
    static CNavalObject* LoadNaval(const std::string& sType);
    // The replica on this system whose parent is the object; null for none.
    NetSyncObject* FindReplica(const CAbstract3DObject* pObject) const;

private:
    struct Construction {
        uint32_t nStamp;
        net::NetworkId id;
        net::NetworkIdObject* pExisting;
        const net::Address& sender;
        net::ReplicaManager& manager;
        uint32_t nStart;
    };

    void ReceiveNaval(net::BitStream& in, const Construction& c);
    void BindProjectile(net::BitStream& in, const Construction& c, uint8_t nKind);
    void BindHalf(const Construction& c);
    // A vessel the game mode loaded ahead for the type; null for none.
    CNavalObject* TakePreloaded(const std::string& sType);
    void InitCopy(CNavalObject& vessel);
    void BuildMine(net::BitStream& in, const Construction& c);
    void BuildAirPlane(net::BitStream& in, const Construction& c);
    bool Bind(NetSyncObject& replica, const Construction& c);
    bool ReadOwners(net::BitStream& in, NetNavalSyncObject& replica, CNavalObject& vessel, const std::string& sType,
                    const net::Address& sender);
    // The matrix of a constructed object, and whether it places the object
    // anywhere an object can be (finite, within the world's bounds).
    static bool ReadPlace(net::BitStream& in, float4x3& m);
    static bool IsSanePlace(const float4x3& m);
    // The replicas of a kind in this system's list whose objects are copies.
    template <class T>
    size_t CountCopies() const;
    void PlaceInWorld(CAbstract3DObject& object);

    NetSystem& m_system;
};

} // namespace Net
