/*
 * Turns the bytes of a star catalogue into vertices for the sky's star list. LoadTable maps the
 * file and hands its bytes to ReadTable, which bounds the record count, filters each record and
 * appends the survivors to the caller's vector without clearing it. The colour lookup is also one
 * of the filters: a record with an unlisted class letter is dropped.
 */
#include "environment/StarsTable.h"

#include "core/Logger.h"
#include "platform/os/MappedFile.h"
#include "platform/os/Random.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr const char* kLogSource = "OBJECTS/ENVIRONMENT/StarsTable";

struct ClassEntry {
    char cLetter;
    uint8_t r, g, b;
};

constexpr ClassEntry kClasses[] = {
    {'W', 150, 243, 220}, {'O', 150, 243, 220}, {'B', 226, 244, 223}, {'A', 255, 243, 213}, {'F', 255, 243, 170},
    {'G', 255, 244, 123}, {'K', 255, 187, 117}, {'M', 249, 142, 117}, {'L', 223, 142, 117}, {'T', 209, 155, 123},
};

float FloatAt(const uint8_t* p)
{
    // The catalogue is little-endian, as the machines it runs on.
    float f;
    // Records are 14 bytes long, so a float can sit at an unaligned address; copying the bytes
    // avoids a misaligned read.
    std::memcpy(&f, p, sizeof(f));
    return f;
}

uint32_t WordAt(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

float RandomUnit()
{
    return float(os::Random::Next()) / 32767.0f;
}

} // namespace

namespace stars {

bool ClassColor(char cClass, float3& out)
{
    for (const ClassEntry& entry : kClasses)
        if (entry.cLetter == cClass) {
            out = float3(entry.r / 255.0f, entry.g / 255.0f, entry.b / 255.0f);
            return true;
        }
    return false;
}

void ReadTable(const uint8_t* pData, size_t nSize, float fIntensity, std::vector<StarVertex>& out)
{
    if (!pData || nSize < kHeaderSize) {
        Logger::Instance().Log(Logger::Error, kLogSource, __LINE__, "Star table of %u bytes has no count",
                               unsigned(nSize));
        return;
    }
    const uint32_t dwCount = WordAt(pData);
    // Whole records only: a 40-byte table holds (40 - 4) / 14 = 2, and the 8 bytes left over are
    // ignored.
    const size_t nPresent = (nSize - kHeaderSize) / kRecordSize;
    size_t nRecords = dwCount;
    if (nRecords > nPresent) {
        Logger::Instance().Log(Logger::Error, kLogSource, __LINE__,
                               "Star table claims %u stars but holds %u; reading those it holds", unsigned(dwCount),
                               unsigned(nPresent));
        nRecords = nPresent;
    }
    for (size_t i = 0; i < nRecords; ++i) {
        const uint8_t* p = pData + kHeaderSize + i * kRecordSize;
        const float a = FloatAt(p);
        const float b = FloatAt(p + 4);
        const float m = FloatAt(p + 8);
        float3 vcClass;
        // The negated comparisons also throw out a NaN magnitude, which m > kFaintestMagnitude
        // would let through. The sine test keeps elevations from about 5.7 degrees up.
        if (!std::isfinite(a) || !std::isfinite(b) || std::fabs(a) < 0.01f || !(m <= kFaintestMagnitude) ||
            !ClassColor(char(p[12]), vcClass) || !(std::sin(b) >= kLowestSine))
            continue;
        // Drawn only after the fixed tests, so a rejected record does not advance the random
        // sequence.
        if (os::Random::Next() % 7 != 2)
            continue;
        StarVertex star;
        const float fCosB = std::cos(b);
        star.vcDirection = float3(std::cos(a) * fCosB, std::sin(b), std::sin(a) * fCosB);
        star.fPhase = RandomUnit();
        star.vcColor = vcClass * fIntensity;
        // Magnitudes run backwards: 3 gives (8 - 3) * 0.1 = 0.5, 6 to 8 give the floor of 0.2, and
        // -2 or less gives 1.
        star.fBrightness = std::clamp((kFaintestMagnitude - m) * 0.1f, 0.2f, 1.0f);
        out.push_back(star);
    }
}

void LoadTable(const StringA& sPath, float fIntensity, std::vector<StarVertex>& out)
{
    os::MappedFile file;
    const os::MappedFile::Result result = file.Open(sPath.View());
    if (result != os::MappedFile::Result::Opened) {
        Logger::Instance().Log(Logger::Error, kLogSource, __LINE__, "Unable to read star table '%s'", sPath.c_str());
        return;
    }
    ReadTable(file.Data(), file.Size(), fIntensity, out);
}

} // namespace stars
