/*
 * Declares the extended source properties, the records that carry them and the class that owns one
 * sound buffer. The property numbers and records go to the driver as raw values and bytes, so
 * their numbering, field order and sizes are part of the interface. The class borrows its property
 * set from the buffer it owns, and its set of supported properties starts empty.
 * QuerySourceSupport fills that set, after which Reset and the extended setters and getters can
 * work.
 */
#pragma once
#include "core/Vector.h"
#include "sound/EAX40_DS3DBase.h"

#include "platform/audio/SoundDevice.h"

#include <memory>

// Extended-audio source property numbers.
enum EAXSOURCE_PROPERTY : uint32_t {
    // Properties 1 to 4 each carry a record, while 5 to 22 each carry one four-byte value.
    EAXSOURCE_ALLPARAMETERS = 1,
    EAXSOURCE_OBSTRUCTIONPARAMETERS = 2,
    EAXSOURCE_OCCLUSIONPARAMETERS = 3,
    EAXSOURCE_EXCLUSIONPARAMETERS = 4,
    EAXSOURCE_DIRECT = 5,
    EAXSOURCE_DIRECTHF = 6,
    EAXSOURCE_ROOM = 7,
    EAXSOURCE_ROOMHF = 8,
    EAXSOURCE_OBSTRUCTION = 9,
    EAXSOURCE_OBSTRUCTIONLFRATIO = 10,
    EAXSOURCE_OCCLUSION = 11,
    EAXSOURCE_OCCLUSIONLFRATIO = 12,
    EAXSOURCE_OCCLUSIONROOMRATIO = 13,
    EAXSOURCE_OCCLUSIONDIRECTRATIO = 14,
    EAXSOURCE_EXCLUSION = 15,
    EAXSOURCE_EXCLUSIONLFRATIO = 16,
    EAXSOURCE_OUTSIDEVOLUMEHF = 17,
    EAXSOURCE_DOPPLERFACTOR = 18,
    EAXSOURCE_ROLLOFFFACTOR = 19,
    EAXSOURCE_ROOMROLLOFFFACTOR = 20,
    EAXSOURCE_AIRABSORPTIONFACTOR = 21,
    // One word of bits; SetFlagBit and GetFlagBit work on single bits of it.
    EAXSOURCE_FLAGS = 22,
    EAXSOURCE_SENDPARAMETERS = 23,
    // 24 has no entry here, so the explicit values matter: counting on from the line before would
    // shift this one and those after it.
    EAXSOURCE_OCCLUSIONSENDPARAMETERS = 25,
    EAXSOURCE_EXCLUSIONSENDPARAMETERS = 26,
    EAXSOURCE_ACTIVEFXSLOTID = 27,
};

// All source properties in one record (72 bytes).
struct EAXSOURCEPROPERTIES {
    // The fields follow properties 5 to 22 in order, four bytes each, so property p lies at byte 4
    // * (p - 5). EAXSOURCE_ROLLOFFFACTOR, 19, is therefore at byte 56.
    int32_t lDirect = 0, lDirectHF = 0, lRoom = 0, lRoomHF = 0, lObstruction = 0;
    float flObstructionLFRatio = 0;
    int32_t lOcclusion = 0;
    float flOcclusionLFRatio = 0, flOcclusionRoomRatio = 0, flOcclusionDirectRatio = 0;
    int32_t lExclusion = 0;
    float flExclusionLFRatio = 0;
    int32_t lOutsideVolumeHF = 0;
    float flDopplerFactor = 0, flRolloffFactor = 0, flRoomRolloffFactor = 0, flAirAbsorptionFactor = 0;
    uint32_t ulFlags = 0;
};
// 18 fields of 4 bytes. SetAllEAX and GetAllEAX pass this size on, so an added field or padding
// has to stop the build.
static_assert(sizeof(EAXSOURCEPROPERTIES) == 72);

