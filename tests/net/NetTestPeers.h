/*
 * Supplies network tests with a minimal replicated object and the pieces that carry it from one
 * peer to another. A hull creates its replica in the system's object list and destroys it there;
 * the replica writes its kind and value, and the creator on the receiving side reads them in that
 * order to build a copy hull under the same network id. A construction that names a key goes
 * through the system's store of deferred constructions instead. The mode answers from what the
 * test sets and counts the packets handed to it. The system must outlive the hulls and the
 * creator.
 */
#pragma once
#include "LoopbackPort.h"

#include "config/FrameValues.h"
#include "config/ICamera.h"
#include "net/NetGameMode.h"
#include "net/NetSyncObject.h"
#include "net/NetSystem.h"
#include "world/CAbstract3DObject.h"

#include <map>
#include <memory>
#include <vector>

namespace nettest {

// The test's replica kind: a number of state, the events it heard and
// whether its hull is a copy.
class TestReplica final : public Net::NetSyncObject {
public:
    // First byte of a construction. TestCreator chooses its path by it, so it must differ from
    // kKeyedKind.
    static constexpr uint8_t kKind = 7;
    static constexpr uint8_t kEventKind = 3;
    uint32_t value = 0;
    bool bCopy = false;
    std::vector<uint8_t> events;

    // The kind goes before the value because TestCreator reads them in that order; a change here
    // needs the same change there.
    net::ReplicaResult SendConstruction(uint32_t, const net::Address&, uint32_t&, net::BitStream& out,
                                        bool& bTimestamp) override
    {
        bTimestamp = true;
        out.Write(kKind);
        out.Write(value);
        return net::ReplicaResult::ProcessingDone;
    }
    // An update carries the value alone, without a kind, since Deserialize runs on a replica that
    // already exists.
    net::ReplicaResult Serialize(bool& bTimestamp, net::BitStream& out, uint32_t, net::Priority&, net::Reliability&,
                                 uint32_t, const net::Address&, uint32_t&) override
    {
        bTimestamp = true;
        out.Write(value);
        return net::ReplicaResult::ProcessingDone;
    }
    net::ReplicaResult Deserialize(net::BitStream& in, uint32_t, uint32_t, const net::Address&) override
    {
        in.Read(value);
        return net::ReplicaResult::ProcessingDone;
    }
    void ReceiveMessage(net::BitStream& in, const net::Address&) override
    {
        uint32_t nStamp = 0;
        uint8_t nKind = 0, nPayload = 0;
        // The reads run left to right and stop at the first failure, so a message cut short or of
        // another kind records no event.
        if (ReadEventStamp(in, nStamp) && in.Read(nKind) && nKind == kEventKind && in.Read(nPayload))
            events.push_back(nPayload);
    }
    bool IsParentNetworkCopy() const override { return bCopy; }

protected:
    // Its owner may send its one kind of event, with its one byte.
    const char* RefuseEvent(uint8_t nKind, net::BitStream& in, const net::Address& sender) const override
    {
        // Ownership comes first: a stranger's event is refused with this reason whatever its kind
        // or payload. A null result means accepted.
        if (!IsOwnedBy(sender))
            return "not the owner's";
        return nKind == kEventKind && HasPayload(in, 8) ? nullptr : "not the test's event";
    }
};

// A world object that owns its replica, as vessels and projectiles do.
class TestHull final : public CAbstract3DObject {
public:
    TestHull(Net::NetSystem& system, bool bCopy)
        : m_list(system.getObjectList())
    {
        pReplica = Net::NetSyncObject::Create<TestReplica>(m_list);
        pReplica->bCopy = bCopy;
        pReplica->SetParent(this);
    }
    // The hull destroys its replica through the same list it was created in, so a test must not
    // destroy pReplica itself.
    ~TestHull() override { Net::NetSyncObject::Destroy(pReplica, m_list); }

