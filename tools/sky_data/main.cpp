// Writes the sky's data under the environments folder given:
// SKY/SKYSPHERE.vq, the upper half of a unit sphere with a skirt 15 degrees
// below the horizon (the sea covers the rest, so the sky costs no fill
// there), 24 x 8 cells in one subset asking for the material "SKY"; SKY/Simple/sunday1.dds and night1.dds, the day and
// night skies as seen from the zenith (top row) to the horizon (bottom row)
// all around; SKY/Planet/LDR/moon.dds and SKY/Planet/HDR/moon.dds, a moon
// disc with soft edges; and StarsInfo.dat, the star catalogue.
//
// The catalogue starts with one record for each test the sky puts a star
// to (so the game data itself shows each case), then a field of stars spread
// over the sphere with magnitudes up to 9.5.
#include "ColourImage.h"
#include "SubsetBuilder.h"

#include "scene/XMesh.h"

#include "platform/gpu/DdsFile.h"
#include "platform/gpu/Formats.h"
#include "platform/os/Files.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;

struct StarRecord {
    float a, b, m;
    char cClass;
};

// The leading records, one per test, in this order.
const StarRecord kCaseRecords[] = {
    {1.0f, 0.8f, 8.0f, 'G'},                                     // faintest kept magnitude
    {1.0f, 0.8f, 8.01f, 'G'},                                    // just too faint
    {2.0f, 0.6f, 0.0f, 'A'},                                     // brightness 0.8
    {2.5f, 0.9f, -5.0f, 'B'},                                    // brightness held at 1
    {3.0f, 0.7f, 7.0f, 'K'},                                     // brightness held at 0.2
    {1.5f, 0.8f, 2.0f, 'X'},                                     // a class without a colour
    {1.5f, 0.05f, 2.0f, 'M'},                                    // too low over the horizon
    {0.005f, 0.8f, 2.0f, 'F'},                                   // azimuth too near 0
    {std::numeric_limits<float>::quiet_NaN(), 0.8f, 2.0f, 'O'},  // azimuth not a number
    {1.0f, std::numeric_limits<float>::infinity(), 2.0f, 'W'},   // elevation infinite
};
constexpr uint32_t kFieldStars = 8000;

using colourimage::NewImage;
using colourimage::Put;

struct Colour {
    double r, g, b;
};

// Zenith to horizon, with a few thin bands of high cloud on the day sky.
bool WriteSky(const std::string& path, Colour zenith, Colour horizon, double fClouds)
{
    constexpr uint32_t kWidth = 128, kHeight = 64;
    gpu::Image image = NewImage(kWidth, kHeight);
    for (uint32_t y = 0; y < kHeight; ++y) {
        const double t = std::pow((y + 0.5) / kHeight, 1.6);
        for (uint32_t x = 0; x < kWidth; ++x) {
            const double u = 2.0 * kPi * x / kWidth;
            const double band = std::sin(u * 3.0 + t * 11.0) * std::sin(u * 5.0 - t * 7.0);
            const double cloud = fClouds * std::max(0.0, band) * t * (1.0 - t) * 2.0;
            Put(image, x, y, zenith.r + (horizon.r - zenith.r) * t + cloud, zenith.g + (horizon.g - zenith.g) * t + cloud,
                zenith.b + (horizon.b - zenith.b) * t + cloud, 1.0);
        }
    }
    return gpu::WriteDds(path, image);
}

bool WriteMoon(const std::string& path)
{
    constexpr uint32_t kSize = 64;
    gpu::Image image = NewImage(kSize, kSize);
    for (uint32_t y = 0; y < kSize; ++y)
        for (uint32_t x = 0; x < kSize; ++x) {
            const double dx = (x + 0.5) / kSize * 2.0 - 1.0, dy = (y + 0.5) / kSize * 2.0 - 1.0;
            const double r = std::sqrt(dx * dx + dy * dy);
            const double a = std::clamp((1.0 - r) * 12.0, 0.0, 1.0);
            const double shade = 0.85 + 0.1 * std::sin(dx * 9.0) * std::cos(dy * 7.0);
            Put(image, x, y, shade, shade, shade * 0.95, a);
        }
    return gpu::WriteDds(path, image);
}

