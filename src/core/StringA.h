#pragma once
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>

// The engine's 8-bit string. Short texts (up to 19 characters) live in an
// inline buffer so the many short names never touch the heap; longer ones
// own a heap block that is only ever replaced by a larger one and released
// when the string dies. Copying copies the characters (no sharing).
//
// Storage rules:
//  - exact: a new length that reaches the capacity gets a fresh block of
//    exactly length + 1 bytes (constructors, assignment, new strings);
//  - growing: a length that reaches the capacity while the contents are kept
//    gets (length + 1) * 1.3 bytes, so repeated appends stay cheap.
class StringA {
public:
    static constexpr uint32_t kInlineCapacity = 20;
    static constexpr uint32_t npos = 0xFFFFFFFFu;

    StringA() noexcept;
    StringA(const char* pszText);                      // null is taken as empty
    StringA(const char* pText, uint32_t dwLength);     // exactly dwLength bytes
    StringA(const StringA& other);
    ~StringA();

    StringA& operator=(const StringA& other);
    StringA& operator=(const char* pszText);

    // Size and raw access.
    uint32_t GetLength() const noexcept { return m_dwLength; }
    uint32_t GetCapacity() const noexcept { return m_dwCapacity; }
    bool IsEmpty() const noexcept { return m_dwLength == 0; }
    const char* c_str() const noexcept { return m_pszData; }
    // Writable characters, for filling the text after SetLength.
    char* GetBuffer() noexcept { return m_pszData; }
    std::string_view View() const noexcept { return {m_pszData, m_dwLength}; }
    char operator[](uint32_t dwIndex) const noexcept { return m_pszData[dwIndex]; }
    char& operator[](uint32_t dwIndex) noexcept { return m_pszData[dwIndex]; }

    // Sets the length to n and terminates there. With bKeep the old contents
    // stay and storage grows by 1.3; without it storage is exact and the
    // characters up to n are undefined until the caller writes them.
    void SetLength(uint32_t n, bool bKeep);

    StringA& operator+=(const StringA& other);
    StringA& operator+=(const char* pszText) { return Append(pszText); }
    StringA& operator+=(char ch);
    StringA& Append(const char* pszText);
    StringA& Append(const char* pText, uint32_t dwCount);   // dwCount bytes
    StringA& Insert(uint32_t dwPosition, const char* pszText);
    // Formats printf-style and appends the result.
    StringA& AppendFormat(const char* pszFormat, ...) __attribute__((format(printf, 2, 3)));

    // Replaces every occurrence of the pattern; the inserted text is never
    // searched again. An empty pattern replaces nothing.
    int Replace(const StringA& pattern, const StringA& replacement);
    int ReplaceChar(char chFrom, char chTo) noexcept;

    StringA& TrimRight(const char* pszSet);
    StringA& TrimLeft();
    StringA& Trim();

    // ASCII case changes; other bytes stay as they are.
    StringA& MakeLower() noexcept;
    StringA& MakeUpper() noexcept;
    int CompareNoCase(const char* pszText) const noexcept;

    StringA Substr(uint32_t dwStart, uint32_t dwCount = npos) const;
    StringA Left(uint32_t dwCount) const;
    StringA Right(uint32_t dwCount) const;
    // Next token up to one of the delimiters; nPosition moves past it. Returns
    // an empty string and leaves nPosition alone once the text is used up.
    StringA Tokenize(const StringA& delimiters, int& nPosition) const;

    int Find(char ch, int nStart = 0) const noexcept;
    int Find(const StringA& needle, int nStart = 0) const noexcept;
    int FindOneOf(const StringA& set, int nStart = 0) const noexcept;
    bool EndsWith(const StringA& suffix) const noexcept;
    bool StartsWith(const StringA& prefix) const noexcept;
    static bool StartsWith(const StringA& prefix, const StringA& text) noexcept;

    bool operator==(const StringA& other) const noexcept
    {
        return m_dwLength == other.m_dwLength && std::memcmp(m_pszData, other.m_pszData, m_dwLength) == 0;
    }
    bool operator==(const char* pszText) const noexcept
    {
        return std::strcmp(m_pszData, pszText ? pszText : "") == 0;
    }

    StringA& Format(const char* pszFormat, ...) __attribute__((format(printf, 2, 3)));
    // Leaves the string unchanged when the format is rejected.
    StringA& FormatV(const char* pszFormat, va_list args);

private:
    bool IsInline() const noexcept { return m_pszData == m_szInline; }
    bool Owns(const char* p) const noexcept;
    // Swaps in a fresh block holding the first dwKeep characters and hands
    // back the old heap block, so callers may still read from it.
    std::unique_ptr<char[]> Reallocate(uint32_t dwCapacity, uint32_t dwKeep);
    void ReserveExact(uint32_t n);
    void Terminate(uint32_t n) noexcept
    {
        m_dwLength = n;
        m_pszData[n] = '\0';
    }
    StringA& AppendGrowing(const char* pText, uint32_t dwCount);
    [[noreturn]] static void ThrowTooLong();
    void AssignBytes(const char* pText, uint32_t dwLength);

    char* m_pszData;
    uint32_t m_dwLength;
    uint32_t m_dwCapacity;
    char m_szInline[kInlineCapacity];
};

// Byte-wise order by unsigned values up to the first zero: the key order of
// every map keyed by a StringA.
inline bool operator<(const StringA& a, const StringA& b) noexcept
{
    return std::strcmp(a.c_str(), b.c_str()) < 0;   // strcmp compares unsigned bytes
}

StringA operator+(const StringA& a, const StringA& b);
StringA operator+(const StringA& a, const char* pszB);
StringA operator+(const char* pszA, const StringA& b);
StringA ConcatChar(const StringA& text, char ch);

// New strings from printf-style formats; a rejected format gives an empty string.
StringA FormatString(const char* pszFormat, ...) __attribute__((format(printf, 1, 2)));
StringA FormatStringV(const char* pszFormat, va_list args);
// "mm:ss", or "hh:mm:ss" from an hour on.
StringA FormatTime(float fSeconds);

// Path helpers; '\' and '/' both separate folders.
bool IsAbsolutePath(const StringA& path);
StringA RemoveFileExtension(const StringA& path);
StringA ExtractFolderPath(const StringA& path);
StringA ExtractFileName(const StringA& path);

// Appends that fit are inline: they are the hot path of log lines and names.
inline StringA& StringA::Append(const char* pText, uint32_t dwCount)
{
    if (pText && dwCount < m_dwCapacity - m_dwLength) {
        // memmove: the text may be a part of this string.
        std::memmove(m_pszData + m_dwLength, pText, dwCount);
        Terminate(m_dwLength + dwCount);
        return *this;
    }
    return AppendGrowing(pText, dwCount);
}

inline StringA& StringA::Append(const char* pszText)
{
    if (!pszText)
        return *this;
    const size_t n = std::strlen(pszText);
    if (n >= 0xFFFFFFFFu)
        ThrowTooLong();
    return Append(pszText, static_cast<uint32_t>(n));
}

template <>
struct std::hash<StringA> {
    size_t operator()(const StringA& s) const noexcept { return std::hash<std::string_view>{}(s.View()); }
};
