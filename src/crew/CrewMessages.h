#pragma once
// What a crew writes into and reads from the network: the payloads of its
// five messages (the vessel's replica frames them) and the snapshot of its
// people that rides at the end of the replica's construction data. Every
// reader fails as a whole: on a short or malformed stream it reports false
// and leaves both its output and the stream's read position as they were.
#include "core/StringA.h"
#include "core/Vector.h"

#include <cstdint>
#include <vector>

namespace net {
class BitStream;
}

namespace CrewNet {

enum Kind : uint8_t {
    kKillHuman = 9,
    kCreateHuman = 10,
    kAssignOrder = 11,
    kHumanCommand = 12,
    kSwitchPeoples = 13,
};

// The duty ids that name no duty of the list.
constexpr uint16_t kReserveDuty = 0xFFFE;
constexpr uint16_t kNoDuty = 0xFFFF;
// Person ids travel as 16 bits and the two top values are markers: a crew
// hands out ids below this and refuses the others from the wire.
constexpr int32_t kIdLimit = 0xFFFE;

// The command words a server tells its clients, by their index.
constexpr uint32_t kCommandCount = 11;
extern const char* const kCommandWords[kCommandCount];
// The index of a whole command line that is one of the words; -1 otherwise.
int32_t CommandIndex(const StringA& sLine);

struct KillHuman {
    uint16_t nId = 0;
    uint8_t nHitType = 0;
    float3 vcPosition;
    float3 vcDirection;
    float fTime = 0.0f;
};

struct CreateHuman {
    uint16_t nId = 0;
    uint8_t nOfficer = 0;
};

struct AssignOrder {
    uint16_t nId = 0;
    uint16_t nDuty = 0;
    float fStartTime = 0.0f;
};

struct HumanCommand {
    uint16_t nId = 0;
    uint8_t nCommand = 0;
};

// One person of the snapshot; a dead one travels as his flags alone.
struct SnapshotMember {
    static constexpr uint8_t kHidden = 0x01;
    static constexpr uint8_t kOfficer = 0x02;
    static constexpr uint8_t kDead = 0x04;

    bool IsDead() const noexcept { return (nFlags & kDead) != 0; }

    uint8_t nFlags = 0;
    uint16_t nId = 0;
    float3 vcPosition;
    float3 vcFacing{0.0f, 0.0f, 1.0f};
    uint16_t nDuty = kNoDuty;
    uint8_t nCounter = 0;
    uint8_t nControlMode = 0;
};

struct Snapshot {
    std::vector<SnapshotMember> members;
    uint16_t nRemainOfficers = 0;
    uint16_t nRemainPrivates = 0;
};

void Write(net::BitStream& s, const KillHuman& m);
void Write(net::BitStream& s, const CreateHuman& m);
void Write(net::BitStream& s, const AssignOrder& m);
void Write(net::BitStream& s, const HumanCommand& m);
void Write(net::BitStream& s, const SnapshotMember& m);
void Write(net::BitStream& s, const Snapshot& snapshot);

// Floats that are not finite are refused with the rest: no person is put
// or hit anywhere a number cannot say.
bool Read(net::BitStream& s, KillHuman& m);
bool Read(net::BitStream& s, CreateHuman& m);
bool Read(net::BitStream& s, AssignOrder& m);
bool Read(net::BitStream& s, HumanCommand& m);
bool Read(net::BitStream& s, SnapshotMember& m);
bool Read(net::BitStream& s, Snapshot& snapshot);

} // namespace CrewNet
