/*
 * Drives one sound buffer along two paths: playback, volume and 3D calls go to the buffer, while
 * extended properties go to the property set that the buffer hands out, through SetEax and GetEax
 * for nearly every property. Each path has its own deferred flag, which later setters pass along
 * with their value. SetEax refuses a property until QuerySourceSupport has recorded its bit, so
 * the support queries have to run before Reset or an extended setter can succeed. Calls report
 * plain true or false, and a source without a buffer answers false instead of crashing.
 */
#include "sound/EAX40_DS3DSource.h"

#include <cstring>

namespace {
audio::Vec3 ToSourceVec(float x, float y, float z) { return audio::Vec3{x, y, z}; }
float3 FromSourceVec(const audio::Vec3& v) { return float3{v.x, v.y, v.z}; }
} // namespace

// The set is read from the member m_pBuffer, because the parameter is already empty after the
// move. A null buffer is accepted and leaves both members null.
EAX40_DS3DSource::EAX40_DS3DSource(std::unique_ptr<audio::SoundBuffer> pBuffer)
    : m_pBuffer(std::move(pBuffer)), m_pSet(m_pBuffer ? m_pBuffer->Properties() : nullptr)
{
}

EAX40_DS3DSource::~EAX40_DS3DSource()
{
    // The set belongs to the buffer, so the borrowed pointer is dropped before the buffer goes.
    m_pSet = nullptr;
    m_pBuffer.reset();
}

uint32_t EAX40_DS3DSource::RoomFor(uint32_t dwBytes, bool b3D) const
{
    // The last test compares two yes/no answers: a ring-sized buffer only takes a ring-sized
    // request, and a buffer of another size only takes a request of another size. A large enough
    // capacity alone is therefore not sufficient.
    if (!m_pBuffer || m_pBuffer->Has3D() != b3D || m_pBuffer->Capacity() < dwBytes ||
        (m_pBuffer->Bytes() == audio::SoundBuffer::kRingBytes) != (dwBytes == audio::SoundBuffer::kRingBytes))
        return 0;
    return m_pBuffer->Capacity();
}

// Returns false in every case, so a setter can end in "call || Failed()": on success the right
// side is not evaluated, on failure the pending error is discarded and the result stays false.
bool EAX40_DS3DSource::Failed()
{
    DiscardEaxLastError(m_pSet);
    return false;
}

bool QuerySourceSupport(EAX40_DS3DSource& source, uint32_t property)
{
    audio::PropertySet* set = source.m_pSet;
    if (!set)
        return false;
    // Both bits must be present; a property that can only be read or only be written does not
    // count as supported.
    const uint32_t both = audio::kSupportGet | audio::kSupportSet;
    uint32_t support = 0;
    bool ok = set->QuerySupport(audio::kSourceProperties, property, support) && (support & both) == both;
    if (ok)
        source.m_dwSupported |= EaxPropertyBit(property);
    // Cleared again so that an answer from the first query cannot pass for one to the second.
    support = 0;
    const bool deferred = set->QuerySupport(audio::kSourceProperties, property | audio::kDeferredProperty, support) &&
        (support & both) == both;
    // Either form on its own is enough to add the bit, whereas the return value is true only when
    // both forms are supported.
    if (deferred)
        source.m_dwSupported |= EaxPropertyBit(property);
    return ok && deferred;
}

