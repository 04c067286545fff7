/*
 * Opens the OpenAL device and context, creates four effect slots, and answers raw property calls
 * for the context, the slots and their effects. Set and Get pick the context or a slot by Guid.
 * Context and Slot each keep current values, which reads return, and pending ones, which collect
 * changes until a commit copies them over. Failures are recorded through Fail for the last-error
 * property. The 3D setters of the listener and the buffers use a separate list of deferred calls,
 * which Listener::CommitDeferred runs.
 */
#include "platform/audio/SoundDevice.h"

#include "platform/audio/EffectParameters.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <AL/efx.h>

#include <algorithm>
#include <cmath>
#include <cfloat>
#include <cstring>

namespace audio {
namespace {

constexpr uint32_t kContextCommit = 0;
constexpr uint32_t kContextAll = 1;
constexpr uint32_t kContextPrimarySlot = 2;
constexpr uint32_t kContextDistanceFactor = 3;
constexpr uint32_t kContextAirAbsorptionHf = 4;
constexpr uint32_t kContextHfReference = 5;
constexpr uint32_t kContextLastError = 6;

constexpr uint32_t kSlotNone = 0x10000;
constexpr uint32_t kSlotAll = 0x10001;
constexpr uint32_t kSlotLoadEffect = 0x10002;
constexpr uint32_t kSlotVolume = 0x10003;
constexpr uint32_t kSlotLock = 0x10004;
constexpr uint32_t kSlotFlags = 0x10005;

bool AlClean() { return alGetError() == AL_NO_ERROR; }

} // namespace

// A millibel is a hundredth of a decibel, so the gain is 10^(millibels / 2000): 0 gives 1.0 and
// -2000 gives 0.1. At -10000 the formula would still leave 0.00001; the floor turns that into true
// silence.
float MillibelsToGain(int32_t millibels)
{
    if (millibels <= -10000)
        return 0.0f;
    return std::pow(10.0f, static_cast<float>(millibels) / 2000.0f);
}

// Context properties: the record of property 1.
struct SoundDevice::Context {
    struct Values {
        Guid primary = kEffectSlotProperties[0];
        float distanceFactor = 1.0f;
        float airAbsorptionHf = -5.0f;
        float hfReference = 5000.0f;
    };
    // Reads come from current. Every set writes to pending first, and the commit copies the whole
    // of it over.
    Values current, pending;
};

// One effect slot of the mixer and what the driver keeps for it.
struct SoundDevice::Slot {
    struct Values {
        EffectKind kind = EffectKind::None;
        int32_t volume = 0;
        int32_t lock = 0;
        uint32_t flags = 1; // environment on
        // Raw bytes of the effect's parameters, laid out by EffectInfo(kind), in the caller's
        // units and not the mixer's.
        std::vector<uint8_t> record;
    };
    unsigned alSlot = 0;
    unsigned alEffect = 0;
    Values current, pending;
};

SoundDevice::SoundDevice() : m_listener(*this) {}

// Gives the caller a device only when every step of Open worked. After a failure, the unique_ptr
// runs the destructor, which copes with a device that has no context yet.
std::unique_ptr<SoundDevice> SoundDevice::Create()
{
    std::unique_ptr<SoundDevice> device(new SoundDevice());
    if (!device->Open())
        return nullptr;
    return device;
}

bool SoundDevice::Open()
{
    ALCdevice* device = alcOpenDevice(nullptr);
    if (!device)
        return false;
    // Stored at once, as is the context below, so that the destructor can release it when a later
    // step fails.
    m_pDevice = device;
    if (!alcIsExtensionPresent(device, "ALC_EXT_EFX"))
        return false;
    // Two sends per source, because SoundBuffer::ApplyFilters sets sends 0 and 1.
    const ALCint attributes[] = {ALC_MAX_AUXILIARY_SENDS, 2, 0};
    ALCcontext* context = alcCreateContext(device, attributes);
    if (!context)
        return false;
    m_pContext = context;
    if (!alcMakeContextCurrent(context))
        return false;
    ALCint rate = 0;
    alcGetIntegerv(device, ALC_FREQUENCY, 1, &rate);
    m_nOutputRate = static_cast<uint32_t>(std::max(rate, 0));
    // Gain falls as the reference distance over the distance: with a reference of 1 and a rolloff
    // of 1, a source 4 units away plays at 0.25. The clamp stops the fall at the maximum distance,
    // beyond which SoundBuffer::ApplyGain mutes.
    alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
    m_pContextProps = std::make_unique<Context>();
    for (int i = 0; i < 4; ++i) {
        auto slot = std::make_unique<Slot>();
        alGenAuxiliaryEffectSlots(1, &slot->alSlot);
        alGenEffects(1, &slot->alEffect);
        if (!AlClean())
            return false;
        alAuxiliaryEffectSloti(slot->alSlot, AL_EFFECTSLOT_AUXILIARY_SEND_AUTO, AL_TRUE);
        slot->pending = slot->current;
        m_slots.push_back(std::move(slot));
    }
    // Sends the listener's initial values, so OpenAL starts out in agreement with what the getters
    // report.
    m_listener.Apply();
    return AlClean();
}

SoundDevice::~SoundDevice()
{
    if (m_pContext) {
        // The slots and effects belong to the context and must go while it is still current. Each
        // slot lets go of its effect before either is deleted.
        for (auto& slot : m_slots) {
            alAuxiliaryEffectSloti(slot->alSlot, AL_EFFECTSLOT_EFFECT, AL_EFFECT_NULL);
            alDeleteAuxiliaryEffectSlots(1, &slot->alSlot);
            alDeleteEffects(1, &slot->alEffect);
        }
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(static_cast<ALCcontext*>(m_pContext));
    }
    if (m_pDevice)
        alcCloseDevice(static_cast<ALCdevice*>(m_pDevice));
}

// Returns false so that callers can record an error and fail in one statement. A newer error
// replaces one that has not been read.
bool SoundDevice::Fail(int32_t error)
{
    m_nLastError = error;
    return false;
}

void SoundDevice::Register(SoundBuffer* buffer) { m_buffers.push_back(buffer); }

// Also drops the buffer's deferred calls: they captured its pointer, and a later commit would run
// them on a destroyed object.
void SoundDevice::Unregister(SoundBuffer* buffer)
{
    m_buffers.erase(std::remove(m_buffers.begin(), m_buffers.end(), buffer), m_buffers.end());
    std::erase_if(m_deferred, [buffer](const auto& entry) { return entry.first == buffer; });
}

bool SoundDevice::SetMasterVolume(int32_t millibels)
{
    if (millibels < -10000 || millibels > 0)
        return Fail(kErrorInvalidValue);
    m_nMasterVolume = millibels;
    alListenerf(AL_GAIN, MillibelsToGain(millibels));
    return AlClean();
}

bool SoundDevice::GetMasterVolume(int32_t& millibels) const
{
    millibels = m_nMasterVolume;
    return true;
}

std::unique_ptr<SoundBuffer> SoundDevice::CreateBuffer(const WaveFormat& format, uint32_t bytes, bool b3D)
{
    // The block size must agree with the other fields: 2 channels of 16 bits need 2 * 16 / 8 = 4.
    // This also keeps it from being zero, which the buffer code relies on when it divides by it.
    const bool pcm = format.wFormatTag == kFormatPcm && (format.wBitsPerSample == 8 || format.wBitsPerSample == 16) &&
        (format.nChannels == 1 || format.nChannels == 2) && format.nSamplesPerSec >= 100 &&
        format.nSamplesPerSec <= 200000 && format.nBlockAlign == format.nChannels * format.wBitsPerSample / 8;
    if (!pcm || bytes < format.nBlockAlign || bytes > 0x0FFFFFFF)
        return nullptr;
    std::unique_ptr<SoundBuffer> buffer(new SoundBuffer(*this, format, bytes, b3D));
    // A constructor cannot return a failure, so a buffer that got no OpenAL objects is recognised
    // here and dropped.
    if (!buffer->Ready())
        return nullptr;
    return buffer;
}

// The result doubles as the index into m_slots, so both follow the order of kEffectSlotProperties.
// An unknown Guid, the null one included, gives -1.
int SoundDevice::SlotIndex(const Guid& set) const
{
    for (int i = 0; i < 4; ++i)
        if (kEffectSlotProperties[i] == set)
            return i;
    return -1;
}

unsigned SoundDevice::AlSlot(int index) const
{
    return index >= 0 && index < static_cast<int>(m_slots.size()) ? m_slots[size_t(index)]->alSlot : 0;
}

// --- property sets -----------------------------------------------------------

bool SoundDevice::QuerySupport(const Guid& set, uint32_t id, uint32_t& support)
{
    support = 0;
    // The deferred form of a property has the same support as the plain one, so the bit is
    // stripped first. An unknown number in a known set still succeeds, with support 0; only an
    // unknown set is an error.
    const uint32_t base = id & ~kDeferredProperty;
    if (set == kContextProperties) {
        if (base == kContextCommit)
            support = kSupportSet;
        else if (base == kContextLastError)
            support = kSupportGet;
        else if (base <= kContextHfReference)
            support = kSupportGet | kSupportSet;
        return true;
    }
    if (SlotIndex(set) >= 0) {
        if (base == 0 || base == kSlotNone)
            support = kSupportSet;
        else if (base >= kSlotAll && base <= kSlotFlags)
            support = kSupportGet | kSupportSet;
        return true;
    }
    return Fail(kErrorInvalidName);
}

bool SoundDevice::Set(const Guid& set, uint32_t id, const void* data, uint32_t size)
{
    // Counted before any check, so refused calls are included. The commits that ContextSet and
    // SlotSet make by calling themselves do not pass through here and are not counted.
    ++m_nSetCalls;
    if (set == kContextProperties)
        return ContextSet(id, data, size);
    const int index = SlotIndex(set);
    if (index < 0)
        return Fail(kErrorInvalidName);
    return SlotSet(*m_slots[size_t(index)], id, data, size);
}

bool SoundDevice::Get(const Guid& set, uint32_t id, void* data, uint32_t size, uint32_t& returned)
{
    returned = 0;
    if (set == kContextProperties)
        return ContextGet(id, data, size, returned);
    const int index = SlotIndex(set);
    if (index < 0)
        return Fail(kErrorInvalidName);
    return SlotGet(*m_slots[size_t(index)], id, data, size, returned);
}

// Checks a new value, stores it in pending and, unless the property is deferred, commits. The
// commit takes everything pending: after a deferred distance factor of 2, an immediate HF
// reference of 6000 puts both into effect.
bool SoundDevice::ContextSet(uint32_t id, const void* data, uint32_t size)
{
    const uint32_t base = id & ~kDeferredProperty;
    Context& c = *m_pContextProps;
    if (base == kContextCommit) {
        c.current = c.pending;
        // Of the context's values, this is the one passed on to OpenAL here; the others are kept
        // for reading back.
        alListenerf(AL_METERS_PER_UNIT, std::clamp(c.current.distanceFactor, FLT_MIN, FLT_MAX));
        return AlClean() || Fail(kErrorInvalidValue);
    }
    // Edits go to a copy, so a refused value leaves pending untouched even though the lambda below
    // writes its target before testing it.
    Context::Values values = c.pending;
    auto floatValue = [&](float& target) {
        if (size != 4 || !data)
            return false;
        std::memcpy(&target, data, 4);
        return std::isfinite(target);
    };
    bool ok = false;
    switch (base) {
    case kContextAll:
        // The record is 28 bytes: the 16-byte Guid of the primary slot, then three 4-byte floats
        // at offsets 16, 20 and 24. ContextGet writes the same layout.
        ok = size == 28 && data;
        if (ok) {
            std::memcpy(&values.primary, data, 16);
            std::memcpy(&values.distanceFactor, static_cast<const uint8_t*>(data) + 16, 4);
            std::memcpy(&values.airAbsorptionHf, static_cast<const uint8_t*>(data) + 20, 4);
            std::memcpy(&values.hfReference, static_cast<const uint8_t*>(data) + 24, 4);
            ok = SlotIndex(values.primary) >= 0 || values.primary == kNullGuid;
        }
        break;
    case kContextPrimarySlot:
        ok = size == 16 && data;
        if (ok) {
            std::memcpy(&values.primary, data, 16);
            // The null Guid is accepted as well and means that no slot is primary.
            ok = SlotIndex(values.primary) >= 0 || values.primary == kNullGuid;
        }
        break;
    case kContextDistanceFactor:
        ok = floatValue(values.distanceFactor) && values.distanceFactor > 0.0f;
        break;
    case kContextAirAbsorptionHf:
        ok = floatValue(values.airAbsorptionHf) && values.airAbsorptionHf <= 0.0f && values.airAbsorptionHf >= -100.0f;
        break;
    case kContextHfReference:
        ok = floatValue(values.hfReference) && values.hfReference >= 1000.0f && values.hfReference <= 20000.0f;
        break;
    default:
        return Fail(kErrorInvalidName);
    }
    if (!ok)
        return Fail(kErrorInvalidValue);
    c.pending = values;
    if (id & kDeferredProperty)
        return true;
    return ContextSet(kContextCommit, nullptr, 0);
}

bool SoundDevice::ContextGet(uint32_t id, void* data, uint32_t size, uint32_t& returned)
{
    const Context::Values& v = m_pContextProps->current;
    // A larger buffer than needed is accepted, and returned tells how much of it was filled. On
    // failure, returned keeps the 0 that Get gave it.
    auto copy = [&](const void* from, uint32_t bytes) {
        if (size < bytes || !data)
            return Fail(kErrorInvalidValue);
        std::memcpy(data, from, bytes);
        returned = bytes;
        return true;
    };
    switch (id & ~kDeferredProperty) {
    case kContextAll: {
        uint8_t record[28];
        std::memcpy(record, &v.primary, 16);
        std::memcpy(record + 16, &v.distanceFactor, 4);
        std::memcpy(record + 20, &v.airAbsorptionHf, 4);
        std::memcpy(record + 24, &v.hfReference, 4);
        return copy(record, 28);
    }
    case kContextPrimarySlot: return copy(&v.primary, 16);
    case kContextDistanceFactor: return copy(&v.distanceFactor, 4);
    case kContextAirAbsorptionHf: return copy(&v.airAbsorptionHf, 4);
    case kContextHfReference: return copy(&v.hfReference, 4);
    case kContextLastError: {
        // Reading the error clears it.
        const int32_t error = m_nLastError;
        // Cleared before the copy, because a copy that fails stores its own error, and clearing
        // afterwards would wipe that out.
        m_nLastError = kErrorNone;
        return copy(&error, 4);
    }
    default:
        return Fail(kErrorInvalidName);
    }
}

// Changes the type of the slot's one effect object instead of creating another. The type is tried
// on OpenAL before any stored value changes, so a refused kind leaves the slot's kind and record
// as they were.
bool SoundDevice::LoadEffect(Slot& slot, const Guid& effect)
{
    bool known = false;
    const EffectKind kind = EffectKindFromId(effect, &known);
    if (!known)
        return Fail(kErrorInvalidValue);
    alGetError();
    alEffecti(slot.alEffect, AL_EFFECT_TYPE, EffectInfo(kind).alType);
    if (!AlClean())
        return Fail(kErrorInvalidValue); // a kind the mixer does not have
    slot.current.kind = slot.pending.kind = kind;
    // Both records take the new kind's size, because the effect calls copy into them at offsets
    // that depend on the kind.
    slot.current.record.assign(EffectInfo(kind).RecordSize(), 0);
    slot.pending.record = slot.current.record;
    ApplySlot(slot);
    return true;
}

// A slot copies the effect's settings when the effect is attached, so changes made to the effect
// object are not heard until this attaches it again. Callers therefore run it after their last
// alEffect call.
void SoundDevice::ApplySlot(Slot& slot)
{
    alAuxiliaryEffectSlotf(slot.alSlot, AL_EFFECTSLOT_GAIN, std::min(MillibelsToGain(slot.current.volume), 1.0f));
    alAuxiliaryEffectSloti(slot.alSlot, AL_EFFECTSLOT_AUXILIARY_SEND_AUTO, (slot.current.flags & 1u) ? AL_TRUE : AL_FALSE);
    alAuxiliaryEffectSloti(slot.alSlot, AL_EFFECTSLOT_EFFECT, static_cast<ALint>(slot.alEffect));
    alGetError();
}

bool SoundDevice::SlotSet(Slot& slot, uint32_t id, const void* data, uint32_t size)
{
    const uint32_t base = id & ~kDeferredProperty;
    // Both numbers commit the slot: pending becomes current, the effect is reloaded if its kind
    // changed, and all its parameters are sent again.
    if (base == 0 || base == kSlotNone) {
        const bool reload = !(slot.pending.kind == slot.current.kind);
        // Copied before LoadEffect runs, since that resets the record in slot.pending.
        Slot::Values pending = slot.pending;
        if (reload && !LoadEffect(slot, EffectKindId(pending.kind)))
            return false;
        slot.current = pending;
        for (const EffectParam& p : EffectInfo(slot.current.kind).params)
            ApplyEffectParam(slot, p.property);
        ApplySlot(slot);
        return true;
    }
    const bool deferred = (id & kDeferredProperty) != 0;
    // Generic because it fills both signed and unsigned fields. The size must be exactly 4 bytes,
    // and the range checks are left to each case.
    auto intValue = [&](auto& target) {
        if (size != 4 || !data)
            return false;
        std::memcpy(&target, data, 4);
        return true;
    };
    Slot::Values values = slot.pending;
    bool ok = false;
    switch (base) {
    case kSlotLoadEffect: {
        if (size != 16 || !data)
            return Fail(kErrorInvalidValue);
        Guid effect;
        std::memcpy(&effect, data, 16);
        if (!deferred)
            return LoadEffect(slot, effect);
        bool known = false;
        slot.pending.kind = EffectKindFromId(effect, &known);
        return known || Fail(kErrorInvalidValue);
    }
    case kSlotAll: {
        // Same 28-byte layout that SlotGet writes: the effect's Guid, then volume, lock and flags
        // at offsets 16, 20 and 24.
        ok = size == 28 && data;
        if (ok) {
            Guid effect;
            std::memcpy(&effect, data, 16);
            std::memcpy(&values.volume, static_cast<const uint8_t*>(data) + 16, 4);
            std::memcpy(&values.lock, static_cast<const uint8_t*>(data) + 20, 4);
            std::memcpy(&values.flags, static_cast<const uint8_t*>(data) + 24, 4);
            bool known = false;
            values.kind = EffectKindFromId(effect, &known);
            ok = known && values.volume <= 0 && values.volume >= -10000;
        }
        break;
    }
    case kSlotVolume: ok = intValue(values.volume) && values.volume <= 0 && values.volume >= -10000; break;
    case kSlotLock: ok = intValue(values.lock) && (values.lock == 0 || values.lock == 1); break;
    case kSlotFlags: ok = intValue(values.flags); break;
    default: return Fail(kErrorInvalidName);
    }
    if (!ok)
        return Fail(kErrorInvalidValue);
    // A record laid out for the old kind has no meaning under the new one, so it is replaced by a
    // zeroed one of the right size.
    if (values.kind != slot.pending.kind)
        values.record.assign(EffectInfo(values.kind).RecordSize(), 0);
    slot.pending = values;
    if (deferred)
        return true;
    // An immediate set is a deferred one followed by a commit, so it also puts into effect
    // whatever else was pending on this slot.
    return SlotSet(slot, 0, nullptr, 0);
}

bool SoundDevice::SlotGet(Slot& slot, uint32_t id, void* data, uint32_t size, uint32_t& returned)
{
    // Reads see committed values only; a deferred set does not show until the commit.
    const Slot::Values& v = slot.current;
    auto copy = [&](const void* from, uint32_t bytes) {
        if (size < bytes || !data)
            return Fail(kErrorInvalidValue);
        std::memcpy(data, from, bytes);
        returned = bytes;
        return true;
    };
    switch (id & ~kDeferredProperty) {
    case kSlotAll: {
        uint8_t record[28];
        const Guid effect = EffectKindId(v.kind);
        std::memcpy(record, &effect, 16);
        std::memcpy(record + 16, &v.volume, 4);
        std::memcpy(record + 20, &v.lock, 4);
        std::memcpy(record + 24, &v.flags, 4);
        return copy(record, 28);
    }
    case kSlotLoadEffect: {
        const Guid effect = EffectKindId(v.kind);
        return copy(&effect, 16);
    }
    case kSlotVolume: return copy(&v.volume, 4);
    case kSlotLock: return copy(&v.lock, 4);
    case kSlotFlags: return copy(&v.flags, 4);
    default: return Fail(kErrorInvalidName);
    }
}

bool SoundDevice::QueryEffectSupport(const Guid& set, EffectKind kind, uint32_t id, uint32_t& support)
{
    support = 0;
    const int index = SlotIndex(set);
    if (index < 0)
        return Fail(kErrorInvalidName);
    const Slot& slot = *m_slots[size_t(index)];
    const uint32_t base = id & ~kDeferredProperty;
    // Asking about a kind that is not loaded is answered, not refused: the call succeeds with
    // support 0.
    if (kind == EffectKind::None || kind != slot.current.kind)
        return true;
    if (base == 0)
        support = kSupportSet;
    else if (base == 1 || EffectInfo(kind).Find(base))
        support = kSupportGet | kSupportSet;
    return true;
}

// Sends one parameter from the current record to the effect object, converting it to OpenAL's
// units. It returns false for an unknown property or a value OpenAL refuses. The change is not
// heard until ApplySlot attaches the effect again.
bool SoundDevice::ApplyEffectParam(Slot& slot, uint32_t property)
{
    const EffectKindInfo& info = EffectInfo(slot.current.kind);
    const EffectParam* p = info.Find(property);
    if (!p)
        return false;
    const uint8_t* value = slot.current.record.data() + info.OffsetOf(property);
    alGetError();
    // This property packs several flags in one word, of which a single bit has an OpenAL
    // counterpart here, so it is handled apart from the table.
    if (property == kReverbFlagsProperty && slot.current.kind == EffectKind::Reverb) {
        uint32_t flags;
        std::memcpy(&flags, value, 4);
        alEffecti(slot.alEffect, AL_EAXREVERB_DECAY_HFLIMIT, (flags & kReverbDecayHfLimitBit) ? AL_TRUE : AL_FALSE);
    } else if (p->alParam == 0) {
        // No mixer parameter belongs to this property: the value stays in the record for reading
        // back, and that counts as success.
        return true;
    } else if (p->value == ParamValue::Vector) {
        float v[3];
        std::memcpy(v, value, 12);
        // The z axis is turned round for OpenAL's right-handed coordinates. Only the local copy
        // changes, so GetEffect returns the vector as the caller gave it.
        v[2] = -v[2];
        alEffectfv(slot.alEffect, p->alParam, v);
    } else if (p->value == ParamValue::Int && p->scale == ParamScale::None) {
        int32_t v;
        std::memcpy(&v, value, 4);
        alEffecti(slot.alEffect, p->alParam, v);
    } else {
        float v;
        if (p->value == ParamValue::Int) {
            int32_t i;
            std::memcpy(&i, value, 4);
            // An integer with a scale is in millibels: -1000 becomes 10^(-1000/2000), about 0.316.
            // This path also has the cut to zero at -10000, which the float path below does not.
            v = MillibelsToGain(i);
        } else {
            std::memcpy(&v, value, 4);
            if (p->scale == ParamScale::Millibels)
                v = std::pow(10.0f, v / 2000.0f);
        }
        alEffectf(slot.alEffect, p->alParam, v);
    }
    return AlClean();
}

// Property 0 commits the slot, 1 replaces the whole record, and other numbers name a single
// parameter. The kind must be the loaded one. Sizes must match exactly, whereas GetEffect also
// accepts a larger buffer.
bool SoundDevice::SetEffect(const Guid& set, EffectKind kind, uint32_t id, const void* data, uint32_t size)
{
    ++m_nSetCalls;
    const int index = SlotIndex(set);
    if (index < 0)
        return Fail(kErrorInvalidName);
    Slot& slot = *m_slots[size_t(index)];
    if (kind == EffectKind::None || kind != slot.current.kind)
        return Fail(kErrorInvalidOperation);
    const uint32_t base = id & ~kDeferredProperty;
    const bool deferred = (id & kDeferredProperty) != 0;
    if (base == 0)
        return SlotSet(slot, 0, nullptr, 0);
    const EffectKindInfo& info = EffectInfo(kind);
    std::vector<uint8_t> record = slot.pending.record;
    if (base == 1) {
        if (size != info.RecordSize() || !data)
            return Fail(kErrorInvalidValue);
        std::memcpy(record.data(), data, size);
    } else {
        const EffectParam* p = info.Find(base);
        if (!p)
            return Fail(kErrorInvalidName);
        if (size != ParamBytes(p->value) || !data)
            return Fail(kErrorInvalidValue);
        std::memcpy(record.data() + info.OffsetOf(base), data, size);
    }
    if (deferred) {
        slot.pending.record = std::move(record);
        return true;
    }
    // Applied now: a value the mixer refuses leaves the old one in place.
    const std::vector<uint8_t> old = slot.current.record;
    slot.current.record = record;
    bool ok = true;
    for (const EffectParam& p : info.params)
        if ((base == 1 || p.property == base) && !ApplyEffectParam(slot, p.property))
            ok = false;
    if (!ok) {
        slot.current.record = old;
        for (const EffectParam& p : info.params)
            if (base == 1 || p.property == base)
                ApplyEffectParam(slot, p.property);
        ApplySlot(slot);
        return Fail(kErrorInvalidValue);
    }
    // Brings pending level with what is now playing, so a later commit does not bring back older
    // values.
    slot.pending.record = slot.current.record;
    ApplySlot(slot);
    return true;
}

bool SoundDevice::GetEffect(const Guid& set, EffectKind kind, uint32_t id, void* data, uint32_t size,
                            uint32_t& returned)
{
    returned = 0;
    const int index = SlotIndex(set);
    if (index < 0)
        return Fail(kErrorInvalidName);
    const Slot& slot = *m_slots[size_t(index)];
    if (kind == EffectKind::None || kind != slot.current.kind)
        return Fail(kErrorInvalidOperation);
    const uint32_t base = id & ~kDeferredProperty;
    const EffectKindInfo& info = EffectInfo(kind);
    uint32_t bytes = 0;
    int offset = 0;
    if (base == 1) {
        bytes = info.RecordSize();
    } else if (const EffectParam* p = info.Find(base)) {
        bytes = ParamBytes(p->value);
        offset = info.OffsetOf(base);
    } else {
        return Fail(kErrorInvalidName);
    }
    if (size < bytes || !data)
        return Fail(kErrorInvalidValue);
    // Copies the caller's own units from the record, not values read back from OpenAL, so nothing
    // is lost to the conversions in ApplyEffectParam.
    std::memcpy(data, slot.current.record.data() + offset, bytes);
    returned = bytes;
    return true;
}

// --- listener ------------------------------------------------------------------

void Listener::Apply()
{
    alListener3f(AL_POSITION, m_position.x, m_position.y, -m_position.z);
    alListener3f(AL_VELOCITY, m_velocity.x, m_velocity.y, -m_velocity.z);
    // OpenAL takes the orientation as six floats, the front vector followed by the top one, each
    // with its z negated like the position.
    const float orientation[6] = {m_front.x, m_front.y, -m_front.z, m_top.x, m_top.y, -m_top.z};
    alListenerfv(AL_ORIENTATION, orientation);
    alDopplerFactor(m_fDoppler);
    // Each buffer's rolloff includes the listener's factor, and its muting beyond the maximum
    // distance depends on the listener's position, so both are worked out again whenever the
    // listener changes.
    for (SoundBuffer* buffer : m_device.m_buffers) {
        buffer->ApplyRolloff();
        buffer->ApplyGain();
    }
    alGetError();
}

namespace {
bool FiniteVec(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
} // namespace

// Common end of the listener's setters, which store a value only if it is valid. The getters
// therefore show it at once, while a deferred change reaches OpenAL with CommitDeferred. An
// invalid value changes nothing and records an error.
bool Listener::Changed(bool valid, bool deferred)
{
    if (!valid)
        return m_device.Fail(SoundDevice::kErrorInvalidValue);
    if (deferred)
        m_device.AddDeferred(this, [this] { Apply(); });
    else
        Apply();
    return true;
}

bool Listener::SetPosition(Vec3 v, bool deferred)
{
    const bool valid = FiniteVec(v);
    if (valid)
        m_position = v;
    return Changed(valid, deferred);
}

bool Listener::SetVelocity(Vec3 v, bool deferred)
{
    const bool valid = FiniteVec(v);
    if (valid)
        m_velocity = v;
    return Changed(valid, deferred);
}

bool Listener::SetOrientation(Vec3 front, Vec3 top, bool deferred)
{
    const bool valid = FiniteVec(front) && FiniteVec(top);
    if (valid) {
        m_front = front;
        m_top = top;
    }
    return Changed(valid, deferred);
}

bool Listener::SetDopplerFactor(float f, bool deferred)
{
    // NaN fails both comparisons, so it needs no test of its own; the rolloff factor is checked
    // the same way.
    const bool valid = f >= 0.0f && f <= 10.0f;
    if (valid)
        m_fDoppler = f;
    return Changed(valid, deferred);
}

bool Listener::SetRolloffFactor(float f, bool deferred)
{
    const bool valid = f >= 0.0f && f <= 10.0f;
    if (valid)
        m_fRolloff = f;
    return Changed(valid, deferred);
}

bool Listener::GetPosition(Vec3& v) const
{
    v = m_position;
    return true;
}

bool Listener::GetVelocity(Vec3& v) const
{
    v = m_velocity;
    return true;
}

bool Listener::GetOrientation(Vec3& front, Vec3& top) const
{
    front = m_front;
    top = m_top;
    return true;
}

bool Listener::GetDopplerFactor(float& f) const
{
    f = m_fDoppler;
    return true;
}

bool Listener::GetRolloffFactor(float& f) const
{
    f = m_fRolloff;
    return true;
}

// Runs the deferred 3D calls of the listener and of all buffers. Changes pending in the property
// sets are not part of this; they have their own commits.
bool Listener::CommitDeferred()
{
    // The list is moved out first, so a call that defers something new adds to the emptied member
    // and not to the list being walked; that entry waits for the next commit.
    auto pending = std::move(m_device.m_deferred);
    m_device.m_deferred.clear();
    for (auto& entry : pending)
        entry.second();
    return true;
}

} // namespace audio
