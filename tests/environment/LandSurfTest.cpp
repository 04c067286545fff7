// The surf's wave terms: the time table, the blend between its records, the
// grid's wrap, the harmonics of the sea's frames and the ".fft" cache.
#include "environment/LandSurfState.h"

#include "water/HeightSequence.h"

#include "GameDataFolder.h"
#include "LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

// N frames of a W x H grid; every height sample of frame f is fnHeight(f, x, y).
template <class F>
HeightSequence Frames(uint32_t nFrames, uint32_t w, uint32_t h, F fnHeight)
{
    // Cells are stored row by row, and the height is the third byte of each. The other two are set
    // to 0, so a wrong offset would read as flat water. Heights are signed bytes; the functions
    // passed in below stay between -3 and 64, well inside that range.
    HeightSequence seq;
    seq.dwWidth = w;
    seq.dwHeight = h;
    for (uint32_t f = 0; f < nFrames; ++f) {
        ARRAY<int8_t>& frame = *seq.aFrames.AddNew();
        frame.SetSize(w * h * HeightSequence::kCellBytes);
        for (uint32_t y = 0; y < h; ++y)
            for (uint32_t x = 0; x < w; ++x) {
                const uint32_t cell = (y * w + x) * HeightSequence::kCellBytes;
                frame[cell] = 0;
                frame[cell + 1] = 0;
                frame[cell + 2] = int8_t(fnHeight(f, x, y));
            }
    }
    return seq;
}

// Binary mode keeps the bytes as they are on disk, which the comparisons of whole caches need.
std::string SurfFileBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Reading and writing use the same name here, so the cache one Build() writes is found by the
// next. The folder is not made by Build(): a test that expects a cache creates it first, and one
// that needs a fresh grid removes the file in between.
class LandSurfTest : public ::testing::Test {
protected:
    // Builds the state over the frames with the cache at "LAND/Test/stem.fft".
    void Build(const HeightSequence& seq, float fAmplitude, float fPeriod)
    {
        LandSurfSource source;
        source.pSequence = &seq;
        source.fAmplitude = fAmplitude;
        source.fHeightPeriod = fPeriod;
        m_state.Init(source, m_sCache, m_sCache);
    }

    testsupport::GameDataFolder m_data;
    testsupport::LogCapture m_log;
    // The path comes from m_data and m_sCache from the path, so the three have to be declared in
    // this order.
    std::filesystem::path m_cachePath = m_data.GameData() / "LAND" / "Test" / "stem.fft";
    StringA m_sCache = StringA(m_cachePath.string().c_str());
    LandSurfState m_state;
};

} // namespace

TEST_F(LandSurfTest, TimeTableHoldsTheAmplitudeTimesTheCycleTerms)
{
    std::filesystem::create_directories(m_cachePath.parent_path());
    // Flat water is enough, because the time table depends on the number of frames and the
    // amplitude, not on the heights.
    const HeightSequence seq = Frames(4, 2, 2, [](uint32_t, uint32_t, uint32_t) { return 0; });
    Build(seq, 2.0f, 10.0f);
    const std::vector<LandSurfHarmonics>& table = m_state.GetTimeTable();
    ASSERT_EQ(table.size(), 4u);
    // The first six values are cosines of 0 to 5 times the phase, the last six sines of 1 to 6
    // times it, each times the amplitude 2. With four frames record 1 is a quarter turn in: its
    // cosines run 1, 0, -1, 0, 1, 0, and its sines from one phase on run the same.
    const float afExpected[2][12] = {{2, 2, 2, 2, 2, 2, 0, 0, 0, 0, 0, 0},
                                     {2, 0, -2, 0, 2, 0, 2, 0, -2, 0, 2, 0}};
    for (int f = 0; f < 2; ++f)
        for (int v = 0; v < 12; ++v)
            EXPECT_NEAR(table[f].v[v], afExpected[f][v], 1e-5f) << "record " << f << " value " << v;
}

