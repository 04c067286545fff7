/*
 * Implements a byte string's storage, editing, searching and formatting, plus helpers for time
 * texts and paths. Text is replaced through AssignBytes and extended through AppendGrowing; both
 * may call Reallocate, which installs a new block and hands back the old one so that a source
 * inside this string can still be read. A new length must stay below the capacity, since the end
 * zero needs a byte too, and Terminate comes last because it overwrites the old length. The
 * formatting functions meet in FormatV, and the path helpers work on copies.
 */
#include "core/StringA.h"

#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <limits>
#include <locale.h>
#include <stdexcept>

namespace {

// One below the largest 32-bit value, so that length + 1, the block size with its end zero, cannot
// wrap to 0.
constexpr uint32_t kMaxLength = std::numeric_limits<uint32_t>::max() - 1;
constexpr const char* kBlanks = " \t\n";
// Texts up to this size are formatted on the stack; longer ones (script
// tracebacks, dumps) go to the heap so they cannot overflow the stack.
constexpr size_t kStackFormatSize = 512;

// Takes 64 bits so that callers can add two 32-bit lengths first and have an oversized sum
// rejected here instead of wrapping.
uint32_t CheckedLength(uint64_t n)
{
    if (n > kMaxLength)
        throw std::length_error("StringA: text too long");
    return static_cast<uint32_t>(n);
}

// Capacity for a length reached while keeping the contents: (n + 1) times the
// single-precision 1.3, truncated. 1.3f is exactly 10905190 / 2^23, so the
// product is exact in 64-bit integers (no floating point on the growth path).
uint32_t GrownCapacity(uint32_t n)
{
    // For n = 20 this is 21 * 1.3 = 27.3, so 27. As 1.3f lies just below 1.3, n = 9 gives 12, not
    // 13. The result is at least n + 1, which leaves room for the end zero.
    const uint64_t grown = ((uint64_t(n) + 1) * 10905190u) >> 23;
    // The cap is still one above kMaxLength, so even the longest permitted text keeps a byte for
    // its end zero.
    return grown >= std::numeric_limits<uint32_t>::max() ? std::numeric_limits<uint32_t>::max() : uint32_t(grown);
}

uint32_t TextLength(const char* psz)
{
    return psz ? CheckedLength(std::strlen(psz)) : 0;
}

bool InSet(std::string_view set, char ch)
{
    // A zero byte is never a member, so trimming stops at an embedded zero and a token search
    // passes over it.
    return ch != '\0' && set.find(ch) != std::string_view::npos;
}

// Tests the ASCII range directly, so the result does not depend on the locale and bytes above 127
// pass through unchanged.
char AsciiLower(char ch)
{
    return (ch >= 'A' && ch <= 'Z') ? static_cast<char>(ch - 'A' + 'a') : ch;
}

char AsciiUpper(char ch)
{
    return (ch >= 'a' && ch <= 'z') ? static_cast<char>(ch - 'a' + 'A') : ch;
}

// Numbers are formatted in the "C" locale whatever the process locale is.
class CLocaleScope {
public:
    CLocaleScope()
    {
        // Created once and kept for the life of the process. uselocale switches the calling thread
        // alone, so other threads keep their locale.
        static const locale_t s_cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
        if (s_cLocale)
            m_previous = uselocale(s_cLocale);
    }
    ~CLocaleScope()
    {
        // Null means that no switch took place, because the "C" locale could not be created, so
        // there is nothing to restore.
        if (m_previous)
            uselocale(m_previous);
    }
    // A copy would restore the previous locale a second time, possibly after another scope had
    // begun.
    CLocaleScope(const CLocaleScope&) = delete;
    CLocaleScope& operator=(const CLocaleScope&) = delete;

private:
    locale_t m_previous = static_cast<locale_t>(nullptr);
};

} // namespace

// ---- construction and assignment ------------------------------------------

StringA::StringA() noexcept
    : m_pszData(m_szInline), m_dwLength(0), m_dwCapacity(kInlineCapacity), m_szInline{}
{
}

