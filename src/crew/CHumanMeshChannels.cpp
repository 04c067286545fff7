// The human mesh's animation channels: starting them, mixing them into the
// pose once a frame, the bones' velocities in the current animation, and the
// rag doll that takes over the body with those velocities.
#include "crew/CHumanMesh.h"

#include "config/FrameValues.h"
#include "core/Logger.h"
#include "physics/PhysActor.h"
#include "physics/RagDoll.h"
#include "scene/CSceneObject.h"

#include <cmath>

namespace {

// Runs the mesh's eight channel slots from start to end. Starting a channel stamps it with the
// current game time; each mix then turns the time since that stamp into a position from 0 to 1 and
// a blend weight, poses the nodes in the channels' order and retires what is finished or stopped.
// The same time stamps let the velocity code sample the animation a little before and after now.
// When a rag doll takes over, those per-node velocities go to its actors, so the channel must
// still be active at that moment.
constexpr float kMinWindow = 0.000001f;

float GameNow()
{
    return CurrentFrame().fGameTime;
}

// Axis times angle of a rotation; zero for one too small to tell.
float3 AxisAngle(const Quaternion& q)
{
    // A w near 1 means almost no turn, where the division by the sine further down would blow up.
    if (std::fabs(q.w - 1.0f) < kMinWindow ||
        (std::fabs(q.x) < kMinWindow && std::fabs(q.y) < kMinWindow && std::fabs(q.z) < kMinWindow))
        return {};
    // For a quarter turn about z, q is (0, 0, 0.7071) with w 0.7071: the angle is 1.5708, the sine
    // 0.7071, and the result (0, 0, 1.5708). Dividing by the sine of the half angle makes the
    // vector part a unit axis. The clamps keep rounding just past 1 from giving a NaN.
    const float fAngle = 2.0f * std::acos(std::clamp(q.w, -1.0f, 1.0f));
    const float fSin = std::sqrt(std::max(0.0f, 1.0f - q.w * q.w));
    if (fSin < kMinWindow)
        return {};
    return float3{q.x, q.y, q.z} * (fAngle / fSin);
}

} // namespace

bool IsHumanMeshAnimated(const CHumanMesh& mesh)
{
    return mesh.IsOwnerVisible();
}

// ---- starting ---------------------------------------------------------------------

bool CHumanMesh::StartChannel(int nChannel, const char* pszName, int nIndex, uint32_t dwFlags, float fStart,
                              float fLength, float fBlendIn)
{
    // Every failing path returns before the channel is changed, so an animation already running
    // there carries on.
    if (!m_pMesh || nChannel < 0 || nChannel >= kChannels)
        return false;
    HumanAnimChannel& channel = m_aChannels[nChannel];
    if (pszName) {
        // The name is looked up only when it differs from the one the channel last played; a
        // repeat uses the stored index.
        if (!(channel.sName == pszName)) {
            const int n = m_pMesh->FindAnimation(StringA(pszName));
            if (n < 0)
                return false;
            channel.nAnimation = n;
            channel.sName = pszName;
        }
        if (channel.nAnimation < 0)
            return false;
    } else {
        if (nIndex < 0 || uint32_t(nIndex) >= m_pMesh->GetAnimationCount())
            return false;
        channel.nAnimation = nIndex;
        channel.sName = m_pMesh->m_aAnimations[uint32_t(nIndex)].sName;
    }
    // Restarting a channel that is still active must not count it twice, because the count drives
    // both the mixing and the order numbers.
    if (!(channel.dwFlags & HumanAnimChannel::kActive))
        ++m_nActiveChannels;
    const float fNow = GameNow();
    // Assigning rather than or-ing drops a stop request left by StopAllChannels, which marks idle
    // channels too.
    channel.dwFlags = dwFlags | HumanAnimChannel::kActive;
    // A start of exactly -1 stands for now. The blend-in is timed from now in either case, even
    // when the animation itself is entered part way.
    channel.fStart = fStart == -1.0f ? fNow : fStart;
    channel.fBlendStart = fNow;
    channel.fLength = fLength;
    channel.fBlendIn = fBlendIn;
    channel.fWeight = 0.0f;
    channel.fPosition = 0.0f;
    channel.nOrder = m_nActiveChannels - 1;
    if (fBlendIn > 0.0f)
        StoreNodePose();
    return true;
}

