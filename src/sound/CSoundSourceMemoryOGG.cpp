/*
 * Plays Ogg Vorbis from a block of memory by giving the decoder file-like callbacks over a
 * MemoryFile. Open loads the block from disk and OpenBytes copies it from the caller; both end in
 * OpenRecord, and later reads run through the base class. The decoder holds a raw pointer to the
 * record, so it must be cleared before the record is replaced or freed.
 */
#include "sound/CSoundSourceMemoryOGG.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

// Works like fread and returns whole elements, though a partial one is still copied and passed
// over. With 10 bytes left, 3 elements of 4 bytes copy 10 bytes and return 2.
size_t MemoryFile::Read(void* destination, size_t elementSize, size_t count, void* record)
{
    auto* file = static_cast<MemoryFile*>(record);
    if (!file || elementSize == 0)
        return 0;
    const int64_t left = std::max<int64_t>(file->size - file->position, 0);
    // Saturates instead of overflowing; the bytes left then set the limit.
    const uint64_t wanted = count > UINT64_MAX / elementSize ? UINT64_MAX : uint64_t(elementSize) * count;
    const int64_t bytes = static_cast<int64_t>(std::min<uint64_t>(wanted, static_cast<uint64_t>(left)));
    if (bytes > 0)
        std::memcpy(destination, file->data.get() + file->position, static_cast<size_t>(bytes));
    file->position += bytes;
    return static_cast<size_t>(bytes / static_cast<int64_t>(elementSize));
}

// Returns 0 on success and -1 on refusal, which leaves the position unchanged. Seeking exactly to
// the end is allowed.
int MemoryFile::Seek(void* record, int64_t offset, int origin)
{
    auto* file = static_cast<MemoryFile*>(record);
    if (!file)
        return -1;
    int64_t target = 0;
    switch (origin) {
    case SEEK_SET:
        target = offset;
        break;
    case SEEK_CUR:
        // Only a positive offset can overflow, since the position is never negative.
        if ((offset > 0 && file->position > INT64_MAX - offset))
            return -1;
        target = file->position + offset;
        break;
    case SEEK_END:
        if (offset > 0)
            return -1;
        target = file->size + offset;
        break;
    default:
        return 0;
    }
    if (target < 0 || target > file->size)
        return -1;
    file->position = target;
    return 0;
}

// Just rewinds; the bytes belong to CSoundSourceMemoryOGG, not to the decoder.
int MemoryFile::Close(void* record)
{
    if (auto* file = static_cast<MemoryFile*>(record))
        file->position = 0;
    return 0;
}

long MemoryFile::Tell(void* record)
{
    const auto* file = static_cast<const MemoryFile*>(record);
    if (!file)
        return -1;
    return static_cast<long>(static_cast<int32_t>(static_cast<uint32_t>(file->position)));
}

// The decoder sits in the base class and would otherwise outlive m_pMemory, because derived
// members are destroyed first.
CSoundSourceMemoryOGG::~CSoundSourceMemoryOGG()
{
    // The decoder must not touch the record once it is gone.
    m_decoder.DetachSource();
    m_decoder.Clear();
    m_pMemory.reset();
}

bool CSoundSourceMemoryOGG::Open(const StringA& sName)
{
    m_decoder.Clear();
    m_sFileName = sName;
    FILE* file = std::fopen(GameDataHostPath(sName).c_str(), "rb");
    if (!file)
        return false;
    auto memory = std::make_unique<MemoryFile>();
    bool ok = std::fseek(file, 0, SEEK_END) == 0;
    const long size = ok ? std::ftell(file) : -1;
    ok = ok && size >= 0 && std::fseek(file, 0, SEEK_SET) == 0;
    if (ok) {
        memory->size = size;
        // At least one byte is allocated, even for an empty file, and a failed allocation gives
        // null, which makes Open return false.
        memory->data.reset(new (std::nothrow) uint8_t[static_cast<size_t>(std::max(size, 1L))]);
        ok = memory->data && std::fread(memory->data.get(), 1, static_cast<size_t>(size), file) == static_cast<size_t>(size);
    }
    std::fclose(file);
    if (!ok)
        return false;
    // The old record can go now, as the decoder let go of it at the top.
    m_pMemory = std::move(memory);
    return OpenRecord();
}

bool CSoundSourceMemoryOGG::OpenBytes(const StringA& sName, const std::vector<uint8_t>& bytes)
{
    m_decoder.Clear();
    m_sFileName = sName;
    auto memory = std::make_unique<MemoryFile>();
    memory->size = static_cast<int64_t>(bytes.size());
    // Unlike Open, this throws std::bad_alloc when memory runs out.
    memory->data.reset(new uint8_t[std::max<size_t>(bytes.size(), 1)]);
    if (!bytes.empty())
        std::memcpy(memory->data.get(), bytes.data(), bytes.size());
    m_pMemory = std::move(memory);
    return OpenRecord();
}

bool CSoundSourceMemoryOGG::OpenRecord()
{
    audio::VorbisCallbacks callbacks;
    callbacks.read = &MemoryFile::Read;
    callbacks.seek = &MemoryFile::Seek;
    callbacks.close = &MemoryFile::Close;
    callbacks.tell = &MemoryFile::Tell;
    if (m_decoder.OpenCallbacks(m_pMemory.get(), callbacks) < 0)
        return false;
    return TakeFormat();
}
