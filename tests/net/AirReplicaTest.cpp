/*
 * Checks what a networked aircraft's replica does with bytes it receives and what it writes for
 * others. Flight states go through DeserializeAt(), which averages speed and interval over the
 * states so far, moves the position ahead by the state's age and hands the result to the aircraft.
 * The construction message is written and read back field by field, and a part-destroyed event
 * goes in through ReceiveMessage(). Input that is broken, cut short or lacks its terminator must
 * leave the replica as it was.
 */
#include "NetGameFakes.h"

#include "aircraft/CAirPlane.h"
#include "net/NetAirSyncObject.h"
#include "net/NetMessages.h"
#include "platform/net/MessageIds.h"
#include "platform/net/StringCompressor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

namespace {

// A bare aircraft with its replica; the replica goes with the aircraft.
struct AirCopy {
    // pAir must stay declared before pReplica: members are initialised in declaration order, and
    // the replica is built on the aircraft.
    AirCopy() : pAir(new CAirPlane()), pReplica(new Net::NetAirSyncObject(*pAir, "Kate")) {}
    ~AirCopy() { pAir->Release(); }
    CAirPlane* pAir;
    Net::NetAirSyncObject* pReplica;
};

net::BitStream AirState(const float3& A, const float3& B, const float3& C, const float3& D)
{
    net::BitStream s;
    for (const float3& v : {A, B, C, D})
        Net::Msg::writeFloat3(s, v);
    return s;
}

TEST(AirReplica, AStateIsHandedOnWithTheMeanSpeedAlongItsDirectionAheadByItsClampedAge)
{
    AirCopy copy;
    const uint32_t now = 100000;
    const float3 A{10.0f, 200.0f, 30.0f}, D{0.1f, 0.2f, 0.0f}, C{0.0f, 1.0f, 0.0f};
    // The rows build on each other, as one replica keeps its averages through all of them. Speeds
    // 10, 30, 20 and 0 give means of 10, 20, 20 and 15; intervals counted as 0.2, 0.3, 0.5 and 0.1
    // s give blends of 0.16, 0.2, 0.267 and 0.22.
    const struct {
        float3 B;
        uint32_t nAge;
        uint32_t nInterval;
        float fMeanSpeed;
        float fAge;
        float fBlend;
    } states[] = {
        // The first: its own speed, 100 ms old, 200 ms since the last.
        {{0.0f, 0.0f, 10.0f}, 100, 200, 10.0f, 0.1f, 0.8f * 0.2f},
        // The speed of two states; intervals 200 and 300 ms.
        {{30.0f, 0.0f, 0.0f}, 0, 300, 20.0f, 0.0f, 0.8f * 0.25f},
        // Hours old on both clocks: half a second each, no more.
        {{0.0f, 0.0f, 20.0f}, 7200000, 7200000, 20.0f, 0.5f, 0.8f * (0.2f + 0.3f + 0.5f) / 3.0f},
        // No velocity: no direction, whatever the mean speed.
        {{0.0f, 0.0f, 0.0f}, 0, 100, 15.0f, 0.0f, 0.8f * (0.2f + 0.3f + 0.5f + 0.1f) / 4.0f},
    };
    for (const auto& s : states) {
        net::BitStream in = AirState(A, s.B, C, D);
        // An age of 7200000 exceeds now, so these times wrap below zero; subtracting them from now
        // in unsigned arithmetic gives 7200000 again.
        copy.pReplica->DeserializeAt(in, now, now - s.nAge, now - s.nInterval);
        const SAirSnapshot& out = copy.pReplica->GetLastSnapshot();
        const float fLength = Length(s.B);
        // Keeps the direction but takes the mean speed: in the second row 30 along x becomes 20. A
        // zero length must stay out of the division.
        const float3 vcExpected = fLength > 0.0f ? s.B * (s.fMeanSpeed / fLength) : float3{};
        SCOPED_TRACE(fLength);
        EXPECT_NEAR(copy.pReplica->GetSpeeds().GetAverage(), s.fMeanSpeed, 1e-4f);
        EXPECT_NEAR(Length(out.vcVelocity - vcExpected), 0.0f, 1e-4f);
        // In the third row 20 along z for half a second moves z from 30 to 40.
        EXPECT_NEAR(Length(out.vcPosition - (A + vcExpected * s.fAge)), 0.0f, 1e-3f);
        EXPECT_NEAR(out.fInterval, s.fBlend, 1e-5f) << "blended over 0.8 of the mean interval";
        EXPECT_EQ(out.vcAccel, C);
        EXPECT_EQ(out.vcAngles, D);
    }
    EXPECT_EQ(copy.pAir->GetNetSync().m_vcSnapPos, copy.pReplica->GetLastSnapshot().vcPosition)
        << "the aircraft's own network input took it";

    // A broken state changes nothing.
    const SAirSnapshot before = copy.pReplica->GetLastSnapshot();
    // 1e30 is finite, so a test for finite numbers alone would let it through.
    for (const float bad : {std::nanf(""), 1e30f}) {
        net::BitStream in = AirState({bad, 0.0f, 0.0f}, {0.0f, 0.0f, bad}, C, D);
        copy.pReplica->DeserializeAt(in, now, now, now - 100);
        EXPECT_EQ(copy.pReplica->GetLastSnapshot().vcPosition, before.vcPosition);
    }
    net::BitStream truncated;
    truncated.Write(1.0f);
    copy.pReplica->DeserializeAt(truncated, now, now, now - 100);
    // 15 is the mean after the four good rows, so none of the broken states added its speed.
    EXPECT_EQ(copy.pReplica->GetSpeeds().GetAverage(), 15.0f);
}

TEST(AirReplica, TheConstructionNamesTheLowerCasedTypeAndCarriesTheMatrix)
{
    AirCopy air;
    float4x3 mx = float4x3::Identity();
    mx.SetTranslation({1.0f, 500.0f, -3.0f});
    air.pAir->SetLocalMatrix(mx);
    net::BitStream out;
    uint32_t nFlags = 0;
    bool bStamp = false;
    ASSERT_EQ(air.pReplica->SendConstruction(0, net::Address::Unassigned(), nFlags, out, bStamp),
              net::ReplicaResult::ProcessingDone);
    uint8_t nKind = 0;
    std::string sType;
    ASSERT_TRUE(out.Read(nKind));
    EXPECT_EQ(nKind, Net::NetAirSyncObject::kConstructionKind);
    ASSERT_TRUE(net::StringCompressor::DecodeString(sType, 255, out));
    EXPECT_EQ(sType, "kate");
    float m[12] = {};
    for (float& f : m)
        ASSERT_TRUE(out.Read(f));
    // The matrix travels as 12 floats with the translation last, after the nine of the three axes.
    EXPECT_EQ(m[9], 1.0f);
    EXPECT_EQ(m[10], 500.0f);
    EXPECT_EQ(m[11], -3.0f);

    CAirPlane* pUnnamed = new CAirPlane();
    Net::NetAirSyncObject* pReplica = new Net::NetAirSyncObject(*pUnnamed, "");
    net::BitStream only;
    EXPECT_EQ(pReplica->SendConstruction(0, net::Address::Unassigned(), nFlags, only, bStamp),
              net::ReplicaResult::Cancel);
    // The kind is already in the stream when the empty name cancels the message.
    EXPECT_EQ(only.GetNumberOfBitsUsed(), 8u) << "the kind byte alone";
    pUnnamed->Release();
}

// Event 8 with the name field as it travels.
net::BitStream PartEvent(const char* pszName, size_t nLength)
{
    net::BitStream event;
    Net::Msg::writeReplicaEvent(event, net::GetTime(), 7, Net::NetAirSyncObject::kPartDestroyed);
    char field[Net::NetAirSyncObject::kPartNameBytes] = {};
    // A name shorter than the field keeps zeros behind it; one that fills all 64 bytes leaves no
    // terminator, which is what the broken event in the next test needs.
    std::memcpy(field, pszName, std::min(nLength, sizeof(field)));
    event.WriteBytes(field, sizeof(field));
    // The router hands the replica the stream past the network id.
    event.SetReadOffset(64);
    return event;
}

TEST(AirReplica, APartDestroyedLetsTheCopyFlyByItselfAndANameWithoutItsEndIsIgnored)
{
    AirCopy air;
    // Locked first, so that the unlocking by the event can be seen.
    air.pAir->SetDamageLocked(true);
    EXPECT_TRUE(air.pReplica->IsParentNetworkCopy());

    const std::string sFull(Net::NetAirSyncObject::kPartNameBytes, 'w');
    net::BitStream broken = PartEvent(sFull.c_str(), sFull.size());
    air.pReplica->ReceiveMessage(broken, net::Address::Unassigned());
    EXPECT_TRUE(air.pReplica->IsParentNetworkCopy()) << "64 characters without the zero";

    for (int i = 0; i < 2; ++i) {
        // No part of that name: nothing is destroyed, yet the copy is local
        // from now on, and stays so.
        net::BitStream event = PartEvent("WingLeft", 8);
        air.pReplica->ReceiveMessage(event, net::Address::Unassigned());
        EXPECT_FALSE(air.pReplica->IsParentNetworkCopy());
        EXPECT_FALSE(air.pAir->IsDamageLocked());
    }
    EXPECT_FALSE(air.pReplica->SendPartDestroyed("WingLeft")) << "only a server tells";
}

} // namespace
