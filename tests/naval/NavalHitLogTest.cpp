// The log's hit lines: a hit that costs a vessel hit points is counted by its
// kind and logged as the first few of the kind and then every hundredth;
// one her armour takes whole is neither counted nor logged.
#include "naval/NavalHitLog.h"

#include "LogCapture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

size_t LinesHolding(const testsupport::LogCapture& log, const std::string& text)
{
    size_t n = 0;
    for (const std::string& line : log.Lines())
        n += line.find(text) != std::string::npos;
    return n;
}

TEST(NavalHitLog, TheFirstHitsOfAKindThatHurtAreLoggedThenEveryHundredth)
{
    testsupport::LogCapture log;
    // Armour that takes a rocket whole, and a hit that leaves her as she was.
    NavalHitLog::Note("Escort", NavalHitLog::kRocket, 3000.0f, 3000.0f);
    NavalHitLog::Note("Escort", NavalHitLog::kRocket, 3000.0f, 3100.0f);
    EXPECT_EQ(LinesHolding(log, "hit by rocket"), 0u);
    for (int i = 0; i < 250; ++i)
        NavalHitLog::Note("Transport", NavalHitLog::kRocket, 6000.0f - float(i), 5999.0f - float(i));
    EXPECT_EQ(LinesHolding(log, "hit by rocket"), 5u) << "hits 1, 2, 3, 100 and 200";
    EXPECT_TRUE(log.Contains("Vessel 'Transport' hit by rocket #1: hit points 6000.0 -> 5999.0"));
    EXPECT_TRUE(log.Contains("Vessel 'Transport' hit by rocket #200: "));
    // Each kind keeps its own count.
    NavalHitLog::Note("Transport", NavalHitLog::kBomb, 100.0f, 50.0f);
    EXPECT_TRUE(log.Contains("Vessel 'Transport' hit by bomb #1: hit points 100.0 -> 50.0"));
    // A shell's burst or a tank going up is no weapon's hit of its own.
    EXPECT_EQ(NavalHitLog::KindOfExplosion(6), NavalHitLog::kCount);
    NavalHitLog::Note("Transport", NavalHitLog::KindOfExplosion(6), 100.0f, 50.0f);
    EXPECT_EQ(LinesHolding(log, "hit by unknown"), 0u);
}

} // namespace
