/*
 * Turns text from data files into typed numbers, giving a fault code in place of a value when the
 * text does not qualify. Each ParseNumber overload first reads into a wide type, double or
 * int64_t, then checks the field's type limits and the caller's range, and narrows last. The
 * target is written only after every check has passed, so a refused text leaves the caller's
 * default standing.
 */
#include "core/CheckedNumber.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <system_error>

namespace {

bool IsBlank(char c) noexcept
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// The number's characters without the blanks around it and without a
// leading '+', which from_chars does not take.
struct Span {
    const char* pBegin;
    const char* pEnd;
};

// False for null, empty or all-blank text, and the span then holds no characters.
bool TrimNumber(const char* pszText, Span& span) noexcept
{
    if (!pszText)
        return false;
    const char* p = pszText;
    while (IsBlank(*p))
        ++p;
    const char* pEnd = p + std::strlen(p);
    while (pEnd > p && IsBlank(pEnd[-1]))
        --pEnd;
    if (p < pEnd && *p == '+') {
        ++p;
        // Without this check "+-3" would lose its plus and be read as -3.
        if (p < pEnd && *p == '-')
            return false;
    }
    span = {p, pEnd};
    return p < pEnd;
}

// The text as a double; NotANumber unless the whole text is one, TooLarge
// when it does not fit a double at all.
NumberFault ParseDouble(const char* pszText, double& f) noexcept
{
    Span span{};
    if (!TrimNumber(pszText, span))
        return NumberFault::NotANumber;
    const auto result = std::from_chars(span.pBegin, span.pEnd, f);
    if (result.ec == std::errc::result_out_of_range)
        return NumberFault::TooLarge;
    // from_chars stops at the first character it cannot use, so "12abc" parses as 12 but ends
    // short of the span.
    if (result.ec != std::errc() || result.ptr != span.pEnd)
        return NumberFault::NotANumber;
    // from_chars accepts "inf" and "nan" as valid doubles, so they are turned away here.
    return std::isfinite(f) ? NumberFault::None : NumberFault::NotFinite;
}

// A whole number: digits alone, or a number whose fraction is zero ("3.0").
NumberFault ParseWhole(const char* pszText, int64_t& n) noexcept
{
    Span span{};
    // The integer parse goes first because a double cannot hold every whole number above 2^53
    // exactly. "3.0" stops at the point and falls through to the double path, as do integers too
    // long for 64 bits.
    if (TrimNumber(pszText, span)) {
        const auto result = std::from_chars(span.pBegin, span.pEnd, n);
        if (result.ec == std::errc() && result.ptr == span.pEnd)
            return NumberFault::None;
    }
    double f = 0.0;
    const NumberFault eFault = ParseDouble(pszText, f);
    if (eFault != NumberFault::None)
        return eFault;
    if (f != std::trunc(f))
        return NumberFault::NotWhole;
    // The limit lies just under 2^63 (about 9.223e18), which keeps the cast below defined.
    if (std::fabs(f) >= 9.2e18)
        return NumberFault::TooLarge;
    n = static_cast<int64_t>(f);
    return NumberFault::None;
}

NumberFault CheckWhole(int64_t n, int64_t nTypeMin, int64_t nTypeMax, const NumberRange& range) noexcept
{
    // The type limits come before the range, so 3000000000 for an int32_t reports TooLarge even
    // when the range would refuse it too.
    if (n < nTypeMin || n > nTypeMax)
        return NumberFault::TooLarge;
    return range.Contains(static_cast<double>(n)) ? NumberFault::None : NumberFault::OutOfRange;
}

} // namespace

const char* DescribeNumberFault(NumberFault eFault) noexcept
{
    switch (eFault) {
    case NumberFault::None:
        return "accepted";
    case NumberFault::NotANumber:
        return "not a number";
    case NumberFault::NotWhole:
        return "not a whole number";
    case NumberFault::NotFinite:
        return "not a finite number";
    case NumberFault::Negative:
        return "negative for an unsigned field";
    case NumberFault::TooLarge:
        return "too large for the field's type";
    case NumberFault::OutOfRange:
        return "outside the field's range";
    }
    // Reached only by a value that is none of the enumerators.
    return "refused";
}

NumberFault ParseNumber(const char* pszText, float& fValue, const NumberRange& range) noexcept
{
    double f = 0.0;
    NumberFault eFault = ParseDouble(pszText, f);
    // Tested before narrowing, since converting a double beyond float's range is undefined. The
    // range below also sees the double, before any rounding to float.
    if (eFault == NumberFault::None && std::fabs(f) > double(std::numeric_limits<float>::max()))
        eFault = NumberFault::TooLarge;
    if (eFault == NumberFault::None && !range.Contains(f))
        eFault = NumberFault::OutOfRange;
    if (eFault == NumberFault::None)
        fValue = static_cast<float>(f);
    return eFault;
}

NumberFault ParseNumber(const char* pszText, int32_t& nValue, const NumberRange& range) noexcept
{
    int64_t n = 0;
    NumberFault eFault = ParseWhole(pszText, n);
    if (eFault == NumberFault::None)
        eFault = CheckWhole(n, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max(), range);
    if (eFault == NumberFault::None)
        nValue = static_cast<int32_t>(n);
    return eFault;
}

NumberFault ParseNumber(const char* pszText, uint32_t& dwValue, const NumberRange& range, bool bBits) noexcept
{
    int64_t n = 0;
    NumberFault eFault = ParseWhole(pszText, n);
    if (eFault == NumberFault::None && n < 0) {
        if (!bBits)
            eFault = NumberFault::Negative;
        else if (n < std::numeric_limits<int32_t>::min())
            eFault = NumberFault::TooLarge;
        else
            n = static_cast<uint32_t>(static_cast<int32_t>(n));
    }
    if (eFault == NumberFault::None)
        eFault = CheckWhole(n, 0, std::numeric_limits<uint32_t>::max(), range);
    if (eFault == NumberFault::None)
        dwValue = static_cast<uint32_t>(n);
    return eFault;
}

// The range applies to the number, not the flag: with a range of 0 to 1, "2" is refused rather
// than read as true. Words such as "true" are not numbers and are refused as well.
NumberFault ParseNumber(const char* pszText, bool& bValue, const NumberRange& range) noexcept
{
    int32_t n = 0;
    const NumberFault eFault = ParseNumber(pszText, n, range);
    if (eFault == NumberFault::None)
        bValue = n != 0;
    return eFault;
}