TEST_F(LandSurfTest, TimesBlendTheRecordsAroundThePhase)
{
    std::filesystem::create_directories(m_cachePath.parent_path());
    const HeightSequence seq = Frames(4, 2, 2, [](uint32_t, uint32_t, uint32_t) { return 0; });
    Build(seq, 2.0f, 10.0f);
    const std::vector<LandSurfHarmonics>& table = m_state.GetTimeTable();
    struct Case {
        float t;
        uint32_t a, b;
        float fWeightB;
    };
    // Period 10, four frames: 12.5 is record 1, 13.75 halfway to 2, 18.75
    // halfway from 3 back to 0.
    for (const Case& c : {Case{12.5f, 1, 2, 0.0f}, Case{13.75f, 1, 2, 0.5f}, Case{18.75f, 3, 0, 0.5f},
                          Case{0.0f, 0, 1, 0.0f}}) {
        // The time is wrapped by the period and scaled to records: 18.75 leaves 8.75 of 10, times
        // four records 3.5, so records 3 and 0 count half each. Comparing with the table itself
        // tests the blend apart from the values in it.
        const LandSurfHarmonics h = m_state.GetTimeHarmonics(c.t);
        for (int v = 0; v < 12; ++v)
            EXPECT_NEAR(h.v[v], table[c.a].v[v] * (1 - c.fWeightB) + table[c.b].v[v] * c.fWeightB, 1e-4f)
                << "time " << c.t << " value " << v;
    }
}

TEST_F(LandSurfTest, WithoutWavesOrPeriodEveryAnswerIsZero)
{
    // A source left at its defaults names no sequence, which must give an empty state whose
    // queries still answer.
    LandSurfSource none;
    m_state.Init(none, m_sCache, m_sCache);
    EXPECT_TRUE(m_state.IsEmpty());
    for (float f : m_state.GetTimeHarmonics(3.0f).v)
        EXPECT_EQ(f, 0.0f);
    for (float f : m_state.GetVertexHarmonics(1.0f, 2.0f).v)
        EXPECT_EQ(f, 0.0f);
    EXPECT_FALSE(std::filesystem::exists(m_cachePath));

    // A zero period would divide by zero: the surf stands still instead.
    std::filesystem::create_directories(m_cachePath.parent_path());
    // Amplitude and heights are not zero here, so still water can't be the reason for the zeros
    // expected below.
    const HeightSequence seq = Frames(4, 2, 2, [](uint32_t f, uint32_t, uint32_t) { return int(f) * 10; });
    Build(seq, 1.0f, 0.0f);
    for (float f : m_state.GetTimeHarmonics(3.0f).v)
        EXPECT_EQ(f, 0.0f);
}

TEST_F(LandSurfTest, GridRecordsHoldTheFramesTermsAndWrap)
{
    std::filesystem::create_directories(m_cachePath.parent_path());
    // Eight frames holding the same sample at every point: only c0 is left.
    const HeightSequence flat = Frames(8, 64, 64, [](uint32_t, uint32_t, uint32_t) { return 64; });
    Build(flat, 1.0f, 3.0f);
    ASSERT_EQ(m_state.GetWidth(), 64u);
    const LandSurfHarmonics h = m_state.GetVertexHarmonics(3.0f, 5.0f);
    EXPECT_NEAR(h.C(0), 0.5f, 1e-5f);   // 64 / 128
    for (int v = 1; v < 12; ++v)
        EXPECT_NEAR(h.v[v], 0.0f, 1e-5f) << v;

    // A grid whose column number is the record's c0 shows which column a
    // point falls in.
    std::filesystem::remove(m_cachePath);
    // With a single frame the first term is the sample itself over 128, so multiplying by 128
    // gives back the column number.
    const HeightSequence columns = Frames(1, 64, 64, [](uint32_t, uint32_t x, uint32_t) { return int(x); });
    Build(columns, 1.0f, 3.0f);
    struct Case {
        float x;
        uint32_t column;
    };
    // Four columns make one unit, so 64 columns repeat every 16: 1.0 is column 4, and 16.0 is
    // column 0 again. Positions are cut toward zero before they wrap: -0.2 becomes -0.8 and then
    // column 0, while -0.25 is exactly -1 and wraps to 63. 1e30 is far outside any integer and
    // still has to name a valid column.
    for (const Case& c : {Case{-0.25f, 63}, Case{15.75f, 63}, Case{0.2f, 0}, Case{-0.2f, 0}, Case{16.0f, 0},
                          Case{1.0f, 4}, Case{1e30f, 0}})
        EXPECT_NEAR(m_state.GetVertexHarmonics(c.x, 0.0f).C(0) * 128.0f, float(c.column), 1e-3f) << "x " << c.x;
}

