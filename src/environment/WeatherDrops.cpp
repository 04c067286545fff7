// The weather's frame: the lens drops simulated in screen space and handed
// to the camera's "rain_drops" post effect.
#include "environment/WeatherObject.h"

#include "config/FrameValues.h"
#include "config/ISceneRoot.h"
#include "core/FileSystem.h"
#include "core/Logger.h"
#include "edax/MemberKey.h"
#include "environment/EnvironmentObject.h"
#include "platform/os/Random.h"
#include "view/CCamera.h"
#include "view/PostEffectQueue.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// A height of the unit look vector, not an angle: SimulateDrops starts no new drops once the
// look's y falls below -0.785, about 52 degrees under the horizon.
constexpr float kSteepDown = 0.7853982f;

// Null covers a missing camera, missing post effects, another kind of queue and a queue that is
// switched off, so callers need a single test.
PostEffectQueue* EnabledQueue(CCamera* pCamera)
{
    auto* pQueue = pCamera ? dynamic_cast<PostEffectQueue*>(pCamera->GetPostEffects()) : nullptr;
    return pQueue && pQueue->IsEnabled() ? pQueue : nullptr;
}

PostProcessing::PostEffect* RunningDrops(CCamera* pCamera)
{
    PostEffectQueue* pQueue = EnabledQueue(pCamera);
    return pQueue ? pQueue->FindEffect(WEATHERRAINDROPS::kEffectName) : nullptr;
}

// A row vector through the 3 by 3 rotation part of a view matrix.
float3 Rotate(const float3& v, const float4x3& m)
{
    return {v.x * m.m[0][0] + v.y * m.m[1][0] + v.z * m.m[2][0], v.x * m.m[0][1] + v.y * m.m[1][1] + v.z * m.m[2][1],
            v.x * m.m[0][2] + v.y * m.m[1][2] + v.z * m.m[2][2]};
}

// The step of the frame: none while the bound root stands paused.
float FrameStep()
{
    const FrameValues& frame = CurrentFrame();
    if (frame.pRoot && frame.pRoot->Clock().bPaused)
        return 0.0f;
    return frame.fStep;
}

} // namespace

// ---- the lens drops' description ----------------------------------------------

void WEATHERRAINDROPS::Transfer(EdaxArchive& ar)
{
    MemberField(ar, sMeshName, "sMeshName", EDAX_F_KEEP | EDAX_F_FILENAME);
    MemberField(ar, sTechniqueName, "sTechniqueName", EDAX_F_KEEP);
    MemberField(ar, dwNumDrops, "dwNumDrops", EDAX_F_KEEP);
    MemberField(ar, vcDropSize, "vcDropSize", EDAX_F_KEEP);
    MemberField(ar, fDropTrickleSpeed, "fDropTrickleSpeed", EDAX_F_KEEP);
    MemberField(ar, vcRandomDropSize, "vcRandomDropSize", EDAX_F_KEEP);
    MemberField(ar, vcRandomDropTrickleSpeed, "vcRandomDropTrickleSpeed", EDAX_F_KEEP);
    MemberField(ar, vcCameraShakePower, "vcCameraShakePower", EDAX_F_KEEP);
    MemberField(ar, fCameraShakeThreshAngle, "fCameraShakeThreshAngle", EDAX_F_KEEP);
}

void WEATHERRAINDROPS::ReadFromEditor(uint32_t dwFieldId, void* pControl)
{
    EdaxStruct::ReadFromEditor(dwFieldId, pControl);
    // The owner is told after the base has taken the new value in. A description without an owner
    // can still be edited.
    if (m_pOwner)
        m_pOwner->RequestRefresh();
}

// Builds the pool anew with idle drops at random places between -1 and 1 on both axes: a draw of
// 0.25 gives 0.5. The size drawn here lasts until the next reset, since SpawnDrops picks a new
// position but leaves fSize alone.
void WEATHERRAINDROPS::ResetDrops(CCamera* pCamera)
{
    ScopedSearchPath folder(CEnvironmentObject::kFolder);
    if (dwNumDrops > kMaxDrops) {
        Logger::Instance().Log(Logger::Warning, CWeatherObject::kLogSource, __LINE__,
                               "Weather: %u lens drops are too many, %u are kept", dwNumDrops, kMaxDrops);
        // Written back rather than clamped locally: SimulateDrops counts the free drops from
        // dwNumDrops, so it has to match the size of the pool.
        dwNumDrops = kMaxDrops;
    }
    m_aDrops.SetSize(dwNumDrops);
    m_nActive = 0;
    for (WeatherDrop& drop : m_aDrops) {
        drop = WeatherDrop();
        drop.position.x = 1.0f - 2.0f * CWeatherObject::RandomUnit();
        drop.position.y = 1.0f - 2.0f * CWeatherObject::RandomUnit();
        drop.fSize = CWeatherObject::RandomUnit();
    }
    // These first records have random values of their own and do not mirror the pool. The next
    // PushToPostEffect replaces them.
    ARRAY<PostEffectElement> fresh;
    fresh.SetSize(dwNumDrops);
    for (PostEffectElement& record : fresh) {
        record.position.x = 1.0f - 2.0f * CWeatherObject::RandomUnit();
        record.position.y = 1.0f - 2.0f * CWeatherObject::RandomUnit();
        record.fRandomFactor = CWeatherObject::RandomUnit();
        record.direction = float2();
    }
    m_aRecords.Reserve(dwNumDrops);
    // A found effect proves that the queue exists and is enabled, so the second lookup needs no
    // null test.
    if (RunningDrops(pCamera))
        EnabledQueue(pCamera)->PlayDropsEffect(kEffectName, fresh, EffectData());
}

