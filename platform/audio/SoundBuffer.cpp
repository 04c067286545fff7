/*
 * Plays one PCM buffer through an OpenAL source, keeping the caller's bytes in m_data and copying
 * them to the mixer. A static buffer is uploaded whole; a ring buffer is split into two halves
 * that are queued in turn and moved along by Service. Writers call Lock, fill the bytes, then call
 * Unlock, which hands them on. The setters store a value and push it with ApplySpatial or
 * ApplyGain; the 3D ones can leave the push to the device's deferred calls. A buffer calls its
 * device on destruction, so the device must outlive it.
 */
#include "platform/audio/SoundDevice.h"
#include "platform/audio/SourceProperties.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <AL/efx.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace audio {
namespace {

// alGetError also clears the error, so this covers all OpenAL calls since the last read, and a
// second call in a row would miss what the first one saw.
bool BufferAlClean() { return alGetError() == AL_NO_ERROR; }

bool FiniteVec3(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

ALint AlFormatOf(const WaveFormat& f)
{
    if (f.wBitsPerSample == 8)
        return f.nChannels == 1 ? AL_FORMAT_MONO8 : AL_FORMAT_STEREO8;
    return f.nChannels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16;
}

float ClampGain(float g) { return std::clamp(g, 0.0f, 1.0f); }

} // namespace

SoundBuffer::SoundBuffer(SoundDevice& device, const WaveFormat& format, uint32_t bytes, bool b3D)
    : m_device(device), m_format(format), m_b3D(b3D), m_alFormat(AlFormatOf(format)), m_data(bytes, 0)
{
    m_mode = b3D ? Mode3D::Normal : Mode3D::Disabled;
    // Drops an error left by earlier calls, so that the check after alGenSources judges this
    // source alone.
    alGetError();
    alGenSources(1, &m_source);
    if (!BufferAlClean()) {
        m_source = 0;
        return;
    }
    // A ring needs one OpenAL buffer per half, a static buffer just one. Refit keeps the kind
    // fixed because this number does not change later.
    alGenBuffers(IsRing() ? 2 : 1, m_alBuffers.data());
    alGenFilters(1, &m_directFilter);
    // One filter per effect slot, not per send: ApplyFilters indexes them by slot.
    alGenFilters(4, m_sendFilters.data());
    if (!BufferAlClean()) {
        alDeleteSources(1, &m_source);
        m_source = 0;
        return;
    }
    alFilteri(m_directFilter, AL_FILTER_TYPE, AL_FILTER_LOWPASS);
    for (unsigned f : m_sendFilters)
        alFilteri(f, AL_FILTER_TYPE, AL_FILTER_LOWPASS);
    if (!IsRing())
        Upload(m_alBuffers[0], 0, bytes);
    // Must exist before the Apply calls below, since ApplyRolloff and ApplyFilters read their
    // values from it. A buffer without 3D leaves it null, and both methods test for that.
    if (b3D)
        m_pProperties = std::make_unique<SourceProperties>(*this);
    m_device.Register(this);
    ApplySpatial();
    ApplyGain();
    ApplyFilters();
    alGetError();
}

SoundBuffer::~SoundBuffer()
{
    if (!m_source)
        return;
    // Comes first so that the listener's loop over buffers and the deferred calls, which hold a
    // raw pointer to this object, can no longer reach it.
    m_device.Unregister(this);
    alSourceStop(m_source);
    alSourcei(m_source, AL_BUFFER, 0);
    alDeleteSources(1, &m_source);
    alDeleteBuffers(IsRing() ? 2 : 1, m_alBuffers.data());
    alDeleteFilters(1, &m_directFilter);
    alDeleteFilters(4, m_sendFilters.data());
    alGetError();
}

// Reuses the buffer for another sound without new OpenAL objects. The size must fit the existing
// capacity, so m_data does not reallocate, and a ring must stay a ring. Nothing is uploaded here:
// a static buffer's new bytes reach the mixer with the next Unlock, a ring's when Play queues its
// halves.
bool SoundBuffer::Refit(const WaveFormat& format, uint32_t bytes)
{
    if (bytes > m_data.capacity() || format.nBlockAlign == 0 || bytes < format.nBlockAlign ||
        (bytes == kRingBytes) != IsRing())
        return false;
    Stop();
    m_format = format;
    m_alFormat = AlFormatOf(format);
    m_data.resize(bytes);
    return true;
}

PropertySet* SoundBuffer::Properties() { return m_pProperties.get(); }

void SoundBuffer::Upload(unsigned alBuffer, uint32_t offset, uint32_t count)
{
    // Whole sample frames only.
    const uint32_t usable = count - count % m_format.nBlockAlign;
    alBufferData(alBuffer, m_alFormat, m_data.data() + offset, static_cast<ALsizei>(usable),
                 static_cast<ALsizei>(m_format.nSamplesPerSec));
}

// Returns a pointer straight into m_data, not a copy. The range may not wrap around the end, so a
// ring write that crosses it takes two locks. Comparing count with the remaining size avoids the
// overflow that offset + count could have.
uint8_t* SoundBuffer::Lock(uint32_t offset, uint32_t count)
{
    if (count == 0 || offset >= m_data.size() || count > m_data.size() - offset)
        return nullptr;
    return m_data.data() + offset;
}

bool SoundBuffer::Unlock(const uint8_t* pointer, uint32_t count)
{
    if (!pointer || pointer < m_data.data() || pointer + count > m_data.data() + m_data.size())
        return false;
    const uint32_t offset = static_cast<uint32_t>(pointer - m_data.data());
    if (IsRing()) {
        // Halves that played and wait for data go back into the queue in order.
        Service();
        // The next half in play order follows those queued: with head 1 and one half queued it is
        // (1 + 1) % 2 = 0. Only a half that Service marked as waiting and that this write overlaps
        // is queued. Bytes written to a half still in the queue are heard when that half is queued
        // again, because OpenAL holds its own copy.
        for (unsigned pass = 0; pass < 2 && m_bPlaying; ++pass) {
            const unsigned next = (m_nQueueHead + m_nQueuedCount) % 2;
            const bool touched = offset < (next + 1) * kHalfBytes && offset + count > next * kHalfBytes;
            if (m_nQueuedCount < 2 && m_bHalfWaiting[next] && touched)
                QueueHalf(next);
        }
        return true;
    }
    // A static buffer is uploaded again whole; a playing one carries on.
    ALint state = AL_STOPPED, at = 0;
    alGetSourcei(m_source, AL_SOURCE_STATE, &state);
    // Read before the stop, which resets the offset to 0. The detach is needed because OpenAL
    // refuses new data for a buffer that a source still uses.
    alGetSourcei(m_source, AL_BYTE_OFFSET, &at);
    alSourceStop(m_source);
    alSourcei(m_source, AL_BUFFER, 0);
    Upload(m_alBuffers[0], 0, Bytes());
    alSourcei(m_source, AL_BUFFER, static_cast<ALint>(m_alBuffers[0]));
    if (state == AL_PLAYING) {
        alSourcei(m_source, AL_BYTE_OFFSET, at);
        alSourcePlay(m_source);
    }
    return BufferAlClean();
}

// The half must not be in the queue when this is called, or OpenAL would reject the upload.
// Callers pass the half that follows those already queued, which keeps m_nQueueHead and
// m_nQueuedCount in step with the source's real queue.
void SoundBuffer::QueueHalf(unsigned half)
{
    Upload(m_alBuffers[half], half * kHalfBytes, kHalfBytes);
    alSourceQueueBuffers(m_source, 1, &m_alBuffers[half]);
    m_bHalfWaiting[half] = false;
    ++m_nQueuedCount;
}

// Brings the ring's bookkeeping up to date with the source. The queue advances only when this
// runs, so a playing ring depends on frequent calls; Unlock, IsPlaying and GetCurrentPosition each
// make one.
void SoundBuffer::Service()
{
    if (!IsRing() || !m_bPlaying)
        return;
    ALint processed = 0;
    alGetSourcei(m_source, AL_BUFFERS_PROCESSED, &processed);
    for (ALint i = 0; i < processed && m_nQueuedCount > 0; ++i) {
        ALuint done = 0;
        alSourceUnqueueBuffers(m_source, 1, &done);
        // Only a looping ring plays a half again, so in a one-shot the finished half is not marked
        // as waiting for data.
        m_bHalfWaiting[m_nQueueHead] = m_bLoop;
        m_nQueueHead = (m_nQueueHead + 1) % 2;
        --m_nQueuedCount;
    }
    ALint state = AL_STOPPED;
    alGetSourcei(m_source, AL_SOURCE_STATE, &state);
    if (!m_bLoop) {
        if (state != AL_PLAYING)
            m_bPlaying = false;
        return;
    }
    // The ring goes round with whatever it holds when nobody refilled it in
    // time: requeue a waiting half once the one playing is nearly done.
    ALint at = 0;
    alGetSourcei(m_source, AL_BYTE_OFFSET, &at);
    // With the finished halves unqueued, the offset counts from the start of the head half. The
    // test holds in that half's last quarter: if a half had 8000 bytes, from byte 6000 on. Until
    // then the writer still has time to refill the waiting half.
    const bool nearlyDone = m_nQueuedCount == 1 && static_cast<uint32_t>(at) + kHalfBytes / 4 >= kHalfBytes;
    if (m_nQueuedCount == 0 || nearlyDone) {
        while (m_nQueuedCount < 2) {
            const unsigned next = (m_nQueueHead + m_nQueuedCount) % 2;
            if (m_nQueuedCount == 0)
                m_nQueueHead = next;
            QueueHalf(next);
        }
    }
    // A source stops by itself when its queue runs dry, so a late call has to start it again after
    // requeuing.
    if (state != AL_PLAYING)
        alSourcePlay(m_source);
    alGetError();
}

// On a ring that is already playing, this rebuilds the queue at the live position, so a call that
// just changes the loop flag does not jump back. The result covers every OpenAL call made here, as
// the error state is cleared first.
bool SoundBuffer::Play(bool loop)
{
    alGetError();
    m_bLoop = loop;
    if (IsRing()) {
        uint32_t start = m_nStartOffset;
        if (m_bPlaying)
            GetCurrentPosition(start);
        alSourceStop(m_source);
        alSourcei(m_source, AL_BUFFER, 0);
        m_nQueueHead = start / kHalfBytes;
        m_nQueuedCount = 0;
        m_bHalfWaiting = {false, false};
        QueueHalf(m_nQueueHead);
        // A one-shot that starts in half 1 queues that half alone and so ends at the ring's end;
        // with half 0 queued after it, the sound would run on into the beginning.
        if (loop || m_nQueueHead == 0)
            QueueHalf((m_nQueueHead + 1) % 2);
        alSourcei(m_source, AL_BYTE_OFFSET, static_cast<ALint>(start % kHalfBytes - start % m_format.nBlockAlign));
    } else {
        ALint state = AL_STOPPED;
        alGetSourcei(m_source, AL_SOURCE_STATE, &state);
        alSourcei(m_source, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
        // A static buffer that is playing carries on from where it is; only its looping changes.
        if (state == AL_PLAYING) {
            m_bPlaying = true;
            return BufferAlClean();
        }
        alSourcei(m_source, AL_BUFFER, static_cast<ALint>(m_alBuffers[0]));
        alSourcei(m_source, AL_BYTE_OFFSET, static_cast<ALint>(m_nStartOffset - m_nStartOffset % m_format.nBlockAlign));
    }
    alSourcePlay(m_source);
    m_bPlaying = BufferAlClean();
    return m_bPlaying;
}

bool SoundBuffer::Stop()
{
    alSourceStop(m_source);
    if (IsRing()) {
        // Detaching the buffer empties the source's queue, which the reset counters below must
        // match.
        alSourcei(m_source, AL_BUFFER, 0);
        m_nQueuedCount = 0;
        m_bHalfWaiting = {false, false};
    } else {
        alSourceRewind(m_source);
    }
    m_bPlaying = false;
    m_nStartOffset = 0;
    return BufferAlClean();
}

bool SoundBuffer::IsPlaying()
{
    if (IsRing()) {
        Service();
        return m_bPlaying;
    }
    ALint state = AL_STOPPED;
    alGetSourcei(m_source, AL_SOURCE_STATE, &state);
    // A static buffer that ran to its end is noticed here; the start offset goes back to 0 so that
    // the next Play begins at the front.
    if (state != AL_PLAYING && m_bPlaying) {
        m_bPlaying = false;
        m_nStartOffset = 0;
    }
    return state == AL_PLAYING;
}

bool SoundBuffer::SetCurrentPosition(uint32_t byteOffset)
{
    if (byteOffset >= Bytes())
        return false;
    m_nStartOffset = byteOffset;
    if (!m_bPlaying)
        return true;
    if (IsRing()) {
        // With the flag cleared, Play starts from m_nStartOffset; otherwise it would ask for the
        // live position and undo the seek.
        m_bPlaying = false;
        return Play(m_bLoop);
    }
    alSourcei(m_source, AL_BYTE_OFFSET, static_cast<ALint>(byteOffset - byteOffset % m_format.nBlockAlign));
    return BufferAlClean();
}

bool SoundBuffer::GetCurrentPosition(uint32_t& byteOffset)
{
    if (!m_bPlaying) {
        byteOffset = m_nStartOffset;
        return true;
    }
    Service();
    ALint at = 0;
    alGetSourcei(m_source, AL_BYTE_OFFSET, &at);
    if (!BufferAlClean())
        return false;
    // The offset counts from the head half and can already lie in the half after it. With head 1
    // and an offset of one half plus 100, the sum is a full ring plus 100, which wraps to 100.
    if (IsRing())
        byteOffset = (m_nQueueHead * kHalfBytes + static_cast<uint32_t>(std::max(at, 0))) % kRingBytes;
    else
        byteOffset = static_cast<uint32_t>(std::max(at, 0)) % Bytes();
    return true;
}

void SoundBuffer::ApplyGain()
{
    // A 3D buffer is muted beyond its maximum distance (the mixer would
    // only stop attenuating there).
    bool beyond = false;
    if (m_b3D && m_mode != Mode3D::Disabled) {
        Vec3 from = m_position;
        // In the other active mode the position is already relative to the listener, so its own
        // length is the distance. Squares are compared to spare a square root.
        if (m_mode == Mode3D::Normal) {
            Vec3 listener;
            m_device.GetListener().GetPosition(listener);
            from = Vec3{m_position.x - listener.x, m_position.y - listener.y, m_position.z - listener.z};
        }
        beyond = from.x * from.x + from.y * from.y + from.z * from.z > m_fMaxDistance * m_fMaxDistance;
    }
    alSourcef(m_source, AL_GAIN, beyond ? 0.0f : MillibelsToGain(m_nVolume));
    const float rate = static_cast<float>(m_format.nSamplesPerSec);
    // Pitch is the ratio of the wanted rate to the format's: 11025 Hz on a 22050 Hz format gives
    // 0.5. A frequency of 0 stands for the format's own rate.
    alSourcef(m_source, AL_PITCH, m_nFrequency == 0 ? 1.0f : static_cast<float>(m_nFrequency) / rate);
}

bool SoundBuffer::SetVolume(int32_t millibels)
{
    if (millibels < -10000 || millibels > 0)
        return m_device.Fail(SoundDevice::kErrorInvalidValue);
    m_nVolume = millibels;
    ApplyGain();
    return BufferAlClean();
}

bool SoundBuffer::GetVolume(int32_t& millibels) const
{
    millibels = m_nVolume;
    return true;
}

bool SoundBuffer::SetFrequency(uint32_t hertz)
{
    if (hertz != 0 && (hertz < 100 || hertz > 200000))
        return m_device.Fail(SoundDevice::kErrorInvalidValue);
    m_nFrequency = hertz;
    ApplyGain();
    return BufferAlClean();
}

bool SoundBuffer::GetFrequency(uint32_t& hertz) const
{
    hertz = m_nFrequency == 0 ? m_format.nSamplesPerSec : m_nFrequency;
    return true;
}

// The setters change their member before they call this, so getters return the new value at once;
// only the push to OpenAL waits for the commit. The stored call captures the buffer itself, which
// is why Unregister drops it.
void SoundBuffer::Defer(bool deferred, std::function<void()> apply)
{
    if (deferred)
        m_device.AddDeferred(this, std::move(apply));
    else
        apply();
}

// Pushes the complete 3D state, so one call serves every 3D setter. The z axis is negated because
// OpenAL's coordinates are right-handed. With 3D disabled, the source sits at the listener, with
// no velocity and no rolloff, and plays unattenuated by distance.
void SoundBuffer::ApplySpatial()
{
    const bool disabled = m_mode == Mode3D::Disabled;
    alSourcei(m_source, AL_SOURCE_RELATIVE, m_mode == Mode3D::Normal ? AL_FALSE : AL_TRUE);
    if (disabled)
        alSource3f(m_source, AL_POSITION, 0, 0, 0);
    else
        alSource3f(m_source, AL_POSITION, m_position.x, m_position.y, -m_position.z);
    alSource3f(m_source, AL_VELOCITY, disabled ? 0 : m_velocity.x, disabled ? 0 : m_velocity.y,
               disabled ? 0 : -m_velocity.z);
    alSource3f(m_source, AL_DIRECTION, m_coneOrientation.x, m_coneOrientation.y, -m_coneOrientation.z);
    alSourcef(m_source, AL_CONE_INNER_ANGLE, static_cast<float>(m_nConeInside));
    alSourcef(m_source, AL_CONE_OUTER_ANGLE, static_cast<float>(m_nConeOutside));
    alSourcef(m_source, AL_CONE_OUTER_GAIN, MillibelsToGain(m_nConeOutsideVolume));
    alSourcef(m_source, AL_REFERENCE_DISTANCE, m_fMinDistance);
    alSourcef(m_source, AL_MAX_DISTANCE, m_fMaxDistance);
    ApplyRolloff();
    ApplyGain();
    alGetError();
}

void SoundBuffer::ApplyRolloff()
{
    float rolloff = m_device.ListenerRolloff();
    if (m_pProperties)
        rolloff += m_pProperties->Current().Float(19);
    if (m_mode == Mode3D::Disabled)
        rolloff = 0.0f;
    alSourcef(m_source, AL_ROLLOFF_FACTOR, std::clamp(rolloff, 0.0f, 100.0f));
}

// Turns the source properties, in millibels, into one low-pass filter for the direct path and one
// for each active send. Filter settings are copied when a filter is attached, so each one is
// attached again after its gains change.
void SoundBuffer::ApplyFilters()
{
    if (!m_pProperties) {
        alSourcei(m_source, AL_DIRECT_FILTER, AL_FILTER_NULL);
        return;
    }
    const SourceProperties::Values& v = m_pProperties->Current();
    const SourceProperties::Sends& s = m_pProperties->CurrentSends();
    const float obstruction = static_cast<float>(v.Int(9)), obstructionLf = v.Float(10);
    const float occlusion = static_cast<float>(v.Int(11)), occlusionLf = v.Float(12);
    const float occlusionRoom = v.Float(13), occlusionDirect = v.Float(14);
    const float exclusion = static_cast<float>(v.Int(15)), exclusionLf = v.Float(16);
    auto gain = [](float millibels) { return ClampGain(std::pow(10.0f, millibels / 2000.0f)); };

    const float directLf = static_cast<float>(v.Int(5)) + obstruction * obstructionLf +
        occlusion * occlusionLf * occlusionDirect;
    const float directHf = static_cast<float>(v.Int(6)) + obstruction + occlusion * occlusionDirect;
    alFilterf(m_directFilter, AL_LOWPASS_GAIN, gain(directLf));
    // The HF gain multiplies the overall gain, so only the difference goes in. With an obstruction
    // of -1000, an LF ratio of 0.5 and the rest 0, LF is -500 and HF is -1000: both gains become
    // 10^(-500/2000), about 0.56.
    alFilterf(m_directFilter, AL_LOWPASS_GAINHF, gain(directHf - directLf));
    alSourcei(m_source, AL_DIRECT_FILTER, static_cast<ALint>(m_directFilter));

    for (int send = 0; send < 2; ++send) {
        const Guid& id = s.active[size_t(send)];
        int index = -1;
        for (int k = 0; k < 4; ++k)
            if (kEffectSlotProperties[k] == id)
                index = k;
        if (id == kPrimarySlot)
            index = 0;
        if (index < 0) {
            // A Guid that matches no slot switches this send off; otherwise the send would keep
            // feeding the slot it was last tied to.
            alSource3i(m_source, AL_AUXILIARY_SEND_FILTER, AL_EFFECTSLOT_NULL, send, AL_FILTER_NULL);
            continue;
        }
        const auto& sendValues = s.send[size_t(index)];
        const float roomLf = static_cast<float>(v.Int(7)) + static_cast<float>(static_cast<int32_t>(sendValues[0])) +
            exclusion * exclusionLf + occlusion * occlusionLf * occlusionRoom;
        const float roomHf = static_cast<float>(v.Int(8)) + static_cast<float>(static_cast<int32_t>(sendValues[1])) +
            exclusion + occlusion * occlusionRoom;
        const unsigned filter = m_sendFilters[size_t(index)];
        alFilterf(filter, AL_LOWPASS_GAIN, gain(roomLf));
        alFilterf(filter, AL_LOWPASS_GAINHF, gain(roomHf - roomLf));
        alSource3i(m_source, AL_AUXILIARY_SEND_FILTER, static_cast<ALint>(m_device.AlSlot(index)), send,
                   static_cast<ALint>(filter));
    }
    const uint32_t flags = static_cast<uint32_t>(v.Int(22));
    alSourcei(m_source, AL_DIRECT_FILTER_GAINHF_AUTO, (flags & 1u) ? AL_TRUE : AL_FALSE);
    alSourcei(m_source, AL_AUXILIARY_SEND_FILTER_GAIN_AUTO, (flags & 2u) ? AL_TRUE : AL_FALSE);
    alSourcei(m_source, AL_AUXILIARY_SEND_FILTER_GAINHF_AUTO, (flags & 4u) ? AL_TRUE : AL_FALSE);
    alSourcef(m_source, AL_ROOM_ROLLOFF_FACTOR, std::clamp(v.Float(20), 0.0f, 10.0f));
    alSourcef(m_source, AL_AIR_ABSORPTION_FACTOR, std::clamp(v.Float(21), 0.0f, 10.0f));
    alSourcef(m_source, AL_CONE_OUTER_GAINHF, gain(static_cast<float>(v.Int(17))));
    ApplyRolloff();
    alGetError();
}

// --- 3D setters -------------------------------------------------------------------

bool SoundBuffer::SetMode(Mode3D mode, bool deferred)
{
    if (!m_b3D || static_cast<uint32_t>(mode) > 2)
        return m_device.Fail(SoundDevice::kErrorInvalidOperation);
    m_mode = mode;
    Defer(deferred, [this] { ApplySpatial(); });
    return true;
}

bool SoundBuffer::GetMode(Mode3D& mode) const
{
    mode = m_mode;
    return m_b3D;
}

// Shared by the three vector setters. A vector with an infinite or NaN component is refused before
// the member changes, so the old value stays in force.
bool SoundBuffer::SetVector(Vec3& member, Vec3 v, bool deferred)
{
    if (!m_b3D || !FiniteVec3(v))
        return m_device.Fail(SoundDevice::kErrorInvalidValue);
    member = v;
    Defer(deferred, [this] { ApplySpatial(); });
    return true;
}

bool SoundBuffer::SetPosition(Vec3 v, bool deferred) { return SetVector(m_position, v, deferred); }
bool SoundBuffer::SetVelocity(Vec3 v, bool deferred) { return SetVector(m_velocity, v, deferred); }
bool SoundBuffer::SetConeOrientation(Vec3 v, bool deferred) { return SetVector(m_coneOrientation, v, deferred); }

bool SoundBuffer::GetPosition(Vec3& v) const
{
    v = m_position;
    return m_b3D;
}

bool SoundBuffer::GetVelocity(Vec3& v) const
{
    v = m_velocity;
    return m_b3D;
}

bool SoundBuffer::GetConeOrientation(Vec3& v) const
{
    v = m_coneOrientation;
    return m_b3D;
}

bool SoundBuffer::SetConeAngles(uint32_t inside, uint32_t outside, bool deferred)
{
    // Angles are full cone widths in degrees, and the inner cone must fit in the outer one; equal
    // angles are allowed.
    if (!m_b3D || inside > 360 || outside > 360 || inside > outside)
        return m_device.Fail(SoundDevice::kErrorInvalidValue);
    m_nConeInside = inside;
    m_nConeOutside = outside;
    Defer(deferred, [this] { ApplySpatial(); });
    return true;
}

bool SoundBuffer::GetConeAngles(uint32_t& inside, uint32_t& outside) const
{
    inside = m_nConeInside;
    outside = m_nConeOutside;
    return m_b3D;
}

bool SoundBuffer::SetConeOutsideVolume(int32_t millibels, bool deferred)
{
    if (!m_b3D || millibels < -10000 || millibels > 0)
        return m_device.Fail(SoundDevice::kErrorInvalidValue);
    m_nConeOutsideVolume = millibels;
    Defer(deferred, [this] { ApplySpatial(); });
    return true;
}

bool SoundBuffer::GetConeOutsideVolume(int32_t& millibels) const
{
    millibels = m_nConeOutsideVolume;
    return m_b3D;
}

bool SoundBuffer::SetMinDistance(float d, bool deferred)
{
    // The comparison is written as !(d > 0) so that NaN, for which every ordered comparison is
    // false, is refused along with zero and negative distances.
    if (!m_b3D || !(d > 0.0f) || !std::isfinite(d))
        return m_device.Fail(SoundDevice::kErrorInvalidValue);
    m_fMinDistance = d;
    Defer(deferred, [this] { ApplySpatial(); });
    return true;
}

bool SoundBuffer::GetMinDistance(float& d) const
{
    d = m_fMinDistance;
    return m_b3D;
}

bool SoundBuffer::SetMaxDistance(float d, bool deferred)
{
    if (!m_b3D || !(d > 0.0f) || !std::isfinite(d))
        return m_device.Fail(SoundDevice::kErrorInvalidValue);
    m_fMaxDistance = d;
    Defer(deferred, [this] { ApplySpatial(); });
    return true;
}

bool SoundBuffer::GetMaxDistance(float& d) const
{
    d = m_fMaxDistance;
    return m_b3D;
}

} // namespace audio
