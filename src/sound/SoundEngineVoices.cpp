// The voice commands: how the main thread builds them and how the sound
// thread applies them.
#include "sound/SoundEngine.h"

#include "core/SpinLockGuard.h"
#include "sound/CSoundSource.h"
#include "sound/EAX40_DS3DContext.h"
#include "sound/EAX40_DS3DFactory.h"
#include "sound/EAX40_DS3DSource.h"
#include "sound/ISceneSound.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Queues voice commands on the main thread and applies them to device sources on the sound thread.
// StartVoice, UpdateVoice and StopVoice build a message that goes either to the default table or,
// through Broadcast, as a copy to each listener slot; the Apply methods find the addressed table
// again and drop commands whose slot or voice has gone. A handle ties the copies of one sound
// together. Sources and table entries of ended voices are reused, and the tables are guarded by
// the voice lock, the message queue by the queue lock. A sound must pass through ForgetOwner
// before it is destroyed, since messages and voices hold plain pointers to it.
float3 SubVec(const float3& a, const float3& b) { return float3{a.x - b.x, a.y - b.y, a.z - b.z}; }
float3 NegVec(const float3& a) { return float3{-a.x, -a.y, -a.z}; }
float DotVec(const float3& a, const float3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
float3 CrossVec(const float3& a, const float3& b)
{
    return float3{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
// The floor under the length turns a zero vector into zero instead of dividing by zero.
float3 UnitOrZero(const float3& v)
{
    const float length = std::max(std::sqrt(DotVec(v, v)), 1e-20f);
    return float3{v.x / length, v.y / length, v.z / length};
}

} // namespace

// Music leaves out the pause factor, so it plays on at its level while the others are turned down.
// Voice at full settings comes to 0.7. Flags that name neither category use the effects volume,
// and music wins if both are set.
float SoundEngine::VolumeFactor(uint32_t dwOwnerFlags) const
{
    if (dwOwnerFlags & ISceneSound::kMusicCategory)
        return m_fMusicVolume.load() * m_fMasterVolume.load();
    if (dwOwnerFlags & ISceneSound::kVoiceCategory)
        return m_fVoiceVolume.load() * m_fMasterVolume.load() * m_fPauseFactor.load() * 0.7f;
    return m_fEffectsVolume.load() * m_fMasterVolume.load() * m_fPauseFactor.load();
}

// An update carries its category in the mask rather than in owner flags; without a music or voice
// bit it counts as an effect.
float SoundEngine::VolumeFactorOfMask(int32_t nMask) const
{
    if (nMask & SoundPlayParams::MusicCategory)
        return VolumeFactor(ISceneSound::kMusicCategory);
    if (nMask & SoundPlayParams::VoiceCategory)
        return VolumeFactor(ISceneSound::kVoiceCategory);
    return VolumeFactor(0);
}

// The pointer holds only while the slot exists, so callers keep the voice lock for as long as they
// use it.
LISTENER_SLOT* SoundEngine::FindSlot(int64_t sceneKey, int64_t slotKey)
{
    auto scene = m_listeners.find(sceneKey);
    if (scene == m_listeners.end())
        return nullptr;
    auto slot = scene->second.slots.find(slotKey);
    return slot == scene->second.slots.end() ? nullptr : &slot->second;
}

const LISTENER_SLOT* SoundEngine::FindSlot(int64_t sceneKey, int64_t slotKey) const
{
    // The cast is sound because the other overload only searches and changes nothing.
    return const_cast<SoundEngine*>(this)->FindSlot(sceneKey, slotKey);
}

LISTENER_SLOT* SoundEngine::CurrentSlot()
{
    auto scene = m_listeners.find(m_currentScene);
    if (scene == m_listeners.end())
        return nullptr;
    return FindSlot(m_currentScene, scene->second.currentSlot);
}

// Null means the slot was removed after the message was queued; the callers then drop the command.
VoiceTable* SoundEngine::AddressedTable(const MESSAGE& message)
{
    if (message.AddressesDefault())
        return &m_voices;
    LISTENER_SLOT* slot = FindSlot(message.listener, message.slot);
    return slot ? &slot->voices : nullptr;
}

// Carries a point from the current listener's frame to that of the addressed slot: first shifted
// by the distance between them, then turned by the angle between their fronts. Without either slot
// the point comes back unchanged.
float3 SoundEngine::ReExpress(int64_t sceneKey, int64_t slotKey, const float3& vcPoint) const
{
    const LISTENER_SLOT* addressed = FindSlot(sceneKey, slotKey);
    auto current = m_listeners.find(m_currentScene);
    if (!addressed || current == m_listeners.end())
        return vcPoint;
    const LISTENER_SLOT* currentSlot = FindSlot(m_currentScene, current->second.currentSlot);
    if (!currentSlot)
        return vcPoint;
    // With the addressed slot at (10,0,0), the current one at the origin and equal fronts, the
    // point (12,0,5) becomes (2,0,5).
    const float3 offset = SubVec(addressed->params.vcPosition, currentSlot->params.vcPosition);
    const LISTENER_SLOT* sameKey = FindSlot(m_currentScene, slotKey);
    const float3 frontSlot = UnitOrZero(sameKey ? sameKey->params.vcFront : addressed->params.vcFront);
    const float3 frontCurrent = UnitOrZero(currentSlot->params.vcFront);
    // Rounding can push the dot product of unit vectors past +-1.
    const float theta = std::acos(std::clamp(DotVec(frontSlot, frontCurrent), -1.0f, 1.0f));
    // Equal fronts give a zero axis, and with an angle of 0 the matrix below is then the identity.
    const float3 axis = UnitOrZero(CrossVec(frontSlot, frontCurrent));
    const float c = std::cos(theta), s = std::sin(theta), t = 1.0f - c;
    const float x = axis.x, y = axis.y, z = axis.z;
    const float3 p = SubVec(vcPoint, offset);
    // Rotation about the axis that takes frontSlot onto frontCurrent. For fronts (1,0,0) and
    // (0,0,1) the axis is (0,-1,0), and the shifted point (1,0,0) becomes (0,0,1).
    return float3{(x * x * t + c) * p.x + (x * y * t - z * s) * p.y + (x * z * t + y * s) * p.z,
                  (x * y * t + z * s) * p.x + (y * y * t + c) * p.y + (y * z * t - x * s) * p.z,
                  (x * z * t - y * s) * p.x + (y * z * t + x * s) * p.y + (z * z * t + c) * p.z};
}

// --- applied on the sound thread (queue and voice locks held) ----------------------

void SoundEngine::ApplyStart(MESSAGE_3DSOUND& message)
{
    // An early return here or below leaves message.owner set; only a voice that really starts
    // takes the owner over.
    if (!m_pFactory)
        return;
    VoiceTable* table = nullptr;
    SoundPlayParams params = message.params;
    if (message.AddressesDefault()) {
        table = &m_voices;
    } else {
        if (m_listeners.empty())
            return;
        LISTENER_SLOT* slot = FindSlot(message.listener, message.slot);
        if (!slot)
            return;
        auto scene = m_listeners.find(m_currentScene);
        const bool bCurrent = scene != m_listeners.end() && message.listener == m_currentScene &&
            message.slot == scene->second.currentSlot;
        if (!bCurrent) {
            LISTENER_SLOT* current = CurrentSlot();
            // Another slot can start the voice only while the current slot plays the same handle,
            // because its position is derived from that source.
            if (slot->voices.count(message.handle) || !current)
                return;
            auto voice = current->voices.find(message.handle);
            if (voice == current->voices.end())
                return;
            float3 point{};
            voice->second.pSource->GetPosition(point);
            params.vcPosition = ReExpress(message.listener, message.slot, point);
            // The sound is given the slot's own motion reversed, as a still source appears to a
            // moving listener.
            params.vcVelocity = NegVec(slot->params.vcVelocity);
        }
        table = &slot->voices;
    }
    // A second start under one handle would leave one of the two sources in no table, with nothing
    // to end it.
    if (table->count(message.handle))
        return;

    CSoundSource* pSample = GetSample(message.name);
    const WAVEFORMATEX format = pSample->GetFormat();
    const uint32_t size = pSample->GetSize();
    // A negative start counts as 0. Half a second at 22050 Hz is 11025 frames, which in 16-bit
    // stereo makes byte 44100.
    const uint64_t frames = static_cast<uint64_t>(std::max(0.0, std::trunc(double(format.nSamplesPerSec) * message.start)));
    const uint64_t startByte = frames * format.wBitsPerSample / 8 * format.nChannels;
    const bool bStreaming = (params.nMask & SoundPlayParams::Streaming) != 0;
    const bool bLooped = message.looped;
    // A one-shot already past its end has nothing to play, and the subtraction below would wrap
    // around.
    if (!bStreaming && !bLooped && startByte >= size)
        return;
    if (!bStreaming && bLooped && size == 0)
        return; // nothing to loop over
    // A one-shot needs room only for its remainder: 100000 bytes started at byte 44100 want 55900.
    // A loop needs the whole sample, and a stream needs just its ring.
    const uint32_t bytes = bStreaming ? kRingBytes : bLooped ? size : static_cast<uint32_t>(size - startByte);
    const bool b3D = !(params.nMask & SoundPlayParams::Flat);
    EAX40_DS3DSource* pSource = TakeSource(format, bytes, b3D);
    if (!pSource)
        return;
    if (b3D) {
        // The voice's rolloff and its feed into the reverb slot.
        QuerySourceSupport(*pSource, EAXSOURCE_ROLLOFFFACTOR);
        QuerySourceSupport(*pSource, EAXSOURCE_ACTIVEFXSLOTID);
    }

    VOICE voice;
    voice.pSource = pSource;
    voice.nRate = static_cast<int32_t>(format.nSamplesPerSec);
    voice.pSample = pSample;
    voice.pOwner = message.owner;
    voice.bOwnerGone = message.ownerGone;
    uint32_t cursor = 0;
    if (uint8_t* pData = pSource->Lock(0, bytes)) {
        // A reused buffer still holds an earlier sound, so whatever the reads leave unfilled must
        // be zero.
        std::memset(pData, 0, bytes);
        if (bStreaming) {
            // The ring holds two chunks, even ones in the first half and odd ones in the second. A
            // start at 3.5 chunks puts the cursor at 1.5, chunk 3 in the second half and chunk 4
            // in the first.
            voice.dwChunk = static_cast<uint32_t>(startByte / kChunkBytes);
            cursor = static_cast<uint32_t>(startByte % kRingBytes);
            const bool bFirst = cursor < kChunkBytes;
            voice.dwFlags = VOICE::Streaming | (bFirst ? VOICE::CursorInFirstHalf : 0u) | (bLooped ? VOICE::Looped : 0u);
            uint8_t* pHere = pData + (bFirst ? 0 : kChunkBytes);
            uint8_t* pOther = pData + (bFirst ? kChunkBytes : 0);
            pSample->Read(pHere, voice.dwChunk * kChunkBytes, kChunkBytes, bLooped);
            pSample->Read(pOther, (voice.dwChunk + 1) * kChunkBytes, kChunkBytes, bLooped);
            // Now the next chunk to load, 5 in that example. GetVoicePosition relies on the half
            // under the cursor holding this number less 2.
            voice.dwChunk += 2;
        } else if (bLooped) {
            pSample->Read(pData, 0, size, false);
            // The start wraps: 2.25 lengths into a loop begins a quarter of the way through.
            cursor = static_cast<uint32_t>(startByte % size);
            voice.dwFlags = VOICE::Looped;
        } else {
            pSample->Read(pData, static_cast<uint32_t>(startByte), bytes, false);
        }
        pSource->Unlock(pData, bytes);
    }
    // Stays 0 for a one-shot, whose buffer already begins at the start byte.
    pSource->SetPlayCursor(cursor);

    // A source of an ended voice may come back with its last voice's mode and rate.
    pSource->Enable3D(b3D);
    if (b3D)
        pSource->SetHeadRelative((params.nMask & SoundPlayParams::HeadRelative) != 0);
    pSource->SetPosition(params.vcPosition);
    pSource->SetVelocity(params.vcVelocity.x, params.vcVelocity.y, params.vcVelocity.z);
    pSource->SetFrequency(params.fPitch != 1.0f
                              ? static_cast<uint32_t>(std::trunc(double(format.nSamplesPerSec) * params.fPitch))
                              : 0u);
    // When the owner went before the start was applied, its category comes from the flags
    // DropOwnerCommands saved.
    const uint32_t ownerFlags = message.owner ? message.owner->GetSoundFlags() : message.ownerFlags;
    pSource->SetVolume(VolumeToMillibels(params.lVolume, VolumeFactor(ownerFlags)));
    pSource->SetMinDistance(params.fMinDistance);
    // A maximum of 0.1 or less counts as not given: a minimum of 10 then yields 1510.
    pSource->SetMaxDistance(params.fMaxDistance <= 0.1f ? params.fMinDistance + 1500.0f : params.fMaxDistance);
    pSource->SetRolloff(params.fRolloff);
    pSource->SetActiveFXSlot(0);
    // A streamed buffer runs round even for a one-shot, since its ring holds only part of the
    // sound.
    pSource->Play(bLooped || bStreaming);
    AddVoice(*table, message.handle, voice);
    message.owner = nullptr; // the voice settles it when it ends
}

EAX40_DS3DSource* SoundEngine::TakeSource(const WAVEFORMATEX& format, uint32_t dwBytes, bool b3D)
{
    // The tightest idle buffer that holds the sound: one-shots started part
    // way through want fewer bytes than the sample has.
    auto best = m_idleSources.end();
    uint32_t bestRoom = 0;
    for (auto it = m_idleSources.begin(); it != m_idleSources.end(); ++it) {
        const uint32_t room = (*it)->RoomFor(dwBytes, b3D);
        // A room of 0 means the buffer does not fit, and a bestRoom of 0 that none has been found
        // yet. For 40000 bytes, rooms of 64000 and 48000 pick the second.
        if (room != 0 && (bestRoom == 0 || room < bestRoom)) {
            best = it;
            bestRoom = room;
        }
    }
    // If the refit fails, the candidate stays in the idle list and a new source is made.
    if (best != m_idleSources.end() && (*best)->Refit(format, dwBytes)) {
        EAX40_DS3DSource* pSource = *best;
        m_idleSources.erase(best);
        return pSource;
    }
    return m_pFactory->CreateSource(format, nullptr, dwBytes, b3D);
}

void SoundEngine::WarmIdleSources()
{
    // Sources for a new peak of voices, flat and 3D, static and streamed.
    WarmIdleSourcesOf(kWarmBytes, true, kWarmStatic3D);
    WarmIdleSourcesOf(kWarmBytes, false, kWarmStaticFlat);
    WarmIdleSourcesOf(kRingBytes, true, kWarmRing3D);
    WarmIdleSourcesOf(kRingBytes, false, kWarmRingFlat);
    // And the voice tables' spare entries, which a peak takes too.
    VoiceTable nodes;
    // The keys only have to differ; AddVoice writes the real handle into a node when it takes one.
    for (int32_t i = 0; m_spareVoices.size() + nodes.size() < kSpareVoiceCap; ++i)
        nodes.emplace(i, VOICE{});
    while (!nodes.empty())
        m_spareVoices.push_back(nodes.extract(nodes.begin()));
}

void SoundEngine::WarmIdleSourcesOf(uint32_t dwBytes, bool b3D, size_t nWanted)
{
    size_t nHave = 0;
    for (const EAX40_DS3DSource* pSource : m_idleSources)
        if (pSource->RoomFor(dwBytes, b3D) != 0)
            ++nHave;
    // Any format will do: a kept buffer takes the next sound's.
    const WAVEFORMATEX format = audio::PcmFormat(1, 22050);
    // Stops at the wanted number or the cap of the whole idle list, whichever comes first, so the
    // earlier calls in WarmIdleSources are served first.
    for (; nHave < nWanted && m_idleSources.size() < kIdleSourceCap; ++nHave) {
        EAX40_DS3DSource* pSource = m_pFactory->CreateSource(format, nullptr, dwBytes, b3D);
        if (!pSource)
            return;
        m_idleSources.push_back(pSource);
    }
}

// Gives up the idle sources only; those of playing voices are not in this list.
void SoundEngine::ReleaseIdleSources()
{
    for (EAX40_DS3DSource* pSource : m_idleSources)
        pSource->Release();
    m_idleSources.clear();
}

// Moves a spare node into the table instead of allocating one. The handle must not be in the table
// yet, because inserting a node under an existing key leaves the old entry in place.
void SoundEngine::AddVoice(VoiceTable& table, int32_t handle, const VOICE& voice)
{
    if (m_spareVoices.empty()) {
        table[handle] = voice;
        return;
    }
    VoiceTable::node_type node = std::move(m_spareVoices.back());
    m_spareVoices.pop_back();
    node.key() = handle;
    node.mapped() = voice;
    table.insert(std::move(node));
}

VoiceTable::iterator SoundEngine::EraseVoice(VoiceTable& table, VoiceTable::iterator it)
{
    // Taken before the entry leaves the table, as the iterator cannot be used to step on
    // afterwards. The source must have been dealt with by now: only the entry is recycled.
    const auto next = std::next(it);
    if (m_spareVoices.size() < kSpareVoiceCap)
        m_spareVoices.push_back(table.extract(it));
    else
        table.erase(it);
    return next;
}

void SoundEngine::ApplyUpdate(MESSAGE_3DSOUND& message)
{
    VoiceTable* table = AddressedTable(message);
    if (!table)
        return;
    // An unknown handle is normal here, for instance when the voice has ended or was never started
    // in this slot.
    auto it = table->find(message.handle);
    if (it == table->end())
        return;
    VOICE& voice = it->second;
    EAX40_DS3DSource* pSource = voice.pSource;
    const SoundPlayParams& p = message.params;
    if (p.nMask & SoundPlayParams::Volume)
        pSource->SetVolume(VolumeToMillibels(p.lVolume, VolumeFactorOfMask(p.nMask)));
    if (p.nMask & SoundPlayParams::Rolloff)
        pSource->SetRolloff(p.fRolloff);
    if (p.nMask & SoundPlayParams::MinDistance)
        pSource->SetMinDistance(p.fMinDistance);
    // The fallback reads the minimum from the message, so the sender has to fill it in even
    // without its mask bit.
    if (p.nMask & SoundPlayParams::MaxDistance)
        pSource->SetMaxDistance(p.fMaxDistance <= 0.1f ? p.fMinDistance + 1500.0f : p.fMaxDistance);
    // Always reckoned from the sample's own rate, so updates do not pile up: pitch 2 on 22050 Hz
    // gives 44100 however often it is sent.
    if (p.nMask & SoundPlayParams::Pitch)
        pSource->SetFrequency(static_cast<uint32_t>(std::trunc(double(voice.nRate) * p.fPitch)));
    if (p.nMask & SoundPlayParams::Position)
        pSource->SetPosition(p.vcPosition);
    if (p.nMask & SoundPlayParams::Velocity)
        pSource->SetVelocity(p.vcVelocity.x, p.vcVelocity.y, p.vcVelocity.z);
    // Two bits are needed: one says the mode is to be set, the other what to set it to.
    if (p.nMask & SoundPlayParams::HeadRelativeValid)
        pSource->SetHeadRelative((p.nMask & SoundPlayParams::HeadRelative) != 0);
}

void SoundEngine::ApplyStop(MESSAGE_3DSOUND& message)
{
    VoiceTable* table = AddressedTable(message);
    if (!table)
        return;
    auto it = table->find(message.handle);
    if (it == table->end())
        return;
    // The source is dealt with before the entry goes, since the entry holds the pointer to it.
    DestroyVoice(it->second);
    EraseVoice(*table, it);
}

void SoundEngine::ApplyListenerMessage(MESSAGE_LISTENER& message)
{
    if (!m_bDeviceReady.load())
        return;
    if (message.AddressesDefault()) {
        ApplyListener(message.params);
        return;
    }
    LISTENER_SLOT* addressed = FindSlot(message.listener, message.slot);
    // Replaces the slot's parameters whole, mask included, unlike the merging of waiting default
    // commands.
    if (addressed)
        addressed->params = message.params;
    for (auto& [sceneKey, scene] : m_listeners) {
        for (auto& [slotKey, slot] : scene.slots) {
            if (sceneKey == m_currentScene && slotKey == scene.currentSlot) {
                ApplyListener(message.params);
                continue;
            }
            for (auto& [handle, voice] : slot.voices) {
                float3 point{};
                voice.pSource->GetPosition(point);
                auto* pUpdate = NewMessage<MESSAGE_3DSOUND>(MESSAGE::UpdateVoice);
                pUpdate->listener = sceneKey;
                pUpdate->slot = slotKey;
                pUpdate->handle = handle;
                pUpdate->params.nMask = SoundPlayParams::Position | SoundPlayParams::Velocity;
                pUpdate->params.vcPosition = ReExpress(sceneKey, slotKey, point);
                pUpdate->params.vcVelocity = NegVec(slot.params.vcVelocity);
                Post(pUpdate);
            }
        }
    }
}

// Passes the fields named in the mask to the device and keeps a copy of each in m_applied; fields
// not named stay as they were.
void SoundEngine::ApplyListener(const LISTENER_PARAMS& params)
{
    if (!m_pContext)
        return;
    if (params.nMask & LISTENER_PARAMS::Position) {
        m_pContext->SetPosition(params.vcPosition.x, params.vcPosition.y, params.vcPosition.z);
        m_applied.vcPosition = params.vcPosition;
    }
    if (params.nMask & LISTENER_PARAMS::RolloffFactor) {
        m_pContext->SetRolloffFactor(params.fRolloffFactor);
        m_applied.fRolloffFactor = params.fRolloffFactor;
    }
    if (params.nMask & LISTENER_PARAMS::Velocity) {
        m_pContext->SetVelocity(params.vcVelocity.x, params.vcVelocity.y, params.vcVelocity.z);
        m_applied.vcVelocity = params.vcVelocity;
    }
    if (params.nMask & LISTENER_PARAMS::Orientation) {
        // The up vector goes over with its y negated.
        m_pContext->SetOrientation(params.vcFront.x, params.vcFront.y, params.vcFront.z, params.vcUp.x, -params.vcUp.y,
                                   params.vcUp.z);
        m_applied.vcFront = params.vcFront;
        m_applied.vcUp = params.vcUp;
    }
    if (params.nMask & LISTENER_PARAMS::Environment) {
        m_applied.nEnvironment = params.nEnvironment;
        m_applied.lRoom = params.lRoom;
        m_applied.nSpare = params.nSpare;
        if (m_pEffectSlot) {
            // The sign is tested before the cast, since -1 as a size_t would be huge. An index
            // outside the presets, negative ones included, turns the effect slot down to -10000.
            if (params.nEnvironment >= 0 && size_t(params.nEnvironment) < m_presets.size()) {
                m_pEffectSlot->SetReverbAll(m_presets[size_t(params.nEnvironment)]);
                m_pEffectSlot->SetVolume(params.lRoom);
            } else {
                m_pEffectSlot->SetVolume(-10000);
            }
        }
    }
}

// --- built on the main thread -------------------------------------------------------

int32_t SoundEngine::StartVoice(const StringA& sName, float fStart, bool bLooped, const SoundPlayParams& params,
                                bool bPost, ISceneSound* pOwner)
{
    // A handle is given out even when no device is ready. The start is then not queued, and later
    // commands for that handle find no voice.
    const int32_t handle = ++m_nHandleCounter;
    if (!m_bDeviceReady.load())
        return handle;
    SpinLockGuard lock(m_queueLock);
    auto* pMessage = NewMessage<MESSAGE_3DSOUND>(MESSAGE::StartVoice);
    pMessage->handle = handle;
    pMessage->name = sName;
    pMessage->start = fStart;
    pMessage->looped = bLooped;
    pMessage->params = params;
    pMessage->owner = pOwner;
    // Posted as it stands, the message belongs to the default table; otherwise each listener slot
    // gets its own copy. Updates and stops must choose the same way as the start did.
    if (bPost)
        Post(pMessage);
    else
        Broadcast(pMessage);
    return handle;
}

void SoundEngine::UpdateVoice(int32_t nHandle, const SoundPlayParams& params, bool bPost)
{
    if (!m_bDeviceReady.load())
        return;
    SpinLockGuard lock(m_queueLock);
    auto* pMessage = NewMessage<MESSAGE_3DSOUND>(MESSAGE::UpdateVoice);
    pMessage->handle = nHandle;
    pMessage->params = params;
    if (bPost)
        Post(pMessage);
    else
        Broadcast(pMessage);
}

void SoundEngine::StopVoice(int32_t& nHandle, bool bPost)
{
    // Posted even while the device is not ready: a stop is never lost.
    if (nHandle == -1)
        return;
    SpinLockGuard lock(m_queueLock);
    auto* pMessage = NewMessage<MESSAGE_3DSOUND>(MESSAGE::StopVoice);
    pMessage->handle = nHandle;
    if (bPost)
        Post(pMessage);
    else
        Broadcast(pMessage);
    // Resets the caller's handle, so stopping twice does nothing the second time.
    nHandle = -1;
}

// Copies the message for each slot of each scene. With no slots nothing is queued. Slots added
// later get running sounds from RegisterListenerSlot.
void SoundEngine::Broadcast(MESSAGE_3DSOUND* pMessage)
{
    SpinLockGuard queue(m_queueLock);
    SpinLockGuard voices(m_voiceLock);
    for (const auto& [sceneKey, scene] : m_listeners) {
        for (const auto& [slotKey, slot] : scene.slots) {
            auto* pCopy = NewMessage<MESSAGE_3DSOUND>(pMessage->kind);
            pCopy->listener = sceneKey;
            pCopy->slot = slotKey;
            pCopy->owner = pMessage->owner;
            pCopy->handle = pMessage->handle;
            pCopy->name = pMessage->name;
            pCopy->start = pMessage->start;
            pCopy->looped = pMessage->looped;
            pCopy->params = pMessage->params;
            Post(pCopy);
        }
    }
    pMessage->owner = nullptr; // only the copies were queued
    Recycle(pMessage);
}

// Needs a live, non-null owner: its flags are read here, and null would match the messages that
// have no owner.
void SoundEngine::DropOwnerCommands(ISceneSound* pOwner)
{
    SpinLockGuard lock(m_queueLock);
    for (auto it = m_queue.begin(); it != m_queue.end();) {
        MESSAGE* pMessage = *it;
        if (pMessage->owner != pOwner) {
            ++it;
            continue;
        }
        // A one-shot told to start plays out as one already playing does
        // (ForgetOwner): a sound whose length runs out in game time before
        // this thread takes its start is still heard.
        auto* pStart = pMessage->kind == MESSAGE::StartVoice ? static_cast<MESSAGE_3DSOUND*>(pMessage) : nullptr;
        // A looped start is dropped with its owner, as nothing would be left to stop it.
        if (pStart && !pStart->looped) {
            pStart->ownerFlags = pOwner->GetSoundFlags();
            pStart->ownerGone = true;
            pStart->owner = nullptr;
            ++it;
            continue;
        }
        Recycle(pMessage);
        it = m_queue.erase(it);
    }
}

void SoundEngine::ForgetOwner(ISceneSound* pOwner)
{
    // Its commands first: a step draining them between the two would leave
    // a voice owned by the sound that goes.
    DropOwnerCommands(pOwner);
    {
        SpinLockGuard voices(m_voiceLock);
        // The voice plays on without its owner, and bOwnerGone sets it apart from one that never
        // had an owner.
        auto forget = [pOwner](VOICE& voice) {
            if (voice.pOwner == pOwner) {
                voice.pOwner = nullptr;
                voice.bOwnerGone = true;
            }
        };
        for (auto& [handle, voice] : m_voices)
            forget(voice);
        // Voices of removed slots wait here for the sound thread and still point to their owner.
        for (VOICE& voice : m_retiredVoices)
            forget(voice);
        for (auto& [sceneKey, scene] : m_listeners)
            for (auto& [slotKey, slot] : scene.slots)
                for (auto& [handle, voice] : slot.voices)
                    forget(voice);
    }
    SpinLockGuard free(m_freeLock);
    m_freeSounds.erase(std::remove(m_freeSounds.begin(), m_freeSounds.end(), pOwner), m_freeSounds.end());
}

// Returns the position in seconds, or -1.0 if there is no device, no such voice or nothing
// playing.
double SoundEngine::GetVoicePosition(int32_t nHandle, bool bDefaultTable)
{
    if (!m_bDeviceReady.load() || nHandle == -1)
        return -1.0;
    SpinLockGuard lock(m_voiceLock);
    VOICE* pVoice = nullptr;
    if (bDefaultTable) {
        auto it = m_voices.find(nHandle);
        pVoice = it == m_voices.end() ? nullptr : &it->second;
    } else {
        for (auto& [sceneKey, scene] : m_listeners) {
            for (auto& [slotKey, slot] : scene.slots) {
                auto it = slot.voices.find(nHandle);
                // Several slots may play the handle; the first one found answers for all.
                if (it != slot.voices.end() && !pVoice)
                    pVoice = &it->second;
            }
        }
    }
    if (!pVoice || !pVoice->pSource || !pVoice->pSource->IsPlaying())
        return -1.0;
    uint32_t cursor = 0;
    if (!pVoice->pSource->GetPlayCursor(cursor))
        return -1.0;
    uint64_t bytes = cursor;
    if (pVoice->dwFlags & VOICE::Streaming) {
        // The half under the cursor holds chunk (counter - 2) until the
        // thread sees it cross over; one more once it has crossed unseen.
        const bool bFirst = cursor < kChunkBytes;
        const bool bMoved = bFirst != ((pVoice->dwFlags & VOICE::CursorInFirstHalf) != 0);
        // With the counter at 5 and the cursor at 1.5 chunks, the voice is in chunk 3. Once the
        // cursor crosses to 0.25 unseen, it is in chunk 4, and the position goes on to 4.25
        // chunks.
        const uint64_t chunk = uint64_t(pVoice->dwChunk) - 2 + (bMoved ? 1 : 0);
        bytes = chunk * kChunkBytes + cursor % kChunkBytes;
    }
    const WAVEFORMATEX format = pVoice->pSample->GetFormat();
    // Counts two bytes per sample: 22050 Hz stereo makes 88200 bytes a second, so byte 44100 is
    // 0.5 seconds.
    const double perSecond = double(format.nSamplesPerSec) * format.nChannels * 2.0;
    return perSecond > 0 ? double(bytes) / perSecond : -1.0;
}

void SoundEngine::AddFreeSound(ISceneSound* pSound)
{
    if (!pSound)
        return;
    {
        SpinLockGuard free(m_freeLock);
        if (std::find(m_freeSounds.begin(), m_freeSounds.end(), pSound) == m_freeSounds.end())
            m_freeSounds.push_back(pSound);
    }
    // Called after the lock is released, and also for a sound that was already listed.
    pSound->UseProgramClock();
}

size_t SoundEngine::IdleSourceCount()
{
    SpinLockGuard lock(m_voiceLock);
    return m_idleSources.size();
}

// A sound heard in two slots counts twice; retired voices are left out.
size_t SoundEngine::VoiceCount()
{
    SpinLockGuard lock(m_voiceLock);
    size_t count = m_voices.size();
    for (const auto& [sceneKey, scene] : m_listeners)
        for (const auto& [slotKey, slot] : scene.slots)
            count += slot.voices.size();
    return count;
}

std::vector<ISceneSound*> SoundEngine::GetFreeSounds()
{
    SpinLockGuard free(m_freeLock);
    // The caller gets a copy to walk without the lock, but the copy does not keep the sounds
    // alive.
    return m_freeSounds;
}

size_t SoundEngine::FreeSoundCount()
{
    SpinLockGuard free(m_freeLock);
    return m_freeSounds.size();
}
