/*
 * Checks patterns that hold a single number conversion and formats them without printf. Both
 * public functions run the same Walk over the pattern, one with empty callbacks and the other
 * collecting text and digits, so a pattern that passes the check also formats. A refused pattern
 * is logged with the reason Walk gives.
 */
#include "core/NumberPattern.h"

#include "core/Logger.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace numberpattern {

constexpr const char* kNumberPatternLogSource = "core\\NumberPattern";
// Widest zero padding accepted: more says nothing a file name needs and
// would let a data file ask for huge strings.
constexpr int kMaxPatternWidth = 32;

// Stays invalid until Walk reaches the end of the pattern. pszWhy is worded to follow "it holds"
// in the log line.
struct Scan {
    bool bValid = false;
    int nWidth = 0;    // zero padding of the conversion, 0 for "%d"
    const char* pszWhy = "";
};

// Walks the pattern once; the callbacks receive the literal text and the
// conversion in order, so checking and formatting share one grammar.
template <class OnText, class OnNumber>
Scan Walk(const char* psz, OnText&& onText, OnNumber&& onNumber)
{
    // Callbacks run before the rest of the pattern has been checked, so their output counts only
    // if the returned scan is valid.
    Scan scan;
    int nConversions = 0;
    for (const char* p = psz; *p; ++p) {
        if (*p != '%') {
            onText(*p);
            continue;
        }
        // This may step onto the terminating zero. It then matches nothing up to the test for 'd',
        // which returns before the loop could step past the end.
        ++p;
        if (*p == '%') {
            onText('%');
            continue;
        }
        int nWidth = 0;
        if (*p == '0') {
            ++p;
            // Refuses "%0d" and "%00d". A width without the zero, as in "%5d", fails at the test
            // for 'd'.
            if (*p < '1' || *p > '9') {
                scan.pszWhy = "a zero flag without a width";
                return scan;
            }
            while (*p >= '0' && *p <= '9') {
                nWidth = nWidth * 10 + (*p - '0');
                // Tested after every digit, so a long run of digits cannot overflow nWidth.
                if (nWidth > kMaxPatternWidth) {
                    scan.pszWhy = "a width above 32";
                    return scan;
                }
                ++p;
            }
        }
        if (*p != 'd') {
            scan.pszWhy = *p ? "a conversion other than %d or %0Nd" : "a lone '%' at the end";
            return scan;
        }
        if (++nConversions > 1) {
            scan.pszWhy = "more than one number";
            return scan;
        }
        scan.nWidth = nWidth;
        onNumber(nWidth);
    }
    if (nConversions == 0) {
        scan.pszWhy = "no number";
        return scan;
    }
    scan.bValid = true;
    return scan;
}

void LogRefused(const char* pszPattern, const char* pszWhat, const char* pszWhy)
{
    // The pattern is passed as an argument, never as the format, so its percent signs have no
    // effect here.
    Logger::Instance().Log(Logger::Error, kNumberPatternLogSource, __LINE__,
                           "Refused %s '%s': it holds %s; only one %%d or %%0Nd (and %%%%) is allowed", pszWhat,
                           pszPattern, pszWhy);
}

void AppendNumber(std::string& out, int n, int nWidth)
{
    const bool bNegative = n < 0;
    // Through 64 bits so the lowest int keeps its magnitude.
    uint64_t u = bNegative ? static_cast<uint64_t>(-static_cast<int64_t>(n)) : static_cast<uint64_t>(n);
    char digits[24];
    int nDigits = 0;
    // Digits come out lowest first and are appended in reverse below. The body runs at least once,
    // so 0 gives "0".
    do {
        digits[nDigits++] = static_cast<char>('0' + u % 10);
        u /= 10;
    } while (u != 0);
    if (bNegative)
        out.push_back('-');
    // The sign uses up one place: -7 with width 4 gets two zeros and becomes "-007". A number
    // wider than the width is written in full.
    for (int pad = nWidth - nDigits - (bNegative ? 1 : 0); pad > 0; --pad)
        out.push_back('0');
    while (nDigits > 0)
        out.push_back(digits[--nDigits]);
}

} // namespace numberpattern

bool CheckNumberPattern(const char* pszPattern, const char* pszWhat)
{
    // A null pattern is treated as an empty one and refused for holding no number.
    const char* psz = pszPattern ? pszPattern : "";
    const numberpattern::Scan scan = numberpattern::Walk(psz, [](char) {}, [](int) {});
    if (!scan.bValid)
        numberpattern::LogRefused(psz, pszWhat ? pszWhat : "pattern", scan.pszWhy);
    return scan.bValid;
}

bool FormatNumberPattern(const char* pszPattern, int n, StringA& sOut, const char* pszWhat)
{
    const char* psz = pszPattern ? pszPattern : "";
    std::string out;
    const numberpattern::Scan scan = numberpattern::Walk(
        psz, [&](char ch) { out.push_back(ch); },
        [&](int nWidth) { numberpattern::AppendNumber(out, n, nWidth); });
    if (!scan.bValid) {
        // Logged before sOut is cleared, so the pattern text is still intact even if it belongs to
        // sOut.
        numberpattern::LogRefused(psz, pszWhat ? pszWhat : "pattern", scan.pszWhy);
        sOut = StringA();
        return false;
    }
    sOut = StringA(out.c_str());
    return true;
}
