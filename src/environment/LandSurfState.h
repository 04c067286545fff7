#pragma once
// The surf's share of the sea's waves: the cyclic height frames of the sea
// reduced, at every point of its height grid, to six cosine and six sine
// terms of the cycle (written once into the foam vertices), and per moment
// the matching terms of the cycle's phase (handed to the foam effect each
// draw). The grid is costly, so it is kept in a ".fft" file beside the
// land's meshes and read from there at later builds.

#include "core/StringA.h"

#include <cstddef>
#include <cstdint>
#include <vector>

struct HeightSequence;

// c0..c5 (cosine terms of orders 0 to 5), then s1..s6 (sine terms of
// orders 1 to 6).
struct LandSurfHarmonics {
    float v[12] = {};

    float& C(uint32_t k) noexcept { return v[k]; }
    float& S(uint32_t k) noexcept { return v[6 + k - 1]; }
    float C(uint32_t k) const noexcept { return v[k]; }
    float S(uint32_t k) const noexcept { return v[6 + k - 1]; }
    const float* Data() const noexcept { return v; }
};
static_assert(sizeof(LandSurfHarmonics) == 48, "the cache stores 12 floats per record");

// What the surf reads of the sea and the land.
struct LandSurfSource {
    // Null: the sea has no water surface (or no height frames).
    const HeightSequence* pSequence = nullptr;
    float fAmplitude = 1.0f;
    float fHeightPeriod = 3.0f;
    StringA sHeightSequence;
    StringA sMeshSequence;
};

class LandSurfState {
public:
    static constexpr const char* kLogSource = "OBJECTS/ENVIRONMENT/LandSurf";
    static constexpr uint32_t kHarmonicsPerKind = 6;
    static constexpr size_t kHeaderBytes = 12;
    static constexpr size_t kRecordBytes = sizeof(LandSurfHarmonics);

    // Builds the time table, then reads the cache or computes (and saves)
    // the grid. Without wave data the state stays empty.
    void Init(const LandSurfSource& source);
    // As Init, with the cache's read and write names given.
    void Init(const LandSurfSource& source, const StringA& sReadPath, const StringA& sWritePath);

    // The grid record of a foam vertex; coordinates wrap every W/4 and H/4.
    LandSurfHarmonics GetVertexHarmonics(float x, float z) const;
    // The time terms at a game time, blended between the two frames around it.
    LandSurfHarmonics GetTimeHarmonics(float t) const;

    bool IsEmpty() const noexcept { return m_aGrid.empty(); }
    uint32_t GetWidth() const noexcept { return m_dwWidth; }
    uint32_t GetHeight() const noexcept { return m_dwHeight; }
    const std::vector<LandSurfHarmonics>& GetGrid() const noexcept { return m_aGrid; }
    const std::vector<LandSurfHarmonics>& GetTimeTable() const noexcept { return m_aTime; }

    // The height sequence's name without separators, up to its first '%'.
    static StringA SequenceStem(const StringA& sHeightSequence);
    // The name the cache is looked for under (unresolved): the mesh
    // sequence's number placeholder replaced by the stem, its extension
    // dropped, ".fft" appended. Only the number placeholders are replaced;
    // any other '%' stays as written.
    static StringA CacheReadName(const StringA& sMeshSequence, const StringA& sStem);
    // The name the cache is written under: the folder of the mesh sequence
    // below the given data folder, the stem and ".fft".
    static StringA CacheWriteName(const StringA& sDataFolder, const StringA& sMeshSequence, const StringA& sStem);

    // The cache's bytes for a grid (W and H, records column by column).
    static std::vector<uint8_t> EncodeCache(uint32_t dwWidth, uint32_t dwHeight,
                                            const std::vector<LandSurfHarmonics>& grid);
    // Reads cache bytes; false (the outputs untouched) for a wrong first
    // word, a size that is not exactly the header and W x H records, or a
    // grid too large to hold. Nothing is allocated before the size matches.
    static bool DecodeCache(const uint8_t* pData, size_t nSize, uint32_t& dwWidth, uint32_t& dwHeight,
                            std::vector<LandSurfHarmonics>& grid);

    bool LoadCache(const StringA& sPath);
    // Written whole or not at all; false when it could not be written.
    bool SaveCache(const StringA& sPath) const;
    // The grid from the sea's frames: per point the frames' heights times
    // the unscaled time table, summed.
    void ComputeHarmonics(const HeightSequence& sequence);

private:
    void BuildTimeTable(uint32_t nFrames);

    std::vector<LandSurfHarmonics> m_aGrid;
    std::vector<LandSurfHarmonics> m_aTime;
    uint32_t m_dwWidth = 0;
    uint32_t m_dwHeight = 0;
    float m_fHeightPeriod = 0.0f;
};
