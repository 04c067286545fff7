#pragma once
#include "sound/EAX40_DS3DBase.h"

#include <cstdint>

// Slot-level property numbers of an effect slot.
inline constexpr uint32_t EAXFXSLOT_NONE = 0x10000;
inline constexpr uint32_t EAXFXSLOT_ALLPARAMETERS = 0x10001;
inline constexpr uint32_t EAXFXSLOT_LOADEFFECT = 0x10002;
inline constexpr uint32_t EAXFXSLOT_VOLUME = 0x10003;
inline constexpr uint32_t EAXFXSLOT_LOCK = 0x10004;
inline constexpr uint32_t EAXFXSLOT_FLAGS = 0x10005;

// The reverb's whole record (112 bytes), as the environment presets hold it.
struct EAXREVERBPROPERTIES {
    uint32_t ulEnvironment = 0;
    float flEnvironmentSize = 0, flEnvironmentDiffusion = 0;
    int32_t lRoom = 0, lRoomHF = 0, lRoomLF = 0;
    float flDecayTime = 0, flDecayHFRatio = 0, flDecayLFRatio = 0;
    int32_t lReflections = 0;
    float flReflectionsDelay = 0;
    float vReflectionsPan[3] = {};
    int32_t lReverb = 0;
    float flReverbDelay = 0;
    float vReverbPan[3] = {};
    float flEchoTime = 0, flEchoDepth = 0, flModulationTime = 0, flModulationDepth = 0;
    float flAirAbsorptionHF = 0, flHFReference = 0, flLFReference = 0, flRoomRolloffFactor = 0;
    uint32_t ulFlags = 0;
};
static_assert(sizeof(EAXREVERBPROPERTIES) == 112);

// One of the device's four effect slots: the effect it runs, its volume,
// lock and environment flag, and the properties of every effect kind. The
// operations of a kind other than the loaded one fail as the driver rejects
// them.
class EAX40_DS3DEffectSlot : public EAX40_DS3DBase {
public:
    using Kind = audio::EffectKind;

    explicit EAX40_DS3DEffectSlot(int nIndex);

    void Release() override { delete this; }
    // Needs the property set; fails when the driver lacks a slot property.
    bool Initialize(audio::PropertySet* pSet);

    bool LoadEffect(const audio::Guid& effect);
    bool LoadReverb() { return LoadEffect(audio::kReverbEffect); }
    bool UnloadEffect() { return LoadEffect(audio::kNullGuid); }
    bool SetDeferredEAX(bool bDeferred);
    bool CommitEAX();
    bool GetLoadedEffect(audio::Guid& effect);
    bool GetDeferredEAX(bool& bDeferred);
    bool SetEnvironmentFlag(bool bOn);
    bool SetLock(int32_t lLock);
    bool SetVolume(int32_t lVolume);
    bool GetEnvironmentFlag(bool& bOn);
    bool GetLock(int32_t& lLock);
    bool GetVolume(int32_t& lVolume);

    // Every kind's operations: its defaults, its whole record, and single
    // parameters (4 bytes, 12 for the reverb's pan vectors).
    bool Defaults(Kind kind);
    bool SetAll(Kind kind, const void* pRecord, uint32_t size);
    bool GetAll(Kind kind, void* pRecord, uint32_t size);
    bool SetParameter(Kind kind, uint32_t property, const void* pValue, uint32_t size);
    bool GetParameter(Kind kind, uint32_t property, void* pValue, uint32_t size);
    bool SetParameter(Kind kind, uint32_t property, int32_t value) { return SetParameter(kind, property, &value, 4); }
    bool SetParameter(Kind kind, uint32_t property, float value) { return SetParameter(kind, property, &value, 4); }

    bool SetReverbAll(const EAXREVERBPROPERTIES& record) { return SetAll(Kind::Reverb, &record, sizeof(record)); }
    bool GetReverbAll(EAXREVERBPROPERTIES& record) { return GetAll(Kind::Reverb, &record, sizeof(record)); }
    // The reverb's flag bits (0x1 .. 0x80).
    bool SetReverbFlag(uint32_t bit, bool bOn);
    bool GetReverbFlag(uint32_t bit, bool& bOn);

    uint32_t GetSupported() const { return m_dwSupported; }
    const audio::Guid& GetSlotId() const { return m_slotId; }

private:
    bool QuerySlot(uint32_t property);
    bool QueryEffect(Kind kind, uint32_t property);
    bool SendSlot(uint32_t property, const void* pData, uint32_t size);
    bool Failed();

    audio::PropertySet* m_pSet = nullptr;
    audio::Guid m_slotId;
    uint32_t m_dwEaxDeferred = 0;
    uint32_t m_dwSupported = 0;
};