// Resolves the request to a name first, so that an animation asked for by index also finds the
// channel that last played it. That channel is restarted, active or not; otherwise the first idle
// one is taken. Returns the channel used, or -1.
int CHumanMesh::PlayAnimation(const char* pszName, int nIndex, float fStart, float fLength, float fBlendIn)
{
    if (!m_pMesh)
        return -1;
    const int n = pszName ? m_pMesh->FindAnimation(StringA(pszName)) : nIndex;
    if (n < 0 || uint32_t(n) >= m_pMesh->GetAnimationCount())
        return -1;
    const StringA sName = pszName ? StringA(pszName) : m_pMesh->m_aAnimations[uint32_t(n)].sName;
    int nChannel = -1;
    for (int i = 0; i < kChannels && nChannel < 0; ++i)
        if (m_aChannels[i].sName == sName)
            nChannel = i;
    for (int i = 0; i < kChannels && nChannel < 0; ++i)
        if (!(m_aChannels[i].dwFlags & HumanAnimChannel::kActive))
            nChannel = i;
    // Eight other animations playing: none is cut short for this one.
    if (nChannel < 0)
        return -1;
    return StartChannel(nChannel, sName.c_str(), -1, HumanAnimChannel::kOneShot, fStart, fLength, fBlendIn) ? nChannel
                                                                                                            : -1;
}

// Uses channel 0 and replaces whatever plays there. The length comes from the record's duration,
// which sets the playing speed.
bool CHumanMesh::PlayScaledAni(const SCALED_ANI& ani, uint32_t dwFlags, float fStart, float fBlendIn)
{
    if (ani.loop)
        dwFlags |= HumanAnimChannel::kLoop;
    return StartChannel(0, ani.ani.c_str(), -1, dwFlags, fStart, ani.duration, fBlendIn);
}

// Only raises a flag: the channels stay active and counted until MixChannels next visits them, and
// that visit no longer poses them.
void CHumanMesh::StopAllChannels()
{
    for (HumanAnimChannel& channel : m_aChannels)
        channel.dwFlags |= HumanAnimChannel::kStop;
}

// ---- mixing -------------------------------------------------------------------------

void CHumanMesh::MixChannels()
{
    if (m_nActiveChannels <= 0)
        return;
    const float fNow = GameNow();
    // The channels are gathered before any is mixed, since EndChannel lowers the count and
    // renumbers the others while the loop below is still running.
    HumanAnimChannel* table[kChannels] = {};
    // With a single active channel its order number does not matter, so the first active one is
    // taken directly.
    if (m_nActiveChannels == 1) {
        for (HumanAnimChannel& channel : m_aChannels)
            if (channel.dwFlags & HumanAnimChannel::kActive) {
                table[0] = &channel;
                break;
            }
    } else {
        for (HumanAnimChannel& channel : m_aChannels)
            if ((channel.dwFlags & HumanAnimChannel::kActive) && channel.nOrder >= 0 && channel.nOrder < kChannels)
                table[channel.nOrder] = &channel;
    }
    const int nVisit = std::min(m_nActiveChannels, int(kChannels));
    for (int i = 0; i < nVisit; ++i)
        if (table[i])
            MixChannel(*table[i], fNow);
}

void CHumanMesh::MixChannel(HumanAnimChannel& channel, float fNow)
{
    float fElapsed = fNow - channel.fStart;
    // A start time ahead of the clock is pulled back to now, so the channel begins at once instead
    // of waiting.
    if (fElapsed < 0.0f) {
        channel.fStart = fNow;
        fElapsed = 0.0f;
    }
    const bool bTimed = channel.fLength > 0.0f;
    if ((channel.dwFlags & HumanAnimChannel::kLoop) && bTimed)
        fElapsed = std::fmod(fElapsed, channel.fLength);
    // With length 2 and 0.5 elapsed the position is 0.25, or 0.75 in reverse. A channel without a
    // positive length holds position 1, or 0 in reverse.
    float fPosition = bTimed ? fElapsed / channel.fLength : 1.0f;
    if (channel.dwFlags & HumanAnimChannel::kReverse)
        fPosition = 1.0f - fPosition;
    float fBlend = fNow - channel.fBlendStart;
    if (fBlend < 0.0f) {
        channel.fBlendStart = fNow;
        fBlend = 0.0f;
    }
    // With a blend-in of 0.4 the weight is 0.25 after 0.1. A blend-in of 0 passes the comparison
    // at once, so it never reaches the division.
    channel.fWeight = fBlend >= channel.fBlendIn ? 1.0f : fBlend / channel.fBlendIn;
    channel.fPosition = fPosition;
    const bool bStopped = (channel.dwFlags & HumanAnimChannel::kStop) != 0;
    // Only the posing depends on being seen; position, weight and the end of a one-shot advance
    // for an unseen person too.
    if (!bStopped && (m_bForceAnimation || IsHumanMeshAnimated(*this))) {
        if (channel.fWeight >= 1.0f)
            SetAnimationPosition(fPosition, nullptr, channel.nAnimation);
        else
            BlendAnimationPose(fPosition, channel.fWeight, nullptr, channel.nAnimation);
    }
    // The limits are strict, so a one-shot exactly at 0 or 1 is still kept for another mix.
    const bool bFinished = (channel.dwFlags & HumanAnimChannel::kOneShot) && (fPosition > 1.0f || fPosition < 0.0f);
    if (bFinished || bStopped)
        EndChannel(channel);
}

