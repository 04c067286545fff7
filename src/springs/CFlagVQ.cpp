/*
 * Animates and draws a flag from shared blend-shape data. Update eases yaw and wind strength
 * toward their targets, picks a target level, advances the phase, steps the current level, chooses
 * that level's animation set and turns the phase into two frame indices. AddToRenderCycle puts
 * those frames behind the base mesh as vertex streams and queues a draw; DrawQueuedItem then
 * writes the weights and draws. m_nCycle ties the steps together, since a level change has to wait
 * for a new cycle. Without shared data the heading still updates, but nothing is drawn.
 */
#include "springs/CFlagVQ.h"

#include "springs/CFlagSharedAnimationData.h"
#include "springs/CFlagVQManager.h"
#include "springs/FlagTextureSource.h"

#include "config/FrameValues.h"
#include "config/ICamera.h"
#include "config/IEnvironment.h"
#include "core/FileSystem.h"
#include "edax/RecordField.h"
#include "platform/os/Random.h"
#include "render/API3DEffect.h"
#include "render/CAPID3D.h"
#include "render/SemanticValues.h"
#include "render/ShaderConstantProviders.h"
#include "world/CAbstractInteractiveObject.h"
#include "world/CRootObject.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr uint32_t kFlagMainPasses = 0xF;
constexpr float kFlagFirstHeadingLag = 0.05f;
constexpr float kFlagCarrierVelocityShare = 0.8f;
constexpr float kFlagMinStrength = 0.5f;
// TargetLevel passes over levels whose level_hi is not above this, so an unset upper bound of 0 is
// not taken for a level the wind has outgrown.
constexpr float kFlagLevelFloor = 0.01f;
constexpr float kFlagFlutterAmplitude = 0.05f;
// More cycles than any comparison of the counter needs in one step.
constexpr float kFlagMaxCyclesPerStep = 1.0e6f;

float FlagRandomUnit() { return float(os::Random::Next()) / 32767.0f; }

// Toward the target by at most rate x elapsed.
float FlagApproach(float fValue, float fTarget, float fRate, float fElapsed)
{
    const float d = fTarget - fValue;
    // A gap wider than the rate closes at the full rate; a smaller one shrinks in proportion, so
    // the value eases in. With rate 2 and 0.05 elapsed, a gap of 10 moves 0.1 and a gap of 1 moves
    // 0.05.
    return fValue + Sign(d) * std::min(std::fabs(d), fRate) * fElapsed;
}

// Finds the "BS_PARAM" channel, the last one if several carry the name, or adds it. The channel
// only grows, new values being 0, and the reference holds only while the array is left alone.
NamedFloatArray& FlagBlendChannel(ARRAY<NamedFloatArray>& channels, uint32_t nValues)
{
    NamedFloatArray* pChannel = nullptr;
    for (NamedFloatArray& channel : channels)
        if (channel.m_sName == "BS_PARAM")
            pChannel = &channel;
    if (!pChannel) {
        pChannel = channels.AddNew();
        pChannel->m_sName = "BS_PARAM";
    }
    while (pChannel->m_Values.GetSize() < nValues)
        pChannel->m_Values.Add(0.0f);
    return *pChannel;
}

} // namespace

const char CFlagVQ::TYPEID[] = "CFlagVQ::TYPEID";

CFlagVQ::CFlagVQ()
{
    m_pTypeId = TYPEID;
    // This start phase lasts until StepLevel first changes level and sets the phase to 0; the
    // flutter rate below is what keeps flags with levels out of step later.
    m_fPhase = FlagRandomUnit();
    m_fFlutterRate = 0.1f + float(os::Random::Next()) * 0.4f / 32767.0f;
    // SelectAnimation clears the list before adding a state, so room for one is enough.
    m_aActive.reserve(1);
}

CFlagVQ::~CFlagVQ() = default;

void CFlagVQ::Transfer(EdaxArchive& ar)
{
    CSpringObject::Transfer(ar);
    // Read into temporaries: only size_x counts, and both are saved as 0.
    float fSizeX = 0.0f;
    float fSizeY = 0.0f;
    RecordField(ar, fSizeX, "size_x");
    RecordField(ar, fSizeY, "size_y");
    RecordField(ar, texture, "texture");
    RecordField(ar, mesh, "mesh");
    // A quarter of size_x becomes the scale, so 8 gives 2. Saving must not reach this line,
    // because the temporaries hold 0 then and would wipe the scale.
    if (ar.IsData() && ar.Has(EDAX_READ))
        m_fScale = fSizeX * 0.25f;
}

