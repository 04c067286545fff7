#pragma once
#include <cstdint>

// How the sound thread reads the sound tracks of running videos. The video
// table (a higher library) implements it and registers it at start-up;
// until then no video has a sound track.
class IVideoSoundTracks {
public:
    virtual ~IVideoSoundTracks() = default;
    // Under the table's lock: whether the video exists and has sound, and
    // its channels and rate.
    virtual bool GetTrackFormat(int32_t nVideoId, uint16_t& nChannels, uint32_t& nRate) = 0;
    // Fills `count` bytes of 16-bit PCM; positive when the buffer was
    // filled, 0 or -1 when the video is gone, has no sound or ended.
    virtual int ReadAudio(int32_t nVideoId, uint8_t* pBuffer, uint32_t count) = 0;
};

void SetVideoSoundTracks(IVideoSoundTracks* pTracks);
IVideoSoundTracks* GetVideoSoundTracks();