// Brings the source to known defaults and stops at the first setter that fails, leaving the
// earlier ones applied. It needs a buffer with 3D, since SetHeadRelative refuses any other, and
// the support bits of the extended properties it writes.
bool EAX40_DS3DSource::Reset()
{
    // Both deferred modes go off first, so that the settings after them are written as immediate
    // ones. Cone angles of 360 and 360 cover every direction, which leaves nothing outside the
    // cone.
    if (!SetDeferred3D(false) || !SetDeferredEAX(false) || !SetHeadRelative(false) || !SetPosition(float3{0, 0, 0}) ||
        !SetVelocity(0, 0, 0) || !SetConeOrientation(0, 0, 1) || !SetConeAngles(360, 360) ||
        !SetConeOutsideVolume(0) || !SetVolume(0) || !SetMinDistance(1.0f) || !SetMaxDistance(100.0f))
        return false;
    // The value is kept as a float for all rows; isFloat tells which SetProperty overload must
    // write it, since the driver gets the raw four bytes.
    const struct {
        EAXSOURCE_PROPERTY property;
        bool isFloat;
        float value;
    } defaults[] = {
        {EAXSOURCE_DIRECT, false, 0}, {EAXSOURCE_DIRECTHF, false, 0}, {EAXSOURCE_ROOM, false, 0},
        {EAXSOURCE_ROOMHF, false, 0}, {EAXSOURCE_OBSTRUCTION, false, 0}, {EAXSOURCE_OBSTRUCTIONLFRATIO, true, 0.0f},
        {EAXSOURCE_OCCLUSION, false, 0}, {EAXSOURCE_OCCLUSIONLFRATIO, true, 0.25f},
        {EAXSOURCE_OCCLUSIONROOMRATIO, true, 1.5f}, {EAXSOURCE_OCCLUSIONDIRECTRATIO, true, 1.0f},
        {EAXSOURCE_EXCLUSION, false, 0}, {EAXSOURCE_EXCLUSIONLFRATIO, true, 1.0f},
        {EAXSOURCE_OUTSIDEVOLUMEHF, false, 0}, {EAXSOURCE_AIRABSORPTIONFACTOR, true, 0.0f},
        {EAXSOURCE_DOPPLERFACTOR, true, 0.0f}, {EAXSOURCE_ROLLOFFFACTOR, true, 0.0f},
        {EAXSOURCE_ROOMROLLOFFFACTOR, true, 0.0f},
    };
    for (const auto& d : defaults) {
        const bool ok = d.isFloat ? SetProperty(d.property, d.value) : SetProperty(d.property, int32_t(d.value));
        if (!ok)
            return false;
    }
    // Index -1 is no slot and 4 is the primary slot, so one of the two active places is left
    // empty.
    if (!SetActiveFXSlots(-1, 4) || !SetDirectHFAuto(true) || !SetRoomAuto(true) || !SetRoomHFAuto(true))
        return false;
    for (int slot = 0; slot < 4; ++slot)
        if (!SetSend(slot, 0, 0))
            return false;
    // The same ratios as the source-wide occlusion defaults in the table above; change them
    // together if they are to stay equal.
    for (int slot = 0; slot < 4; ++slot)
        if (!SetOcclusionSend(slot, 0, 0.25f, 1.5f, 1.0f))
            return false;
    for (int slot = 0; slot < 4; ++slot)
        if (!SetExclusionSend(slot, 0, 1.0f))
            return false;
    return true;
}

// Only stores the mode. Nothing reaches the buffer here; the 3D setters pass the flag with each
// later call.
bool EAX40_DS3DSource::SetDeferred3D(bool bDeferred)
{
    m_b3DDeferred = bDeferred ? 1 : 0;
    return true;
}

bool EAX40_DS3DSource::SetDeferredEAX(bool bDeferred)
{
    // Keeps the property bit itself rather than a yes/no value, so that SetEax can OR it straight
    // into the property number.
    m_dwEaxDeferred = bDeferred ? audio::kDeferredProperty : 0;
    return true;
}

bool EAX40_DS3DSource::CommitEAX()
{
    if (!m_pSet)
        return false;
    // Property 0 without data carries no value of its own; in EAX an immediate write of it puts
    // the deferred property values into effect. 3D settings deferred through SetDeferred3D are not
    // touched by this.
    return m_pSet->Set(audio::kSourceProperties, 0, nullptr, 0) || Failed();
}

bool EAX40_DS3DSource::GetDeferred3D(bool& bDeferred)
{
    bDeferred = m_b3DDeferred != 0;
    return true;
}

bool EAX40_DS3DSource::GetDeferredEAX(bool& bDeferred)
{
    // Only the two values that SetDeferredEAX stores are accepted; for anything else bDeferred is
    // left unchanged.
    if (m_dwEaxDeferred != 0 && m_dwEaxDeferred != audio::kDeferredProperty)
        return false;
    bDeferred = m_dwEaxDeferred != 0;
    return true;
}

// Goes by m_bPlaying, the outcome of the last Play or Stop, and does not ask the buffer. A restart
// reuses the loop mode of the last Play.
bool EAX40_DS3DSource::TogglePlay() { return m_bPlaying ? Stop() : Play(m_bLoop); }

bool EAX40_DS3DSource::Play(bool bLoop)
{
    // Remembered even when the start fails, so a later TogglePlay tries again with the same loop
    // mode.
    m_bLoop = bLoop;
    m_bPlaying = m_pBuffer && m_pBuffer->Play(bLoop);
    return m_bPlaying || Failed();
}