// Delegating first gives AssignBytes a valid inline buffer to work on, and makes the destructor
// run if AssignBytes throws.
StringA::StringA(const char* pszText) : StringA()
{
    AssignBytes(pszText, TextLength(pszText));
}

StringA::StringA(const char* pText, uint32_t dwLength) : StringA()
{
    AssignBytes(pText, pText ? dwLength : 0);
}

StringA::StringA(const StringA& other) : StringA()
{
    AssignBytes(other.m_pszData, other.m_dwLength);
}

StringA::~StringA()
{
    if (!IsInline())
        delete[] m_pszData;
    m_pszData = m_szInline;
}

StringA& StringA::operator=(const StringA& other)
{
    if (&other != this)
        AssignBytes(other.m_pszData, other.m_dwLength);
    return *this;
}

StringA& StringA::operator=(const char* pszText)
{
    AssignBytes(pszText, TextLength(pszText));
    return *this;
}

// ---- storage ----------------------------------------------------------------

bool StringA::Owns(const char* p) const noexcept
{
    // The built-in comparison of pointers into unrelated blocks has no specified result;
    // std::less_equal gives a total order. The range covers the whole capacity, not just the text.
    const std::less_equal<const char*> le;
    return p && le(m_pszData, p) && !le(m_pszData + m_dwCapacity, p);
}

// Leaves the length as it was and writes no end zero, so callers must finish with Terminate.
// Ignoring the result frees the old block at once. For inline text the result is null, but the
// inline bytes stay intact and readable.
std::unique_ptr<char[]> StringA::Reallocate(uint32_t dwCapacity, uint32_t dwKeep)
{
    // Allocation comes before any member changes, so a failed allocation leaves the string as it
    // was.
    char* pBlock = new char[dwCapacity];
    std::memcpy(pBlock, m_pszData, dwKeep);
    std::unique_ptr<char[]> old(IsInline() ? nullptr : m_pszData);
    m_pszData = pBlock;
    m_dwCapacity = dwCapacity;
    return old;
}

void StringA::ReserveExact(uint32_t n)
{
    CheckedLength(n);
    if (n >= m_dwCapacity)
        Reallocate(n + 1, 0);
}

void StringA::AssignBytes(const char* pText, uint32_t dwLength)
{
    // Rejects 0xFFFFFFFF, for which dwLength + 1 below would wrap to 0.
    CheckedLength(dwLength);
    // Declared outside the branch so that the old block lives until the function returns: pText
    // may point into it.
    std::unique_ptr<char[]> old;
    if (dwLength >= m_dwCapacity)
        old = Reallocate(dwLength + 1, 0);
    // pText may be null when the length is 0. memmove is needed because the source can overlap the
    // target, as when TrimLeft shifts the text down.
    if (dwLength)
        std::memmove(m_pszData, pText, dwLength);
    Terminate(dwLength);
}

void StringA::SetLength(uint32_t n, bool bKeep)
{
    CheckedLength(n);
    if (n >= m_dwCapacity) {
        // With bKeep, going from length 5 to 25 allocates 33 bytes and copies 5 characters; the 20
        // after them are not set. A shorter length keeps the current block.
        if (bKeep)
            Reallocate(GrownCapacity(n), m_dwLength);
        else
            Reallocate(n + 1, 0);
    }
    Terminate(n);
}

// ---- appending and editing ------------------------------------------------------

StringA& StringA::operator+=(const StringA& other)
{
    return Append(other.m_pszData, other.m_dwLength);
}

StringA& StringA::operator+=(char ch)
{
    // Passes a count, so a zero character is appended like any other and lengthens the text.
    return Append(&ch, 1);
}

void StringA::ThrowTooLong()
{
    throw std::length_error("StringA: text too long");
}

// Append comes here when the text does not fit, or is null or empty. Adding 10 characters to 15
// inline ones makes n = 25 and a new block of 33 bytes.
StringA& StringA::AppendGrowing(const char* pText, uint32_t dwCount)
{
    if (!pText || dwCount == 0)
        return *this;
    const uint32_t dwOld = m_dwLength;
    const uint32_t n = CheckedLength(uint64_t{dwOld} + dwCount);
    // The text may lie in our own buffer: the old block stays alive until it
    // has been copied.
    std::unique_ptr<char[]> old;
    if (n >= m_dwCapacity)
        old = Reallocate(GrownCapacity(n), dwOld);
    std::memmove(m_pszData + dwOld, pText, dwCount);
    Terminate(n);
    return *this;
}

