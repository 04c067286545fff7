/*
 * Forwards listener settings to the audio listener and context properties to the driver's property
 * set. The two halves defer separately: m_b3DDeferred is passed along with most listener setters,
 * while m_dwEaxDeferred is merged into property numbers. Deferred changes wait for Commit3D or
 * CommitEAX respectively. Initialize must run before the float properties can be set, since
 * SetContextFloat refuses any property whose bit is missing from m_dwSupported.
 */
#include "sound/EAX40_DS3DContext.h"

#include "sound/EAX40_DS3DFactory.h"

namespace {
audio::Vec3 ToAudioVec(float x, float y, float z) { return audio::Vec3{x, y, z}; }
float3 FromAudioVec(const audio::Vec3& v) { return float3{v.x, v.y, v.z}; }
} // namespace

EAX40_DS3DContext::EAX40_DS3DContext(audio::Listener* pListener, audio::PropertySet* pSet)
    : m_pListener(pListener), m_pSet(pSet)
{
}

// Clears the factory's shared pointer if it refers to this object, so CurrentContext does not hand
// out a deleted context.
EAX40_DS3DContext::~EAX40_DS3DContext() { EAX40_DS3DFactory::ForgetContext(this); }

// Stops at the first refusal but keeps the bits gathered so far; the listener calls work
// regardless of the result.
bool EAX40_DS3DContext::Initialize()
{
    if (!m_pListener || !m_pSet)
        return false;
    m_dwSupported = 0;
    // Both access bits must be present; get alone or set alone counts as a refusal.
    auto both = [this](uint32_t property) {
        uint32_t support = 0;
        if (!m_pSet->QuerySupport(audio::kContextProperties, property, support) ||
            (support & 3u) != (audio::kSupportGet | audio::kSupportSet))
            return false;
        m_dwSupported |= EaxPropertyBit(property);
        return true;
    };
    for (uint32_t p = 1; p <= 6; ++p)
        if (!both(p))
            return false;
    // Deferred forms are separate queries to the driver, so immediate support does not imply them.
    for (uint32_t p = 0; p <= 5; ++p)
        if (!both(p | audio::kDeferredProperty))
            return false;
    uint32_t support = 0;
    // The deferred form of property 6 needs only get support, unlike those in the loop above.
    if (!m_pSet->QuerySupport(audio::kContextProperties, 6 | audio::kDeferredProperty, support) ||
        !(support & audio::kSupportGet))
        return false;
    m_dwSupported |= EaxPropertyBit(6);
    return true;
}

bool EAX40_DS3DContext::Reset3D()
{
    // Deferral is switched off first so the three setters below take effect without a Commit3D.
    // The listener ends at the origin, facing +z with +y up.
    m_b3DDeferred = 0;
    return SetPosition(0, 0, 0) && SetOrientation(0, 0, 1, 0, 1, 0) && SetDopplerFactor(1.0f);
}

bool EAX40_DS3DContext::SetPosition(float x, float y, float z)
{
    return m_pListener && m_pListener->SetPosition(ToAudioVec(x, y, z), m_b3DDeferred != 0);
}

bool EAX40_DS3DContext::SetVelocity(float x, float y, float z)
{
    return m_pListener && m_pListener->SetVelocity(ToAudioVec(x, y, z), m_b3DDeferred != 0);
}

bool EAX40_DS3DContext::SetOrientation(float fx, float fy, float fz, float tx, float ty, float tz)
{
    return m_pListener && m_pListener->SetOrientation(ToAudioVec(fx, fy, fz), ToAudioVec(tx, ty, tz), m_b3DDeferred != 0);
}

bool EAX40_DS3DContext::SetDopplerFactor(float f)
{
    return m_pListener && m_pListener->SetDopplerFactor(f, m_b3DDeferred != 0);
}

bool EAX40_DS3DContext::SetRolloffFactor(float f) { return m_pListener && m_pListener->SetRolloffFactor(f, false); }