void CHumanMesh::EndChannel(HumanAnimChannel& channel)
{
    m_bForceAnimation = 0;
    channel.dwFlags &= ~(HumanAnimChannel::kActive | HumanAnimChannel::kStop);
    --m_nActiveChannels;
    // Closes the gap in the order: of the orders 0, 1 and 2, ending 1 turns 2 into 1. The name and
    // index stay, so a later start can reuse them.
    for (HumanAnimChannel& other : m_aChannels)
        if ((other.dwFlags & HumanAnimChannel::kActive) && other.nOrder > channel.nOrder)
            --other.nOrder;
}

// ---- bone velocities ------------------------------------------------------------------------

bool CHumanMesh::SampleNodeDeltas(int nAnimation, float fFrom, float fTo, ARRAY<DecomposedTransform>& out)
{
    out.SetSize(0);
    if (!m_pMesh)
        return false;
    m_aSampleFrom.SetSize(0);
    m_aSampleTo.SetSize(0);
    m_aSampleTouched.SetSize(0);
    if (!m_pMesh->SampleAnimationDecomposed(nAnimation, m_aSampleFrom, fFrom, &m_aSampleTouched) ||
        !m_pMesh->SampleAnimationDecomposed(nAnimation, m_aSampleTo, fTo, nullptr))
        return false;
    const uint32_t nNodes = std::min(m_aSampleFrom.GetSize(), m_aSampleTo.GetSize());
    out.SetSize(nNodes);
    for (uint32_t i = 0; i < nNodes; ++i) {
        DecomposedTransform& delta = out[i];
        delta = DecomposedTransform();
        delta.rotation = Quaternion::Identity();
        // Nodes the animation does not drive keep the identity turn set above.
        if (i >= m_aSampleTouched.GetSize() || !m_aSampleTouched[i])
            continue;
        // The conjugate is the inverse only for a unit quaternion, hence the normalizing.
        const Quaternion q0 = QuaternionNormalize(m_aSampleFrom[i].rotation);
        const Quaternion q1 = QuaternionNormalize(m_aSampleTo[i].rotation);
        delta.rotation = QuaternionMultiply(QuaternionConjugate(q0), q1);
        delta.translation = m_aSampleTo[i].translation - m_aSampleFrom[i].translation;
    }
    return true;
}