bool EAX40_DS3DSource::SetPlayCursor(uint32_t dwOffset)
{
    return (m_pBuffer && m_pBuffer->SetCurrentPosition(dwOffset)) || Failed();
}

bool EAX40_DS3DSource::GetPlayCursor(uint32_t& dwOffset)
{
    return (m_pBuffer && m_pBuffer->GetCurrentPosition(dwOffset)) || Failed();
}

bool EAX40_DS3DSource::Stop()
{
    if (!m_pBuffer)
        return false;
    // Cleared before the buffer is asked, so the source counts as stopped even if the buffer
    // reports a failure.
    m_bPlaying = false;
    return m_pBuffer->Stop() || Failed();
}

// Asks the buffer itself, so the answer can differ from m_bPlaying once a sound has run out.
bool EAX40_DS3DSource::IsPlaying() { return m_pBuffer && m_pBuffer->IsPlaying(); }

// Returns null without a buffer, so the result must be checked before writing. The same pointer
// goes back through Unlock.
uint8_t* EAX40_DS3DSource::Lock(uint32_t dwOffset, uint32_t dwCount)
{
    return m_pBuffer ? m_pBuffer->Lock(dwOffset, dwCount) : nullptr;
}

bool EAX40_DS3DSource::Unlock(uint8_t* pData, uint32_t dwCount)
{
    return (m_pBuffer && m_pBuffer->Unlock(pData, dwCount)) || Failed();
}

// Writes the whole 3D mode, so calling it with either value also takes the source out of the
// disabled mode.
bool EAX40_DS3DSource::SetHeadRelative(bool bHeadRelative)
{
    if (!m_pBuffer || !m_pBuffer->Has3D())
        return false;
    const auto mode = bHeadRelative ? audio::Mode3D::HeadRelative : audio::Mode3D::Normal;
    if (!m_pBuffer->SetMode(mode, m_b3DDeferred != 0))
        return Failed();
    // Recorded only once the buffer has accepted the mode, because Enable3D later restores the
    // mode from this flag.
    m_bHeadRelative = bHeadRelative;
    return true;
}

bool EAX40_DS3DSource::Enable3D(bool bEnable)
{
    if (!m_pBuffer || !m_pBuffer->Has3D())
        return false;
    // Disabling leaves m_bHeadRelative alone. A head-relative source that is disabled and then
    // enabled thus returns to HeadRelative, not to Normal.
    const auto mode = !bEnable ? audio::Mode3D::Disabled
        : m_bHeadRelative      ? audio::Mode3D::HeadRelative
                               : audio::Mode3D::Normal;
    return m_pBuffer->SetMode(mode, m_b3DDeferred != 0) || Failed();
}

bool EAX40_DS3DSource::SetPosition(const float3& v)
{
    return (m_pBuffer && m_pBuffer->SetPosition(ToSourceVec(v.x, v.y, v.z), m_b3DDeferred != 0)) || Failed();
}

bool EAX40_DS3DSource::SetVelocity(float x, float y, float z)
{
    return (m_pBuffer && m_pBuffer->SetVelocity(ToSourceVec(x, y, z), m_b3DDeferred != 0)) || Failed();
}

bool EAX40_DS3DSource::SetConeOrientation(float x, float y, float z)
{
    return (m_pBuffer && m_pBuffer->SetConeOrientation(ToSourceVec(x, y, z), m_b3DDeferred != 0)) || Failed();
}

bool EAX40_DS3DSource::SetConeAngles(uint32_t dwInside, uint32_t dwOutside)
{
    return (m_pBuffer && m_pBuffer->SetConeAngles(dwInside, dwOutside, m_b3DDeferred != 0)) || Failed();
}

bool EAX40_DS3DSource::SetConeOutsideVolume(int32_t lVolume)
{
    return (m_pBuffer && m_pBuffer->SetConeOutsideVolume(lVolume, m_b3DDeferred != 0)) || Failed();
}

// Volume and frequency are passed without the deferred flag, unlike the 3D settings around them.
bool EAX40_DS3DSource::SetVolume(int32_t lVolume) { return (m_pBuffer && m_pBuffer->SetVolume(lVolume)) || Failed(); }

bool EAX40_DS3DSource::SetFrequency(uint32_t dwHertz)
{
    return (m_pBuffer && m_pBuffer->SetFrequency(dwHertz)) || Failed();
}

bool EAX40_DS3DSource::SetMinDistance(float f)
{
    return (m_pBuffer && m_pBuffer->SetMinDistance(f, m_b3DDeferred != 0)) || Failed();
}