void CFlagVQ::LoadXml(XmlDocument& doc)
{
    CSpringObject::LoadXml(doc);
    // Whatever extension the field has is replaced: "a.tga" is looked up as
    // "/SPRINGS/FLAGVQ/a.dds".
    m_sTexturePath =
        CFileSystem::Instance().FindFile("/SPRINGS/FLAGVQ/" + RemoveFileExtension(texture) + ".dds", true);
    // Data given earlier through SetSharedData is kept. Otherwise the environment's manager must
    // be registered by now, or m_pShared stays null and AddToRenderCycle rejects the flag.
    if (!m_pShared) {
        if (mesh.IsEmpty())
            mesh = "flag.xml";
        if (CFlagVQManager* pManager = CFlagVQManager::Find(CurrentFrame().pEnvironment))
            m_pShared = pManager->GetSharedData(mesh);
    }
    m_subset.m_sName = "FlagVQ";
    // Loading again replaces the texture rather than piling it up.
    m_subset.m_aTextures.SetSize(0);
    m_subset.m_aTextures.Add(FlagTextureSource::GetTexture(m_sTexturePath));
}

StringA CFlagVQ::GetEditorCaption() const { return GetName() + " [FlagVQ]"; }

bool CFlagVQ::Update(const float4x3& mParentWorld)
{
    const bool bFirst = !m_bInitialised;
    // The scale is multiplied into the local matrix, so it may be applied only once; a second pass
    // would compound it. Row 3 is included, which scales the flag's offset along with its axes. A
    // scale of 0.001 or less leaves the matrix as it is.
    if (bFirst) {
        if (m_fScale > 0.001f)
            for (int r = 0; r < 4; ++r)
                for (int c = 0; c < 3; ++c)
                    m_mxLocal.m[r][c] *= m_fScale;
        m_fYaw = 0.0f;
        m_fWindStrength = 0.0f;
        m_fFlutter = 0.0f;
        m_nCurrentLevel = -1;
    }
    CSpringObject::Update(mParentWorld);
    const FrameValues& frame = CurrentFrame();
    const float t = frame.fGameTime;
    // Gives the first heading step an elapsed time of 0.05. Measured from the initial 0, a late
    // game time would make FlagApproach overshoot far past its target.
    if (bFirst)
        m_fLastHeadingUpdate = t - kFlagFirstHeadingLag;
    // The parent matrix is relative to the frame's origin; adding the origin gives the absolute
    // height that the water test at y = 0 needs.
    const float3 vcParent = mParentWorld.Translation() + frame.vcOrigin;
    const bool bUnderWater = vcParent.y < 0.0f;
    if (bFirst || t - m_fLastHeadingUpdate > kHeadingInterval)
        UpdateHeading(t, vcParent, bUnderWater);
    // With row vectors the flag is first placed by its local matrix, then turned about Y, then
    // carried along by the parent.
    m_mxWorld = m_mxLocal * float4x3(MatrixRotationY3x3(m_fYaw), float3{}) * mParentWorld;

    // The order matters from here on. The speed comes from the level and set of the previous
    // update, AdvancePhase may count a new cycle, and only then can StepLevel change level and
    // reset the phase that UpdateFrames reads.
    const int32_t nTarget = TargetLevel();
    float fSpeed = bUnderWater ? kUnderWaterSpeed : kBaseSpeed;
    // No level is current before the first level step.
    const uint32_t nLevels = m_pShared ? m_pShared->m_aLevels.GetSize() : 0;
    // A level_ani_speed of 0 means no change of speed, not a stopped flag.
    if (m_nCurrentLevel >= 0 && uint32_t(m_nCurrentLevel) < nLevels &&
        m_pShared->m_aLevels[uint32_t(m_nCurrentLevel)].level_ani_speed != 0.0f)
        fSpeed *= m_pShared->m_aLevels[uint32_t(m_nCurrentLevel)].level_ani_speed;
    // Dividing by the duration makes long sets play slower: a base speed of 1.5 and a duration of
    // 3 give 0.5 cycles per unit of fStep.
    if (!m_aActive.empty() && m_aActive.front().fDuration > 0.0f)
        fSpeed /= m_aActive.front().fDuration;
    AdvancePhase(fSpeed, t);
    if (nLevels > 0) {
        StepLevel(nTarget);
        SelectAnimation();
    }
    UpdateFrames();
    m_bInitialised = true;
    return true;
}

