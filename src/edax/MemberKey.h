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

// A text of at most Capacity characters that can be built while compiling,
// where std::string cannot be with every compiler; MemberKey converts in one.
template <std::size_t Capacity>
class FixedText {
public:
    constexpr std::size_t size() const noexcept { return m_nSize; }
    constexpr bool empty() const noexcept { return m_nSize == 0; }
    constexpr const char* data() const noexcept { return m_szText; }
    constexpr char operator[](std::size_t i) const noexcept { return m_szText[i]; }
    constexpr char& operator[](std::size_t i) noexcept { return m_szText[i]; }
    constexpr char back() const noexcept { return m_szText[m_nSize - 1]; }
    constexpr void pop_back() noexcept { --m_nSize; }
    constexpr void push_back(char c)
    {
        if (m_nSize == Capacity)
            throw "caption too long";
        m_szText[m_nSize++] = c;
    }

private:
    char m_szText[Capacity] = {};
    std::size_t m_nSize = 0;
};

// The conversion below runs on either text: std::string at run time, a
// FixedText while compiling.
template <class Text>
constexpr void Append(Text& out, std::string_view text)
{
    for (char c : text)
        out.push_back(c);
}

// No trailing or leading '_', runs of '_' reduced to one.
template <class Text>
constexpr Text TidyUnderscores(const Text& s)
{
    Text out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        if (c == '_' && (out.empty() || out.back() == '_'))
            continue;
        out.push_back(c);
    }
    while (!out.empty() && out.back() == '_')
        out.pop_back();
    return out;
}

template <class Text>
constexpr bool StartsWith(const Text& s, std::string_view prefix) noexcept
{
    if (s.size() < prefix.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (s[i] != prefix[i])
            return false;
    return true;
}

// The first `count` characters replaced by `with`.
template <class Text>
constexpr Text ReplaceFront(const Text& s, std::size_t count, std::string_view with)
{
    Text out;
    Append(out, with);
    for (std::size_t i = count; i < s.size(); ++i)
        out.push_back(s[i]);
    return out;
}

// A prefix goes only when something follows it and that begins a new word.
template <class Text>
constexpr void StripTypePrefix(Text& s, std::string_view prefix)
{
    if (StartsWith(s, prefix) && s.size() > prefix.size() && CountsAsUpper(s[prefix.size()]))
        s = ReplaceFront(s, prefix.size(), {});
}

// Splits words at capitals and digits; a run of capitals stays one word
// until a small letter shows its last capital began the next word.
template <class Text>
constexpr Text SplitWords(const Text& s)
{
    Text out;
    bool bRun = false;
    bool bCap = false;
    bool bDigit = false;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        const bool bCapital = !IsSmall(c);
        if (c == '_') {
            out.push_back('_');
            bRun = bCap = bDigit = false;
        } else if (IsDigit(c)) {
            out.push_back(c);
            bRun = bCap = false;
            bDigit = true;
        } else if (bDigit) {
            out.push_back('_');
            out.push_back(c);
            bCap = bCapital;
            bDigit = false;
        } else if (bCapital && bCap) {
            out.push_back(c);
            bRun = true;
        } else if (bCapital) {
            out.push_back('_');
            out.push_back(c);
            bCap = true;
            bRun = false;
        } else if (bRun) {
            const char last = out.back();
            out.pop_back();
            out.push_back('_');
            out.push_back(last);
            out.push_back(c);
            bRun = bCap = false;
        } else {
            out.push_back(c);
        }
    }
    return out;
}

} // namespace edaxdetail::caption

namespace edaxdetail {

// The field name derived from a member's source name (FieldNameToCaption).
template <class Text>
constexpr Text MemberCaption(std::string_view member)
{
    using namespace caption;
    Text s;
    for (char c : member)
        s.push_back(IsAsciiLetter(c) || IsDigit(c) ? c : '_');
    s = TidyUnderscores(s);
    if (StartsWith(s, "m_"))
        s = ReplaceFront(s, 2, {});
    constexpr std::string_view kTypePrefixes[] = {"p",  "f",  "e",  "s",   "b",   "r",   "i",  "vc",
                                                  "mx", "fm", "dw", "vec", "arr", "dwh", "vcm"};
    for (std::string_view prefix : kTypePrefixes)
        StripTypePrefix(s, prefix);
    if (StartsWith(s, "snd") && s.size() > 3 && CountsAsUpper(s[3]))
        s = ReplaceFront(s, 3, "Sound");
    Text out = TidyUnderscores(SplitWords(TidyUnderscores(s)));
    for (std::size_t i = 0; i < out.size(); ++i)
        if (out[i] >= 'A' && out[i] <= 'Z')
            out[i] = char(out[i] - 'A' + 'a');
    return out;
}

// Room for any caption of a member name of n characters: "snd" may become
// "Sound" and every character may gain a '_' before it.
constexpr std::size_t CaptionCapacity(std::size_t n) noexcept
{
    return 2 * (n + 2);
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
        using Caption = edaxdetail::caption::FixedText<edaxdetail::CaptionCapacity(N)>;
        const Caption caption = edaxdetail::MemberCaption<Caption>(szMember);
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
