/*
 * Reduces a looping sequence of sea height maps to twelve cosine and sine values per grid cell,
 * and offers matching values for a moment in time. Init builds the time table first, then loads
 * the grid from a cache file or computes it with that table and saves it, and only then scales the
 * table by the amplitude. That order keeps the amplitude out of both the grid and the cache. The
 * two getters read the finished tables and answer zeros while there is no grid. The encoder and
 * decoder must agree on the byte layout and record order.
 */
#include "environment/LandSurfState.h"

#include "config/UserFolder.h"
#include "core/FileSystem.h"
#include "core/Logger.h"
#include "platform/os/Files.h"
#include "platform/os/MappedFile.h"
#include "platform/os/PathResolver.h"
#include "water/HeightSequence.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <limits>

namespace landsurf {

constexpr float kTwoPi = 6.2831855f;
// A grid this wide is far beyond any sea's height maps; a file claiming
// more is broken.
constexpr uint64_t kMaxGridRecords = uint64_t(1) << 26;

// The low byte goes first on every machine: 0x01020304 is stored as 04 03 02 01.
void PutWord(std::vector<uint8_t>& out, uint32_t dw)
{
    const uint8_t bytes[4] = {uint8_t(dw), uint8_t(dw >> 8), uint8_t(dw >> 16), uint8_t(dw >> 24)};
    out.insert(out.end(), bytes, bytes + 4);
}

uint32_t GetWord(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

} // namespace landsurf

void LandSurfState::BuildTimeTable(uint32_t nFrames)
{
    // The frame count must not be zero, since it divides below; Init returns before this call when
    // there are no frames.
    m_aTime.assign(nFrames, LandSurfHarmonics());
    const float fInverse = 1.0f / float(nFrames);
    for (uint32_t f = 0; f < nFrames; ++f) {
        const float a = landsurf::kTwoPi * float(f) / float(nFrames);
        LandSurfHarmonics& record = m_aTime[f];
        for (uint32_t k = 0; k < kHarmonicsPerKind; ++k) {
            // Cosines start at the constant term, but sines start at the first harmonic because
            // sin(0) would waste a slot. With 4 frames, f = 1 is a quarter turn: v[0] is 0.25,
            // v[1] about 0 and v[6] 0.25.
            record.v[k] = std::cos(float(k) * a) * fInverse;
            record.v[6 + k] = std::sin(float(k + 1) * a) * fInverse;
        }
    }
}

void LandSurfState::Init(const LandSurfSource& source)
{
    // A cache shipped beside the land's meshes is read as it is; otherwise
    // the one this game wrote into the user's cache, made when there is none.
    const StringA sStem = SequenceStem(source.sHeightSequence);
    const StringA sShipped = CFileSystem::Instance().FindFile(CacheReadName(source.sMeshSequence, sStem), true);
    const StringA sWrite = GetCacheFilePath(
        CacheWriteName(CFileSystem::Instance().GetTopSearchPath(), source.sMeshSequence, sStem));
    // A shipped cache is only read, never overwritten. If it does not decode, the other overload
    // tries the user's cache before computing anything.
    Init(source, os::PathExists(sShipped.View()) ? sShipped : sWrite, sWrite);
}

void LandSurfState::Init(const LandSurfSource& source, const StringA& sReadPath, const StringA& sWritePath)
{
    // Everything is emptied first, so leaving early for a missing or empty sequence makes both
    // getters return zeros rather than values of the previous land.
    m_aGrid.clear();
    m_aTime.clear();
    m_dwWidth = m_dwHeight = 0;
    m_fHeightPeriod = source.fHeightPeriod;
    const HeightSequence* pSequence = source.pSequence;
    if (!pSequence || pSequence->GetFrameCount() == 0)
        return;
    const uint32_t nFrames = pSequence->GetFrameCount();
    BuildTimeTable(nFrames);
    // The second attempt is skipped when both paths are the same, so a broken file is not read and
    // logged twice. LoadCache changes the grid and its size only on success.
    if (!LoadCache(sReadPath) && (sReadPath == sWritePath || !LoadCache(sWritePath))) {
        ComputeHarmonics(*pSequence);
        if (!SaveCache(sWritePath))
            Logger::Instance().Log(Logger::Warning, kLogSource, __LINE__, "Surf cache '%s' could not be written",
                                   sWritePath.c_str());
    }
    // The factor nFrames cancels the 1 / nFrames in the table, leaving plain cosines and sines
    // times the amplitude. With 4 frames and amplitude 2, an entry of 0.25 becomes 2. This must
    // come after ComputeHarmonics, which needs the averaging factor.
    const float fScale = source.fAmplitude * float(nFrames);
    for (LandSurfHarmonics& record : m_aTime)
        for (uint32_t k = 0; k < kHarmonicsPerKind; ++k) {
            record.v[k] *= fScale;
            record.v[6 + k] *= fScale;
        }
}

void LandSurfState::ComputeHarmonics(const HeightSequence& sequence)
{
    m_dwWidth = sequence.dwWidth;
    m_dwHeight = sequence.dwHeight;
    // The grid starts at zero because the loop below adds to it, and every early return leaves it
    // flat.
    m_aGrid.assign(size_t(m_dwWidth) * m_dwHeight, LandSurfHarmonics());
    const uint32_t nFrames = sequence.GetFrameCount();
    if (nFrames == 0 || m_aTime.size() != nFrames)
        return;
    const size_t nCells = size_t(m_dwWidth) * m_dwHeight;
    // A frame shorter than the grid (a broken file) leaves the grid still.
    for (const ARRAY<int8_t>& frame : sequence.aFrames)
        if (frame.GetSize() < nCells * HeightSequence::kCellBytes) {
            Logger::Instance().Log(Logger::Error, kLogSource, __LINE__, "A sea height frame is shorter than its grid");
            return;
        }
    for (uint32_t f = 0; f < nFrames; ++f) {
        HeightBlend blend;
        // The phase f / nFrames is the same fraction of the loop that row f of the time table was
        // built for, so each height meets its own cosines and sines.
        SetHeightPhase(blend, sequence, double(f) / double(nFrames), 1.0f);
        const LandSurfHarmonics& term = m_aTime[f];
        const int8_t* pA = blend.pFrameA;
        const int8_t* pB = blend.pFrameB;
        for (size_t cell = 0; cell < nCells; ++cell) {
            const size_t byte = cell * HeightSequence::kCellBytes + HeightSequence::kHeight;
            const float h = blend.fWeightA * float(pA[byte]) + blend.fWeightB * float(pB[byte]);
            LandSurfHarmonics& out = m_aGrid[cell];
            for (uint32_t k = 0; k < kHarmonicsPerKind; ++k) {
                // Since the terms already contain 1 / nFrames, v[0] ends as the mean height.
                // Heights 8, 0, -4, 0 over four frames give v[0] = 1 and v[1] = (8 + 4) / 4 = 3.
                out.v[k] += h * term.v[k];
                out.v[6 + k] += h * term.v[6 + k];
            }
        }
    }
}

LandSurfHarmonics LandSurfState::GetVertexHarmonics(float x, float z) const
{
    if (m_aGrid.empty() || m_dwWidth == 0 || m_dwHeight == 0)
        return {};
    // Truncated toward zero, then taken as unsigned: a negative index keeps
    // its two's-complement bits. Out-of-range floats count as 0.
    auto index = [](float v) -> uint32_t {
        const float f = v * 4.0f;
        // The negated comparison also catches NaN, and it guards the conversion below, which is
        // undefined for values an int32_t cannot hold.
        if (!(std::fabs(f) < 2147483648.0f))
            return 0;
        return uint32_t(int32_t(f));
    };
    // Four cells cover one unit and the grid repeats. With width 8, x = 2.6 gives 10 and column 2.
    // With width 256, x = -0.5 gives -2, whose unsigned bits leave column 254, so a power-of-two
    // width repeats evenly across zero.
    const uint32_t column = index(x) % m_dwWidth;
    const uint32_t row = index(z) % m_dwHeight;
    return m_aGrid[size_t(row) * m_dwWidth + column];
}

LandSurfHarmonics LandSurfState::GetTimeHarmonics(float t) const
{
    LandSurfHarmonics out;
    if (m_aGrid.empty() || m_aTime.empty() || !(m_fHeightPeriod != 0.0f) || !std::isfinite(t))
        return out;
    const uint32_t n = uint32_t(m_aTime.size());
    float p = std::fmod(t / m_fHeightPeriod, 1.0f);
    // A NaN period passes the zero test above and is stopped here.
    if (!std::isfinite(p))
        return out;
    // Time before zero runs on the same loop: -0.25 of a period becomes 0.75.
    if (p < 0.0f)
        p += 1.0f;
    const float q = p * float(n);
    uint32_t i = uint32_t(q);
    // A tiny negative p plus 1 can round to exactly 1, which makes q equal to n; the clamp keeps
    // the index inside the table.
    if (i >= n)
        i = n - 1;
    const float phi = std::fmod(q, 1.0f);
    const LandSurfHarmonics& a = m_aTime[i];
    // The last row blends back into the first, so the loop has no jump. With 4 rows and p = 0.9, q
    // is 3.6: row 3 weighs 0.4 and row 0 weighs 0.6.
    const LandSurfHarmonics& b = m_aTime[(i + 1) % n];
    for (uint32_t k = 0; k < kHarmonicsPerKind; ++k) {
        out.v[k] = a.v[k] * (1.0f - phi) + b.v[k] * phi;
        out.v[6 + k] = a.v[6 + k] * (1.0f - phi) + b.v[6 + k] * phi;
    }
    return out;
}

// ---- the cache's names and bytes -----------------------------------------------

StringA LandSurfState::SequenceStem(const StringA& sHeightSequence)
{
    StringA sStem;
    // Folder names stay in the stem with their slashes dropped, so "SEA/Waves/h%02d.dds" gives
    // "SEAWavesh" and the result can serve as a single file name.
    for (const char* p = sHeightSequence.c_str(); *p && *p != '%'; ++p)
        if (*p != '/' && *p != '\\')
            sStem += *p;
    return sStem;
}

StringA LandSurfState::CacheReadName(const StringA& sMeshSequence, const StringA& sStem)
{
    // A marker no file name holds stands for the placeholder until the
    // extension is cut, so the sequence is never used as a format.
    const StringA sMarker("\x01");
    StringA sName = sMeshSequence;
    for (const char* pszPlaceholder : {"%d", "%01d", "%02d", "%03d"})
        sName.Replace(StringA(pszPlaceholder), sMarker);
    // Exactly three characters are cut, so the extension must be a dot and two letters.
    // "LAND/Barents/%d.vq" with the stem "Waves" becomes "LAND/Barents/Waves.fft".
    sName = sName.Left(sName.GetLength() >= 3 ? sName.GetLength() - 3 : 0);
    sName.Replace(sMarker, sStem);
    return sName + ".fft";
}

StringA LandSurfState::CacheWriteName(const StringA& sDataFolder, const StringA& sMeshSequence, const StringA& sStem)
{
    StringA sFolder = sMeshSequence;
    sFolder.ReplaceChar('\\', '/');
    int nLast = -1;
    for (int i = sFolder.Find('/'); i >= 0; i = sFolder.Find('/', i + 1))
        nLast = i;
    // Without any slash the whole sequence name serves as the folder.
    if (nLast >= 0)
        sFolder = sFolder.Left(uint32_t(nLast));
    StringA sPath = sDataFolder;
    // The emptiness test must come first, because the last character is read at length - 1.
    if (!sPath.IsEmpty() && sPath.c_str()[sPath.GetLength() - 1] != '/' && sPath.c_str()[sPath.GetLength() - 1] != '\\')
        sPath += '/';
    return sPath + sFolder + "/" + sStem + ".fft";
}

std::vector<uint8_t> LandSurfState::EncodeCache(uint32_t dwWidth, uint32_t dwHeight,
                                                const std::vector<LandSurfHarmonics>& grid)
{
    std::vector<uint8_t> out;
    const size_t nRecords = size_t(dwWidth) * dwHeight;
    // An empty result means failure, and SaveCache relies on that; even a grid without cells would
    // produce the header.
    if (grid.size() != nRecords)
        return out;
    out.reserve(kHeaderBytes + nRecords * kRecordBytes);
    landsurf::PutWord(out, kHarmonicsPerKind);
    landsurf::PutWord(out, dwWidth);
    landsurf::PutWord(out, dwHeight);
    // Column by column.
    for (uint32_t x = 0; x < dwWidth; ++x)
        for (uint32_t y = 0; y < dwHeight; ++y) {
            // The grid lies row by row in memory while the file runs down the columns. In a grid 4
            // wide and 3 high, the cell x = 1, y = 0 is grid[1] but record 3 of the file.
            // DecodeCache walks the same order.
            const LandSurfHarmonics& record = grid[size_t(y) * dwWidth + x];
            const float* pValues = record.Data();
            for (int v = 0; v < 12; ++v) {
                uint32_t dw = 0;
                std::memcpy(&dw, pValues + v, 4);
                landsurf::PutWord(out, dw);
            }
        }
    return out;
}

bool LandSurfState::DecodeCache(const uint8_t* pData, size_t nSize, uint32_t& dwWidth, uint32_t& dwHeight,
                                std::vector<LandSurfHarmonics>& grid)
{
    if (!pData || nSize < kHeaderBytes || landsurf::GetWord(pData) != kHarmonicsPerKind)
        return false;
    const uint32_t w = landsurf::GetWord(pData + 4);
    const uint32_t h = landsurf::GetWord(pData + 8);
    const uint64_t nRecords = uint64_t(w) * h;
    // The product is 64-bit, so two large header words cannot wrap to a small count, and the cap
    // comes before the multiplication by the record size. The size must match exactly: both a cut
    // file and trailing bytes are refused.
    if (nRecords > landsurf::kMaxGridRecords || nSize - kHeaderBytes != nRecords * kRecordBytes)
        return false;
    // Records go into a local vector first, so the caller's size and grid stay untouched unless
    // the whole file is accepted.
    std::vector<LandSurfHarmonics> read(static_cast<size_t>(nRecords));
    const uint8_t* p = pData + kHeaderBytes;
    for (uint32_t x = 0; x < w; ++x)
        for (uint32_t y = 0; y < h; ++y, p += kRecordBytes) {
            LandSurfHarmonics& record = read[size_t(y) * w + x];
            // The bytes are taken as floats directly, which matches the low-byte-first writing
            // only on a little-endian machine.
            std::memcpy(record.v, p, kRecordBytes);
        }
    dwWidth = w;
    dwHeight = h;
    grid = std::move(read);
    return true;
}

bool LandSurfState::LoadCache(const StringA& sPath)
{
    if (sPath.IsEmpty())
        return false;
    os::MappedFile file;
    // A file that cannot be opened is the normal first-run case and stays silent; only one that
    // opens but does not decode is logged.
    if (file.Open(sPath.c_str()) != os::MappedFile::Result::Opened)
        return false;
    if (!DecodeCache(file.Data(), file.Size(), m_dwWidth, m_dwHeight, m_aGrid)) {
        Logger::Instance().Log(Logger::Warning, kLogSource, __LINE__,
                               "Surf cache '%s' is broken; the harmonics are computed again", sPath.c_str());
        return false;
    }
    return true;
}

bool LandSurfState::SaveCache(const StringA& sPath) const
{
    const std::vector<uint8_t> bytes = EncodeCache(m_dwWidth, m_dwHeight, m_aGrid);
    if (bytes.empty() || sPath.IsEmpty())
        return false;
    const std::string sFile(sPath.c_str());
    const size_t nSlash = sFile.find_last_of("/\\");
    // A slash at position 0 is the root, which needs no creating. The result of CreateFolders is
    // not checked here; a missing folder shows up as a failed write below.
    if (nSlash != std::string::npos && nSlash > 0)
        os::CreateFolders(sFile.substr(0, nSlash));
    return os::WriteFileWhole(sPath.c_str(), bytes.data(), bytes.size());
}
