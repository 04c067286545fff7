/*
 * Pins down the wire layout of the bit stream, the MD5 digest and the string coder that writes
 * into such a stream. Writing tests compare raw bytes or bit counts as well as values read back,
 * because a writer and reader wrong in the same way would still agree with each other. Reads
 * consume a stream from its own offset, so fields must be read in the order they were written.
 */
#include "platform/net/BitStream.h"
#include "platform/net/Md5.h"
#include "platform/net/StringCompressor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A partly filled last byte counts as used, so 100 bits give 13 bytes.
std::vector<uint8_t> Bytes(const net::BitStream& stream)
{
    return {stream.GetData(), stream.GetData() + stream.GetNumberOfBytesUsed()};
}

TEST(BitStream, FieldsLieLittleEndianAndBitsFillFromTheTop)
{
    net::BitStream stream;
    stream.Write(uint8_t(0x5C));
    stream.Write(uint16_t(0x1234));
    stream.Write(uint32_t(0xA1B2C3D4));
    stream.Write(1.0f);
    stream.WriteBit(true);
    const uint8_t three = 5; // 101
    stream.WriteBits(&three, 3);
    stream.Write(uint8_t(0xFF));
    // The last two bytes hold the 12 bits after the eleven whole ones: 1, then 101, then eight
    // ones make 1101 1111 and 1111 0000, that is 0xDF and 0xF0. Nothing is aligned to a byte in
    // between.
    const std::vector<uint8_t> expected{0x5C, 0x34, 0x12, 0xD4, 0xC3, 0xB2, 0xA1, 0x00, 0x00, 0x80, 0x3F,
                                        0xDF, 0xF0};
    EXPECT_EQ(Bytes(stream), expected);
    EXPECT_EQ(stream.GetNumberOfBitsUsed(), 8u * 11 + 12);

    uint8_t a = 0;
    uint16_t b = 0;
    uint32_t c = 0;
    float d = 0;
    bool bit = false;
    uint8_t e = 0, f = 0;
    ASSERT_TRUE(stream.Read(a) && stream.Read(b) && stream.Read(c) && stream.Read(d) && stream.ReadBit(bit));
    ASSERT_TRUE(stream.ReadBits(&e, 3) && stream.Read(f));
    EXPECT_EQ(a, 0x5C);
    EXPECT_EQ(b, 0x1234);
    EXPECT_EQ(c, 0xA1B2C3D4u);
    EXPECT_EQ(d, 1.0f);
    EXPECT_TRUE(bit);
    EXPECT_EQ(e, 5);
    EXPECT_EQ(f, 0xFF);
}

TEST(BitStream, ShortReadsFailWithoutMovingAndCopiesStartAtABit)
{
    const uint8_t raw[] = {1, 2, 3};
    net::BitStream stream(raw, sizeof(raw));
    uint32_t value = 0;
    EXPECT_FALSE(stream.Read(value));
    EXPECT_EQ(stream.GetReadOffset(), 0u);
    EXPECT_FALSE(stream.IgnoreBits(25));
    EXPECT_TRUE(stream.IgnoreBits(8));
    const net::BitStream tail = stream.CopyFrom(8);
    // The start is counted from the beginning of the data, not from the read offset: that is
    // already 8 here, yet byte 2 is still included.
    EXPECT_EQ(Bytes(tail), (std::vector<uint8_t>{2, 3}));
    EXPECT_EQ(stream.GetReadOffset(), 8u);
    const net::BitStream shifted = stream.CopyFrom(4);
    EXPECT_EQ(shifted.GetNumberOfBitsUsed(), 20u);
    // 01 02 03 without its first four bits is 0 1 0 2 0 3 less the leading 0, repacked from the
    // top as 10 20 3, with zeros filling the last byte.
    EXPECT_EQ(Bytes(shifted), (std::vector<uint8_t>{0x10, 0x20, 0x30}));
}

TEST(BitStream, LargeMessagesGrowPastTheInlineBuffer)
{
    net::BitStream stream;
    // One leading bit puts every following integer across byte borders, also where the buffer
    // grows.
    stream.WriteBit(true);
    for (uint32_t i = 0; i < 1000; ++i)
        stream.Write(i);
    net::BitStream copy = stream;
    bool bit = false;
    ASSERT_TRUE(copy.ReadBit(bit));
    for (uint32_t i = 0; i < 1000; ++i) {
        uint32_t v = 0;
        ASSERT_TRUE(copy.Read(v));
        ASSERT_EQ(v, i);
    }
    EXPECT_EQ(copy.GetNumberOfUnreadBits(), 0u);
}

TEST(Md5, GivesTheStandardDigests)
{
    const struct {
        std::string text;
        const char* hex;
    } cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
    };
    for (const auto& c : cases) {
        const auto digest = net::Md5(c.text.data(), c.text.size());
        std::string hex;
        // Two hex digits and the terminating zero.
        char part[3];
        for (uint8_t byte : digest) {
            std::snprintf(part, sizeof(part), "%02x", byte);
            hex += part;
        }
        EXPECT_EQ(hex, c.hex) << c.text;
    }
}

TEST(StringCompressor, TextsRoundTripAndBadOnesAreRefused)
{
    const std::string cases[] = {"", "Destroyer", "\xC1\xE0\xF0\xF1", std::string(40, 'x')};
    net::BitStream stream;
    for (const std::string& text : cases)
        net::StringCompressor::EncodeString(text, 64, stream);
    // The texts lie back to back, so a decoder that took one bit too many or too few would spoil
    // the next text.
    for (const std::string& text : cases) {
        std::string out = "old";
        ASSERT_TRUE(net::StringCompressor::DecodeString(out, 64, stream));
        EXPECT_EQ(out, text);
    }
    // A plain text costs seven bits a character.
    net::BitStream ascii;
    net::StringCompressor::EncodeString("Destroyer", 64, ascii);
    EXPECT_EQ(ascii.GetNumberOfBitsUsed(), 16u + 1 + 9 * 7);

    // Too long for the reader's room, cut by the writer, or short.
    net::BitStream longText;
    net::StringCompressor::EncodeString(std::string(40, 'y'), 64, longText);
    std::string out = "kept";
    EXPECT_FALSE(net::StringCompressor::DecodeString(out, 16, longText));
    // A refused text leaves both the offset and the output as they were.
    EXPECT_EQ(longText.GetReadOffset(), 0u);
    EXPECT_EQ(out, "kept");
    net::BitStream cut;
    net::StringCompressor::EncodeString(std::string(40, 'z'), 8, cut);
    ASSERT_TRUE(net::StringCompressor::DecodeString(out, 8, cut));
    // The limit includes a terminator: 8 leaves seven characters.
    EXPECT_EQ(out, std::string(7, 'z'));
    // After the 17 leading bits only seven remain, room for one plain character of the five
    // announced.
    const uint8_t truncated[] = {5, 0, 0x80};
    net::BitStream shortStream(truncated, sizeof(truncated));
    EXPECT_FALSE(net::StringCompressor::DecodeString(out, 64, shortStream));
}

} // namespace