void CFlagVQ::UpdateHeading(float t, const float3& vcParent, bool bUnderWater)
{
    const float e = t - m_fLastHeadingUpdate;
    const auto* pOwner = dynamic_cast<const CAbstractInteractiveObject*>(m_owner.Get());
    // Without an interactive owner the stored velocity is scaled again on each heading update and
    // so fades out, while the last direction is kept.
    m_vcCarrierVelocity = (pOwner ? pOwner->GetAvgVelocity() : m_vcCarrierVelocity) * kFlagCarrierVelocityShare;
    if (pOwner)
        m_vcCarrierDirection = pOwner->GetDirection();
    const float3 vcPosition = pOwner ? pOwner->GetPosition() : vcParent;
    const IEnvironment* pEnvironment = CurrentFrame().pEnvironment;
    const float2 wind = pEnvironment ? pEnvironment->GetWind() : float2{};
    const float3& v = m_vcCarrierVelocity;
    const float2 apparent{v.x + wind.x, v.z + wind.y};
    float fTargetYaw = std::atan2(m_vcCarrierDirection.z, m_vcCarrierDirection.x) - std::atan2(apparent.y, apparent.x);
    float fTargetStrength = std::max(Length(float3{apparent.x, v.y, apparent.y}), kFlagMinStrength);
    // The huge target makes the strength climb at its full rate until TargetLevel caps it at the
    // last level's level_hi. Without an owner both heights are equal, and the target yaw is 0.
    if (bUnderWater) {
        fTargetStrength = kUnderWaterStrength;
        fTargetYaw = vcParent.y < vcPosition.y ? -std::numbers::pi_v<float> : 0.0f;
    }
    m_fYaw = FlagApproach(m_fYaw, fTargetYaw, kYawRate, e);
    m_fWindStrength = FlagApproach(m_fWindStrength, fTargetStrength, kStrengthRate, e);
    // A broken clock or carrier must not leave the flag spinning on a NaN.
    if (!std::isfinite(m_fYaw))
        m_fYaw = 0.0f;
    if (!std::isfinite(m_fWindStrength))
        m_fWindStrength = 0.0f;
    m_fLastHeadingUpdate = t;
}

int32_t CFlagVQ::TargetLevel()
{
    if (!m_pShared || m_pShared->m_aLevels.IsEmpty())
        return 0;
    // The last level whose level_hi lies below the strength wins, or level 0 if there is none:
    // bounds of 5, 10 and 20 with a strength of 12 give level 1. The clamp must come after the
    // search, because a strength capped at the last level_hi could not exceed it.
    const auto& levels = m_pShared->m_aLevels;
    int32_t nTarget = 0;
    for (uint32_t i = 0; i < levels.GetSize(); ++i)
        if (levels[i].level_hi > kFlagLevelFloor && levels[i].level_hi < m_fWindStrength)
            nTarget = int32_t(i);
    const float fLow = levels[0].level_low;
    const float fHigh = levels[levels.GetSize() - 1].level_hi;
    m_fWindStrength = std::max(fLow, std::min(m_fWindStrength, fHigh));
    return nTarget;
}

void CFlagVQ::AdvancePhase(float fSpeed, float t)
{
    // Uses the flutter of the previous update; the new one, at most 0.05 either way, counts from
    // the next update on.
    m_fPhase += (m_fFlutter + fSpeed) * CurrentFrame().fStep;
    m_fFlutter = kFlagFlutterAmplitude * std::sin(m_fFlutterRate * t);
    if (!std::isfinite(m_fFlutter))
        m_fFlutter = 0.0f;
    if (!std::isfinite(m_fPhase)) {
        m_fPhase = 0.0f;
        return;
    }
    if (m_fPhase > 1.0f) {
        // The whole cycles at once: a huge phase must not loop for ages.
        const float fWhole = std::ceil(m_fPhase) - 1.0f;
        // Leaves the phase above 0 and up to 1: 2.3 loses 2 whole cycles and becomes 0.3, while
        // 2.0 loses 1 and becomes 1.0. Large floats cannot hold every integer, so 16777218 would
        // leave 2, which the next test cuts to 1.
        m_fPhase -= fWhole;
        if (m_fPhase > 1.0f)
            m_fPhase = 1.0f;
        // The cap keeps the float within the range of the cast, and the unsigned addition lets the
        // counter wrap without signed overflow.
        m_nCycle = int32_t(uint32_t(m_nCycle) + uint32_t(std::min(fWhole, kFlagMaxCyclesPerStep)));
    }
}