bool EAX40_DS3DSource::SetMaxDistance(float f)
{
    return (m_pBuffer && m_pBuffer->SetMaxDistance(f, m_b3DDeferred != 0)) || Failed();
}

bool EAX40_DS3DSource::SetRolloff(float f)
{
    float scratch = 0;
    GetEax(EAXSOURCE_ROLLOFFFACTOR, &scratch, sizeof(scratch));
    return SetEax(EAXSOURCE_ROLLOFFFACTOR, &f, sizeof(f));
}

// Reads the buffer's actual mode, not m_bHeadRelative, so a disabled source reports false even if
// it will be head-relative once enabled again.
bool EAX40_DS3DSource::IsHeadRelative(bool& b)
{
    audio::Mode3D mode;
    if (!m_pBuffer || !m_pBuffer->GetMode(mode))
        return false;
    b = mode == audio::Mode3D::HeadRelative;
    return true;
}

bool EAX40_DS3DSource::Is3DEnabled(bool& b)
{
    audio::Mode3D mode;
    if (!m_pBuffer || !m_pBuffer->GetMode(mode))
        return false;
    b = mode != audio::Mode3D::Disabled;
    return true;
}

// The result goes through a local, so v keeps its old value when the read fails. The velocity and
// cone orientation getters work the same way.
bool EAX40_DS3DSource::GetPosition(float3& v)
{
    audio::Vec3 a;
    if (!m_pBuffer || !m_pBuffer->GetPosition(a))
        return false;
    v = FromSourceVec(a);
    return true;
}

bool EAX40_DS3DSource::GetVelocity(float3& v)
{
    audio::Vec3 a;
    if (!m_pBuffer || !m_pBuffer->GetVelocity(a))
        return false;
    v = FromSourceVec(a);
    return true;
}

bool EAX40_DS3DSource::GetConeOrientation(float3& v)
{
    audio::Vec3 a;
    if (!m_pBuffer || !m_pBuffer->GetConeOrientation(a))
        return false;
    v = FromSourceVec(a);
    return true;
}

bool EAX40_DS3DSource::GetConeAngles(uint32_t& dwInside, uint32_t& dwOutside)
{
    return m_pBuffer && m_pBuffer->GetConeAngles(dwInside, dwOutside);
}

bool EAX40_DS3DSource::GetConeOutsideVolume(int32_t& lVolume)
{
    return m_pBuffer && m_pBuffer->GetConeOutsideVolume(lVolume);
}

bool EAX40_DS3DSource::GetVolume(int32_t& lVolume) { return m_pBuffer && m_pBuffer->GetVolume(lVolume); }

bool EAX40_DS3DSource::GetMinDistance(float& f) { return m_pBuffer && m_pBuffer->GetMinDistance(f); }

bool EAX40_DS3DSource::GetMaxDistance(float& f) { return m_pBuffer && m_pBuffer->GetMaxDistance(f); }

// --- extended properties ---------------------------------------------------------

bool EAX40_DS3DSource::SetEax(uint32_t property, const void* pData, uint32_t size)
{
    if (!m_pSet || !(m_dwSupported & EaxPropertyBit(property)))
        return false;
    return m_pSet->Set(audio::kSourceProperties, property | m_dwEaxDeferred, pData, size) || Failed();
}

bool EAX40_DS3DSource::GetEax(uint32_t property, void* pData, uint32_t size)
{
    if (!m_pSet || !(m_dwSupported & EaxPropertyBit(property)))
        return false;
    uint32_t returned = 0;
    if (!m_pSet->Get(audio::kSourceProperties, property, pData, size, returned))
        return Failed();
    // A shorter answer counts as a failure although pData may already be partly written, so
    // callers must not use the data after false.
    return returned == size;
}

bool EAX40_DS3DSource::SetAllEAX(const EAXSOURCEPROPERTIES& record)
{
    return SetEax(EAXSOURCE_ALLPARAMETERS, &record, sizeof(record));
}

bool EAX40_DS3DSource::SetObstructionParameters(const EAXOBSTRUCTIONPROPERTIES& record)
{
    return SetEax(EAXSOURCE_OBSTRUCTIONPARAMETERS, &record, sizeof(record));
}

bool EAX40_DS3DSource::SetOcclusionParameters(const EAXOCCLUSIONPROPERTIES& record)
{
    return SetEax(EAXSOURCE_OCCLUSIONPARAMETERS, &record, sizeof(record));
}