StringA& StringA::AppendFormat(const char* pszFormat, ...)
{
    // Formatting goes to a separate string because the arguments may point into this one. A
    // rejected format leaves it empty, so nothing is appended.
    StringA formatted;
    va_list args;
    va_start(args, pszFormat);
    formatted.FormatV(pszFormat, args);
    va_end(args);
    return *this += formatted;
}

StringA& StringA::Insert(uint32_t dwPosition, const char* pszText)
{
    // A position equal to the length is valid and appends; one beyond it changes nothing.
    if (dwPosition > m_dwLength || !pszText || !*pszText)
        return *this;
    // Moving the tail could shift or overwrite a source that lies in this buffer. The copy has its
    // own storage, so the second call does not come back here.
    if (Owns(pszText)) {
        const StringA copy(pszText);
        return Insert(dwPosition, copy.m_pszData);
    }
    const uint32_t dwCount = TextLength(pszText);
    const uint32_t dwTail = m_dwLength - dwPosition;
    const uint32_t n = CheckedLength(uint64_t{m_dwLength} + dwCount);
    if (n >= m_dwCapacity) {
        const char* pOld = m_pszData;
        // Only the part before the insertion point is carried over; the tail is then copied
        // straight to its final place. pOld stays readable, through old for a heap block or in the
        // object itself for inline text.
        const std::unique_ptr<char[]> old = Reallocate(n + 1, dwPosition);
        std::memcpy(m_pszData + dwPosition + dwCount, pOld + dwPosition, dwTail);
    } else {
        // The tail overlaps its new place when it is longer than the inserted text, hence memmove.
        std::memmove(m_pszData + dwPosition + dwCount, m_pszData + dwPosition, dwTail);
    }
    std::memcpy(m_pszData + dwPosition, pszText, dwCount);
    Terminate(n);
    return *this;
}

int StringA::Replace(const StringA& pattern, const StringA& replacement)
{
    if (pattern.IsEmpty())
        return 0;
    // The views below would change while the buffer is rewritten if an argument were this string,
    // so both are copied first.
    if (&pattern == this || &replacement == this) {
        const StringA p(pattern), r(replacement);
        return Replace(p, r);
    }
    const std::string_view text = View(), pat = pattern.View(), rep = replacement.View();
    // Matches are counted on the original text, each search starting after the
    // previous pattern: the inserted text is never searched.
    uint64_t count = 0;
    for (size_t i = text.find(pat); i != std::string_view::npos; i = text.find(pat, i + pat.size()))
        ++count;
    if (count == 0)
        return 0;

    // Replacing "-" by "--" in "a-b-c" gives 5 + 2 * 2 - 2 * 1 = 7. Adding before subtracting
    // keeps the intermediate value from going below zero.
    const uint32_t n = CheckedLength(uint64_t{m_dwLength} + count * rep.size() - count * pat.size());
    std::unique_ptr<char[]> old;
    StringA source;
    const char* pSrc = m_pszData;
    if (n >= m_dwCapacity) {
        old = Reallocate(n + 1, 0);     // pSrc still points at the old text
    } else if (rep.size() > pat.size()) {
        source = *this;                 // growing in place would overwrite unread text
        pSrc = source.m_pszData;
    }
    // m_dwLength is still the old length here, as neither branch above changes it.
    const std::string_view src(pSrc, m_dwLength);
    size_t read = 0, write = 0;
    // Without a separate source, write never passes read, so the text still to be searched is
    // intact. Replacing "bc" by "x" in "abcabc" reaches read 3 and write 2, then read 6 and write
    // 4, giving "axax".
    for (size_t i = src.find(pat); i != std::string_view::npos; i = src.find(pat, read)) {
        std::memmove(m_pszData + write, pSrc + read, i - read);
        write += i - read;
        std::memcpy(m_pszData + write, rep.data(), rep.size());
        write += rep.size();
        read = i + pat.size();
    }
    std::memmove(m_pszData + write, pSrc + read, src.size() - read);
    Terminate(n);
    return static_cast<int>(count);
}

