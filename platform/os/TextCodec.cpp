/*
 * Converts between Windows-1251 and Unicode encodings, with code points in a u32string as the
 * middle form. Input goes through Decode and is then mapped to single bytes by a reverse table;
 * the way back looks each byte up in the forward table and passes the result to Encode. Both
 * tables are built from iconv on first use and shared afterwards. Pure ASCII text skips all of
 * this when the other side is UTF-8, because the bytes are the same.
 */
#include "platform/os/TextCodec.h"

#include <array>
#include <cerrno>
#include <cstdint>
#include <iconv.h>
#include <unordered_map>

namespace os {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

const char* IconvName(TextEncoding e) {
    switch (e) {
    case TextEncoding::Utf8: return "UTF-8";
    case TextEncoding::Utf16Le: return "UTF-16LE";
    case TextEncoding::Utf16Be: return "UTF-16BE";
    }
    return "UTF-8";
}

// The step by which Decode skips bad input; two bytes for UTF-16 keep the following units aligned.
size_t UnitSize(TextEncoding e) { return e == TextEncoding::Utf8 ? 1 : 2; }

// An iconv descriptor closed with its owner.
class Iconv {
public:
    Iconv(const char* to, const char* from) : m_cd(iconv_open(to, from)) {}
    ~Iconv() {
        if (valid())
            iconv_close(m_cd);
    }
    Iconv(const Iconv&) = delete;
    Iconv& operator=(const Iconv&) = delete;
    // iconv_open reports failure as -1 cast to iconv_t, not as null.
    bool valid() const { return m_cd != reinterpret_cast<iconv_t>(-1); }
    iconv_t get() const { return m_cd; }

private:
    iconv_t m_cd;
};

// Decodes into code points; a malformed or truncated sequence becomes one
// replacement character and decoding resumes one unit later.
std::u32string Decode(std::string_view bytes, const char* pszCharset, size_t unit) {
    std::u32string out;
    // Naming the byte order keeps iconv from writing a byte-order mark and lets drain assemble the
    // bytes the same way on any host. An unknown charset gives an empty result, the same as empty
    // input.
    Iconv cd("UTF-32LE", pszCharset);
    if (!cd.valid())
        return out;
    std::array<char, 1024> buf;
    char* in = const_cast<char*>(bytes.data());
    size_t inLeft = bytes.size();
    auto drain = [&](size_t produced) {
        for (size_t i = 0; i + 4 <= produced; i += 4) {
            const auto* b = reinterpret_cast<const unsigned char*>(buf.data() + i);
            out.push_back(char32_t(b[0] | b[1] << 8 | b[2] << 16 | uint32_t(b[3]) << 24));
        }
    };
    while (inLeft > 0) {
        char* o = buf.data();
        size_t oLeft = buf.size();
        // iconv moves in and inLeft past what it converted even when it then fails, so the good
        // part is drained before the error is handled. E2BIG only means that the 1024-byte buffer,
        // 256 code points, is full. For the UTF-8 bytes 61 FF 62 the result is 'a', the
        // replacement character, 'b'.
        const size_t rc = iconv(cd.get(), &in, &inLeft, &o, &oLeft);
        drain(buf.size() - oLeft);
        if (rc != size_t(-1) || errno == E2BIG)
            continue;
        // EILSEQ or EINVAL: skip one unit (or the odd trailing byte).
        const size_t skip = inLeft < unit ? inLeft : unit;
        in += skip;
        inLeft -= skip;
        out.push_back(kReplacement);
        // Resets the descriptor's shift state, so that a stateful charset does not carry the
        // broken sequence into the next call.
        iconv(cd.get(), nullptr, nullptr, nullptr, nullptr);
    }
    return out;
}

std::u32string Decode(std::string_view bytes, TextEncoding from) {
    return Decode(bytes, IconvName(from), UnitSize(from));
}

std::string Encode(const std::u32string& text, TextEncoding to) {
    std::string out;
    Iconv cd(IconvName(to), "UTF-32LE");
    if (!cd.valid())
        return out;
    // The code points are laid out low byte first to match the "UTF-32LE" source name, whatever
    // the host's byte order.
    std::string raw;
    raw.reserve(text.size() * 4);
    for (char32_t c : text)
        for (int s = 0; s < 32; s += 8)
            raw.push_back(char((uint32_t(c) >> s) & 0xFF));
    char* in = raw.data();
    size_t inLeft = raw.size();
    std::array<char, 1024> buf;
    while (inLeft > 0) {
        char* o = buf.data();
        size_t oLeft = buf.size();
        const size_t rc = iconv(cd.get(), &in, &inLeft, &o, &oLeft);
        out.append(buf.data(), buf.size() - oLeft);
        if (rc == size_t(-1) && errno != E2BIG) {
            in += 4; // not encodable (a lone surrogate): drop it
            inLeft -= inLeft < 4 ? inLeft : 4;
        }
    }
    return out;
}

// The Windows-1251 table, taken from iconv once; unmapped bytes map to the
// replacement character so that they never turn into something else.
struct Cp1251Table {
    std::array<char32_t, 256> toUnicode{};
    std::unordered_map<char32_t, unsigned char> fromUnicode;

