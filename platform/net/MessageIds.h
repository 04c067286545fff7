#pragma once
#include <cstdint>

namespace net {

// The first byte of every packet the host hands out.
enum MessageId : uint8_t {
    kIdConnectionRequestAccepted = 14,
    kIdConnectionAttemptFailed = 15,
    kIdNewIncomingConnection = 17,
    kIdDisconnectionNotification = 19,
    kIdConnectionLost = 20,
    kIdInvalidPassword = 21,
    kIdModifiedPacket = 24,
    kIdTimestamp = 25,
    kIdPong = 26,
    kIdAdvertiseSystem = 27,
    kIdRemoteDisconnectionNotification = 28,
    kIdRemoteConnectionLost = 29,
    kIdRemoteNewIncomingConnection = 30,
    // The replica manager's own records.
    kIdReplicaConstruction = 40,
    kIdReplicaDestruction = 41,
    kIdReplicaSerialize = 42,
    kIdReplicaScopeChange = 43,
    // The first id left to the program.
    kIdUserPacketEnum = 80,
};

// Why a host closed a connection: the second byte of the disconnection
// notification the other side receives (none: the notification alone).
enum class CloseReason : uint8_t { None = 0, Refused = 1, Flood = 2 };

enum class Priority : uint8_t { System = 0, High = 1, Medium = 2, Low = 3 };
enum class Reliability : uint8_t { Unreliable = 0, UnreliableSequenced = 1, Reliable = 2, ReliableOrdered = 3 };

} // namespace net
