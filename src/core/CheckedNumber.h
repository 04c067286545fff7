#pragma once
#include <cstdint>
#include <limits>

// What a number read from a data file may be: finite, and inside the range
// of what its field can physically mean. The range is a pair of doubles
// passed by value, so declaring one where a field is named costs nothing.
struct NumberRange {
    double fMin = -std::numeric_limits<double>::max();
    double fMax = std::numeric_limits<double>::max();

    constexpr bool Contains(double f) const noexcept { return f >= fMin && f <= fMax; }
    constexpr bool IsBounded() const noexcept
    {
        return fMin > -std::numeric_limits<double>::max() || fMax < std::numeric_limits<double>::max();
    }
};

// Any finite number.
inline constexpr NumberRange kAnyNumber{};
// Counts, sizes and other quantities that cannot be negative.
inline constexpr NumberRange kNotNegative{0.0, std::numeric_limits<double>::max()};

// Why a text was refused.
enum class NumberFault : uint8_t {
    None,
    NotANumber,     // "lots", "12abc", ""
    NotWhole,       // "2.5" for a whole-number field
    NotFinite,      // "nan", "inf"
    Negative,       // "-3" for an unsigned field
    TooLarge,       // does not fit the field's type ("1e300" for a float)
    OutOfRange,     // a number, but outside the field's range
};

// A few words on the fault for a log line ("not a number").
const char* DescribeNumberFault(NumberFault eFault) noexcept;

// Parse the whole text (blanks around it allowed; anything else after the
// number refuses it). The value is assigned only when the result is None.
// Whole-number fields take "3" and "3.0" but not "3.5".
NumberFault ParseNumber(const char* pszText, float& fValue, const NumberRange& range = kAnyNumber) noexcept;
NumberFault ParseNumber(const char* pszText, int32_t& nValue, const NumberRange& range = kAnyNumber) noexcept;
// bBits: the field is a word of bits, whose values of 2^31 and above are
// written as negative numbers; a negative text gives those bits back.
// Otherwise a negative text is refused.
NumberFault ParseNumber(const char* pszText, uint32_t& dwValue, const NumberRange& range = kAnyNumber,
                        bool bBits = false) noexcept;
// Any whole number; true when it is not 0.
NumberFault ParseNumber(const char* pszText, bool& bValue, const NumberRange& range = kAnyNumber) noexcept;