void CFlagVQ::StepLevel(int32_t nTarget)
{
    const auto& levels = m_pShared->m_aLevels;
    const int32_t nLast = int32_t(levels.GetSize()) - 1;
    nTarget = std::clamp(nTarget, 0, nLast);
    // Each level change needs a cycle count other than the one last noted, so a running animation
    // completes its cycle first. The initial values, 0 and -1, differ, so the first update can
    // leave level -1 at once.
    if (nTarget != m_nCurrentLevel && m_nCycle != m_nLevelChangeCycle) {
        m_nDirection = 1;
        const int32_t nFrom = m_nCurrentLevel;
        const int32_t nStep = nTarget > m_nCurrentLevel ? 1 : -1;
        m_nCurrentLevel += nStep;
        // Skips one level when the level just reached has no autodir and the target is still more
        // than one away. From 0 to 3, the first step reaches 1 and the skip lands on 2.
        if (levels[uint32_t(m_nCurrentLevel)].level_ani_autodir == 0 && std::abs(nTarget - m_nCurrentLevel) > 1)
            m_nCurrentLevel += nStep;
        // Rising into an autodir level plays its frames backwards; falling into it plays them
        // forwards.
        if (levels[uint32_t(m_nCurrentLevel)].level_ani_autodir != 0 && m_nCurrentLevel > nFrom)
            m_nDirection = -1;
        m_nLevelChangeCycle = m_nCycle;
        m_fPhase = 0.0f;
    }
    // While the flag rests at its target, the current cycle is noted again and again, so a new
    // target has to wait for the next wrap.
    if (m_nCurrentLevel == nTarget)
        m_nLevelChangeCycle = m_nCycle;
}

void CFlagVQ::SelectAnimation()
{
    if (m_nCurrentLevel < 0 || uint32_t(m_nCurrentLevel) >= m_pShared->m_aLevels.GetSize())
        return;
    // The same level keeps its state. A level whose set is not found leaves the previous set
    // playing, and the search is repeated on the next update.
    if (!m_aActive.empty() && m_aActive.front().nLevel == m_nCurrentLevel)
        return;
    const int nSet = m_pShared->FindSet(m_pShared->m_aLevels[uint32_t(m_nCurrentLevel)].level_ani_float);
    if (nSet < 0)
        return;
    const FlagAnimationSet& set = m_pShared->m_aSets[size_t(nSet)];
    m_aActive.clear();
    m_aActive.push_back(FlagAnimationState{nSet, m_nCurrentLevel, set.sName, set.fDuration, 0, 0, 0.0f});
}

void CFlagVQ::UpdateFrames()
{
    if (!m_pShared)
        return;
    const float fPhase = std::clamp(m_fPhase, 0.0f, 1.0f);
    for (FlagAnimationState& state : m_aActive) {
        if (state.nSet < 0 || size_t(state.nSet) >= m_pShared->m_aSets.size())
            continue;
        const int32_t n = int32_t(m_pShared->m_aSets[size_t(state.nSet)].aFrames.size());
        if (n <= 1)
            continue;
        // With 5 frames and a phase of 0.6, i is 2 and j is 3. At phase 1.0, i would be 4, which
        // has no successor, so it goes back to 0 and j is 1.
        int32_t i = int32_t(float(n - 1) * fPhase);
        if (i >= n - 1)
            i = 0;
        int32_t j = i + 1 >= n ? 0 : i + 1;
        state.fWeight = 0.0f;
        // Playing backwards mirrors both indices, so 2 and 3 of 5 frames become 2 and 1, and the
        // weight moves from the second stream value to the first.
        if (m_nDirection == -1) {
            i = n - 1 - i;
            j = n - 1 - j;
            state.fWeight = 1.0f;
        }
        state.nFrameI = i;
        state.nFrameJ = j;
    }
}

