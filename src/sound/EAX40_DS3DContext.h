/*
 * Declares a heap object that borrows a listener and a property set and keeps only support bits
 * and deferral state of its own.
 */
#pragma once
#include "core/Vector.h"
#include "sound/EAX40_DS3DBase.h"

#include "platform/audio/SoundDevice.h"

// The listener and the extended-audio context properties.
class EAX40_DS3DContext : public EAX40_DS3DBase {
public:
    // Both pointers are borrowed and may be null, but must outlive this object if given.
    EAX40_DS3DContext(audio::Listener* pListener, audio::PropertySet* pSet);
    ~EAX40_DS3DContext() override;

    // The object must come from new, and no pointer to it may be used afterwards.
    void Release() override { delete this; }
    bool Reset3D();
    bool SetPosition(float x, float y, float z);
    bool SetVelocity(float x, float y, float z);
    bool SetOrientation(float fx, float fy, float fz, float tx, float ty, float tz);
    bool SetDopplerFactor(float f);
    // Always applied at once.
    bool SetRolloffFactor(float f);
    bool GetRolloffFactor(float& f);
    bool GetPosition(float3& v);
    bool GetVelocity(float3& v);
    bool GetOrientation(float3& front, float3& top);
    bool GetDopplerFactor(float& f);
    bool SetDeferred3D(bool bDeferred);
    bool Commit3D();
    bool SetDeferredEAX(bool bDeferred);
    bool CommitEAX();
    bool GetDeferred3D(bool& bDeferred);
    bool GetDeferredEAX(bool& bDeferred);
    bool ResetEAX();
    bool SetPrimaryFXSlot(const audio::Guid& slot);
    bool Reserved(uint32_t) { return false; }
    bool SetDistanceFactor(float f);
    bool SetAirAbsorptionHF(float f);
    bool SetHFReference(float f);

    // Fills the supported set from the driver's answers; false at the first
    // property that lacks get or set support.
    bool Initialize();
    uint32_t GetSupported() const { return m_dwSupported; }

private:
    // Shared path of the three float setters; fails for a property without a support bit.
    bool SetContextFloat(uint32_t property, float f);

    audio::Listener* m_pListener;
    audio::PropertySet* m_pSet;
    // Bit n stands for property n; zero until Initialize runs.
    uint32_t m_dwSupported = 0;
    uint32_t m_b3DDeferred = 0;
    // Either 0 or audio::kDeferredProperty, ready to be merged into a property number.
    uint32_t m_dwEaxDeferred = 0;
};
