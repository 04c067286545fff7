/*
 * Checks the helpers that serve the physics library: an allocator that keeps statistics, the
 * memory buffers that store and read back typed values, and the stream that turns library errors
 * into log lines. The allocator writes its report to stdout from its destructor, so those tests
 * capture stdout around its whole lifetime.
 */
#include "PhysicsFixture.h"

#include "physics/MemoryReadBuffer.h"
#include "physics/MemoryWriteBuffer.h"
#include "physics/PhysOutputStream.h"
#include "physics/UserAllocator.h"

#include <cstdlib>
#include <memory>

namespace {

std::string AllocatorReport(void (*use)(UserAllocator&))
{
    testing::internal::CaptureStdout();
    {
        // The inner scope ends the allocator before the capture is read; without it the closing
        // statistics would be missing from the returned text.
        UserAllocator allocator;
        use(allocator);
    }
    return testing::internal::GetCapturedStdout();
}

TEST(UserAllocatorTest, ReportsStatisticsAndLeaks)
{
    struct Case {
        const char* pszName;
        void (*use)(UserAllocator&);
        const char* pszReport;
    };
    // The high water mark is printed in whole kilobytes, rounded down: a peak of 200 bytes gives 0
    // and 5000 bytes gives 4. A realloc has its own counter and does not raise the number of
    // allocs.
    const Case cases[] = {
        {"balanced",
         [](UserAllocator& a) {
             void* p = a.malloc(100, 0);
             p = a.realloc(p, 200);
             a.free(p);
         },
         "Nb alloc: 1\nNb realloc: 1\nHigh water mark: 0 Kb\n"},
        {"large",
         [](UserAllocator& a) { a.free(a.malloc(5000, 0)); },
         "Nb alloc: 1\nNb realloc: 0\nHigh water mark: 4 Kb\n"},
        {"leak",
         [](UserAllocator& a) {
             static void* s_pKept = nullptr;
             s_pKept = a.malloc(16, 0);
             // The block starts 8 bytes before the pointer handed out, at the allocator's header.
             // Freeing it behind the allocator's back gives the memory back while the allocator
             // still counts 16 bytes as live.
             std::free(static_cast<char*>(s_pKept) - 8);
         },
         "Memory leak detected: 16 bytes non released\nRemaining allocs: 1\nNb alloc: 1\nNb realloc: 0\n"
         "High water mark: 0 Kb\n"},
        {"misuse",
         [](UserAllocator& a) {
             EXPECT_EQ(a.malloc(0, 0), nullptr);
             // The overload without a second argument allocates nothing: it prints the obsolete
             // line, returns null and leaves the counters alone.
             EXPECT_EQ(a.malloc(8), nullptr);
             a.free(nullptr);
             EXPECT_EQ(a.realloc(nullptr, 4), nullptr);
         },
         "Warning: trying to allocate 0 bytes\nObsolete code called!\nWarning: trying to free null pointer\n"
         "Warning: trying to realloc null pointer\nNb alloc: 0\nNb realloc: 0\nHigh water mark: 0 Kb\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        EXPECT_EQ(AllocatorReport(c.use), c.pszReport);
    }
}

TEST(UserAllocatorTest, ForeignBlockIsReportedAndLeftAlone)
{
    // A block with a header that is not ours, as another allocator made it.
    alignas(8) unsigned char foreign[24] = {};
    // The pointer sits 8 bytes into the array so that the header check reads the zeros in front of
    // it and stays inside the array.
    void* pForeign = foreign + 8;
    testing::internal::CaptureStdout();
    {
        UserAllocator allocator;
        allocator.free(pForeign);
        EXPECT_EQ(allocator.realloc(pForeign, 64), nullptr);
        EXPECT_EQ(allocator.GetLiveBlocks(), 0);
    }
    const std::string sOut = testing::internal::GetCapturedStdout();
    EXPECT_NE(sOut.find("Error: free unknown memory!!"), std::string::npos);
    EXPECT_NE(sOut.find("Error: realloc unknown memory!!"), std::string::npos);
}

TEST(UserAllocatorTest, ReallocToZeroKeepsAHeaderOnlyBlock)
{
    testing::internal::CaptureStdout();
    {
        UserAllocator allocator;
        void* p = allocator.malloc(32, 0);
        // The result is not null, unlike that of malloc(0, 0), so the caller still has a block to
        // free although its counted size fell from 32 to 0.
        p = allocator.realloc(p, 0);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(allocator.GetCurrentBytes(), 0);
        allocator.free(p);
    }
    EXPECT_NE(testing::internal::GetCapturedStdout().find("Warning: trying to realloc 0 bytes"), std::string::npos);
}

TEST(MemoryBufferTest, WriteBufferGrowsByTheStoreAndAPage)
{
    MemoryWriteBuffer buffer;
    const unsigned char ten[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    buffer.storeBuffer(ten, 10);
    EXPECT_EQ(buffer.currentSize, 10u);
    // Growth takes the bytes needed plus 4096: 10 + 4096 = 4106. The page stored next fills that
    // exactly and causes no growth; one byte more needs 4107 and gives 8203.
    EXPECT_EQ(buffer.maxSize, 4106u);
    const std::vector<unsigned char> page(4096, 7);
    buffer.storeBuffer(page.data(), 4096);
    EXPECT_EQ(buffer.maxSize, 4106u);
    EXPECT_EQ(buffer.currentSize, 4106u);
    buffer.storeByte(1);
    EXPECT_EQ(buffer.maxSize, 4107u + 4096u);
}

TEST(MemoryBufferTest, ReadBufferReadsWhatWasStoredAndZerosPastTheEnd)
{
    MemoryWriteBuffer out;
    // 1.5 and -2.25 are exact in binary, so the values read back can be compared for equality.
    out.storeByte(0xAB).storeWord(0x1234).storeDword(0xDEADBEEF).storeFloat(1.5f).storeDouble(-2.25);
    MemoryReadBuffer in(out.data(), out.currentSize);
    EXPECT_EQ(in.readByte(), 0xAB);
    EXPECT_EQ(in.readWord(), 0x1234);
    EXPECT_EQ(in.readDword(), 0xDEADBEEFu);
    EXPECT_EQ(in.readFloat(), 1.5f);
    EXPECT_EQ(in.readDouble(), -2.25);
    EXPECT_FALSE(in.Overrun());
    // Reading exactly to the end leaves the flag clear; the first read beyond it returns zero and
    // sets it.
    EXPECT_EQ(in.readDword(), 0u);
    EXPECT_TRUE(in.Overrun());
}

TEST(PhysOutputStreamTest, ErrorsAreLoggedAndNotesAreNot)
{
    std::vector<std::string> log;
    Logger::DestroyInstance();
    Logger::Instance().AddListener(std::make_unique<physicstest::LogCapture>(log));
    CPhysOutputStream stream;
    // Codes 206 and 205 leave the log empty, whereas code 1 below produces a line.
    stream.reportError(206, "a warning", "file.cpp", 10);
    stream.reportError(205, "a note", "file.cpp", 11);
    EXPECT_TRUE(log.empty());
    stream.reportError(1, "bad value", "file.cpp", 12);
    EXPECT_EQ(stream.reportAssertViolation("broken", "x.cpp", 3), 0);
    stream.print("ignored");
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0], "PhysX error : bad value\nFILE: file.cpp\nLINE: 12\nCODE:1");
    EXPECT_EQ(log[1], "PhysX Assert Violation : broken\nFILE: x.cpp\nLINE: 3");
    // The listener holds a reference to the local vector, so the Logger has to go before the
    // vector does.
    Logger::DestroyInstance();
}

} // namespace