void WEATHERRAINDROPS::PushToPostEffect(CCamera* pCamera)
{
    PostEffectQueue* pQueue = EnabledQueue(pCamera);
    if (!pQueue)
        return;
    // Record i mirrors drop i, idle drops included, so the record count follows the pool and not
    // m_nActive.
    m_aRecords.SetSize(m_aDrops.GetSize());
    for (uint32_t i = 0; i < m_aDrops.GetSize(); ++i) {
        const WeatherDrop& drop = m_aDrops[i];
        m_aRecords[i] = PostEffectElement{drop.position, drop.fSize, drop.velocity};
    }
    if (PostProcessing::PostEffect* pEffect = pQueue->FindEffect(kEffectName))
        pEffect->SetElements(m_aRecords, EffectData());
}

// ---- the frame ----------------------------------------------------------------

bool CWeatherObject::Update(const float4x3& mParentWorld)
{
    (void)mParentWorld;
    // A camera of another class becomes null here. No drops are then simulated or posted, but a
    // requested refresh still goes through.
    auto* pCamera = dynamic_cast<CCamera*>(CurrentFrame().pCamera);
    const bool bUnderWater = pCamera && IsUnderWater(*pCamera);
    // Returning here skips the simulation and the refresh: the drops stand still, and a pending
    // refresh waits until the weather is active above water again.
    if (!m_bActive || bUnderWater) {
        if (PostProcessing::PostEffect* pEffect = RunningDrops(pCamera))
            pEffect->SetEnabled(false);
        return true;
    }
    if (PostProcessing::PostEffect* pEffect = RunningDrops(pCamera))
        pEffect->SetEnabled(true);
    // Runs ahead of the refresh, so a reset due in this frame replaces the drops just moved and
    // the push below posts the new pool.
    if (pCamera)
        SimulateDrops(*pCamera, FrameStep());
    if (m_bRefresh) {
        WriteRefreshValues();
        if (m_eBehaviour & kDrops)
            m_Drops.ResetDrops(pCamera);
        m_bRefresh = false;
    }
    if (m_eBehaviour & kDrops)
        m_Drops.PushToPostEffect(pCamera);
    return true;
}

