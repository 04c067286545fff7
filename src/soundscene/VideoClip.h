#pragma once
#include "core/RefPtr.h"
#include "core/StringA.h"
#include "render/API3DTexture.h"
#include "soundscene/TexturePair.h"

#include "platform/video/OggVideoDecoder.h"

#include <cstdint>
#include <map>
#include <vector>

class ISceneSound;

// The decoding state of one video file.
using TheoraStream = video::OggVideoDecoder;

// One open video: its stream, its texture pair and the pictures decoded
// ahead of the sound clock.
class VideoClip {
public:
    // A picture kept until its time has passed (its planes copied: the
    // decoder reuses its own).
    struct Frame {
        video::YuvPicture picture;
        std::vector<uint8_t> planes;
    };

    VideoClip() = default;
    ~VideoClip();
    VideoClip(const VideoClip&) = delete;
    VideoClip& operator=(const VideoClip&) = delete;

    // Opens the stream and makes the textures (the sound track is started
    // by the table).
    bool Open(const StringA& sHostPath);
    // The sound's play position, -1 before it starts. The engine answers it
    // under the lock its thread holds while reading this clip's sound, so
    // the table asks it outside its own lock.
    double SoundClock() const;
    // The clock pictures follow: the sound's play position, or for a clip
    // whose sound track the engine gave no sound the clip's own clock,
    // started at the first update and moved on by the frame's real step, so
    // that the video still plays through and ends.
    double PictureClock(float fRealStep);
    // -1 without sound or at the end, 0 when nothing is due, 1 with a picture.
    int SelectFrame(const Frame*& pFrame) { return SelectFrame(pFrame, SoundClock()); }
    int SelectFrame(const Frame*& pFrame, double dSoundClock);
    // False when the video cannot go on; `texture` gets the picture to show.
    bool Update(RefPtr<API3DBaseTexture>& texture) { return Update(texture, SoundClock()); }
    bool Update(RefPtr<API3DBaseTexture>& texture, double dSoundClock);
    // Decodes sound for the sound thread (under the table's lock).
    int ReadAudio(uint8_t* pBuffer, uint32_t count) { return m_stream.DecodeAudio(pBuffer, count); }

    TheoraStream& Stream() { return m_stream; }
    void SetSound(ISceneSound* pSound) { m_pSound = pSound; }
    ISceneSound* GetSound() const { return m_pSound; }
    double GetClock() const { return m_dClock; }

private:
    TexturePair m_textures;
    TheoraStream m_stream;
    ISceneSound* m_pSound = nullptr; // the engine's
    StringA m_sPath;
    std::map<float, Frame> m_frames;
    float m_fShownKey = -1.0f;
    bool m_bShown = false;
    double m_dNewestKey = 0.0;
    double m_dClock = 0.0;
    double m_dOwnClock = -1.0; // before the first update
    double m_dFrameDuration = 0.0;
};
