/*
 * Frames network messages as an id byte, optionally preceded by a timestamp marker and a 32-bit
 * time, and packs short strings behind a length byte. beginMessage and openMessage mirror each
 * other, while getPacketId finds the same id in raw bytes without a stream.
 */
#include "net/NetWire.h"

#include "core/Logger.h"
#include "platform/net/MessageIds.h"

#include <cstring>

namespace Net {

namespace {
constexpr const char* kNetWireLog = "NET\\NetWire";
}

uint8_t NetWire::getPacketId(const net::Packet* pPacket)
{
    return pPacket ? getPacketId(pPacket->data.data(), pPacket->data.size()) : kNoPacket;
}

uint8_t NetWire::getPacketId(const uint8_t* pData, size_t nBytes)
{
    if (!pData || nBytes == 0)
        return kNoPacket;
    // The marker takes one byte and the time four, so the id is at index 5 and needs at least six
    // bytes.
    if (pData[0] == net::kIdTimestamp)
        return nBytes > 5 ? pData[5] : kNoPacket;
    return pData[0];
}

void NetWire::writeShortString(net::BitStream& stream, const StringA& sText)
{
    size_t nLength = sText.GetLength();
    if (nLength > kMaxShortString) {
        Logger::Instance().Log(Logger::Warning, kNetWireLog, __LINE__,
                               "Text of %u characters cut to %u for the network", unsigned(nLength),
                               unsigned(kMaxShortString));
        nLength = kMaxShortString;
    }
    stream.Write(uint8_t(nLength));
    stream.WriteBytes(sText.c_str(), nLength);
}

bool NetWire::readShortString(net::BitStream& stream, StringA& sText)
{
    const uint32_t nStart = stream.GetReadOffset();
    uint8_t nLength = 0;
    // The longest length, 255, still leaves a terminating zero.
    char buffer[256] = {};
    // Comparing with strlen rejects embedded zeros: four bytes holding a, b, zero, c measure only
    // 2.
    if (!stream.Read(nLength) || !stream.ReadBytes(buffer, nLength) || std::strlen(buffer) != nLength) {
        stream.SetReadOffset(nStart);
        return false;
    }
    sText = StringA(buffer);
    return true;
}

void NetWire::beginMessage(net::BitStream& stream, uint8_t nId, bool bStamped, uint32_t nTime)
{
    if (bStamped) {
        stream.Write(uint8_t(net::kIdTimestamp));
        stream.Write(nTime);
    }
    stream.Write(nId);
}

bool NetWire::openMessage(net::BitStream& stream, uint8_t nId, uint32_t* pStamp, bool bStampRequired)
{
    uint8_t nFirst = 0;
    // Stays 0 for a message without a stamp, and pStamp then receives that 0.
    uint32_t nStamp = 0;
    if (!stream.Read(nFirst))
        return false;
    if (nFirst == net::kIdTimestamp) {
        if (!stream.Read(nStamp) || !stream.Read(nFirst))
            return false;
    } else if (bStampRequired) {
        return false;
    }
    if (nFirst != nId)
        return false;
    if (pStamp)
        *pStamp = nStamp;
    return true;
}

} // namespace Net
