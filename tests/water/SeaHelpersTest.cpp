/*
 * Checks the helpers a sea is built from: triangle indices for a grid of cells, the choice of an
 * animation frame by time, and small matrix and sorting functions. The grid size is process-wide
 * state that sets the vertex stride, so each grid test sets it before asking for indices and the
 * fixture puts the old one back. Sequence tests build frames that are also kept in a vector, then
 * turn each returned reference back into its position there. The maths tests share no state.
 */
#include "core/RefClass.h"
#include "water/FrameSequence.h"
#include "water/SeaGrid.h"
#include "water/SeaMath.h"

#include "LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <vector>

namespace {

// Restores the process-wide grid size after each test.
class SeaGridTest : public ::testing::Test {
protected:
    void SetUp() override { m_dwOld = GetSeaGridSize(); }
    // Runs even when an ASSERT ends the test early, so a changed size does not leak into later
    // tests.
    void TearDown() override { SetSeaGridSize(m_dwOld); }

private:
    uint32_t m_dwOld = 0;
};

struct Frame : RefClass<0> {};

// Each frame is held by both the vector and the sequence. The vector must be empty on entry, or
// its positions no longer match the sequence's frame numbers.
FrameSequence<Frame> MakeSequence(uint32_t dwCount, float fPeriod, std::vector<RefPtr<Frame>>& frames)
{
    FrameSequence<Frame> seq;
    seq.fPeriod = fPeriod;
    for (uint32_t i = 0; i < dwCount; ++i) {
        frames.emplace_back(new Frame);
        seq.aFrames.Add(frames.back());
    }
    return seq;
}

// An empty or foreign reference gives frames.size(), which matches no frame number, so the
// caller's check fails instead of reading out of range.
uint32_t IndexOf(const std::vector<RefPtr<Frame>>& frames, const RefPtr<Frame>& frame)
{
    return static_cast<uint32_t>(std::find(frames.begin(), frames.end(), frame) - frames.begin());
}

struct KeyedItem {
    int nPayload;
    float fKey;
};

} // namespace

TEST_F(SeaGridTest, CellIndicesOfATwoByTwoGrid)
{
    ASSERT_TRUE(SetSeaGridSize(2));
    std::array<uint16_t, 32> buffer{};
    // The arguments are row, first column and end column, the end not included, so this is one
    // cell of six indices.
    uint16_t* pEnd = AppendGridRowIndices(buffer.data(), 0, 0, 1);
    ASSERT_EQ(pEnd - buffer.data(), 6);
    EXPECT_EQ((std::vector<uint16_t>(buffer.begin(), buffer.begin() + 6)), (std::vector<uint16_t>{1, 0, 3, 3, 4, 1}));

    // Ends are exclusive here too: 2 x 2 cells give 24 indices, row by row. Entries 6 to 8 thus
    // begin the cell at column 1, row 0.
    pEnd = AppendGridRectIndices(buffer.data(), PackGridRect(0, 0, 2, 2));
    ASSERT_EQ(pEnd - buffer.data(), 24);
    EXPECT_EQ((std::vector<uint16_t>(buffer.begin() + 6, buffer.begin() + 9)), (std::vector<uint16_t>{2, 1, 4}));
    // The last cell (column 1, row 1) starts at vertex 4.
    EXPECT_EQ((std::vector<uint16_t>(buffer.begin() + 18, buffer.begin() + 24)),
              (std::vector<uint16_t>{5, 4, 7, 7, 8, 5}));
}

TEST_F(SeaGridTest, EmptyRectanglesWriteNothing)
{
    ASSERT_TRUE(SetSeaGridSize(8));
    std::array<uint16_t, 8> buffer{};
    buffer.fill(0xBEEF);
    // Two rectangles have equal ends and two have reversed ones, on columns and on rows. Reversed
    // ends must count as empty too.
    for (uint32_t dwRect : {PackGridRect(2, 0, 2, 4), PackGridRect(3, 0, 1, 4), PackGridRect(0, 3, 4, 3),
                            PackGridRect(0, 5, 4, 1)}) {
        EXPECT_EQ(AppendGridRectIndices(buffer.data(), dwRect), buffer.data()) << std::hex << dwRect;
    }
    EXPECT_EQ(AppendGridRowIndices(buffer.data(), 1, 4, 4), buffer.data());
    EXPECT_EQ(buffer[0], 0xBEEF);
}