    Cp1251Table() {
        // If iconv lacks this charset, the upper half stays at the replacement character and
        // fromUnicode stays empty, so ToCp1251 then writes '?' for anything outside ASCII.
        Iconv cd("UTF-32LE", "CP1251");
        for (int b = 0; b < 256; ++b) {
            toUnicode[b] = b < 0x80 ? char32_t(b) : kReplacement;
            if (b < 0x80 || !cd.valid())
                continue;
            char src = char(b);
            unsigned char dst[4] = {};
            char* in = &src;
            char* o = reinterpret_cast<char*>(dst);
            size_t inLeft = 1, oLeft = 4;
            // oLeft reaches 0 only when one whole code point was written; anything less leaves the
            // replacement character in place.
            if (iconv(cd.get(), &in, &inLeft, &o, &oLeft) != size_t(-1) && oLeft == 0)
                toUnicode[b] = char32_t(dst[0] | dst[1] << 8 | dst[2] << 16 | uint32_t(dst[3]) << 24);
            iconv(cd.get(), nullptr, nullptr, nullptr, nullptr);
        }
        // ASCII is left out because ToCp1251 copies it directly. Unmapped bytes are left out too,
        // or the replacement character would be encoded as one of them.
        for (int b = 0x80; b < 256; ++b)
            if (toUnicode[b] != kReplacement)
                fromUnicode.emplace(toUnicode[b], static_cast<unsigned char>(b));
    }
};

// The static is built once even when threads race to the first call, and being const it can then
// be read without a lock.
const Cp1251Table& Table() {
    static const Cp1251Table table;
    return table;
}

} // namespace

bool TextCodec::HasHighBytes(std::string_view text) {
    for (char c : text)
        if (static_cast<unsigned char>(c) >= 0x80)
            return true;
    return false;
}

std::string TextCodec::ToCp1251(std::string_view bytes, TextEncoding from) {
    if (from == TextEncoding::Utf8 && !HasHighBytes(bytes))
        return std::string(bytes);
    return ToCp1251(Decode(bytes, from));
}

// The probe tells an unknown charset from empty text, which Decode alone cannot do; on false, out
// is left untouched.
bool TextCodec::CharsetToCp1251(std::string_view bytes, const std::string& charset, std::string& out) {
    const std::string name = CanonicalCharset(charset);
    Iconv probe("UTF-32LE", name.c_str());
    if (!probe.valid())
        return false;
    const bool wide = name.starts_with("UTF-16") || name.starts_with("UCS-2");
    out = ToCp1251(Decode(bytes, name.c_str(), wide ? 2 : 1));
    return true;
}

bool TextCodec::IsCp1251Name(const std::string& charset) {
    const std::string name = CanonicalCharset(charset);
    return name == "WINDOWS-1251" || name == "CP1251" || name == "X-CP1251" || name == "MS-CYRL";
}

// Changes case by ASCII ranges, so the locale has no effect: "utf-16" becomes "UTF-16LE" and
// "cp1251" becomes "CP1251". Callers compare against upper-case names and rely on this.
std::string TextCodec::CanonicalCharset(const std::string& charset) {
    std::string name;
    for (char c : charset)
        name.push_back(c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c);
    // A byte-order-less "UTF-16" is little-endian here, as files from Windows tools are.
    if (name == "UTF-16" || name == "UCS-2")
        name = "UTF-16LE";
    return name;
}

// Gives exactly one byte per code point: U+0416 becomes 0xC6, while U+4E2D has no entry and
// becomes '?'.
std::string TextCodec::ToCp1251(const std::u32string& text) {
    const Cp1251Table& table = Table();
    std::string out;
    for (char32_t c : text) {
        if (c < 0x80) {
            out.push_back(char(c));
            continue;
        }
        const auto it = table.fromUnicode.find(c);
        out.push_back(it != table.fromUnicode.end() ? char(it->second) : '?');
    }
    return out;
}

std::string TextCodec::FromCp1251(std::string_view text, TextEncoding to) {
    // The shortcut holds for UTF-8 alone, since UTF-16 needs two bytes even for ASCII.
    if (to == TextEncoding::Utf8 && !HasHighBytes(text))
        return std::string(text);
    const Cp1251Table& table = Table();
    std::u32string wide;
    wide.reserve(text.size());
    for (char c : text)
        wide.push_back(table.toUnicode[static_cast<unsigned char>(c)]);
    return Encode(wide, to);
}

} // namespace os
