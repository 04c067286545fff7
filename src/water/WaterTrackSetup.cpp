// Fitting a wake to its hull: presets, the wave bands and the foams.
#include "water/WaterTrack.h"

#include "view/PolicyVesselSeam.h"
#include "water/WaterObject.h"
#include "water/WaterQuality.h"
#include "water/WaterTrackPresetManager.h"
#include "world/CAbstractInteractiveObject.h"

#include <algorithm>
#include <cmath>

namespace tracksetup {

constexpr float kTiny = 1e-6f;
constexpr int32_t kNoVesselType = 4;

bool IsSet(float fMultiplier)
{
    // Zero stands for a multiplier that was not given, so Multiply() leaves the value alone
    // instead of wiping it out; a NaN fails the test too.
    return std::fabs(fMultiplier) >= kTiny;
}

void Multiply(float& fValue, float fMultiplier)
{
    if (IsSet(fMultiplier))
        fValue *= fMultiplier;
}

// Speeds read from a file may be anything; a wake needs finite ones.
void KeepFinite(float& fValue, float fDefault)
{
    if (!std::isfinite(fValue))
        fValue = fDefault;
}

float Clamp01(float v)
{
    return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f;
}

float Quality(uint32_t dwQuality)
{
    // Levels 0, 1 and 2 give 1/3, 2/3 and 1.
    return (float(dwQuality) + 1.0f) / 3.0f;
}

int32_t NavalType(const CAbstract3DObject* pOwner)
{
    const int32_t nType = GetPolicyNavalType(pOwner);
    return nType < 0 ? kNoVesselType : nType;
}

// A preset's speeds are fractions of the hull's maximum speed s.
void ScaleWave(WATER_TRACK::WAVE& wave, float s)
{
    // With s = 20, speeds of 0.8 and 0.2 become 16 and 4. The off speed then comes out at 4.2,
    // which WAVE::Setup() lowers to the zero speed of 4.
    wave.fNormalSpeed *= s;
    wave.fZeroSpeed *= s;
    wave.fNormalSpeed = std::max(std::min(wave.fNormalSpeed, s), wave.fOffSpeed);
    wave.fZeroSpeed = std::max(std::min(wave.fZeroSpeed, wave.fNormalSpeed), 0.0f);
    wave.fOffSpeed = wave.fZeroSpeed + 0.01f * s;
}

} // namespace tracksetup

void WATER_TRACK::WAVE::Setup(bool bAhead, int32_t nNavalType, const AABB& box)
{
    const uint32_t dwQuality = WaterQuality::Get();
    const float q = tracksetup::Quality(dwQuality);
    const float3 size = box.Size();
    const float h = size.z * 0.5f, X = size.x;
    m_bEnabled = dwQuality != 0;
    tracksetup::KeepFinite(fNormalSpeed, 10.0f);
    tracksetup::KeepFinite(fZeroSpeed, 5.0f);
    tracksetup::KeepFinite(fOffSpeed, 3.0f);
    // From here on the off speed is at most the zero speed, and the lines below put the normal
    // speed above both, so a wave is not dropped at a higher speed than it is taken at.
    fOffSpeed = std::min(fOffSpeed, fZeroSpeed);
    if (fNormalSpeed <= fZeroSpeed)
        fNormalSpeed = fZeroSpeed + 0.1f;
    const float n = fNormalSpeed;
    // The four factors run from 0 to 1. A and B reach 1 at a normal speed of 10, C at a box height
    // of 100 and D when the box's lower side lies 10 from the origin. At speed 3, A is 0.58 and B
    // is 0.3.
    const float A = tracksetup::Clamp01(std::log(n + 1.0f) / std::log(11.0f));
    const float B = tracksetup::Clamp01(0.1f * n);
    const float C = tracksetup::Clamp01(std::log(size.y + 1.0f) / std::log(101.0f));
    const float D = tracksetup::Clamp01(std::log(std::fabs(box.m_vcMin.y) + 1.0f) / std::log(11.0f));
    const float m = fWidthModifier < 0.1f || !std::isfinite(fWidthModifier) ? 8.0f : fWidthModifier;
    // The second term is the time the hull needs to pass its own length at normal speed, so the
    // wave lasts at least that long: a length of 100 at speed 10 gives 10, above the 7 the first
    // term can reach at q = 1.
    m_fLifetime = std::max(C * B * q * 7.0f, n > 0.0f ? 2.0f * h / n : 0.0f);
    m_fHeight = D * A * 2.5f;
    // Going astern, the band leads from the far end of the hull. For h = 50 the two leading points
    // lie at -50 and 5; ahead, a vessel has them at 15 and 0, and an owner without a vessel type
    // at 0 and -25.
    if (!bAhead) {
        m_fLeadOffset = -h;
        m_fSecondOffset = 0.1f * h;
        m_fWidth = m * X;
        fNormalPower = std::clamp(0.4f * m_fHeight, 0.0f, 0.2f);
        m_fSpan = h;
        return;
    }
    const bool bNoVessel = nNavalType == tracksetup::kNoVesselType;
    m_fLeadOffset = bNoVessel ? 0.0f : 0.3f * h;
    m_fSecondOffset = bNoVessel ? -0.5f * h : 0.0f;
    m_fWidth = (1.5f - A) * m * X;
    fNormalPower = std::clamp(0.4f * m_fHeight, 0.0f, 0.7f);
    m_fSpan = 0.2f * h;
}