// Groups properties 9 and 10 so that both change in one write.
struct EAXOBSTRUCTIONPROPERTIES {
    int32_t lObstruction = 0;
    float flObstructionLFRatio = 0;
};
// Groups properties 11 to 14, in the same order as in EAXSOURCEPROPERTIES.
struct EAXOCCLUSIONPROPERTIES {
    int32_t lOcclusion = 0;
    float flOcclusionLFRatio = 0, flOcclusionRoomRatio = 0, flOcclusionDirectRatio = 0;
};
// Groups properties 15 and 16 for one write.
struct EAXEXCLUSIONPROPERTIES {
    int32_t lExclusion = 0;
    float flExclusionLFRatio = 0;
};
// The level of the send to one effect slot; the identifier in front says which slot.
struct EAXSOURCESENDPROPERTIES {
    audio::Guid guidReceivingFXSlotID;
    int32_t lSend = 0, lSendHF = 0;
};
// The occlusion values again, but for the path to a single effect slot instead of the whole
// source.
struct EAXSOURCEOCCLUSIONSENDPROPERTIES {
    audio::Guid guidReceivingFXSlotID;
    int32_t lOcclusion = 0;
    float flOcclusionLFRatio = 0, flOcclusionRoomRatio = 0, flOcclusionDirectRatio = 0;
};
// The exclusion values for the path to a single effect slot.
struct EAXSOURCEEXCLUSIONSENDPROPERTIES {
    audio::Guid guidReceivingFXSlotID;
    int32_t lExclusion = 0;
    float flExclusionLFRatio = 0;
};

// One voice's sound buffer with its 3D interface and extended properties.
class EAX40_DS3DSource : public EAX40_DS3DBase {
public:
    // Takes ownership of the buffer.
    explicit EAX40_DS3DSource(std::unique_ptr<audio::SoundBuffer> pBuffer);
    ~EAX40_DS3DSource() override;

    // The source deletes itself, so it must have been made with new, and no pointer to it may be
    // used afterwards.
    void Release() override { delete this; }
    // The room of a buffer that can take a sound of this size and kind
    // without growing; 0 when it cannot. Any sample format fits: a reused
    // buffer takes the next sound's.
    uint32_t RoomFor(uint32_t dwBytes, bool b3D) const;
    // Stops the buffer and fits it to the next sound (see RoomFor).
    bool Refit(const audio::WaveFormat& format, uint32_t dwBytes)
    {
        return m_pBuffer && m_pBuffer->Refit(format, dwBytes);
    }
    // Does not stop playback and leaves the frequency as it is.
    bool Reset();
    bool SetDeferred3D(bool bDeferred);
    bool SetDeferredEAX(bool bDeferred);
    // Needed after extended setters were called in deferred mode.
    bool CommitEAX();
    bool GetDeferred3D(bool& bDeferred);
    bool GetDeferredEAX(bool& bDeferred);
    bool TogglePlay();
    bool Play(bool bLoop);
    bool SetPlayCursor(uint32_t dwOffset);
    bool GetPlayCursor(uint32_t& dwOffset);
    bool Stop();
    bool IsPlaying();
    uint8_t* Lock(uint32_t dwOffset, uint32_t dwCount);
    bool Unlock(uint8_t* pData, uint32_t dwCount);
    bool SetHeadRelative(bool bHeadRelative);
    bool Enable3D(bool bEnable);
    bool SetPosition(const float3& v);
    bool SetVelocity(float x, float y, float z);
    bool SetConeOrientation(float x, float y, float z);
    bool SetConeAngles(uint32_t dwInside, uint32_t dwOutside);
    bool SetConeOutsideVolume(int32_t lVolume);
    bool SetVolume(int32_t lVolume);
    bool SetFrequency(uint32_t dwHertz);
    bool SetMinDistance(float f);
    bool SetMaxDistance(float f);
    bool SetRolloff(float f);
    bool IsHeadRelative(bool& b);
    bool Is3DEnabled(bool& b);
    bool GetPosition(float3& v);
    bool GetVelocity(float3& v);
    bool GetConeOrientation(float3& v);
    bool GetConeAngles(uint32_t& dwInside, uint32_t& dwOutside);
    bool GetConeOutsideVolume(int32_t& lVolume);
    bool GetVolume(int32_t& lVolume);
    bool GetMinDistance(float& f);
    bool GetMaxDistance(float& f);