XMesh MakeSkySphere()
{
    constexpr int kSegments = 24, kRings = 8;
    constexpr double kSkirt = -15.0 * kPi / 180.0;
    XMesh mesh;
    XLevel& level = *mesh.m_aLevels.AddNew();
    level.m_sName = "MAIN";
    XLodInfo& lod = *level.m_aLods.AddNew();
    lod.m_sName = "Default";
    lod.m_sTarget = "MAIN";
    lod.m_fDistance = 0.0f;
    SubsetBuilder sky(*level.m_aSubsets.AddNew(), "sky", "", "SKY", "");
    const auto point = [](int s, int r) {
        const double a = 2.0 * kPi * s / kSegments;
        const double e = kSkirt + (0.5 * kPi - kSkirt) * r / kRings;
        return float3(float(std::cos(a) * std::cos(e)), float(std::sin(e)), float(std::sin(a) * std::cos(e)));
    };
    for (int r = 0; r < kRings; ++r)
        for (int s = 0; s < kSegments; ++s)
            sky.AddQuad(point(s, r), point(s + 1, r), point(s + 1, r + 1), point(s, r + 1));
    mesh.m_Bounds = AABB::Empty();
    mesh.m_Bounds.AddPoint(float3(-1.0f, float(std::sin(kSkirt)), -1.0f));
    mesh.m_Bounds.AddPoint(float3(1.0f, 1.0f, 1.0f));
    return mesh;
}

void AppendRecord(std::vector<uint8_t>& out, const StarRecord& record)
{
    uint8_t bytes[14] = {};
    std::memcpy(bytes, &record.a, 4);
    std::memcpy(bytes + 4, &record.b, 4);
    std::memcpy(bytes + 8, &record.m, 4);
    bytes[12] = uint8_t(record.cClass);
    out.insert(out.end(), bytes, bytes + sizeof bytes);
}

bool WriteStars(const std::string& path)
{
    std::vector<StarRecord> records(std::begin(kCaseRecords), std::end(kCaseRecords));
    // A fixed generator, so every build writes the same sky.
    uint32_t state = 12345u;
    const auto unit = [&state] {
        state = state * 1664525u + 1013904223u;
        return double(state >> 8) / double(1u << 24);
    };
    static const char kClasses[] = "OBAFGKMLT";
    for (uint32_t i = 0; i < kFieldStars; ++i) {
        StarRecord star;
        star.a = float((unit() * 2.0 - 1.0) * kPi);
        star.b = float(std::asin(unit() * 2.0 - 1.0));
        // Faint stars are many, bright ones few.
        star.m = float(-1.5 + 11.0 * std::sqrt(unit()));
        star.cClass = kClasses[uint32_t(unit() * (sizeof kClasses - 1)) % (sizeof kClasses - 1)];
        records.push_back(star);
    }
    std::vector<uint8_t> bytes;
    const uint32_t dwCount = uint32_t(records.size());
    for (int i = 0; i < 4; ++i)
        bytes.push_back(uint8_t(dwCount >> (8 * i)));
    for (const StarRecord& record : records)
        AppendRecord(bytes, record);
    return os::WriteFileWhole(path, bytes.data(), bytes.size());
}

bool Report(bool ok, const std::string& path)
{
    if (!ok)
        std::fprintf(stderr, "sky_data: cannot write %s\n", path.c_str());
    return ok;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: sky_data <environments folder>\n");
        return 2;
    }
    const std::string folder = argv[1];
    for (const char* pszFolder : {"/SKY/Simple", "/SKY/Planet/LDR", "/SKY/Planet/HDR"})
        os::CreateFolders(folder + pszFolder);
    XMesh sphere = MakeSkySphere();
    bool ok = Report(sphere.SaveToFile((folder + "/SKY/SKYSPHERE.vq").c_str()), folder + "/SKY/SKYSPHERE.vq");
    ok = Report(WriteSky(folder + "/SKY/Simple/sunday1.dds", {0.25, 0.42, 0.72}, {0.68, 0.74, 0.80}, 0.25),
                "sunday1.dds") && ok;
    ok = Report(WriteSky(folder + "/SKY/Simple/night1.dds", {0.005, 0.008, 0.03}, {0.04, 0.05, 0.09}, 0.0),
                "night1.dds") && ok;
    for (const char* pszKind : {"LDR", "HDR"}) {
        const std::string path = folder + "/SKY/Planet/" + pszKind + "/moon.dds";
        ok = Report(WriteMoon(path), path) && ok;
    }
    ok = Report(WriteStars(folder + "/StarsInfo.dat"), "StarsInfo.dat") && ok;
    return ok ? 0 : 1;
}
