/*
 * Tests the shared clipboard with two made-up owners: an owner must open it before data can be set
 * or read, nobody else can open it meanwhile, and the data outlives the owner's Close until the
 * next owner empties it. The fixture resets the one instance before and after each test, so that
 * no test starts with another's open owner or data.
 */
#include "platform/os/Clipboard.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

class ClipboardTest : public ::testing::Test {
protected:
    void SetUp() override { os::Clipboard::Instance().Reset(); }
    void TearDown() override { os::Clipboard::Instance().Reset(); }
    os::Clipboard& clipboard = os::Clipboard::Instance();
    // Only the addresses matter: two members have distinct addresses, so they serve as two owners
    // although both hold 0.
    const int first = 0;
    const int second = 0;
};

TEST_F(ClipboardTest, FormatsAreNumberedByNameOnce) {
    const unsigned a = clipboard.RegisterFormat("CF_TEST_A");
    const unsigned b = clipboard.RegisterFormat("CF_TEST_B");
    EXPECT_NE(a, b);
    // 0xC000 is where Windows starts the numbers of registered formats.
    EXPECT_GE(a, 0xC000u);
    EXPECT_EQ(a, clipboard.RegisterFormat("CF_TEST_A"));
    EXPECT_EQ(0u, clipboard.RegisterFormat(""));
}

TEST_F(ClipboardTest, OneOwnerAtATimeAndChangesNeedItOpen) {
    const unsigned format = clipboard.RegisterFormat("CF_TEST_A");
    const std::vector<uint8_t> block = {1, 2, 3};
    std::vector<uint8_t> out;
    EXPECT_FALSE(clipboard.SetData(&first, format, block)) << "not open";
    ASSERT_TRUE(clipboard.Open(&first));
    EXPECT_TRUE(clipboard.Open(&first)) << "the owner may open again";
    EXPECT_FALSE(clipboard.Open(&second));
    EXPECT_FALSE(clipboard.Open(nullptr));
    EXPECT_FALSE(clipboard.SetData(&second, format, block));
    EXPECT_FALSE(clipboard.SetData(&first, 0, block)) << "no format";
    ASSERT_TRUE(clipboard.SetData(&first, format, block));
    EXPECT_TRUE(clipboard.IsFormatAvailable(format));
    EXPECT_FALSE(clipboard.IsFormatAvailable(clipboard.RegisterFormat("CF_TEST_B")));
    // A close by someone else must change nothing, so the next Open still finds the first owner.
    clipboard.Close(&second);
    EXPECT_FALSE(clipboard.Open(&second)) << "only the owner closes it";
    clipboard.Close(&first);
    EXPECT_FALSE(clipboard.GetData(&second, format, out)) << "closed";
    ASSERT_TRUE(clipboard.Open(&second));
    ASSERT_TRUE(clipboard.GetData(&second, format, out));
    EXPECT_EQ(block, out);
    EXPECT_TRUE(clipboard.Empty(&second));
    EXPECT_FALSE(clipboard.IsFormatAvailable(format));
    EXPECT_FALSE(clipboard.GetData(&second, format, out));
    clipboard.Close(&second);
}

} // namespace