    bool SetAllEAX(const EAXSOURCEPROPERTIES& record);
    bool SetObstructionParameters(const EAXOBSTRUCTIONPROPERTIES& record);
    bool SetOcclusionParameters(const EAXOCCLUSIONPROPERTIES& record);
    bool SetExclusionParameters(const EAXEXCLUSIONPROPERTIES& record);
    // One property of 4 bytes (an int or a float, by the property).
    bool SetProperty(EAXSOURCE_PROPERTY property, int32_t value);
    bool SetProperty(EAXSOURCE_PROPERTY property, float value);
    bool GetProperty(EAXSOURCE_PROPERTY property, int32_t& value);
    bool GetProperty(EAXSOURCE_PROPERTY property, float& value);
    bool SetActiveFXSlot(int nIndex);
    bool SetActiveFXSlots(int nFirst, int nSecond);
    bool SetActiveFXSlotID(const audio::Guid& id);
    bool SetActiveFXSlotIDs(const audio::Guid& first, const audio::Guid& second);
    // Bits 1, 2 and 4 of the flags word; with all three on, as Reset leaves them, they add up to
    // 7.
    bool SetDirectHFAuto(bool b) { return SetFlagBit(1, b); }
    bool SetRoomAuto(bool b) { return SetFlagBit(2, b); }
    bool SetRoomHFAuto(bool b) { return SetFlagBit(4, b); }
    bool SetSend(int nSlot, int32_t lSend, int32_t lSendHF);
    bool SetOcclusionSend(int nSlot, int32_t lOcclusion, float fLFRatio, float fRoomRatio, float fDirectRatio);
    bool SetExclusionSend(int nSlot, int32_t lExclusion, float fLFRatio);
    bool SetSendParameters(const EAXSOURCESENDPROPERTIES& record);
    bool SetOcclusionSendParameters(const EAXSOURCEOCCLUSIONSENDPROPERTIES& record);
    bool SetExclusionSendParameters(const EAXSOURCEEXCLUSIONSENDPROPERTIES& record);
    bool GetAllEAX(EAXSOURCEPROPERTIES& record);
    bool GetActiveFXSlot(int& nIndex);
    bool GetActiveFXSlots(int& nFirst, int& nSecond);
    bool GetDirectHFAuto(bool& b) { return GetFlagBit(1, b); }
    bool GetRoomAuto(bool& b) { return GetFlagBit(2, b); }
    bool GetRoomHFAuto(bool& b) { return GetFlagBit(4, b); }
    bool GetSendParameters(EAXSOURCESENDPROPERTIES (&records)[4]);
    bool GetOcclusionSendParameters(EAXSOURCEOCCLUSIONSENDPROPERTIES (&records)[4]);
    bool GetExclusionSendParameters(EAXSOURCEEXCLUSIONSENDPROPERTIES (&records)[4]);

    // Stays 0 until QuerySourceSupport has found a property.
    uint32_t GetSupported() const { return m_dwSupported; }
    // Borrowed: it must not be deleted or kept beyond the life of the source, and it can be null.
    audio::PropertySet* GetPropertySet() const { return m_pSet; }

    // Identifier of an active-slot index (-1 none, 0..3 a slot, 4 the
    // primary slot); false for any other index.
    static bool SlotIdOf(int nIndex, audio::Guid& id);

private:
    // A friend because it writes m_dwSupported, for which the class has no setter.
    friend bool QuerySourceSupport(EAX40_DS3DSource& source, uint32_t property);
    bool SetEax(uint32_t property, const void* pData, uint32_t size);
    bool GetEax(uint32_t property, void* pData, uint32_t size);
    bool SetFlagBit(uint32_t bit, bool b);
    bool GetFlagBit(uint32_t bit, bool& b);
    bool Failed();

    // Must stay declared before m_pSet: members are initialised in declaration order, and the
    // constructor reads the set from this one.
    std::unique_ptr<audio::SoundBuffer> m_pBuffer;
    audio::PropertySet* m_pSet; // the buffer's own; null without 3D
    // One bit per property, by EaxPropertyBit; SetEax and GetEax refuse a property whose bit is
    // missing.
    uint32_t m_dwSupported = 0;
    // 0 or 1; the 3D setters pass it on as a bool.
    uint32_t m_b3DDeferred = 0;
    // Either 0 or audio::kDeferredProperty, ready to be combined with a property number.
    uint32_t m_dwEaxDeferred = 0;
    bool m_bPlaying = false;
    // Loop mode of the last Play, used by TogglePlay.
    bool m_bLoop = false;
    // The last mode accepted by SetHeadRelative; it survives Enable3D(false).
    bool m_bHeadRelative = false;
};

// Asks the driver whether a source property (and its deferred form)
// supports get and set, adding its bit to the source's supported set.
bool QuerySourceSupport(EAX40_DS3DSource& source, uint32_t property);