int StringA::ReplaceChar(char chFrom, char chTo) noexcept
{
    int count = 0;
    for (uint32_t i = 0; i < m_dwLength; ++i) {
        if (m_pszData[i] == chFrom) {
            m_pszData[i] = chTo;
            ++count;
        }
    }
    return count;
}

StringA& StringA::TrimRight(const char* pszSet)
{
    if (!pszSet)
        return *this;
    const std::string_view set(pszSet);
    uint32_t n = m_dwLength;
    while (n > 0 && InSet(set, m_pszData[n - 1]))
        --n;
    Terminate(n);
    return *this;
}

StringA& StringA::TrimLeft()
{
    uint32_t skip = 0;
    while (skip < m_dwLength && InSet(kBlanks, m_pszData[skip]))
        ++skip;
    // The shortened text always fits, so this moves it within the current buffer and allocates
    // nothing.
    if (skip)
        AssignBytes(m_pszData + skip, m_dwLength - skip);
    return *this;
}

StringA& StringA::Trim()
{
    // Trimming the right end first leaves fewer bytes for TrimLeft to move, and none if the text
    // is all blanks.
    TrimRight(kBlanks);
    return TrimLeft();
}

StringA& StringA::MakeLower() noexcept
{
    for (uint32_t i = 0; i < m_dwLength; ++i)
        m_pszData[i] = AsciiLower(m_pszData[i]);
    return *this;
}

StringA& StringA::MakeUpper() noexcept
{
    for (uint32_t i = 0; i < m_dwLength; ++i)
        m_pszData[i] = AsciiUpper(m_pszData[i]);
    return *this;
}

// Returns the difference of the first unequal lowered bytes, so "abc" against "ABD" gives -1. An
// underscore sorts before letters of either case. The comparison ends at the first zero, even an
// embedded one.
int StringA::CompareNoCase(const char* pszText) const noexcept
{
    const unsigned char* a = reinterpret_cast<const unsigned char*>(m_pszData);
    const unsigned char* b = reinterpret_cast<const unsigned char*>(pszText ? pszText : "");
    for (;; ++a, ++b) {
        const int ca = static_cast<unsigned char>(AsciiLower(static_cast<char>(*a)));
        const int cb = static_cast<unsigned char>(AsciiLower(static_cast<char>(*b)));
        if (ca != cb || ca == 0)
            return ca - cb;
    }
}

// ---- new strings ------------------------------------------------------------------

StringA StringA::Substr(uint32_t dwStart, uint32_t dwCount) const
{
    // Both values are clamped, so a start past the end gives an empty string, and npos as the
    // count means the rest of the text.
    const uint32_t start = std::min(dwStart, m_dwLength);
    const uint32_t count = std::min(dwCount, m_dwLength - start);
    return StringA(m_pszData + start, count);
}

StringA StringA::Left(uint32_t dwCount) const
{
    return StringA(m_pszData, std::min(dwCount, m_dwLength));
}

// With length 5, Right(2) starts at 3, while Right(7) wraps to 4294967294, which Substr clamps to
// 5.
StringA StringA::Right(uint32_t dwCount) const
{
    // Unsigned on purpose: a count beyond the length gives an empty string.
    return Substr(m_dwLength - dwCount, npos);
}

// Splitting "a,,b" at commas yields "a", "" and "b" with nPosition at 2, 3 and 4. An empty token
// is thus told from the end only by nPosition having moved. A delimiter at the very end adds no
// last empty token.
StringA StringA::Tokenize(const StringA& delimiters, int& nPosition) const
{
    if (nPosition < 0 || static_cast<uint32_t>(nPosition) >= m_dwLength)
        return StringA();
    const int start = nPosition;
    const int found = FindOneOf(delimiters, start);
    if (found < 0) {
        nPosition = static_cast<int>(m_dwLength);
        return Substr(static_cast<uint32_t>(start), npos);
    }
    nPosition = found + 1;
    return Substr(static_cast<uint32_t>(start), static_cast<uint32_t>(found - start));
}