bool EAX40_DS3DSource::SetExclusionParameters(const EAXEXCLUSIONPROPERTIES& record)
{
    return SetEax(EAXSOURCE_EXCLUSIONPARAMETERS, &record, sizeof(record));
}

// The overload picks the bytes that are sent, so the argument type must match the property.
// SetProperty(EAXSOURCE_ROLLOFFFACTOR, 1) would send the integer 1, whose bits read as a float are
// almost zero; 1.0f sends 0x3F800000.
bool EAX40_DS3DSource::SetProperty(EAXSOURCE_PROPERTY property, int32_t value)
{
    return SetEax(property, &value, sizeof(value));
}

bool EAX40_DS3DSource::SetProperty(EAXSOURCE_PROPERTY property, float value)
{
    return SetEax(property, &value, sizeof(value));
}

bool EAX40_DS3DSource::GetProperty(EAXSOURCE_PROPERTY property, int32_t& value)
{
    return GetEax(property, &value, sizeof(value));
}

bool EAX40_DS3DSource::GetProperty(EAXSOURCE_PROPERTY property, float& value)
{
    return GetEax(property, &value, sizeof(value));
}

// The single place that maps indices to identifiers; SlotIndexOf searches it backwards. For an
// index outside -1..4 the identifier is left unchanged.
bool EAX40_DS3DSource::SlotIdOf(int nIndex, audio::Guid& id)
{
    if (nIndex == -1)
        id = audio::kNullGuid;
    else if (nIndex >= 0 && nIndex <= 3)
        id = audio::kEffectSlotProperties[nIndex];
    else if (nIndex == 4)
        id = audio::kPrimarySlot;
    else
        return false;
    return true;
}

namespace {
// The index of an active-slot identifier; false for one it does not know.
bool SlotIndexOf(const audio::Guid& id, int& nIndex)
{
    // Covers exactly the range SlotIdOf accepts, so its result needs no check here. The two ranges
    // must change together.
    for (int i = -1; i <= 4; ++i) {
        audio::Guid candidate;
        EAX40_DS3DSource::SlotIdOf(i, candidate);
        if (candidate == id) {
            nIndex = i;
            return true;
        }
    }
    return false;
}
} // namespace

bool EAX40_DS3DSource::SetActiveFXSlot(int nIndex)
{
    audio::Guid id;
    // The identifier is looked up first, so a bad index returns false before anything is sent.
    return SlotIdOf(nIndex, id) && SetActiveFXSlotID(id);
}

bool EAX40_DS3DSource::SetActiveFXSlots(int nFirst, int nSecond)
{
    audio::Guid first, second;
    return SlotIdOf(nFirst, first) && SlotIdOf(nSecond, second) && SetActiveFXSlotIDs(first, second);
}

bool EAX40_DS3DSource::SetActiveFXSlotID(const audio::Guid& id)
{
    return SetEax(EAXSOURCE_ACTIVEFXSLOTID, &id, sizeof(id));
}

bool EAX40_DS3DSource::SetActiveFXSlotIDs(const audio::Guid& first, const audio::Guid& second)
{
    // The two identifiers must lie side by side, as they go out in one write; its size is what
    // sets it apart from the single-slot form.
    const audio::Guid ids[2] = {first, second};
    return SetEax(EAXSOURCE_ACTIVEFXSLOTID, ids, sizeof(ids));
}

// The flags share one word, so the current word is read, one bit changed and the whole written
// back. If the read fails nothing is written, which keeps the other flags from being overwritten
// with zeros.
bool EAX40_DS3DSource::SetFlagBit(uint32_t bit, bool b)
{
    if (!m_pSet)
        return false;
    uint32_t flags = 0, returned = 0;
    if (!m_pSet->Get(audio::kSourceProperties, EAXSOURCE_FLAGS, &flags, sizeof(flags), returned))
        return Failed();
    // With flags 1, setting bit 4 gives 5; clearing bit 1 after that gives 4.
    flags = b ? (flags | bit) : (flags & ~bit);
    return m_pSet->Set(audio::kSourceProperties, EAXSOURCE_FLAGS, &flags, sizeof(flags)) || Failed();
}

bool EAX40_DS3DSource::GetFlagBit(uint32_t bit, bool& b)
{
    uint32_t flags = 0;
    if (!GetEax(EAXSOURCE_FLAGS, &flags, sizeof(flags)))
        return false;
    b = (flags & bit) != 0;
    return true;
}

