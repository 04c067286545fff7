#pragma once
#include "core/StringA.h"
#include "sound/WAVEFORMATEX.h"

#include <cstdint>

// A named sound file turned into 16-bit PCM on request. The engine's sample
// cache owns one per file; reads happen on the sound thread only.
class CSoundSource {
public:
    CSoundSource() = default;
    virtual ~CSoundSource() = default;
    CSoundSource(const CSoundSource&) = delete;
    CSoundSource& operator=(const CSoundSource&) = delete;

    virtual WAVEFORMATEX GetFormat() const = 0;
    // Fills `count` bytes of `buffer` with PCM from byte `offset`; a looping
    // read wraps to the start, a plain one pads with silence (or, for the
    // Ogg kinds, leaves the rest of the buffer as it was).
    virtual void Read(uint8_t* buffer, uint32_t offset, uint32_t count, bool loop) = 0;
    virtual double GetDuration() const = 0;
    virtual uint32_t GetSize() const = 0;
    virtual bool Open(const StringA& sName) = 0;

    // Sources of the scene (not streamed music) are dropped by a purge.
    bool IsSceneOnly() const { return m_bSceneOnly; }
    const StringA& GetFileName() const { return m_sFileName; }

protected:
    explicit CSoundSource(bool bSceneOnly) : m_bSceneOnly(bSceneOnly) {}

    bool m_bSceneOnly = false;
    StringA m_sFileName = "$UNINITIALIZED$";
};

// A new, opened source for a file name relative to the game data (or
// "<id>.ptv" for a video's sound track), chosen by extension; null when the
// extension is unknown or the file cannot be opened.
CSoundSource* CreateSoundSource(const StringA& sName);

// The length in seconds of `size` bytes of a format; 0 for a format that
// moves no bytes.
double PcmDuration(uint32_t size, const WAVEFORMATEX& format);
