#pragma once
// The star catalogue the sky draws its stars from (StarsInfo.dat): an
// unsigned 32-bit count, then records of 14 bytes (azimuth, elevation and
// magnitude as little-endian floats, then the spectral class letter and a
// spare byte). Only bright stars well above the horizon are kept, and of
// those about one in seven, so the sky stays cheap to draw.

#include "core/StringA.h"
#include "core/Vector.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// One point of the sky's star list: the unit direction, a random phase in
// [0, 1] for the twinkle, the colour and the brightness.
struct StarVertex {
    float3 vcDirection;
    float fPhase = 0.0f;
    float3 vcColor;
    float fBrightness = 0.0f;
};
static_assert(sizeof(StarVertex) == 32, "the star list's vertex stride");

namespace stars {

constexpr size_t kHeaderSize = 4;
constexpr size_t kRecordSize = 14;
constexpr float kFaintestMagnitude = 8.0f;
constexpr float kLowestSine = 0.1f;

// The colour of a spectral class letter; false for a letter not known.
bool ClassColor(char cClass, float3& out);

// The stars a catalogue's bytes keep, appended to out. The count in the
// header is believed only as far as the bytes go: a count larger than the
// records present is logged and the records present are read. Draws from
// os::Random for every record that passes the fixed tests.
void ReadTable(const uint8_t* pData, size_t nSize, float fIntensity, std::vector<StarVertex>& out);

// The same from a file (an engine path); a missing or unreadable file logs
// and leaves out as it was.
void LoadTable(const StringA& sPath, float fIntensity, std::vector<StarVertex>& out);

} // namespace stars