bool EAX40_DS3DSource::SetSend(int nSlot, int32_t lSend, int32_t lSendHF)
{
    // Only the four effect slots can receive a send, so -1 and 4, which SetActiveFXSlot accepts,
    // are refused here.
    if (nSlot < 0 || nSlot > 3)
        return false;
    EAXSOURCESENDPROPERTIES record;
    // The record names its slot by identifier, so one record changes the send to that slot alone.
    record.guidReceivingFXSlotID = audio::kEffectSlotProperties[nSlot];
    record.lSend = lSend;
    record.lSendHF = lSendHF;
    return SetSendParameters(record);
}

bool EAX40_DS3DSource::SetOcclusionSend(int nSlot, int32_t lOcclusion, float fLFRatio, float fRoomRatio,
                                        float fDirectRatio)
{
    if (nSlot < 0 || nSlot > 3)
        return false;
    EAXSOURCEOCCLUSIONSENDPROPERTIES record;
    // Same addressing as in SetSend: the identifier, not a position in an array, selects the slot.
    record.guidReceivingFXSlotID = audio::kEffectSlotProperties[nSlot];
    record.lOcclusion = lOcclusion;
    record.flOcclusionLFRatio = fLFRatio;
    record.flOcclusionRoomRatio = fRoomRatio;
    record.flOcclusionDirectRatio = fDirectRatio;
    return SetOcclusionSendParameters(record);
}

bool EAX40_DS3DSource::SetExclusionSend(int nSlot, int32_t lExclusion, float fLFRatio)
{
    if (nSlot < 0 || nSlot > 3)
        return false;
    EAXSOURCEEXCLUSIONSENDPROPERTIES record;
    record.guidReceivingFXSlotID = audio::kEffectSlotProperties[nSlot];
    record.lExclusion = lExclusion;
    record.flExclusionLFRatio = fLFRatio;
    return SetExclusionSendParameters(record);
}

bool EAX40_DS3DSource::SetSendParameters(const EAXSOURCESENDPROPERTIES& record)
{
    return SetEax(EAXSOURCE_SENDPARAMETERS, &record, sizeof(record));
}

bool EAX40_DS3DSource::SetOcclusionSendParameters(const EAXSOURCEOCCLUSIONSENDPROPERTIES& record)
{
    return SetEax(EAXSOURCE_OCCLUSIONSENDPARAMETERS, &record, sizeof(record));
}

bool EAX40_DS3DSource::SetExclusionSendParameters(const EAXSOURCEEXCLUSIONSENDPROPERTIES& record)
{
    return SetEax(EAXSOURCE_EXCLUSIONSENDPARAMETERS, &record, sizeof(record));
}

bool EAX40_DS3DSource::GetAllEAX(EAXSOURCEPROPERTIES& record)
{
    return GetEax(EAXSOURCE_ALLPARAMETERS, &record, sizeof(record));
}

bool EAX40_DS3DSource::GetActiveFXSlot(int& nIndex)
{
    audio::Guid id;
    if (!GetEax(EAXSOURCE_ACTIVEFXSLOTID, &id, sizeof(id)))
        return false;
    SlotIndexOf(id, nIndex);
    return true;
}

bool EAX40_DS3DSource::GetActiveFXSlots(int& nFirst, int& nSecond)
{
    audio::Guid ids[2];
    if (!GetEax(EAXSOURCE_ACTIVEFXSLOTID, ids, sizeof(ids)))
        return false;
    SlotIndexOf(ids[0], nFirst);
    SlotIndexOf(ids[1], nSecond);
    return true;
}

bool EAX40_DS3DSource::GetSendParameters(EAXSOURCESENDPROPERTIES (&records)[4])
{
    // The parameter is a reference to an array of four, so sizeof covers all four records; a plain
    // pointer would give the pointer's size. GetEax then requires the driver to return all four.
    return GetEax(EAXSOURCE_SENDPARAMETERS, records, sizeof(records));
}

bool EAX40_DS3DSource::GetOcclusionSendParameters(EAXSOURCEOCCLUSIONSENDPROPERTIES (&records)[4])
{
    return GetEax(EAXSOURCE_OCCLUSIONSENDPARAMETERS, records, sizeof(records));
}

bool EAX40_DS3DSource::GetExclusionSendParameters(EAXSOURCEEXCLUSIONSENDPROPERTIES (&records)[4])
{
    return GetEax(EAXSOURCE_EXCLUSIONSENDPARAMETERS, records, sizeof(records));
}
