#pragma once
#include "platform/net/BitStream.h"

#include <string>

namespace net {

// Texts in the replicas' records: a 16-bit length, then the characters, each
// cut to its 7 low bits when the whole text is plain ASCII (a flag bit says
// which), so names travel in seven eighths of their size.
class StringCompressor {
public:
    // Writes at most nMaxChars - 1 characters (at least one byte's room).
    static void EncodeString(const std::string& sText, uint32_t nMaxChars, BitStream& out);
    // Reads one text; false, with sOut untouched, when the stream is short,
    // the length exceeds nMaxChars - 1 or a character is NUL.
    static bool DecodeString(std::string& sOut, uint32_t nMaxChars, BitStream& in);
};

} // namespace net