TEST_F(LandSurfTest, TheCacheIsWrittenOnceAndReadBack)
{
    std::filesystem::create_directories(m_cachePath.parent_path());
    const HeightSequence seq = Frames(4, 8, 4, [](uint32_t f, uint32_t x, uint32_t y) { return int(f * 7 + x - y); });
    Build(seq, 1.0f, 3.0f);
    ASSERT_TRUE(std::filesystem::exists(m_cachePath));
    // A header of three 4-byte words, then one record of twelve floats, 48 bytes, for each of the
    // 8 * 4 grid points: 1548 bytes in all.
    EXPECT_EQ(std::filesystem::file_size(m_cachePath), 12u + 48u * 8 * 4);
    // A copy, because the next Build() replaces the state's grid.
    const std::vector<LandSurfHarmonics> computed = m_state.GetGrid();

    // A later build reads the grid, whatever the frames say now.
    const HeightSequence other = Frames(4, 2, 2, [](uint32_t, uint32_t, uint32_t) { return 1; });
    // The new frames are 2 by 2, so a width that is still 8 shows that the grid came from the
    // file. The values are then compared exactly, since stored floats must come back unchanged.
    Build(other, 1.0f, 3.0f);
    EXPECT_EQ(m_state.GetWidth(), 8u);
    ASSERT_EQ(m_state.GetGrid().size(), computed.size());
    for (size_t i = 0; i < computed.size(); ++i)
        for (int v = 0; v < 12; ++v)
            EXPECT_EQ(m_state.GetGrid()[i].v[v], computed[i].v[v]);
}

TEST_F(LandSurfTest, BrokenCachesAreRejectedAndRewritten)
{
    std::filesystem::create_directories(m_cachePath.parent_path());
    const HeightSequence seq = Frames(4, 4, 4, [](uint32_t f, uint32_t x, uint32_t) { return int(f + x); });
    Build(seq, 1.0f, 3.0f);
    const std::string good = SurfFileBytes(m_cachePath);
    // Writes the lowest byte first, as the cache stores its words.
    auto word = [](uint32_t dw) {
        return std::string{char(dw), char(dw >> 8), char(dw >> 16), char(dw >> 24)};
    };
    struct Case {
        const char* pszWhat;
        std::string bytes;
    };
    // Both oversized grids are chosen to slip past a size check whose product overflows. 0x10000 *
    // 0x10000 is 2^32, which is 0 in 32 bits; 0x40000000 squared is 2^60, and times the 48 bytes
    // of a record it is 0 in 64 bits too.
    const Case cases[] = {
        {"one byte longer", good + "x"},
        {"one byte short", good.substr(0, good.size() - 1)},
        {"a first word other than 6", word(5) + good.substr(4)},
        {"a huge grid", word(6) + word(0x40000000) + word(0x40000000) + good.substr(12)},
        {"a grid whose size wraps", word(6) + word(0x10000) + word(0x10000) + good.substr(12)},
        {"only a header", good.substr(0, 12)},
        {"empty", std::string()},
    };
    for (const Case& c : cases) {
        {
            // The inner block closes the stream, so the broken bytes are on disk before Build()
            // opens the file.
            std::ofstream out(m_cachePath, std::ios::binary | std::ios::trunc);
            out << c.bytes;
        }
        Build(seq, 1.0f, 3.0f);
        EXPECT_EQ(m_state.GetWidth(), 4u) << c.pszWhat;
        // Rejecting the cache is not enough: the grid is computed again and the file has to end up
        // byte for byte as the first build wrote it.
        EXPECT_EQ(SurfFileBytes(m_cachePath), good) << c.pszWhat;
    }
}

TEST(LandSurfNames, StemAndTheTwoNamingRules)
{
    // Slashes of both kinds are dropped and the name ends at the first percent sign. The dot
    // before that sign stays, which is why the cache names below have two dots.
    EXPECT_EQ(LandSurfState::SequenceStem("2/Sea_HeightMap.%02d.dds"), StringA("2Sea_HeightMap."));
    EXPECT_EQ(LandSurfState::SequenceStem("a\\b/c"), StringA("abc"));
    struct Case {
        const char* pszMesh;
        const char* pszRead;
    };
    for (const Case& c : {Case{"LAND/Barents/%d.vq", "LAND/Barents/2Sea_HeightMap..fft"},
                          Case{"LAND/Test/%02d.vq", "LAND/Test/2Sea_HeightMap..fft"},
                          // Only the number placeholders are replaced: a stray
                          // conversion stays as written and is never formatted.
                          Case{"LAND/%s%n/%03d.vq", "LAND/%s%n/2Sea_HeightMap..fft"},
                          Case{"vq", ".fft"}})
        EXPECT_EQ(LandSurfState::CacheReadName(c.pszMesh, "2Sea_HeightMap."), StringA(c.pszRead)) << c.pszMesh;
    // The name for writing puts the data folder in front, turns backslashes into slashes and
    // replaces the mesh's file name by the stem.
    EXPECT_EQ(LandSurfState::CacheWriteName("/data/", "LAND\\Barents\\%d.vq", "stem"),
              StringA("/data/LAND/Barents/stem.fft"));
}