// ---- searching and comparing ------------------------------------------------------

int StringA::Find(char ch, int nStart) const noexcept
{
    const int64_t start = std::clamp<int64_t>(nStart, 0, m_dwLength);
    const size_t i = View().find(ch, static_cast<size_t>(start));
    return i == std::string_view::npos ? -1 : static_cast<int>(i);
}

int StringA::Find(const StringA& needle, int nStart) const noexcept
{
    // An empty text gives -1 even for an empty needle. The sum is taken in 64 bits so that a large
    // nStart cannot overflow.
    if (m_dwLength == 0 || int64_t{nStart} + needle.m_dwLength > m_dwLength)
        return -1;
    const int64_t start = std::clamp<int64_t>(nStart, 0, m_dwLength);
    // Catches a negative start that passed the first test: with text length 4, needle length 8 and
    // nStart -5, the sum is 3, but 0 exceeds 4 - 8.
    if (start > int64_t{m_dwLength} - needle.m_dwLength)
        return -1;
    const size_t i = View().find(needle.View(), static_cast<size_t>(start));
    return i == std::string_view::npos ? -1 : static_cast<int>(i);
}

int StringA::FindOneOf(const StringA& set, int nStart) const noexcept
{
    const int64_t start = std::clamp<int64_t>(nStart, 0, m_dwLength);
    for (uint32_t i = static_cast<uint32_t>(start); i < m_dwLength; ++i) {
        if (InSet(set.View(), m_pszData[i]))
            return static_cast<int>(i);
    }
    return -1;
}

bool StringA::EndsWith(const StringA& suffix) const noexcept
{
    // The length test must come first, as it keeps the pointer from falling before the text. An
    // empty suffix matches any string.
    return suffix.m_dwLength <= m_dwLength &&
           std::memcmp(m_pszData + m_dwLength - suffix.m_dwLength, suffix.m_pszData, suffix.m_dwLength) == 0;
}

bool StringA::StartsWith(const StringA& prefix) const noexcept
{
    return prefix.m_dwLength <= m_dwLength && std::memcmp(m_pszData, prefix.m_pszData, prefix.m_dwLength) == 0;
}

bool StringA::StartsWith(const StringA& prefix, const StringA& text) noexcept
{
    return text.StartsWith(prefix);
}

// ---- concatenation ----------------------------------------------------------------

namespace {

StringA Concat(std::string_view a, std::string_view b)
{
    StringA result;
    // Sets length and end zero before the bytes are filled in. A total of 19 stays inline; 20
    // takes a block of 21.
    result.SetLength(CheckedLength(uint64_t{a.size()} + b.size()), false);
    std::memcpy(result.GetBuffer(), a.data(), a.size());
    std::memcpy(result.GetBuffer() + a.size(), b.data(), b.size());
    return result;
}

std::string_view ViewOf(const char* psz)
{
    return psz ? std::string_view(psz) : std::string_view();
}

} // namespace

StringA operator+(const StringA& a, const StringA& b)
{
    return Concat(a.View(), b.View());
}

StringA operator+(const StringA& a, const char* pszB)
{
    return Concat(a.View(), ViewOf(pszB));
}

StringA operator+(const char* pszA, const StringA& b)
{
    return Concat(ViewOf(pszA), b.View());
}

StringA ConcatChar(const StringA& text, char ch)
{
    StringA result(text);
    result += ch;
    return result;
}

// ---- formatting -------------------------------------------------------------------

StringA& StringA::Format(const char* pszFormat, ...)
{
    va_list args;
    va_start(args, pszFormat);
    FormatV(pszFormat, args);
    va_end(args);
    return *this;
}