TEST_F(SeaGridTest, SizesBeyondSixteenBitIndicesAreRefused)
{
    testsupport::LogCapture log;
    ASSERT_TRUE(SetSeaGridSize(64));
    // 256 cells need 257 x 257 = 66049 vertices, more than the 65536 that 16 bits can name. 255
    // cells need exactly 65536. A refusal leaves the former size in force.
    EXPECT_FALSE(SetSeaGridSize(256));
    EXPECT_EQ(GetSeaGridSize(), 64u);
    EXPECT_TRUE(log.Contains("Sea grid of 256 cells per side refused"));
    // One more than this wraps to 0 in 32 bits, so a vertex count computed that way would look
    // small enough.
    EXPECT_FALSE(SetSeaGridSize(0xFFFFFFFFu));
    EXPECT_EQ(GetSeaGridSize(), 64u);
    EXPECT_TRUE(SetSeaGridSize(255));

    // The largest grid's last cell names the last vertex.
    std::array<uint16_t, 6> cell{};
    // The cell starts at vertex 254 * 256 + 254 = 65278. Its far corner is one row and one column
    // on: 65278 + 257 = 65535.
    AppendGridRowIndices(cell.data(), 254, 254, 255);
    EXPECT_EQ(cell[4], 65535);
}

TEST(SeaSequenceTest, FramesByTime)
{
    struct Case {
        // Double matters for the last case: a float near 1e9 cannot hold the half second that
        // selects frame 2.
        double t;
        uint32_t dwCurrent;
        uint32_t dwNext;
    };
    // 8 frames, period 2.
    const std::vector<Case> cases = {
        {1.25, 5, 6}, {-1.25, 5, 6}, {1.99, 7, 0}, {0.0, 0, 1}, {2.0, 0, 1}, {1e9 + 0.5, 2, 3},
    };
    std::vector<RefPtr<Frame>> frames;
    const FrameSequence<Frame> seq = MakeSequence(8, 2.0f, frames);
    for (const Case& c : cases) {
        EXPECT_EQ(IndexOf(frames, SequenceFrame(seq, c.t)), c.dwCurrent) << c.t;
        EXPECT_EQ(IndexOf(frames, SequenceNextFrame(seq, c.t)), c.dwNext) << c.t;
    }
}

TEST(SeaSequenceTest, BrokenPeriodsAndTimesAnswerFrameZero)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    std::vector<RefPtr<Frame>> frames;
    FrameSequence<Frame> seq = MakeSequence(4, 0.0f, frames);
    for (float fPeriod : {0.0f, -0.0f, inf, nan}) {
        seq.fPeriod = fPeriod;
        EXPECT_EQ(IndexOf(frames, SequenceFrame(seq, 1.3)), 0u) << fPeriod;
        // The next frame is 0 as well, not 1, so a broken period holds a single frame.
        EXPECT_EQ(IndexOf(frames, SequenceNextFrame(seq, 1.3)), 0u) << fPeriod;
    }
    seq.fPeriod = 1.0f;
    EXPECT_EQ(SequenceFrameIndex(4, 1.0f, std::numeric_limits<double>::infinity(), false), 0u);
    EXPECT_EQ(SequenceFrameIndex(4, 1.0f, std::nan(""), true), 0u);
    // A negative period cycles like its magnitude.
    EXPECT_EQ(SequenceFrameIndex(8, -2.0f, 1.25, false), 5u);
}