const VertexStreamSlot* CFlagVQ::FrameStream(const FlagAnimationState& state, int32_t nFrame) const
{
    const auto& sets = m_pShared->m_aSets;
    const auto& shapes = m_pShared->m_drawRecord.m_aBlendShapeStreams;
    if (state.nSet >= 0 && size_t(state.nSet) < sets.size()) {
        const auto& frames = sets[size_t(state.nSet)].aFrames;
        // A key may name several shapes, but only its last one is drawn. A bad index or a shape
        // without a buffer falls back to the rest stream.
        if (nFrame >= 0 && size_t(nFrame) < frames.size() && !frames[size_t(nFrame)].empty()) {
            const uint32_t k = frames[size_t(nFrame)].back();
            if (k < shapes.GetSize() && shapes[k].pBuffer)
                return &shapes[k];
        }
    }
    return m_pShared->m_restStream.pBuffer ? &m_pShared->m_restStream : nullptr;
}

int32_t CFlagVQ::AddToRenderCycle(ICamera& camera, int32_t nVisibility, int32_t)
{
    if (!(camera.GetPassFlags() & kFlagMainPasses))
        return nVisibility;
    m_bVisible = true;
    const bool bDrawable = m_pShared && m_pShared->HasMesh() && !m_pShared->m_drawRecord.m_aStreams.IsEmpty();
    // A visibility of 1 skips the box test; -1 rejects the flag without testing.
    if (nVisibility == -1 || !bDrawable ||
        (nVisibility != 1 && camera.IsBoxVisibleRelative(m_pShared->m_meshBounds, m_mxWorld) == -1)) {
        m_bVisible = false;
        return -1;
    }
    RenderList* pList = camera.GetRenderList();
    if (!pList)
        return nVisibility;
    const SceneObjectSubset& record = m_pShared->m_drawRecord;
    m_aTextures.SetSize(0);
    if (!m_subset.m_aTextures.IsEmpty())
        m_aTextures.Add(m_subset.m_aTextures[0]);
    m_aStreams.SetSize(0);
    m_aStreams.Add(record.m_aStreams[0]);
    // The effect reads every blend slot: slots without a shape get the rest stream.
    const uint32_t nSlots = 1 + uint32_t(std::max(m_pShared->m_nBlendShapeWeights, 0));
    for (uint32_t s = 1; s < nSlots; ++s) {
        const VertexStreamSlot* pSlot = nullptr;
        if (!m_aActive.empty() && s <= 2)
            pSlot = FrameStream(m_aActive.front(), s == 1 ? m_aActive.front().nFrameI : m_aActive.front().nFrameJ);
        else if (m_pShared->m_restStream.pBuffer)
            pSlot = &m_pShared->m_restStream;
        VertexStreamSlot& slot = *m_aStreams.AddNew();
        if (pSlot)
            slot = *pSlot;
        slot.nStream = int(s);
    }
    SubmitDraw(*pList, record.m_pMaterial, m_subset.m_dwFlags, m_aTextures, m_aStreams, record.m_pIndexBuffer, this,
               CRootObject::Current(), 0, 0);
    return nVisibility;
}

void CFlagVQ::DrawQueuedItem(ICamera&, API3DEffect* pEffect, uint32_t, uint32_t)
{
    if (!pEffect || !g_pAPI3D || !m_pShared)
        return;
    const SceneObjectSubset& record = m_pShared->m_drawRecord;
    SetWorldTransform(m_mxWorld);
    if (!m_aActive.empty()) {
        // Weight and its complement need two values whatever the effect declares.
        NamedFloatArray& channel =
            FlagBlendChannel(m_subset.m_aChannels, std::max<uint32_t>(2, uint32_t(std::max(m_pShared->m_nBlendShapeWeights, 0))));
        channel.m_Values[0] = m_aActive.front().fWeight;
        channel.m_Values[1] = 1.0f - m_aActive.front().fWeight;
    }
    SemanticValues values;
    values.pPointLights = &m_subset.m_aPointLights;
    values.pSpotLights = &m_subset.m_aSpotLights;
    values.pValues = &m_subset.m_aChannels;
    pEffect->ApplySemanticValues(values);
    g_pAPI3D->DrawIndexedPrimitive(uint32_t(record.m_nPrimitiveKind), record.m_nBaseVertex, 0,
                                   uint32_t(record.m_nVertexCount), uint32_t(record.m_nFirstIndex),
                                   uint32_t(record.m_nTriangleCount));
}
