/*
 * Holds a whole RIFF file in memory and walks its chunks with one read position. OpenFile reads
 * the bytes and hands them to OpenMemory; Descend finds a chunk and puts the position on its data,
 * Read copies from there, and Ascend steps past it. Read stops at the end of the file, not of the
 * chunk, so the caller limits its counts by the chunk's size. While nothing is open, Descend,
 * Ascend and Seek return false and Read returns 0.
 */
#include "platform/audio/RiffReader.h"


#include <algorithm>
#include <cstdio>
#include <cstring>

namespace audio {

bool RiffReader::OpenFile(const std::string& hostPath)
{
    // Closing first means a failed open leaves the reader closed and empty instead of still on the
    // previous data.
    Close();
    FILE* file = std::fopen(hostPath.c_str(), "rb");
    if (!file)
        return false;
    std::vector<uint8_t> bytes;
    uint8_t block[65536];
    size_t got = 0;
    while ((got = std::fread(block, 1, sizeof(block), file)) > 0) {
        // Chunk sizes are 32-bit: nothing past 4 GiB can be addressed.
        if (bytes.size() + got > 0xFFFFFFFFull)
            break;
        bytes.insert(bytes.end(), block, block + got);
    }
    const bool ok = !std::ferror(file);
    std::fclose(file);
    if (!ok)
        return false;
    OpenMemory(std::move(bytes));
    return true;
}

void RiffReader::OpenMemory(std::vector<uint8_t> bytes)
{
    m_data = std::move(bytes);
    if (m_data.size() > 0xFFFFFFFFull)
        m_data.resize(0xFFFFFFFFull);
    m_nPosition = 0;
    m_bOpen = true;
}

void RiffReader::Close()
{
    m_data.clear();
    m_data.shrink_to_fit();
    m_nPosition = 0;
    m_bOpen = false;
}

bool RiffReader::Descend(RiffChunk& chunk, const RiffChunk* parent, Find find, uint32_t id)
{
    if (!m_bOpen)
        return false;
    uint64_t end = m_data.size();
    if (parent)
        end = std::min<uint64_t>(end, uint64_t(parent->dataOffset) + parent->size);
    uint64_t pos = m_nPosition;
    while (pos + 8 <= end) {
        uint32_t header[2];
        std::memcpy(header, m_data.data() + pos, 8);
        RiffChunk found;
        found.id = header[0];
        const uint64_t dataStart = pos + 8;
        // A claimed size that runs past the end is cut: a header saying 1000 with 600 bytes left
        // gives 600.
        found.size = static_cast<uint32_t>(std::min<uint64_t>(header[1], end - dataStart));
        found.dataOffset = static_cast<uint32_t>(dataStart);
        const bool hasForm = found.id == FourCC('R', 'I', 'F', 'F') || found.id == FourCC('L', 'I', 'S', 'T');
        if (hasForm && found.size >= 4) {
            std::memcpy(&found.formType, m_data.data() + dataStart, 4);
        }
        const bool match = find == Find::Next || (find == Find::Chunk && found.id == id) ||
            (find == Find::Riff && found.id == FourCC('R', 'I', 'F', 'F') && found.size >= 4 && found.formType == id);
        if (match) {
            chunk = found;
            // The form type is part of the size in the header, so the data proper is 4 bytes
            // shorter: a RIFF size of 36 leaves 32.
            if (hasForm && found.size >= 4) {
                chunk.dataOffset += 4;
                chunk.size -= 4;
            }
            m_nPosition = chunk.dataOffset;
            return true;
        }
        if (find == Find::Riff)
            return false; // a RIFF file begins with its RIFF chunk
        // Chunks start on even offsets, so an odd size is followed by a pad byte: data at 20 with
        // size 5 puts the next header at 26.
        pos = dataStart + found.size + (found.size & 1u);
    }
    return false;
}

bool RiffReader::Ascend(const RiffChunk& chunk)
{
    if (!m_bOpen)
        return false;
    // The clamp below keeps the position valid when the last chunk's pad byte is absent.
    const uint64_t end = uint64_t(chunk.dataOffset) + chunk.size + (chunk.size & 1u);
    m_nPosition = static_cast<uint32_t>(std::min<uint64_t>(end, m_data.size()));
    return true;
}

uint32_t RiffReader::Read(void* destination, uint32_t count)
{
    // An empty read may come with no destination at all (an empty buffer's data()).
    if (!m_bOpen || count == 0 || m_nPosition >= m_data.size())
        return 0;
    const uint32_t n = static_cast<uint32_t>(std::min<uint64_t>(count, m_data.size() - m_nPosition));
    std::memcpy(destination, m_data.data() + m_nPosition, n);
    m_nPosition += n;
    return n;
}

bool RiffReader::Seek(uint32_t position)
{
    if (!m_bOpen || position > m_data.size())
        return false;
    m_nPosition = position;
    return true;
}

} // namespace audio
