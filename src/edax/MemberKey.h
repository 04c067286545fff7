#pragma once
#include "edax/FieldKey.h"
#include "edax/RecordField.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

namespace edaxdetail::caption {

constexpr bool IsAsciiLetter(char c) noexcept
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

constexpr bool IsDigit(char c) noexcept
{
    return c >= '0' && c <= '9';
}

constexpr bool IsSmall(char c) noexcept
{
    return c >= 'a' && c <= 'z';
}

// "Upper" as the prefix rules see it: anything that upper-casing leaves alone,
// digits and '_' included.
constexpr bool CountsAsUpper(char c) noexcept
{
    return !IsSmall(c);
}

// No trailing or leading '_', runs of '_' reduced to one.
constexpr void TidyUnderscores(std::string& s)
{
    std::string out;
    out.reserve(s.size());
    for (char c : s) {
        if (c == '_' && (out.empty() || out.back() == '_'))
            continue;
        out += c;
    }
    while (!out.empty() && out.back() == '_')
        out.pop_back();
    s.swap(out);
}

constexpr bool StartsWith(const std::string& s, std::string_view prefix) noexcept
{
    return s.size() >= prefix.size() && std::string_view(s).substr(0, prefix.size()) == prefix;
}

// A prefix goes only when something follows it and that begins a new word.
constexpr bool StripTypePrefix(std::string& s, std::string_view prefix)
{
    if (!StartsWith(s, prefix) || s.size() == prefix.size() || !CountsAsUpper(s[prefix.size()]))
        return false;
    s.erase(0, prefix.size());
    return true;
}

// Splits words at capitals and digits; a run of capitals stays one word
// until a small letter shows its last capital began the next word.
constexpr std::string SplitWords(const std::string& s)
{
    std::string out;
    out.reserve(s.size() * 2);
    bool bRun = false;
    bool bCap = false;
    bool bDigit = false;
    for (char c : s) {
        const bool bCapital = !IsSmall(c);
        if (c == '_') {
            out += '_';
            bRun = bCap = bDigit = false;
        } else if (IsDigit(c)) {
            out += c;
            bRun = bCap = false;
            bDigit = true;
        } else if (bDigit) {
            out += '_';
            out += c;
            bCap = bCapital;
            bDigit = false;
        } else if (bCapital && bCap) {
            out += c;
            bRun = true;
        } else if (bCapital) {
            out += '_';
            out += c;
            bCap = true;
            bRun = false;
        } else if (bRun) {
            const char last = out.back();
            out.pop_back();
            out += '_';
            out += last;
            out += c;
            bRun = bCap = false;
        } else {
            out += c;
        }
    }
    return out;
}

} // namespace edaxdetail::caption

namespace edaxdetail {

// The field name derived from a member's source name (FieldNameToCaption).
constexpr std::string MemberCaption(std::string_view member)
{
    using namespace caption;
    std::string s(member);
    for (char& c : s)
        if (!IsAsciiLetter(c) && !IsDigit(c))
            c = '_';
    TidyUnderscores(s);
    if (StartsWith(s, "m_"))
        s.erase(0, 2);
    constexpr std::string_view kTypePrefixes[] = {"p",  "f",  "e",  "s",   "b",   "r",   "i",  "vc",
                                                  "mx", "fm", "dw", "vec", "arr", "dwh", "vcm"};
    for (std::string_view prefix : kTypePrefixes)
        StripTypePrefix(s, prefix);
    if (StartsWith(s, "snd") && s.size() > 3 && CountsAsUpper(s[3]))
        s.replace(0, 3, "Sound");
    TidyUnderscores(s);
    std::string out = SplitWords(s);
    TidyUnderscores(out);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return out;
}

} // namespace edaxdetail

// The field key of a member's source name (m_sSeaFlatTechnique ->
// sea_flat_technique), converted and hashed while compiling, so that records
// naming fields by their members convert nothing on a transfer.
class MemberKey {
public:
    static constexpr uint32_t kMaxLength = 63;

    template <std::size_t N>
    consteval MemberKey(const char (&szMember)[N])
    {
        const std::string caption = edaxdetail::MemberCaption(szMember);
        if (caption.size() > kMaxLength)
            throw "field name too long";
        for (std::size_t i = 0; i < caption.size(); ++i)
            m_szName[i] = caption[i];
        m_dwLength = uint32_t(caption.size());
        m_dwId = APHash(caption.data(), m_dwLength) & 0x7FFF;
    }

    // Valid while this key lives.
    operator FieldKey() const noexcept { return FieldKey::Known(m_szName, m_dwLength, m_dwId); }
    constexpr const char* Name() const noexcept { return m_szName; }
    constexpr uint32_t Id() const noexcept { return m_dwId; }

private:
    char m_szName[kMaxLength + 1] = {};
    uint32_t m_dwLength = 0;
    uint32_t m_dwId = 0;
};

// One field under the element its member name gives.
template <class T, class... Extra>
void MemberField(EdaxArchive& ar, T& value, const MemberKey& key, Extra&&... extra)
{
    RecordField(ar, value, FieldKey(key), std::forward<Extra>(extra)...);
}