void WATER_TRACK::FOAM::Setup(int32_t nKind, const CAbstract3DObject* pOwner, const AABB& box)
{
    const uint32_t dwQuality = WaterQuality::Get();
    m_nKind = nKind;
    m_nNavalType = tracksetup::NavalType(pOwner);
    m_fQuality = tracksetup::Quality(dwQuality);
    if (dwQuality == 0 && m_nNavalType != tracksetup::kNoVesselType) {
        m_aRaceTextures = ARRAY<RefPtr<API3DBaseTexture>>();
        return;
    }
    tracksetup::KeepFinite(normal_speed, 10.0f);
    tracksetup::KeepFinite(zero_speed, 5.0f);
    tracksetup::KeepFinite(off_speed, 0.0f);
    tracksetup::KeepFinite(ssmode_speed, 0.0f);
    tracksetup::KeepFinite(width_min, 1.0f);
    tracksetup::KeepFinite(width_max, 2.0f);
    tracksetup::KeepFinite(track_begin, 0.0f);
    tracksetup::KeepFinite(track_unhide_fractime, 0.0f);
    // An unset off speed, or one not below zero_speed, becomes zero_speed, so no band is left
    // between starting a trail and giving it up.
    if (!tracksetup::IsSet(off_speed) || off_speed >= zero_speed)
        off_speed = zero_speed;
    if (normal_speed <= zero_speed)
        normal_speed = zero_speed + 0.1f;
    const float3 size = box.Size();
    const float L = size.z, q = m_fQuality;
    m_fHullWidth = size.x;
    m_fHullLength = L;
    m_fSpotSpacing = std::max(0.1f * L, 1.5f);
    // For spots this is a factor on spot_lifetime, 0.8 to 1 for a quality of 1/3 to 1. For the
    // flat band it is the lifetime itself, 7 at full quality.
    m_fLifetime = track_type > 0 ? 0.3f * q + 0.7f : 7.0f * q;
    width_max = std::max(width_max, width_min);
    m_fMinWidth = width_min * size.x;
    m_fMaxWidth = width_max * size.x;
    m_fFadeIn = track_unhide_fractime;
    if (nKind == 1) {
        m_fLeadOffset = -0.45f * L;
        m_fSecondOffset = -0.55f * L;
    } else if (nKind == 0) {
        m_fLeadOffset = 0.1f * L;
        m_fSecondOffset = 0.35f * L;
    } else if (q >= 0.5f || track_type < 2) {
        m_fLeadOffset = 0.4f;
        m_fSecondOffset = -0.4f;
    } else {
        m_aRaceTextures = ARRAY<RefPtr<API3DBaseTexture>>();
    }
    m_fSpan = 0.05f * L;
    // A negative height is a share of the physics body's height: -0.1 on a body 8 high gives 0.8.
    // The result, or 0.3 without a physics model, replaces the share, so another Setup() does not
    // scale it again.
    if (spot_height < -tracksetup::kTiny) {
        const auto* pBody = dynamic_cast<const CAbstractInteractiveObject*>(pOwner);
        if (pBody && pBody->GetPhysModel()) {
            const AABB bounds = pBody->GetPhysicsBounds();
            spot_height = (bounds.m_vcMax.y - bounds.m_vcMin.y) * std::fabs(spot_height);
        } else {
            spot_height = 0.3f;
        }
    }
}

void WATER_TRACK::FOAM::ResetSamples(const float2& vcPos, const float2& vcHeading)
{
    m_vcLastSample = vcPos;
    m_vcLineHeading = vcHeading;
    m_avgSpeed.SetSize(5);
    m_fSampleTime = 0.0f;
}

void WATER_TRACK::FOAM::SamplePosition(const float2& vcPos, float fSpeed, float fNow)
{
    // The wait is 0.1 divided by the speed, so samples lie at least about 0.1 apart along the
    // path; at speed 5 the wait is 0.02.
    if (fNow > m_fSampleTime + 0.1f * SafeReciprocal(fSpeed)) {
        m_fSampleTime = fNow;
        m_avgSpeed.AddSample(vcPos);
    }
}

float WATER_TRACK::HeightMultiplier(const FOAM& foam) const
{
    return foam.track_type_3d != 0 ? mod_3dwaves_height : mod_2dwaves_height;
}

