#include "edax/FieldName.h"

#include <string>
#include <string_view>

namespace {

bool IsAsciiLetter(char c) noexcept
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool IsDigit(char c) noexcept
{
    return c >= '0' && c <= '9';
}

bool IsSmall(char c) noexcept
{
    return c >= 'a' && c <= 'z';
}

// "Upper" as the prefix rules see it: anything that upper-casing leaves alone,
// digits and '_' included.
bool CountsAsUpper(char c) noexcept
{
    return !IsSmall(c);
}

// No trailing or leading '_', runs of '_' reduced to one.
void TidyUnderscores(std::string& s)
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

bool StartsWith(const std::string& s, std::string_view prefix) noexcept
{
    return s.size() >= prefix.size() && std::string_view(s).substr(0, prefix.size()) == prefix;
}

// A prefix goes only when something follows it and that begins a new word.
bool StripTypePrefix(std::string& s, std::string_view prefix)
{
    if (!StartsWith(s, prefix) || s.size() == prefix.size() || !CountsAsUpper(s[prefix.size()]))
        return false;
    s.erase(0, prefix.size());
    return true;
}

// Splits words at capitals and digits; a run of capitals stays one word
// until a small letter shows its last capital began the next word.
std::string SplitWords(const std::string& s)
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

} // namespace

StringA FieldNameToCaption(const char* pszMemberName)
{
    std::string s = pszMemberName ? pszMemberName : "";
    for (char& c : s)
        if (!IsAsciiLetter(c) && !IsDigit(c))
            c = '_';
    TidyUnderscores(s);
    if (StartsWith(s, "m_"))
        s.erase(0, 2);
    static constexpr std::string_view kTypePrefixes[] = {"p",  "f",  "e",  "s",   "b",   "r",   "i",  "vc",
                                                         "mx", "fm", "dw", "vec", "arr", "dwh", "vcm"};
    for (std::string_view prefix : kTypePrefixes)
        StripTypePrefix(s, prefix);
    if (StartsWith(s, "snd") && s.size() > 3 && CountsAsUpper(s[3]))
        s.replace(0, 3, "Sound");
    TidyUnderscores(s);
    std::string out = SplitWords(s);
    TidyUnderscores(out);
    StringA result(out.c_str(), static_cast<uint32_t>(out.size()));
    result.MakeLower();
    return result;
}
