/*
 * Checks the conversion between Windows-1251 and UTF-8 or UTF-16 in both byte orders. Text in each
 * encoding travels as raw bytes in a std::string, so expected values and inputs with zero bytes
 * carry an explicit length.
 */
#include "platform/os/TextCodec.h"

#include <gtest/gtest.h>

namespace {

using os::TextCodec;
using os::TextEncoding;

TEST(TextCodecTest, ConvertsToWindows1251) {
    struct Case {
        std::string name;
        std::string input;
        TextEncoding from;
        std::string expected;
    };
    // One '?' stands for one character, not one byte: the three-byte sequence E4 B8 AD and the
    // four-byte surrogate pair each give a single mark. Literals such as "\xAD" "b" are split
    // because a hex escape would otherwise swallow the next letter.
    const std::vector<Case> cases = {
        {"ascii", "abc", TextEncoding::Utf8, "abc"},
        {"cyrillic utf8", "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82", TextEncoding::Utf8, "\xCF\xF0\xE8\xE2\xE5\xF2"},
        {"yo and euro", "\xD0\x81\xE2\x82\xAC", TextEncoding::Utf8, "\xA8\x88"},
        {"not in code page", "a\xE4\xB8\xAD" "b", TextEncoding::Utf8, "a?b"},
        {"broken utf8", "a\xFF" "b\xD0", TextEncoding::Utf8, "a?b?"},
        {"utf16le", std::string("\x1F\x04\x40\x04" "A\0", 6), TextEncoding::Utf16Le, "\xCF\xF0" "A"},
        {"utf16be", std::string("\x04\x1F\x04\x40\0A", 6), TextEncoding::Utf16Be, "\xCF\xF0" "A"},
        {"odd utf16 byte", std::string("A\0B", 3), TextEncoding::Utf16Le, "A?"},
        {"surrogate pair", std::string("\x3D\xD8\x00\xDE", 4), TextEncoding::Utf16Le, "?"},
        {"empty", "", TextEncoding::Utf16Be, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TextCodec::ToCp1251(c.input, c.from), c.expected) << c.name;
}

TEST(TextCodecTest, ConvertsFromWindows1251) {
    // Six bytes become eleven in UTF-8: two for each of the three Cyrillic letters, one each for
    // the space and x, three for the number sign.
    const std::string text = "\xCF\xF0\xE8 x\xB9"; // "При x№"
    EXPECT_EQ(TextCodec::Cp1251ToUtf8(text), "\xD0\x9F\xD1\x80\xD0\xB8 x\xE2\x84\x96");
    // 0xCF is U+041F, stored low byte first as 1F 04 and high byte first as 04 1F.
    EXPECT_EQ(TextCodec::FromCp1251("\xCF" "A", TextEncoding::Utf16Le), std::string("\x1F\x04" "A\0", 4));
    EXPECT_EQ(TextCodec::FromCp1251("\xCF" "A", TextEncoding::Utf16Be), std::string("\x04\x1F\0A", 4));
    // Every byte survives the way through UTF-8 and back, except the one
    // byte the code page leaves unassigned.
    for (int b = 1; b < 256; ++b) {
        if (b == 0x98)
            continue;
        const std::string one(1, char(b));
        EXPECT_EQ(TextCodec::Utf8ToCp1251(TextCodec::Cp1251ToUtf8(one)), one) << b;
    }
}

} // namespace