bool EAX40_DS3DContext::GetRolloffFactor(float& f) { return m_pListener && m_pListener->GetRolloffFactor(f); }

bool EAX40_DS3DContext::GetPosition(float3& v)
{
    // Reading into a local leaves the caller's vector untouched when the listener fails; the other
    // vector getters do the same.
    audio::Vec3 a;
    if (!m_pListener || !m_pListener->GetPosition(a))
        return false;
    v = FromAudioVec(a);
    return true;
}

bool EAX40_DS3DContext::GetVelocity(float3& v)
{
    audio::Vec3 a;
    if (!m_pListener || !m_pListener->GetVelocity(a))
        return false;
    v = FromAudioVec(a);
    return true;
}

bool EAX40_DS3DContext::GetOrientation(float3& front, float3& top)
{
    audio::Vec3 f, t;
    if (!m_pListener || !m_pListener->GetOrientation(f, t))
        return false;
    front = FromAudioVec(f);
    top = FromAudioVec(t);
    return true;
}

bool EAX40_DS3DContext::GetDopplerFactor(float& f) { return m_pListener && m_pListener->GetDopplerFactor(f); }

bool EAX40_DS3DContext::SetDeferred3D(bool bDeferred)
{
    m_b3DDeferred = bDeferred ? 1 : 0;
    return true;
}

bool EAX40_DS3DContext::Commit3D()
{
    if (!m_pListener)
        return false;
    if (!m_pListener->CommitDeferred()) {
        DiscardEaxLastError(m_pSet);
        return false;
    }
    return true;
}

bool EAX40_DS3DContext::SetDeferredEAX(bool bDeferred)
{
    // Only stored here; the driver sees it when SetContextFloat merges it into a property number.
    m_dwEaxDeferred = bDeferred ? audio::kDeferredProperty : 0;
    return true;
}

bool EAX40_DS3DContext::CommitEAX()
{
    if (!m_pSet)
        return false;
    // Property 0 with no data carries no value of its own; it tells the driver to apply the
    // deferred settings.
    if (!m_pSet->Set(audio::kContextProperties, 0, nullptr, 0)) {
        DiscardEaxLastError(m_pSet);
        return false;
    }
    return true;
}

bool EAX40_DS3DContext::GetDeferred3D(bool& bDeferred)
{
    bDeferred = m_b3DDeferred != 0;
    return true;
}

bool EAX40_DS3DContext::GetDeferredEAX(bool& bDeferred)
{
    // SetDeferredEAX stores only these two values, so the failing branch guards against a
    // corrupted field.
    if (m_dwEaxDeferred == audio::kDeferredProperty)
        bDeferred = true;
    else if (m_dwEaxDeferred == 0)
        bDeferred = false;
    else
        return false;
    return true;
}

bool EAX40_DS3DContext::ResetEAX()
{
    return SetPrimaryFXSlot(audio::kNullGuid) && SetDistanceFactor(1.0f) && SetAirAbsorptionHF(-5.0f) &&
        SetHFReference(5000.0f) && SetDeferredEAX(false);
}

bool EAX40_DS3DContext::SetPrimaryFXSlot(const audio::Guid&) { return false; }

// The support test uses the plain number and the send adds the deferred mark. For property 3 the
// bit tested is 1 << 3 = 0x8.
bool EAX40_DS3DContext::SetContextFloat(uint32_t property, float f)
{
    if (!m_pSet || !(m_dwSupported & EaxPropertyBit(property)))
        return false;
    if (!m_pSet->Set(audio::kContextProperties, property | m_dwEaxDeferred, &f, sizeof(f))) {
        DiscardEaxLastError(m_pSet);
        return false;
    }
    return true;
}

bool EAX40_DS3DContext::SetDistanceFactor(float f) { return SetContextFloat(3, f); }

bool EAX40_DS3DContext::SetAirAbsorptionHF(float f) { return SetContextFloat(4, f); }

bool EAX40_DS3DContext::SetHFReference(float f) { return SetContextFloat(5, f); }
