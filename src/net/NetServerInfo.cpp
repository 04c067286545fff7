/*
 * Converts a server's description to and from its fixed reply of one tag byte, one game mode byte,
 * eight 32-bit values, a name field and a password digest. toBytes and fromBytes list the values
 * in the same order, so a field moved in one must move in the other.
 */
#include "net/NetServerInfo.h"

#include "platform/net/Md5.h"

#include <algorithm>
#include <cstring>

namespace Net {

namespace {

// Eight values of four bytes after the first two bytes end at 2 + 32 = 34; the name ends at 34 +
// 32 = 66 and the digest at 66 + 16 = 82, which is kSize.
constexpr size_t kNameOffset = 34;
constexpr size_t kNameSize = 32;
constexpr size_t kDigestOffset = 66;
constexpr size_t kMaxPasswordBytes = 80;

// Copied bytewise because the values start at offset 2, off a four-byte boundary.
void Put(uint8_t* pAt, uint32_t value)
{
    std::memcpy(pAt, &value, 4);
}

uint32_t Get(const uint8_t* pAt)
{
    uint32_t value = 0;
    std::memcpy(&value, pAt, 4);
    return value;
}

} // namespace

void NetServerInfo::setPassword(const StringA& sPassword)
{
    passwordDigest.fill(0);
    dwFlags &= ~uint32_t(kPassword);
    if (sPassword.IsEmpty())
        return;
    uint8_t buffer[kMaxPasswordBytes] = {};
    const size_t nBytes = std::min<size_t>(sPassword.GetLength(), kMaxPasswordBytes);
    std::memcpy(buffer, sPassword.c_str(), nBytes);
    passwordDigest = net::Md5(buffer, nBytes);
    dwFlags |= kPassword;
}

std::array<uint8_t, NetServerInfo::kSize> NetServerInfo::toBytes() const
{
    std::array<uint8_t, kSize> out{};
    out[0] = kTag;
    out[1] = nGameMode;
    const uint32_t values[] = {dwFlags, nRespawnTime, nMaxFrags, nMaxDeaths, nMissionMinutes,
                               nMaxPlayers, nPlayers, nMissionId};
    for (size_t i = 0; i < std::size(values); ++i)
        Put(&out[2 + 4 * i], values[i]);
    // Stops one short of the field, so the zero already in the array ends the name.
    std::memcpy(&out[kNameOffset], sServerName.c_str(), std::min<size_t>(sServerName.GetLength(), kNameSize - 1));
    if (dwFlags & kPassword)
        std::memcpy(&out[kDigestOffset], passwordDigest.data(), passwordDigest.size());
    return out;
}

bool NetServerInfo::fromBytes(const uint8_t* pData, size_t nBytes)
{
    // Checked before any field is written: a rejected reply leaves the record as it was.
    if (!pData || nBytes != kSize || pData[0] != kTag)
        return false;
    nGameMode = pData[1];
    uint32_t* fields[] = {&dwFlags, &nRespawnTime, &nMaxFrags, &nMaxDeaths, &nMissionMinutes,
                          &nMaxPlayers, &nPlayers, &nMissionId};
    for (size_t i = 0; i < std::size(fields); ++i)
        *fields[i] = Get(&pData[2 + 4 * i]);
    // One byte longer than the field, so a name filling all 32 bytes still ends in a zero.
    char name[kNameSize + 1] = {};
    std::memcpy(name, &pData[kNameOffset], kNameSize);
    sServerName = StringA(name);
    std::memcpy(passwordDigest.data(), &pData[kDigestOffset], passwordDigest.size());
    return true;
}

} // namespace Net
