#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace audio {

constexpr uint32_t FourCC(char a, char b, char c, char d)
{
    return uint32_t(uint8_t(a)) | uint32_t(uint8_t(b)) << 8 | uint32_t(uint8_t(c)) << 16 | uint32_t(uint8_t(d)) << 24;
}

// One chunk as found in the file. `size` never reaches past the bytes that
// the file (and the enclosing chunk) holds, whatever the header claims.
struct RiffChunk {
    uint32_t id = 0;
    uint32_t size = 0;
    uint32_t formType = 0;   // RIFF and LIST chunks only
    uint32_t dataOffset = 0; // first byte after the header (and form type)
};

// Buffered reading of RIFF files: the whole file is read once, then chunks
// are descended into and ascended out of as the file's structure allows.
class RiffReader {
public:
    enum class Find { Next, Chunk, Riff };

    bool OpenFile(const std::string& hostPath);
    void OpenMemory(std::vector<uint8_t> bytes);
    void Close();
    bool IsOpen() const { return m_bOpen; }

    // Descends into the next chunk from the current position, within the
    // parent when one is given: the next one (Find::Next), the first with
    // `id` (Find::Chunk) or the first "RIFF" with form type `id` (Find::Riff).
    // The position lands on the chunk's data (after a form type).
    bool Descend(RiffChunk& chunk, const RiffChunk* parent, Find find, uint32_t id = 0);
    // Moves past the chunk (and its pad byte).
    bool Ascend(const RiffChunk& chunk);
    // Reads up to `count` bytes from the position; the bytes read.
    uint32_t Read(void* destination, uint32_t count);
    bool Seek(uint32_t position);
    uint32_t Position() const { return m_nPosition; }
    uint32_t Size() const { return static_cast<uint32_t>(m_data.size()); }

private:
    std::vector<uint8_t> m_data;
    uint32_t m_nPosition = 0;
    bool m_bOpen = false;
};

} // namespace audio
