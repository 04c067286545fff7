#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

namespace net {

// The RFC 1321 digest of a block of bytes.
std::array<uint8_t, 16> Md5(const void* pData, size_t nBytes);

} // namespace net
