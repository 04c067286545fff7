/*
 * Feeds one video's pictures to the renderer in step with a clock. Open prepares the stream and
 * the textures; after that, Update asks SelectFrame for the picture due and converts it into a
 * texture. SelectFrame decodes on demand into m_frames, a map ordered by end time, and drops what
 * the clock has passed. The clock is the sound's play position, or a clock of the clip's own when
 * it has no sound.
 */
#include "soundscene/VideoClip.h"

#include "sound/ISceneSound.h"
#include "sound/SoundEngine.h"

#include <cmath>
#include <cstring>

namespace {

// A copy of a decoded picture that outlives the decoder's next one.
VideoClip::Frame CopyFrame(const video::YuvPicture& picture)
{
    VideoClip::Frame frame;
    frame.picture = picture;
    const size_t ySize = size_t(picture.yStride) * size_t(picture.yHeight);
    const size_t uvSize = size_t(picture.uvStride) * size_t(picture.uvHeight);
    frame.planes.resize(ySize + 2 * uvSize);
    // With a plane missing nothing is copied, and the buffer keeps the zeros that resize gave it.
    if (picture.y && picture.u && picture.v) {
        std::memcpy(frame.planes.data(), picture.y, ySize);
        std::memcpy(frame.planes.data() + ySize, picture.u, uvSize);
        std::memcpy(frame.planes.data() + ySize + uvSize, picture.v, uvSize);
    }
    // These point into the vector's heap block, which stays put when the Frame is moved into the
    // map. Copying a Frame would leave the copy pointing at the first one's planes.
    frame.picture.y = frame.planes.data();
    frame.picture.u = frame.planes.data() + ySize;
    frame.picture.v = frame.planes.data() + ySize + uvSize;
    return frame;
}

} // namespace

VideoClip::~VideoClip()
{
    if (m_pSound) {
        if (SoundEngine* pEngine = SoundEngine::Instance()) {
            if (pEngine->GetVideoSound() == m_pSound)
                pEngine->ReleaseVideoSound();
        }
        m_pSound = nullptr;
    }
    m_stream.Close();
}

bool VideoClip::Open(const StringA& sHostPath)
{
    m_sPath = sHostPath;
    if (!m_stream.Open(sHostPath.c_str()))
        return false;
    m_dFrameDuration = m_stream.FrameDuration();
    if (m_stream.HasTheora())
        m_textures.Create(m_stream.Width(), m_stream.Height());
    return true;
}

double VideoClip::SoundClock() const
{
    return m_pSound ? m_pSound->GetPlayPosition() : -1.0;
}

double VideoClip::PictureClock(float fRealStep)
{
    if (m_pSound)
        return SoundClock();
    const double dStep = std::isfinite(fRealStep) && fRealStep > 0.0f ? double(fRealStep) : 0.0;
    // The first call only starts the clock at 0 and ignores its step.
    m_dOwnClock = m_dOwnClock < 0.0 ? 0.0 : m_dOwnClock + dStep;
    return m_dOwnClock;
}

int VideoClip::SelectFrame(const Frame*& pFrame, double dSoundClock)
{
    pFrame = nullptr;
    if (!m_stream.HasVorbis())
        return -1;
    m_dClock = dSoundClock;
    if (m_dClock < 0.0)
        return 0; // the sound has not started: nothing to show yet
    // Finds the first picture ending after the clock: with 0.04 s pictures and a clock of 0.10,
    // keys 0.04 and 0.08 have passed and 0.12 is chosen.
    auto current = m_frames.upper_bound(static_cast<float>(m_dClock));
    while (current == m_frames.end()) {
        video::YuvPicture picture;
        const int64_t frame = m_stream.DecodeFrame(picture);
        if (frame <= 0)
            return static_cast<int>(frame);
        // A picture is due one frame duration before its key.
        const double key = double(frame) * m_dFrameDuration;
        m_dNewestKey = key;
        m_frames[static_cast<float>(key)] = CopyFrame(picture);
        current = m_frames.upper_bound(static_cast<float>(m_dClock));
    }
    m_frames.erase(m_frames.begin(), current);
    // Keys are 32-bit: the test runs in their precision.
    if (current->first - static_cast<float>(m_dClock) > static_cast<float>(m_dFrameDuration))
        return 0;
    pFrame = &current->second;
    return 1;
}

bool VideoClip::Update(RefPtr<API3DBaseTexture>& texture, double dSoundClock)
{
    const Frame* pFrame = nullptr;
    const int result = SelectFrame(pFrame, dSoundClock);
    if (result > 0 && pFrame) {
        // SelectFrame erased everything before the chosen picture, so it is now the first entry.
        const float key = m_frames.begin()->first;
        // Each picture is converted once; while it stays due, `texture` is left as the caller
        // passed it.
        if (!m_bShown || key != m_fShownKey) {
            m_bShown = true;
            m_fShownKey = key;
            texture = m_textures.Convert(pFrame->picture);
        }
    }
    return result >= 0;
}
