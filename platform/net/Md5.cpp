/*
 * Hashes a block with OpenSSL's one-shot digest call, and returns sixteen zero bytes if it fails.
 */
#include "platform/net/Md5.h"

#include <openssl/evp.h>

namespace net {

std::array<uint8_t, 16> Md5(const void* pData, size_t nBytes)
{
    std::array<uint8_t, 16> digest{};
    unsigned int nLength = 0;
    if (EVP_Digest(pData, nBytes, digest.data(), &nLength, EVP_md5(), nullptr) != 1 || nLength != digest.size())
        digest.fill(0);
    return digest;
}

} // namespace net
