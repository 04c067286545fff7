/*
 * Packs a key curve into a block of bytes for the clipboard and unpacks it again. Writer and
 * reader share the header and key sizes and must agree on the field order. The reader checks the
 * size, then the count, then each key, and hands the curve over only when all have passed.
 */
#include "editors/ModifierClipboard.h"

#include "core/Logger.h"

#include "platform/os/Clipboard.h"

#include <cmath>
#include <cstring>

namespace {

constexpr const char* kClipboardLog = "editors\\clipboard";
constexpr size_t kHeaderSize = 16;
constexpr size_t kKeySize = 24;

// Shifting out the lowest byte first gives the same block whatever the machine's byte order.
void PutU32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

void PutFloat(std::vector<uint8_t>& out, float f) {
    uint32_t bits = 0;
    std::memcpy(&bits, &f, sizeof bits);
    PutU32(out, bits);
}

uint32_t GetU32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

float GetFloat(const uint8_t* p) {
    const uint32_t bits = GetU32(p);
    float f = 0.0f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

} // namespace

unsigned ModifierClipboardFormat() {
    // The format is registered on the first call, and later calls return the same number.
    static const unsigned format = os::Clipboard::Instance().RegisterFormat("CF_MODIFIER");
    return format;
}

std::vector<uint8_t> WriteModifierBlock(const typedModifier<float>& curve) {
    const int n = curve.GetCount();
    std::vector<uint8_t> out;
    out.reserve(kHeaderSize + kKeySize * static_cast<size_t>(n));
    PutU32(out, 0);
    PutFloat(out, 0.0f);
    PutFloat(out, 1.0f);
    PutU32(out, static_cast<uint32_t>(n));
    for (int i = 0; i < n; ++i) {
        const typedModifier<float>::Key& key = curve.m_keys[i];
        // This order must match the offsets 0, 4, 8, 12, 16 and 20 in ReadModifierBlock.
        for (float f : {key.time, key.value, key.span, key.change, key.slope, key.area})
            PutFloat(out, f);
    }
    return out;
}

bool ReadModifierBlock(const uint8_t* pData, size_t nSize, typedModifier<float>& curve) {
    if (!pData || nSize < kHeaderSize) {
        Logger::Instance().Log(Logger::Error, kClipboardLog, __LINE__, "Curve block of %zu bytes has no header", nSize);
        return false;
    }
    // The count follows three four-byte fields, hence offset 12.
    const uint32_t n = GetU32(pData + 12);
    // The limit is tested before the product, so a huge count cannot overflow it. Three keys need
    // exactly 16 + 24 * 3 = 88 bytes.
    if (n > static_cast<uint32_t>(typedModifier<float>::kMaxKeys) || nSize != kHeaderSize + kKeySize * n) {
        Logger::Instance().Log(Logger::Error, kClipboardLog, __LINE__,
                               "Curve block of %zu bytes claims %u keys: refused", nSize, static_cast<unsigned>(n));
        return false;
    }
    // Decoded into a local curve, so a bad key halfway through leaves the caller's curve
    // untouched.
    typedModifier<float> read;
    for (uint32_t i = 0; i < n; ++i) {
        const uint8_t* p = pData + kHeaderSize + kKeySize * i;
        typedModifier<float>::Key& key = read.m_keys[i];
        key = {GetFloat(p), GetFloat(p + 4), GetFloat(p + 8), GetFloat(p + 12), GetFloat(p + 16), GetFloat(p + 20)};
        if (!std::isfinite(key.time) || !std::isfinite(key.value)) {
            Logger::Instance().Log(Logger::Error, kClipboardLog, __LINE__,
                                   "Curve block key %u is not a number: refused", static_cast<unsigned>(i));
            return false;
        }
    }
    read.m_nCount = static_cast<int32_t>(n);
    read.Prepare();
    curve = read;
    return true;
}