bool CHumanMesh::ComputeBoneVelocities(ARRAY<HumanBoneVelocity>& out)
{
    out.SetSize(0);
    const HumanAnimChannel* pChannel = nullptr;
    for (const HumanAnimChannel& channel : m_aChannels)
        if (channel.dwFlags & HumanAnimChannel::kActive) {
            pChannel = &channel;
            break;
        }
    if (!pChannel || !(pChannel->fLength > 0.0f))
        return false;
    const float fLength = pChannel->fLength;
    const float fElapsed = GameNow() - pChannel->fStart;
    float fLow = fElapsed - kVelocityWindow;
    float fHigh = fElapsed + kVelocityWindow;
    if (pChannel->dwFlags & HumanAnimChannel::kLoop) {
        fLow = std::fmod(fLow, fLength);
        if (fLow < 0.0f)
            fLow += fLength;
        fHigh = std::fmod(fHigh, fLength);
        if (fHigh < 0.0f)
            fHigh += fLength;
        // A window across the loop's seam would run backwards through the
        // whole loop: the larger side of the seam stands for it.
        if (fHigh < fLow) {
            if (fHigh >= fLength - fLow)
                fLow = 0.0f;
            else
                fHigh = fLength;
        }
    } else {
        fLow = std::clamp(fLow, 0.0f, fLength);
        fHigh = std::clamp(fHigh, 0.0f, fLength);
    }
    // This happens when a non-looping animation is well past its end and both sides clamp to the
    // length.
    if (std::fabs(fHigh - fLow) < kMinWindow)
        return false;
    float fFrom = fLow / fLength;
    float fTo = fHigh / fLength;
    const bool bReverse = (pChannel->dwFlags & HumanAnimChannel::kReverse) != 0;
    if (bReverse) {
        fFrom = 1.0f - fFrom;
        fTo = 1.0f - fTo;
    }
    ARRAY<DecomposedTransform> deltas;
    if (!SampleNodeDeltas(pChannel->nAnimation, fFrom, fTo, deltas))
        return false;
    const float d = fTo - fFrom;
    // Per unit of position; a reversed channel runs its positions
    // backwards, so its bones move the other way in time.
    float s = (d < 0.0f ? -1.0f : 1.0f) / std::max(std::fabs(d), 1e-20f);
    if (bReverse)
        s = -s;
    out.SetSize(deltas.GetSize());
    for (uint32_t i = 0; i < deltas.GetSize(); ++i) {
        out[i].vLinear = deltas[i].translation * s;
        out[i].vAngular = AxisAngle(deltas[i].rotation) * s;
    }
    return true;
}

// ---- rag doll ----------------------------------------------------------------------------------

CRagDoll* CHumanMesh::CreateRagDoll(const StringA& sPath)
{
    // The old doll goes before the new one loads, so a failed load leaves none, and pointers
    // returned earlier become invalid.
    if (m_pRagDoll) {
        m_pRagDoll->Release();
        m_pRagDoll.reset();
    }
    auto pDoll = std::make_unique<CRagDoll>();
    if (!pDoll->Load(sPath)) {
        Logger::Instance().Log(Logger::Error, kLogSource, __LINE__, "No rag doll in \"%s\"", sPath.c_str());
        pDoll->Release();
        return nullptr;
    }
    // The node matrices are brought up to date before the doll is placed and attached, as it gets
    // this mesh as its skeleton.
    if (m_pMesh)
        ComputeNodeObjects();
    pDoll->Transform(GetWorldMatrix());
    pDoll->AttachToMesh(this);
    m_pRagDoll = std::move(pDoll);
    return m_pRagDoll.get();
}

void CHumanMesh::HandOverVelocities(const float3& vBody)
{
    if (!m_pRagDoll)
        return;
    // Without usable bone velocities the whole doll simply moves with the body.
    if (!ComputeBoneVelocities(m_aBoneVelocities)) {
        m_pRagDoll->SetLinearVelocity(vBody);
        return;
    }
    // Node by node through the rag doll's map: the entry of node n is at n + 1.
    const std::vector<uint16_t>& map = m_pRagDoll->m_vecNodeToActor;
    for (uint32_t nNode = 0; size_t(nNode) + 1 < map.size(); ++nNode) {
        CPhysActor* pActor = map[nNode + 1] != CPhysModel::kNoActor ? m_pRagDoll->GetActor(map[nNode + 1]) : nullptr;
        // An actor skipped here gets no velocity from this call, not even the body's.
        if (!pActor || pActor->IsImmovable() || nNode >= m_aBoneVelocities.GetSize() ||
            nNode >= m_aNodeLocal.GetSize())
            continue;
        // Out of the bone's own frame, into the world by the body's turn.
        const float4x3 mxLocal(m_aNodeLocal[nNode].Rotation(), float3{});
        const float3x3 mxOut = InverseAdjugate(mxLocal).Rotation();
        const float3x3 mxWorld = pActor->GetGlobalPose().Rotation();
        const HumanBoneVelocity& bone = m_aBoneVelocities[nNode];
        pActor->SetLinearVelocity(vBody + Transform(Transform(bone.vLinear, mxOut), mxWorld));
        pActor->SetAngularVelocity(Transform(Transform(bone.vAngular, mxOut), mxWorld));
    }
}