void WATER_TRACK::ApplyMultipliers(FOAM& foam) const
{
    tracksetup::Multiply(foam.spot_lifetime, mod_spot_lifetime);
    tracksetup::Multiply(foam.spot_density, mod_density);
    tracksetup::Multiply(foam.spot_density_rtmul, mod_density_rotmul);
    tracksetup::Multiply(foam.spot_len_mul, mod_spotlen_mul);
    // FOAM::Setup() has already worked out the m_ widths from the plain ones, so both pairs need
    // the factor to stay in step.
    for (float* pWidth : {&foam.width_min, &foam.width_max, &foam.m_fMinWidth, &foam.m_fMaxWidth})
        tracksetup::Multiply(*pWidth, mod_spotwidth_mul);
    tracksetup::Multiply(foam.spot_height, HeightMultiplier(foam));
}

void WATER_TRACK::Setup(const CAbstract3DObject* pOwner, const AABB& boxIn)
{
    if (foamForward.GetSize() == 0 && foamSideward.GetSize() == 0)
        return;
    const CWaterObject* pWater = CWaterObject::GetCurrent();
    // Remembered so that a later Update() or DetachTrails() can tell whether the trail pointers
    // still belong to the running water.
    m_dwInitGeneration = pWater ? pWater->m_dwInitGeneration : 0;
    // A hull without parts has no box: its wake is fitted to a point.
    const bool bValid = boxIn.m_vcMin.x <= boxIn.m_vcMax.x && boxIn.m_vcMin.y <= boxIn.m_vcMax.y &&
                        boxIn.m_vcMin.z <= boxIn.m_vcMax.z && IsValidFloat3(boxIn.m_vcMin) &&
                        IsValidFloat3(boxIn.m_vcMax);
    AABB box = bValid ? boxIn : AABB(float3(), float3());
    if (tracksetup::IsSet(mod_bbox_mul) && std::isfinite(mod_bbox_mul)) {
        const float3 centre = box.Center(), half = box.Size() * (0.5f * mod_bbox_mul);
        box = AABB(centre - half, centre + half);
    }
    const int32_t nType = tracksetup::NavalType(pOwner);
    waveForward.Setup(true, nType, box);
    waveBackward.Setup(false, nType, box);
    for (FOAM& foam : foamForward) {
        foam.Setup(1, pOwner, box);
        ApplyMultipliers(foam);
    }
    for (FOAM& foam : foamSideward) {
        foam.Setup(2, pOwner, box);
        tracksetup::Multiply(foam.spot_lifetime, mod_spot_lifetime);
        tracksetup::Multiply(foam.spot_height, HeightMultiplier(foam));
    }
    foamBackward.Setup(0, pOwner, box);
    ApplyMultipliers(foamBackward);
    ForgetTrails();
    m_trails.aForwardTrails.SetSize(foamForward.GetSize());
    m_trails.aSideTrails.SetSize(foamSideward.GetSize());
    for (FOAM_TRAIL*& pSlot : m_trails.aForwardTrails)
        pSlot = nullptr;
    for (FOAM_TRAIL*& pSlot : m_trails.aSideTrails)
        pSlot = nullptr;
    m_bReady = true;
}

void CWaterObject::ApplyTrackPreset(WATER_TRACK& track, const StringA& sName, const CAbstract3DObject* pOwner,
                                    const AABB& box, float fMaxSpeed)
{
    const StringA sPreset = sName.IsEmpty() ? track.water_track_preset : sName;
    const float s = std::isfinite(fMaxSpeed) ? fMaxSpeed : 0.0f;
    // The loop does not stop at the first match, so several presets of one name add up: each
    // appends its foams, and a later wave can replace an earlier one.
    for (const WATER_TRACK& preset : CWaterTrackPresetManager::Instance().m_lstPresets) {
        if (!(preset.sWaterTrackName == sPreset))
            continue;
        for (auto [pFrom, pTo] : {std::pair{&preset.waveForward, &track.waveForward},
                                  std::pair{&preset.waveBackward, &track.waveBackward}}) {
            // A preset wave without a texture does not displace a wave of the track that has one.
            if (pFrom->sTextureName.IsEmpty() && !pTo->sTextureName.IsEmpty())
                continue;
            *pTo = *pFrom;
            tracksetup::ScaleWave(*pTo, s);
        }
        // Foams are copied into the track and scaled there, so the shared preset keeps its
        // fractions for the next hull.
        for (const WATER_TRACK::FOAM& foam : preset.foamForward)
            track.foamForward.Add(foam)->ScaleSpeeds(s);
        for (const WATER_TRACK::FOAM& foam : preset.foamSideward)
            track.foamSideward.Add(foam)->ScaleSpeeds(s);
        if (!track.foamBackward.HasTextures()) {
            track.foamBackward = preset.foamBackward;
            track.foamBackward.ScaleSpeeds(s);
        }
    }
    // Runs even when no preset matched, and after the merge, since Setup() sizes the trail slots
    // from the final foam counts.
    track.Setup(pOwner, box);
}
