// The star catalogue on the generated game data: each of its leading records
// shows one test a star is put to, the field of stars is thinned through the
// process-wide generator in a fixed order of draws, and counts that do not
// match the bytes are read only as far as the bytes go.
#include "environment/StarsTable.h"

#include "platform/os/Random.h"

#include "LevelLog.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

using testsupport::LevelLog;

std::vector<uint8_t> GeneratedTable()
{
    const std::filesystem::path file =
        std::filesystem::path(std::getenv("KORVANE_BIN")) / "gamedata" / "ENVIRONMENTS" / "StarsInfo.dat";
    std::ifstream in(file, std::ios::binary);
    EXPECT_TRUE(in) << file;
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A table of the records given, under the count given.
std::vector<uint8_t> Table(uint32_t dwCount, const uint8_t* pRecords, size_t nRecords)
{
    std::vector<uint8_t> bytes(4);
    std::memcpy(bytes.data(), &dwCount, 4);
    bytes.insert(bytes.end(), pRecords, pRecords + nRecords * stars::kRecordSize);
    return bytes;
}

// A seed whose first draw keeps a star that passes the fixed tests.
uint32_t KeepingSeed()
{
    for (uint32_t seed = 1;; ++seed) {
        os::Random::Seed(seed);
        if (os::Random::Next() % 7 == 2)
            return seed;
    }
}

std::vector<StarVertex> Read(const std::vector<uint8_t>& bytes, float fIntensity = 1.0f)
{
    std::vector<StarVertex> out;
    stars::ReadTable(bytes.data(), bytes.size(), fIntensity, out);
    return out;
}

TEST(StarsTable, EachLeadingRecordOfTheShippedTableShowsOneTest)
{
    const std::vector<uint8_t> table = GeneratedTable();
    ASSERT_GT(table.size(), 4 + 10 * stars::kRecordSize);
    struct Case {
        const char* what;
        bool bKept;
        float fBrightness;
    };
    const Case cases[] = {
        {"magnitude 8 is kept", true, 0.2f},
        {"magnitude 8.01 is too faint", false, 0.0f},
        {"magnitude 0 shines at 0.8", true, 0.8f},
        {"magnitude -5 is held at 1", true, 1.0f},
        {"magnitude 7 is held at 0.2", true, 0.2f},
        {"a class without a colour", false, 0.0f},
        {"too low over the horizon", false, 0.0f},
        {"azimuth too near 0", false, 0.0f},
        {"azimuth not a number", false, 0.0f},
        {"elevation infinite", false, 0.0f},
    };
    const uint32_t seed = KeepingSeed();
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        os::Random::Seed(seed);
        const std::vector<StarVertex> kept = Read(Table(1, table.data() + 4 + i * stars::kRecordSize, 1), 2.0f);
        ASSERT_EQ(kept.size(), c.bKept ? 1u : 0u) << c.what;
        if (!c.bKept)
            continue;
        const StarVertex& star = kept[0];
        EXPECT_FLOAT_EQ(star.fBrightness, c.fBrightness) << c.what;
        EXPECT_NEAR(Length(star.vcDirection), 1.0f, 1e-5f) << c.what;
        EXPECT_GE(star.vcDirection.y, 0.1f) << c.what;
        EXPECT_GE(star.fPhase, 0.0f) << c.what;
        EXPECT_LE(star.fPhase, 1.0f) << c.what;
        // The class colour times the intensity: no channel of a class is dark.
        EXPECT_GT(std::fmin(star.vcColor.x, std::fmin(star.vcColor.y, star.vcColor.z)), 2.0f * 0.45f) << c.what;
    }
    float3 vcG;
    ASSERT_TRUE(stars::ClassColor('G', vcG));
    os::Random::Seed(seed);
    const std::vector<StarVertex> first = Read(Table(1, table.data() + 4, 1), 0.5f);
    ASSERT_EQ(first.size(), 1u);
    EXPECT_FLOAT_EQ(first[0].vcColor.y, vcG.y * 0.5f) << "the colour is the class's times the intensity";
    EXPECT_FLOAT_EQ(first[0].vcDirection.y, std::sin(0.8f));
}

