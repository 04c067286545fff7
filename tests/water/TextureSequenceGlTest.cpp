/*
 * Checks the loading of numbered texture files into a sequence, the choice of a frame by time, and
 * the process-wide values of the sea grid and the current surface. The sequence tests write small
 * images first and compare loaded frames by texture identity. The later tests need no graphics,
 * but they change shared state and put it back before they end.
 */
#include "render/TextureLoadParams.h"
#include "water/FrameSequence.h"
#include "water/SeaGrid.h"
#include "water/SeaGridValues.h"
#include "water/TextureSequence.h"

#include "LogCapture.h"
#include "SeaTestSurface.h"
#include "WaterGlFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class TextureSequenceGl : public watertest::WaterGlFixture {
protected:
    // The numbers are listed one by one so that a caller can leave gaps; they are padded to two
    // digits to match %02d in the patterns.
    void WriteFrames(const std::string& prefix, std::initializer_list<int> numbers)
    {
        for (int n : numbers) {
            char name[64];
            std::snprintf(name, sizeof name, "%s%02d.dds", prefix.c_str(), n);
            // Each frame gets its own grey, n * 10, which fits a byte up to n = 25.
            WriteImage(name, 4, [n](uint8_t* p, uint32_t, uint32_t) { p[0] = p[1] = p[2] = uint8_t(n * 10), p[3] = 255; });
        }
    }
    // Asks the API for the same file directly. Comparing the result with a loaded frame tests for
    // the same texture object, not for equal pixels.
    RefPtr<API3DBaseTexture> Cached(const char* pszName)
    {
        RefPtr<API3DBaseTexture> p;
        m_pApi->GetTexture(p, CFileSystem::Instance().FindFile(pszName, true), TextureLoadParams());
        return p;
    }
};

} // namespace

TEST_F(TextureSequenceGl, LoadsNumberedFramesInOrderUntilTheFirstMissing)
{
    WriteFrames("SEQ/f", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15});
    TEXTURE_SEQUENCE seq;
    EXPECT_EQ(LoadTextureSequence(seq, 2.0f, "SEQ/f%02d.dds", TextureLoadParams()), 16u);
    ASSERT_EQ(seq.aFrames.GetSize(), 16u);
    EXPECT_EQ(seq.fPeriod, 2.0f);
    for (uint32_t i = 0; i < 16; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "SEQ/f%02u.dds", i);
        EXPECT_EQ(seq.aFrames[i], Cached(name)) << i;
        // A default texture standing in for a file would otherwise still count as a frame.
        EXPECT_NE(seq.aFrames[i], m_pApi->GetDefaultTexture()) << i;
    }

    // Frames 0 and 1 at the start; the last and the first just before the loop ends.
    EXPECT_EQ(SequenceFrame(seq, 0.0), seq.aFrames[0]);
    EXPECT_EQ(SequenceNextFrame(seq, 0.0), seq.aFrames[1]);
    // Sixteen frames over 2 seconds last 0.125 each, so 1.9999 falls in frame 15, and the next
    // frame wraps round to 0.
    EXPECT_EQ(SequenceFrame(seq, 2.0 - 1e-4), seq.aFrames[15]);
    EXPECT_EQ(SequenceNextFrame(seq, 2.0 - 1e-4), seq.aFrames[0]);

    // Names are found whatever their letter case; frames are appended.
    EXPECT_EQ(LoadTextureSequence(seq, 3.0f, "seq/F%02d.DDS", TextureLoadParams()), 16u);
    // Loading does not clear the sequence: 16 + 16 frames, with only the period replaced. A reload
    // needs an empty sequence first.
    EXPECT_EQ(seq.aFrames.GetSize(), 32u);
    EXPECT_EQ(seq.aFrames[16], seq.aFrames[0]);
    EXPECT_EQ(seq.fPeriod, 3.0f);
}

TEST_F(TextureSequenceGl, AGapEndsTheSequence)
{
    WriteFrames("GAP/g", {0, 1, 2, 4, 5});
    TEXTURE_SEQUENCE seq;
    // Number 3 is missing, so 0, 1 and 2 are loaded and the existing 4 and 5 are not reached.
    EXPECT_EQ(LoadTextureSequence(seq, 1.0f, "GAP/g%02d.dds", TextureLoadParams()), 3u);
    EXPECT_EQ(seq.aFrames.GetSize(), 3u);
}