void CWeatherObject::SimulateDrops(CCamera& camera, float fStep)
{
    const float4x3& view = camera.m_mxView;
    // The rain as the camera sees it: fall and wind against the camera's own
    // motion, scaled like the drawn streaks.
    const float* d = m_afShaderData;
    // Height over width of a particle: a scale of 0.5 by 2 gives 4. A width of zero or less falls
    // back to 1 and avoids the division.
    const float k = d[kParticleScale] > 0.0f ? d[kParticleScale + 1] / d[kParticleScale] : 1.0f;
    const float2 wind = WindXZ();
    const float3 world{wind.x - k * d[kMotion], -m_MovementParams.fFallSpeed - k * d[kMotion + 1],
                       wind.y - k * d[kMotion + 2]};
    const float3 v = Rotate(world, view);
    const float2 flat{v.x, v.y};
    const float fLength = Length(flat);
    const float2 dir = Normalize(flat);
    const float vz = v.z * SafeReciprocal(Length(v));
    // Near 1 for a level camera and near 0 when it looks straight up or down. MoveDrops uses it to
    // slow the trickle.
    const float fUpright = std::fabs(view.m[1][1]);

    WEATHERRAINDROPS& drops = m_Drops;
    m_dwPendingDrops += 4;
    // The comparison keeps the unsigned difference from wrapping when dwNumDrops was lowered but
    // the pool has not been reset yet, as with 50 wanted and 80 active.
    const uint32_t nFree = drops.dwNumDrops > drops.m_nActive ? drops.dwNumDrops - drops.m_nActive : 0;
    uint32_t nSpawn = 0;
    // Without a free drop there is nothing to start (and nothing to divide
    // by). The pending term is a whole share: once the pending drops match
    // the free ones, every free drop starts.
    if (nFree > 0) {
        // With vz 0, a draw of 0.5 and a step of 0.02 this is about 0.017, so 100 free drops start
        // one. A vz below -0.866 turns it negative, and the clamp holds the share at zero.
        const float fRandom = 2.0f * (std::cos(std::numbers::pi_v<float> / 6.0f) + vz) * RandomUnit() * fStep;
        const float x = std::clamp(fRandom + float(m_dwPendingDrops / nFree), 0.0f, 1.0f);
        nSpawn = uint32_t(float(nFree) * x);
    }
    m_dwPendingDrops = 0;

    // A fast turn throws the drops across the lens.
    const float3 forward = camera.GetLookVector();
    // The turn since the last call as a part of a half turn: 18 degrees give 0.1. The inner clamp
    // keeps rounding from pushing the dot product outside the range acos accepts.
    const float a0 = std::acos(std::clamp(Dot(m_vcPrevForward, forward), -1.0f, 1.0f)) / std::numbers::pi_v<float>;
    float a = std::clamp(a0, 0.0f, 1.0f);
    if (a < drops.fCameraShakeThreshAngle / 180.0f)
        a = 0.0f;
    // The change of the look in view space gives the direction of the shake on the screen, while
    // the angle above gives its strength.
    const float3 turned = Rotate(forward - m_vcPrevForward, view);
    const float2 s = Normalize(float2{turned.x, turned.y});
    const float2 shake{drops.vcCameraShakePower.x * s.x * a, drops.vcCameraShakePower.y * s.y * a};
    m_vcLastShake = shake;
    if (Normalize(forward).y < -kSteepDown)
        nSpawn = 0;
    // Stored after both uses above, which still need the look of the last call.
    m_vcPrevForward = forward;

    SpawnDrops(nSpawn, dir);
    MoveDrops(dir, fLength, fUpright, fStep, shake);
}

// Starts the first idle slots in pool order. The loop is bound by the pool's real size, so a count
// that is too high just ends the scan.
void CWeatherObject::SpawnDrops(uint32_t nCount, const float2& d)
{
    WEATHERRAINDROPS& drops = m_Drops;
    for (uint32_t i = 0; i < drops.m_aDrops.GetSize() && nCount > 0; ++i) {
        WeatherDrop& drop = drops.m_aDrops[i];
        if (drop.nActive)
            continue;
        drop.nActive = 1;
        drop.position = float2{1.0f - 2.0f * RandomUnit(), 1.0f - 2.0f * RandomUnit()};
        drop.velocity = d;
        drop.wobble = float2();
        ++drops.m_nActive;
        --nCount;
    }
}

void CWeatherObject::MoveDrops(const float2& d, float fLength, float fUpright, float fStep, const float2& shake)
{
    WEATHERRAINDROPS& drops = m_Drops;
    const float theta = std::atan2(d.x, d.y);
    const float2 jitter = drops.vcRandomDropTrickleSpeed;
    // Turns the jitter by the angle of the fall from the y axis. For d = (0, 1) it stays as it is,
    // for d = (1, 0) a jitter of (0.1, 0.4) becomes (-0.4, 0.1).
    const float2 j{jitter.x * std::cos(theta) - jitter.y * std::sin(theta),
                   jitter.x * std::sin(theta) + jitter.y * std::cos(theta)};
    for (WeatherDrop& drop : drops.m_aDrops) {
        if (!drop.nActive)
            continue;
        const float r1 = RandomUnit();
        const float r2 = RandomUnit();
        // The wobble adds the last direction and fresh noise to itself and is cut back to unit
        // length, so the path bends gradually without speeding up.
        drop.wobble = Normalize(drop.wobble + drop.velocity + float2{j.x * (1.0f - 2.0f * r1), j.y * (1.0f - 2.0f * r2)});
        const float2 g = (d + drop.wobble) * (drops.fDropTrickleSpeed * fUpright * fLength);
        drop.velocity = Normalize(g);
        const float r3 = 1.0f - 2.0f * RandomUnit();
        // The shake is not scaled by the step: a fast turn shifts the drops even while the step is
        // zero. The single draw r3 serves both axes, so this jitter slides along the line of j.
        drop.position = drop.position + (j * (r3 * fUpright) + g) * fStep + shake;
        // The margin of 0.1 beyond the spawn range lets a drop leave the screen before its slot is
        // freed for SpawnDrops.
        if (std::fabs(drop.position.x) > 1.1f || std::fabs(drop.position.y) > 1.1f) {
            drop.nActive = 0;
            if (drops.m_nActive > 0)
                --drops.m_nActive;
        }
    }
}