TEST(StarsTable, AboutOneStarInSevenIsKeptByTheGeneratorsDrawsInRecordOrder)
{
    const std::vector<uint8_t> table = GeneratedTable();
    uint32_t dwCount = 0;
    std::memcpy(&dwCount, table.data(), 4);
    // Which records pass the fixed tests, each read alone with a keeping draw.
    const uint32_t keep = KeepingSeed();
    std::vector<bool> passes(dwCount);
    size_t nPassing = 0;
    for (uint32_t i = 0; i < dwCount; ++i) {
        os::Random::Seed(keep);
        passes[i] = Read(Table(1, table.data() + 4 + i * stars::kRecordSize, 1)).size() == 1;
        nPassing += passes[i];
    }
    ASSERT_GT(nPassing, 1000u);

    // One draw for each passing record; a kept star draws its phase next.
    os::Random::Seed(77);
    std::vector<float> expectedPhases;
    for (uint32_t i = 0; i < dwCount; ++i)
        if (passes[i] && os::Random::Next() % 7 == 2)
            expectedPhases.push_back(float(os::Random::Next()) / 32767.0f);
    os::Random::Seed(77);
    const std::vector<StarVertex> field = Read(table);
    ASSERT_EQ(field.size(), expectedPhases.size());
    for (size_t i = 0; i < field.size(); ++i)
        ASSERT_FLOAT_EQ(field[i].fPhase, expectedPhases[i]) << i;
    EXPECT_NEAR(double(field.size()), nPassing / 7.0, nPassing / 7.0 * 0.25);
    os::Random::Seed(78);
    const std::vector<StarVertex> other = Read(table);
    EXPECT_TRUE(other.size() != field.size() ||
                std::memcmp(other.data(), field.data(), field.size() * sizeof(StarVertex)) != 0)
        << "another seed keeps other stars";
}

TEST(StarsTable, CountsThatDoNotMatchTheBytesAreReadAsFarAsTheBytesGo)
{
    const std::vector<uint8_t> shipped = GeneratedTable();
    const uint8_t* pRecords = shipped.data() + 4;
    // Three records that pass the fixed tests: magnitudes 8, 0 and -5.
    std::vector<uint8_t> three;
    for (int i : {0, 2, 3})
        three.insert(three.end(), pRecords + i * stars::kRecordSize, pRecords + (i + 1) * stars::kRecordSize);
    const std::vector<uint8_t> honest = Table(3, three.data(), 3);
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        size_t nRecords;   // read as the honest table's first records
        bool bLogged;
    };
    std::vector<uint8_t> cut = honest;
    cut.resize(4 + 2 * stars::kRecordSize + 5);
    std::vector<uint8_t> lying = Table(0xFFFFFFFFu, three.data(), 3);
    std::vector<uint8_t> counted = Table(1000, three.data(), 3);
    const Case cases[] = {
        {"the count claims every star there could be", lying, 3, true},
        {"the count claims more than are there", counted, 3, true},
        {"the last record is cut short", cut, 2, true},
        {"three bytes, no count", std::vector<uint8_t>(honest.begin(), honest.begin() + 3), 0, true},
        {"a count and nothing else", Table(0, nullptr, 0), 0, false},
        {"fewer than the records there", Table(2, three.data(), 3), 2, false},
    };
    for (const Case& c : cases) {
        // The honest table's first records under the same draws.
        os::Random::Seed(KeepingSeed());
        const std::vector<StarVertex> expected = Read(Table(uint32_t(c.nRecords), three.data(), c.nRecords));
        const uint32_t seed = KeepingSeed();
        os::Random::Seed(seed);
        LevelLog log;
        const std::vector<StarVertex> read = Read(c.bytes);
        ASSERT_EQ(read.size(), expected.size()) << c.what;
        for (size_t i = 0; i < read.size(); ++i)
            EXPECT_EQ(std::memcmp(&read[i], &expected[i], sizeof(StarVertex)), 0) << c.what << " " << i;
        EXPECT_EQ(log.LevelOf("Star table") == Logger::Error, c.bLogged) << c.what;
    }
}

} // namespace
