/*
 * Packs texts into a bit stream and reads them back field by field in the same order, so a change
 * to one method needs the matching change in the other.
 */
#include "platform/net/StringCompressor.h"

#include <algorithm>

namespace net {

void StringCompressor::EncodeString(const std::string& sText, uint32_t nMaxChars, BitStream& out)
{
    // One place is kept back for a terminator: with nMaxChars 16 a 40-character text is cut to 15.
    // The test for 0 keeps the subtraction from wrapping round to a huge limit.
    const uint16_t nLength = uint16_t(std::min<size_t>({sText.size(), nMaxChars ? nMaxChars - 1 : 0, 0xFFFF}));
    const bool bAscii = std::all_of(sText.begin(), sText.begin() + nLength,
                                    [](char c) { return (static_cast<unsigned char>(c) & 0x80) == 0; });
    out.Write(nLength);
    out.WriteBit(bAscii);
    for (uint16_t i = 0; i < nLength; ++i) {
        const uint8_t c = static_cast<uint8_t>(sText[i]);
        out.WriteBits(&c, bAscii ? 7 : 8);
    }
}

bool StringCompressor::DecodeString(std::string& sOut, uint32_t nMaxChars, BitStream& in)
{
    const uint32_t nStart = in.GetReadOffset();
    uint16_t nLength = 0;
    bool bAscii = false;
    // The sum is made in 32 bits, so a length of 65535 gives 65536 and not 0.
    if (!in.Read(nLength) || !in.ReadBit(bAscii) || nLength + 1u > nMaxChars) {
        in.SetReadOffset(nStart);
        return false;
    }
    std::string sText(nLength, '\0');
    for (uint16_t i = 0; i < nLength; ++i) {
        uint8_t c = 0;
        if (!in.ReadBits(&c, bAscii ? 7 : 8) || c == 0) {
            in.SetReadOffset(nStart);
            return false;
        }
        sText[i] = char(c);
    }
    sOut = std::move(sText);
    return true;
}

} // namespace net