StringA& StringA::FormatV(const char* pszFormat, va_list args)
{
    if (!pszFormat)
        return *this;
    const CLocaleScope cLocale;
    char szStack[kStackFormatSize];
    va_list measure;
    // vsnprintf uses up its argument list, and a long text needs a second pass, so each pass works
    // on its own copy.
    va_copy(measure, args);
    const int n = std::vsnprintf(szStack, sizeof szStack, pszFormat, measure);
    va_end(measure);
    if (n < 0)
        return *this;
    // n is the full length without the end zero, even if the output was cut: 511 still fits the
    // stack buffer, 512 goes to the heap.
    if (static_cast<size_t>(n) < sizeof szStack) {
        AssignBytes(szStack, static_cast<uint32_t>(n));
        return *this;
    }
    // The arguments may point into this string: format aside, then assign.
    const uint32_t length = CheckedLength(static_cast<uint64_t>(n));
    const std::unique_ptr<char[]> heap(new char[length + 1]);
    va_list again;
    va_copy(again, args);
    std::vsnprintf(heap.get(), length + 1, pszFormat, again);
    va_end(again);
    AssignBytes(heap.get(), length);
    return *this;
}

StringA FormatStringV(const char* pszFormat, va_list args)
{
    StringA result;
    result.FormatV(pszFormat, args);
    return result;
}

StringA FormatString(const char* pszFormat, ...)
{
    va_list args;
    va_start(args, pszFormat);
    StringA result = FormatStringV(pszFormat, args);
    va_end(args);
    return result;
}

StringA FormatTime(float fSeconds)
{
    // Keeps the integer conversions defined for non-finite or huge times.
    constexpr float kLimit = 2147483520.0f;   // largest float below 2^31
    // Must precede the clamp, which would let a NaN through.
    if (!std::isfinite(fSeconds))
        fSeconds = 0.0f;
    fSeconds = std::clamp(fSeconds, -kLimit, kLimit);
    constexpr float kOneSixtieth = 1.0f / 60.0f;
    const int seconds = static_cast<int>(fSeconds) % 60;
    const float fMinutes = fSeconds * kOneSixtieth;
    const int minutes = static_cast<int>(fMinutes);
    // 3599 seconds give "59:59" and 3600 give "01:00:00"; 3725 give 62 minutes and 5 seconds, so
    // "01:02:05".
    if (minutes < 60)
        return FormatString("%02i:%02i", minutes, seconds);
    return FormatString("%02i:%02i:%02i", minutes / 60, minutes % 60, seconds);
}

// ---- paths -------------------------------------------------------------------------

bool IsAbsolutePath(const StringA& path)
{
    if (path.IsEmpty())
        return false;
    // For a one-character path, index 1 is the end zero, so the read stays in bounds. Only a colon
    // in second place counts: "/data" is not absolute here.
    if (path[1] == ':')
        return true;
    // Blanks before the drive letter would move the colon, so the test is repeated on a trimmed
    // copy.
    StringA trimmed(path);
    trimmed.Trim();
    return trimmed.GetLength() > 1 && trimmed[1] == ':';
}

StringA RemoveFileExtension(const StringA& path)
{
    const std::string_view view = path.View();
    const size_t dot = view.rfind('.');
    if (dot == std::string_view::npos)
        return path;
    const size_t slash = view.find_last_of("\\/");
    // A dot before the last separator belongs to a folder name: "a.b/c" stays whole, while
    // "a/x.tar.gz" becomes "a/x.tar".
    if (slash != std::string_view::npos && slash > dot)
        return path;
    return path.Left(static_cast<uint32_t>(dot));
}

namespace {

// With a single kind of separator, one search for the last '/' is enough; results of the two
// functions below therefore carry forward slashes.
StringA WithForwardSlashes(const StringA& path)
{
    StringA result(path);
    result.ReplaceChar('\\', '/');
    return result;
}

} // namespace

StringA ExtractFolderPath(const StringA& path)
{
    const StringA converted = WithForwardSlashes(path);
    const size_t slash = converted.View().rfind('/');
    // A path without a separator comes back whole, not empty.
    return slash == std::string_view::npos ? converted : converted.Left(static_cast<uint32_t>(slash));
}

StringA ExtractFileName(const StringA& path)
{
    const StringA converted = WithForwardSlashes(path);
    const size_t slash = converted.View().rfind('/');
    // A path ending in a separator gives an empty name, since Substr then starts at the length.
    return slash == std::string_view::npos ? converted : converted.Substr(static_cast<uint32_t>(slash + 1));
}