TEST(SeaSequenceTest, ReferencesAreNewAndEmptyWithoutFrames)
{
    const FrameSequence<Frame> empty;
    EXPECT_FALSE(SequenceFrame(empty, 1.0));
    EXPECT_FALSE(SequenceNextFrame(empty, 1.0));

    std::vector<RefPtr<Frame>> frames;
    const FrameSequence<Frame> seq = MakeSequence(2, 1.0f, frames);
    // The baseline already includes the references held by the vector and the sequence, so only
    // differences are compared.
    const int32_t nBefore = frames[0]->GetRefCount();
    {
        RefPtr<Frame> a = SequenceFrame(seq, 0.1);
        EXPECT_EQ(frames[0]->GetRefCount(), nBefore + 1);
        RefPtr<Frame> b = SequenceFrame(seq, 0.2);
        EXPECT_EQ(frames[0]->GetRefCount(), nBefore + 2);
        // With two frames of 0.5 each, 0.6 lies in frame 1 and its successor wraps to frame 0, the
        // frame being counted.
        RefPtr<Frame> c = SequenceNextFrame(seq, 0.6);
        EXPECT_EQ(frames[0]->GetRefCount(), nBefore + 3);
    }
    EXPECT_EQ(frames[0]->GetRefCount(), nBefore);
}

TEST(SeaMathTest, InverseTimes)
{
    const float3x3 a({1, 2, 3}, {4, 5, 6}, {7, 8, 10});
    EXPECT_EQ(InverseTimes(float3x3::Identity(), a), a);
    EXPECT_EQ(InverseTimes(float3x3(), a), float3x3());
    // A singular (rank 2) matrix gives zero, not the identity.
    EXPECT_EQ(InverseTimes(float3x3({1, 2, 3}, {2, 4, 6}, {0, 1, 1}), a), float3x3());

    // M^-1 * M is the identity for a general matrix.
    const float3x3 m({2, 0, 1}, {1, 3, 0}, {0, 1, 4});
    const float3x3 r = InverseTimes(m, m);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            EXPECT_NEAR(r.m[i][j], i == j ? 1.0f : 0.0f, 1e-5f) << i << "," << j;
    // And the product order is M^-1 * A: A = diag scales the columns.
    const float3x3 d({2, 0, 0}, {0, 3, 0}, {0, 0, 4});
    // The inverse's last row is (-1, 0, 1), which times d gives (-2, 0, 4). The opposite order
    // would give (-4, 0, 4).
    const float3x3 s = InverseTimes(float3x3({1, 0, 0}, {0, 1, 0}, {1, 0, 1}), d);
    EXPECT_EQ(s, float3x3({2, 0, 0}, {0, 3, 0}, {-2, 0, 4}));
}

TEST(SeaMathTest, CompareByKeyOrdersAscendingAndTreatsNanAsEqual)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const KeyedItem lo{1, -2.0f}, hi{2, 3.0f}, same{3, 3.0f}, bad{4, nan};
    EXPECT_EQ(CompareByKey(&lo, &hi), -1);
    EXPECT_EQ(CompareByKey(&hi, &lo), 1);
    EXPECT_EQ(CompareByKey(&hi, &same), 0);
    // NaN is neither less nor greater, hence 0. Such ties are not transitive, which
    // std::stable_sort requires, so the list sorted below holds no NaN key.
    EXPECT_EQ(CompareByKey(&bad, &lo), 0);
    EXPECT_EQ(CompareByKey(&lo, &bad), 0);

    // hi stands before same with an equal key, so a stable sort must keep payload 2 ahead of 3.
    std::vector<const KeyedItem*> items = {&hi, &lo, &same};
    std::stable_sort(items.begin(), items.end(),
                     [](const KeyedItem* p, const KeyedItem* q) { return CompareByKey(p, q) < 0; });
    EXPECT_EQ(items[0]->nPayload, 1);
    EXPECT_EQ(items[1]->nPayload, 2);
    EXPECT_EQ(items[2]->nPayload, 3);
}