TEST_F(TextureSequenceGl, RefusedOrMissingPatternsLoadNothing)
{
    WriteFrames("SEQ/f", {0, 1});
    // A pattern may hold exactly one number field. In printf formats %n writes through its
    // argument and %s reads it as a pointer, neither of which suits a frame number. The none
    // pattern is well formed and merely finds no file, so no log line is demanded for it.
    for (const char* pszPattern : {"SEQ/f%n.dds", "SEQ/f%02d%02d.dds", "SEQ/f%s.dds", "SEQ/none%02d.dds", ""}) {
        testsupport::LogCapture log;
        TEXTURE_SEQUENCE seq;
        EXPECT_EQ(LoadTextureSequence(seq, 4.0f, pszPattern, TextureLoadParams()), 0u) << pszPattern;
        EXPECT_EQ(seq.aFrames.GetSize(), 0u) << pszPattern;
        // The period is stored even when nothing loads, and an empty sequence yields a null frame.
        EXPECT_EQ(seq.fPeriod, 4.0f);
        EXPECT_FALSE(SequenceFrame(seq, 1.0)) << pszPattern;
        EXPECT_FALSE(SequenceNextFrame(seq, 1.0)) << pszPattern;
        if (std::string(pszPattern).find("none") == std::string::npos)
            EXPECT_FALSE(log.Lines().empty()) << "a refused pattern is said: " << pszPattern;
    }
}

TEST(SeaGridValuesTest, DetailDistanceFollowsTheCurrentSurface)
{
    ASSERT_EQ(CurrentSeaSurface(), nullptr);
    EXPECT_EQ(GetSeaDetailDistance(), 0.0f);
    EXPECT_EQ(CurrentSeaHeightDisplacement(), 0.0f);
    // The pointer starts out non-null, so the check below shows that the failed call cleared it.
    SeaIndexRequest request{6, reinterpret_cast<uint16_t*>(&request)};
    EXPECT_EQ(AllocSeaPatchIndices(request), 0u);
    EXPECT_EQ(request.pIndices, nullptr);

    watertest::SeaTestSurface sea3, sea4;
    sea3.props.look.fHeightFadeDist = {150, 170};
    sea3.props.look.fFarBumpDist = {2500, 3000};
    sea3.props.look.fHeightDisplacement = 2.5f;
    sea4.props.look.fHeightFadeDist = {10, 4000};
    sea4.props.look.fFarBumpDist = {20, 900};
    SetCurrentSea3(&sea3);
    // The result is the smaller of the two far limits: 170 against 3000 here, 900 against 4000 for
    // the other surface.
    EXPECT_EQ(GetSeaDetailDistance(), 170.0f);
    EXPECT_EQ(CurrentSeaHeightDisplacement(), 2.5f);
    SetCurrentSea4(&sea4);
    EXPECT_EQ(GetSeaDetailDistance(), 900.0f) << "the Direct3D 10 surface first";
    EXPECT_EQ(AllocSeaPatchIndices(request), 0u);
    // The offset 0 is also what a failed request returned above; the pool's count shows that this
    // one succeeded.
    EXPECT_EQ(sea4.pool.GetUsed(), 6u);
    EXPECT_EQ(sea3.pool.GetUsed(), 0u);
    // The surfaces are locals, so the shared pointers must be cleared before they go out of scope.
    SetCurrentSea4(nullptr);
    SetCurrentSea3(nullptr);
    EXPECT_EQ(GetSeaDetailDistance(), 0.0f);
}

TEST(SeaGridValuesTest, PublishesTheGridAndRefusesSizesBeyondIt)
{
    // Publishing also changes the global row size, which is restored at the end for later tests.
    const uint32_t dwOld = GetSeaGridSize();
    ASSERT_TRUE(PublishSeaGrid(239, 7));
    const SeaGridValues& v = SeaGrid();
    // Two triangles per cell give 3346. A row of 239 cells has 240 vertices, hence 1/240 for the
    // vertex step but 1/7 for the cell step in z.
    EXPECT_EQ(v.nGridTriangles, 2u * 239 * 7);
    EXPECT_FLOAT_EQ(v.fInvVertX, 1.0f / 240);
    EXPECT_FLOAT_EQ(v.fInvGridZ, 1.0f / 7);
    EXPECT_EQ(v.dwGridRect, PackGridRect(0, 0, 239, 7));
    EXPECT_EQ(GetSeaGridSize(), 239u) << "the index writers' row";
    for (const auto& [x, z] : {std::pair{241u, 7u}, std::pair{7u, 0u}, std::pair{0u, 0u}}) {
        testsupport::LogCapture log;
        EXPECT_FALSE(PublishSeaGrid(x, z));
        // A refused size leaves the published grid untouched; v is a reference, so it shows the
        // current values.
        EXPECT_EQ(v.nGridX, 239u);
    }
    ClearSeaGrid();
    EXPECT_EQ(v.nGridTriangles, 0u);
    SetSeaGridSize(dwOld);
}
