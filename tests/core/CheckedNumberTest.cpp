/*
 * Feeds texts to ParseNumber and checks two results for each: the fault reported and what is left
 * in the target field. The tables share one template, which fills the field with 7 before each
 * call, so a refused text shows as an untouched 7. Field types and ranges vary because one text
 * can suit one field and be refused for another: 2.5 is good for a float but NotWhole for an
 * int32_t.
 */
#include "core/CheckedNumber.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

// Both ends belong to a range: the tables accept 0 and 1e8 here, and 16 for kMips while 17 is
// refused.
constexpr NumberRange kMass{0.0, 1e8};
constexpr NumberRange kMips{0.0, 16.0};

struct Case {
    const char* pszText;
    NumberFault eFault;
    double fValue;   // what the field holds afterwards; it starts at 7
};

// Extra carries ParseNumber's optional last argument, so the tables that leave it out test its
// default. Values are compared as double, which holds each int32_t and uint32_t exactly.
template <class T, class... Extra>
void RunTable(const std::vector<Case>& cases, const NumberRange& range, Extra... extra)
{
    for (const Case& c : cases) {
        T value = T(7);
        EXPECT_EQ(ParseNumber(c.pszText, value, range, extra...), c.eFault) << '"' << c.pszText << '"';
        EXPECT_EQ(double(value), c.fValue) << '"' << c.pszText << '"';
    }
}

TEST(CheckedNumberTest, FloatFields)
{
    RunTable<float>(
        {
            {"2.5", NumberFault::None, 2.5},
            {"  -0.25\t", NumberFault::None, -0.25},
            {"+3", NumberFault::None, 3},
            {"1e3", NumberFault::None, 1000},
            {"lots", NumberFault::NotANumber, 7},
            {"12abc", NumberFault::NotANumber, 7},
            {"3.5e", NumberFault::NotANumber, 7},
            {"", NumberFault::NotANumber, 7},
            {"+-3", NumberFault::NotANumber, 7},
            {"0x10", NumberFault::NotANumber, 7},
            {"nan", NumberFault::NotFinite, 7},
            {"-inf", NumberFault::NotFinite, 7},
            {"infinity", NumberFault::NotFinite, 7},
            {"1e300", NumberFault::TooLarge, 7},   // finite as a double, not as a float
            {"1e400", NumberFault::TooLarge, 7},
        },
        kAnyNumber);
}

TEST(CheckedNumberTest, RangesRefuseTheAbsurd)
{
    RunTable<float>(
        {
            {"1000", NumberFault::None, 1000},
            {"0", NumberFault::None, 0},
            {"1e8", NumberFault::None, 1e8},
            {"99999999999", NumberFault::OutOfRange, 7},
            {"-1", NumberFault::OutOfRange, 7},
        },
        kMass);
    RunTable<int32_t>({{"16", NumberFault::None, 16}, {"17", NumberFault::OutOfRange, 7}}, kMips);
}

TEST(CheckedNumberTest, WholeNumberFields)
{
    RunTable<int32_t>(
        {
            {"-3", NumberFault::None, -3},
            {"6.0", NumberFault::None, 6},
            {"2147483647", NumberFault::None, 2147483647},
            {"2.5", NumberFault::NotWhole, 7},
            {"2147483648", NumberFault::TooLarge, 7},
            {"99999999999999999999", NumberFault::TooLarge, 7},
            {"1e300", NumberFault::TooLarge, 7},
            {"nan", NumberFault::NotFinite, 7},
            {"12abc", NumberFault::NotANumber, 7},
        },
        kAnyNumber);
    // bool(7) is true, so the untouched field reads back as 1 in the refused row, and the accepted
    // 7 also ends as 1.
    RunTable<bool>({{"7", NumberFault::None, 1}, {"0", NumberFault::None, 0}, {"true", NumberFault::NotANumber, 1}},
                   kAnyNumber);
}

// A count refuses a negative; a word of bits takes it back as the bits its
// writer put there.
TEST(CheckedNumberTest, UnsignedFields)
{
    RunTable<uint32_t>(
        {
            {"3", NumberFault::None, 3},
            {"4294967295", NumberFault::None, 4294967295.0},
            {"-3", NumberFault::Negative, 7},
            {"-1", NumberFault::Negative, 7},
            {"4294967296", NumberFault::TooLarge, 7},
            {"nan", NumberFault::NotFinite, 7},
        },
        kAnyNumber);
    // The sign is judged before the range: -3 also lies outside 0 to 16, yet the fault is
    // Negative.
    RunTable<uint32_t>({{"-3", NumberFault::Negative, 7}, {"3", NumberFault::None, 3}}, kMips);
    // With the last argument true, a negative down to -2147483648 is taken as its 32-bit pattern,
    // so -1 becomes 4294967295; one lower no longer fits and is TooLarge.
    RunTable<uint32_t>(
        {
            {"-1", NumberFault::None, 4294967295.0},
            {"-2147483648", NumberFault::None, 2147483648.0},
            {"-2147483649", NumberFault::TooLarge, 7},
        },
        kAnyNumber, true);
}

} // namespace