    TestReplica* pReplica = nullptr;

private:
    Net::NetObjectList& m_list;
};

// Builds the copies on a client: binds a waiting object when one was
// deferred for the construction's key, else keeps the construction for later
// when it names a key, else makes a new copy.
class TestCreator final : public net::ReceiveConstructionInterface {
public:
    explicit TestCreator(Net::NetSystem& system) : m_system(system) {}

    std::vector<TestHull*> hulls;
    int nBound = 0;

    net::ReplicaResult ReceiveConstruction(net::BitStream& in, uint32_t nStamp, net::NetworkId id,
                                           net::NetworkIdObject* pExisting, const net::Address& sender,
                                           net::ReplicaManager& manager) override
    {
        // Taken before the first read, so that a construction put aside is stored with the offset
        // of its kind byte and not of the place where reading stopped.
        const uint32_t nStart = in.GetReadOffset();
        uint8_t nKind = 0;
        if (!in.Read(nKind))
            return net::ReplicaResult::Cancel;
        if (nKind == kKeyedKind) {
            std::array<uint32_t, 3> key{};
            net::NetworkId launcher = 0;
            if (!in.Read(key[0]) || !in.Read(key[1]) || !in.Read(key[2]) || !in.Read(launcher))
                return net::ReplicaResult::Cancel;
            // An object already waiting under this key and launcher takes the construction, and no
            // hull is made. Otherwise the stream is stored, and that too counts as done, not as a
            // failure.
            if (m_system.takeDeferredConstruction(key, launcher)) {
                ++nBound;
                return net::ReplicaResult::ProcessingDone;
            }
            m_system.storeConstructionStream(in, nStamp, id, pExisting, &manager, nStart, sender);
            return net::ReplicaResult::ProcessingDone;
        }
        uint32_t value = 0;
        // A plain construction must be new: one that comes with an existing object is cancelled,
        // as is an unknown kind or a missing value.
        if (nKind != TestReplica::kKind || pExisting || !in.Read(value))
            return net::ReplicaResult::Cancel;
        auto* pHull = new TestHull(m_system, true);
        pHull->pReplica->value = value;
        pHull->pReplica->SetNetworkIDManager(m_system.getNetworkIdManager());
        // The copy takes the id that came with the construction, so later messages for that id can
        // find it.
        pHull->pReplica->SetNetworkID(id);
        hulls.push_back(pHull);
        // The list holds plain pointers, so a released hull has to take itself out or the test
        // would read a dangling one. The handler keeps the creator's address, so the creator must
        // outlive its hulls.
        pHull->signalRelease.connect([this, pHull] { std::erase(hulls, pHull); });
        return net::ReplicaResult::ProcessingDone;
    }

    static constexpr uint8_t kKeyedKind = 9;

private:
    Net::NetSystem& m_system;
};

// A camera whose eye is wherever the test puts it; SetOrigin changes nothing, and the sphere test
// gives 0 for any sphere.
class FixedCamera final : public ICamera {
public:
    float3 vcEye;
    int32_t GetType() const override { return 1; }
    void SetOrigin(const float3&) override {}
    float3 GetEyePosition() const override { return vcEye; }
    int32_t IsSphereVisibleRelative(const float3&, float) const override { return 0; }
};

// A game mode with a dead-player switch that counts what it was handed.
class TestMode final : public Net::NetGameMode {
public:
    using Net::NetGameMode::NetGameMode;
    bool bDead = false;
    int nServerPackets = 0;
    int nClientPackets = 0;
    // Who owns which object, as a test hands them out.
    std::map<const CAbstract3DObject*, net::Address> owners;
    bool isLocalPlayerDead() const override { return bDead; }
    net::Address ownerOf(const CAbstract3DObject* pObject) const override
    {
        const auto it = owners.find(pObject);
        // An object the test has not entered in the map belongs to nobody.
        return it == owners.end() ? net::Address::Unassigned() : it->second;
    }
    void handleServerPacket(const net::Packet&) override { ++nServerPackets; }
    void handlePacket(const net::Packet&) override { ++nClientPackets; }
    // Fixed, whatever the owners map holds.
    uint32_t getPlayerCount() const override { return 3; }
};

} // namespace nettest
