/*
 * Wraps one vorbisfile decoder handle, kept in a private State so that the library's header stays
 * out of the class's own. Both open calls first clear the old stream and then set m_bOpen from the
 * result; the queries, the seek and the read check that flag before they touch the handle. While
 * no stream is open, the handle is all zero bytes.
 */
#include "platform/audio/VorbisFile.h"

#include <vorbis/vorbisfile.h>

#include <cstring>

namespace audio {

struct VorbisFile::State {
    OggVorbis_File file{};
};

VorbisFile::VorbisFile() : m_pState(std::make_unique<State>()) { std::memset(&m_pState->file, 0, sizeof(OggVorbis_File)); }

VorbisFile::~VorbisFile() { Clear(); }

int VorbisFile::OpenPath(const std::string& hostPath)
{
    Clear();
    const int result = ov_fopen(hostPath.c_str(), &m_pState->file);
    m_bOpen = result >= 0;
    if (!m_bOpen)
        std::memset(&m_pState->file, 0, sizeof(OggVorbis_File));
    return result;
}

int VorbisFile::OpenCallbacks(void* source, const VorbisCallbacks& callbacks)
{
    Clear();
    ov_callbacks calls;
    calls.read_func = callbacks.read;
    calls.seek_func = callbacks.seek;
    calls.close_func = callbacks.close;
    calls.tell_func = callbacks.tell;
    // Nothing was read ahead of the decoder, hence the null initial buffer and its zero length.
    const int result = ov_open_callbacks(source, &m_pState->file, nullptr, 0, calls);
    m_bOpen = result >= 0;
    if (!m_bOpen) {
        // A refused stream has released its own state but not the source.
        std::memset(&m_pState->file, 0, sizeof(OggVorbis_File));
    }
    return result;
}

void VorbisFile::Clear()
{
    // ov_clear also runs the close callback while datasource is non-null, so DetachSource must
    // come first when the owner frees the source itself.
    if (m_bOpen)
        ov_clear(&m_pState->file);
    std::memset(&m_pState->file, 0, sizeof(OggVorbis_File));
    m_bOpen = false;
}

void VorbisFile::DetachSource()
{
    m_pState->file.datasource = nullptr;
}

int VorbisFile::Channels() const
{
    if (!m_bOpen)
        return 0;
    const vorbis_info* info = ov_info(&m_pState->file, -1);
    return info ? info->channels : 0;
}

long VorbisFile::Rate() const
{
    if (!m_bOpen)
        return 0;
    const vorbis_info* info = ov_info(&m_pState->file, -1);
    return info ? info->rate : 0;
}

// For totals, -1 means the whole physical stream, not the current link as in ov_info; an
// unseekable stream gives a negative error code.
int64_t VorbisFile::PcmTotal() const { return m_bOpen ? ov_pcm_total(&m_pState->file, -1) : 0; }

double VorbisFile::TimeTotal() const { return m_bOpen ? ov_time_total(&m_pState->file, -1) : 0.0; }

int VorbisFile::PcmSeek(int64_t frame) { return m_bOpen ? ov_pcm_seek(&m_pState->file, frame) : -1; }

long VorbisFile::Read(void* buffer, int count, int* bitstream)
{
    if (!m_bOpen)
        return -1;
    // The arguments 0, 2, 1 select little-endian, two-byte, signed samples. One call may return
    // fewer than count bytes, so filling a buffer takes a loop.
    return ov_read(&m_pState->file, static_cast<char*>(buffer), count, 0, 2, 1, bitstream);
}

} // namespace audio
