/*
 * Turns crew messages and snapshots into stream fields and back. Each Write has a Read that takes
 * the same fields in the same order and widths, and nothing in the stream marks them, so both
 * sides must change together. Compound reads go through Whole, which fills a temporary value and
 * hands it over only on success.
 */
#include "crew/CrewMessages.h"

#include "platform/net/BitStream.h"

#include <cmath>
#include <cstring>

namespace CrewNet {

// A word's position is its number on the wire, "mov" being 2, so reordering or inserting words
// changes what the other side understands.
const char* const kCommandWords[kCommandCount] = {"evac", "hide",    "mov",    "mov_wpt",   "mov_team", "wait",
                                                  "turn", "turn_to", "script", "animation", "at_ease"};

int32_t CommandIndex(const StringA& sLine)
{
    // The whole line must match, case included: "mov" gives 2, but "mov 1" gives -1.
    for (uint32_t i = 0; i < kCommandCount; ++i)
        if (std::strcmp(sLine.c_str(), kCommandWords[i]) == 0)
            return int32_t(i);
    return -1;
}

namespace {

void WriteVector(net::BitStream& s, const float3& v)
{
    s.Write(v.x);
    s.Write(v.y);
    s.Write(v.z);
}

bool ReadFloat(net::BitStream& s, float& f)
{
    float value = 0.0f;
    // A NaN or infinity arrives as a complete float, so a successful read alone does not rule it
    // out.
    if (!s.Read(value) || !std::isfinite(value))
        return false;
    f = value;
    return true;
}

bool ReadVector(net::BitStream& s, float3& v)
{
    float3 value;
    if (!ReadFloat(s, value.x) || !ReadFloat(s, value.y) || !ReadFloat(s, value.z))
        return false;
    v = value;
    return true;
}

// Runs a reader on a copy of the output; a failure puts the stream back.
template <class T, class Fn>
bool Whole(net::BitStream& s, T& out, Fn&& read)
{
    // Calls nest: if a snapshot's third member fails, the inner call rewinds to that member's
    // start, then the outer one to the start of the snapshot.
    const uint32_t nStart = s.GetReadOffset();
    // Starts from defaults, so fields a reader skips do not keep what the output held before.
    T value{};
    if (!read(value)) {
        s.SetReadOffset(nStart);
        return false;
    }
    out = std::move(value);
    return true;
}

} // namespace

void Write(net::BitStream& s, const KillHuman& m)
{
    s.Write(m.nId);
    s.Write(m.nHitType);
    WriteVector(s, m.vcPosition);
    WriteVector(s, m.vcDirection);
    s.Write(m.fTime);
}

bool Read(net::BitStream& s, KillHuman& m)
{
    return Whole(s, m, [&](KillHuman& v) {
        return s.Read(v.nId) && s.Read(v.nHitType) && ReadVector(s, v.vcPosition) && ReadVector(s, v.vcDirection) &&
               ReadFloat(s, v.fTime);
    });
}

void Write(net::BitStream& s, const CreateHuman& m)
{
    s.Write(m.nId);
    s.Write(m.nOfficer);
}

bool Read(net::BitStream& s, CreateHuman& m)
{
    return Whole(s, m, [&](CreateHuman& v) { return s.Read(v.nId) && s.Read(v.nOfficer); });
}

void Write(net::BitStream& s, const AssignOrder& m)
{
    s.Write(m.nId);
    s.Write(m.nDuty);
    s.Write(m.fStartTime);
}

bool Read(net::BitStream& s, AssignOrder& m)
{
    return Whole(s, m, [&](AssignOrder& v) { return s.Read(v.nId) && s.Read(v.nDuty) && ReadFloat(s, v.fStartTime); });
}

void Write(net::BitStream& s, const HumanCommand& m)
{
    s.Write(m.nId);
    s.Write(m.nCommand);
}

bool Read(net::BitStream& s, HumanCommand& m)
{
    return Whole(s, m, [&](HumanCommand& v) { return s.Read(v.nId) && s.Read(v.nCommand); });
}

void Write(net::BitStream& s, const SnapshotMember& m)
{
    s.Write(m.nFlags);
    // The flags go first because the reader decides from them whether more fields follow.
    if (m.IsDead())
        return;
    s.Write(m.nId);
    WriteVector(s, m.vcPosition);
    WriteVector(s, m.vcFacing);
    s.Write(m.nDuty);
    s.Write(m.nCounter);
    s.Write(m.nControlMode);
}

bool Read(net::BitStream& s, SnapshotMember& m)
{
    return Whole(s, m, [&](SnapshotMember& v) {
        if (!s.Read(v.nFlags))
            return false;
        // The other fields keep their defaults, so a dead member reads back with id 0 and kNoDuty.
        if (v.IsDead())
            return true;
        return s.Read(v.nId) && ReadVector(s, v.vcPosition) && ReadVector(s, v.vcFacing) && s.Read(v.nDuty) &&
               s.Read(v.nCounter) && s.Read(v.nControlMode);
    });
}

void Write(net::BitStream& s, const Snapshot& snapshot)
{
    s.Write(uint16_t(snapshot.members.size()));
    for (const SnapshotMember& m : snapshot.members)
        Write(s, m);
    s.Write(snapshot.nRemainOfficers);
    s.Write(snapshot.nRemainPrivates);
}

bool Read(net::BitStream& s, Snapshot& snapshot)
{
    return Whole(s, snapshot, [&](Snapshot& v) {
        uint16_t nCount = 0;
        if (!s.Read(nCount))
            return false;
        // Every record takes a byte at least: a count the stream cannot hold
        // is refused before anything is reserved for it.
        if (s.GetNumberOfUnreadBits() / 8 < nCount)
            return false;
        // With 39 unread bits, 39 / 8 is 4, so a count of 5 was refused above while 4 gets here.
        // Living members take more than a byte, so the loop can still run short and fail.
        v.members.resize(nCount);
        for (SnapshotMember& m : v.members)
            if (!Read(s, m))
                return false;
        return s.Read(v.nRemainOfficers) && s.Read(v.nRemainPrivates);
    });
}

} // namespace CrewNet
