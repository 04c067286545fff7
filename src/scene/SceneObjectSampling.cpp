// The samplers of CSceneObject's animations: a key search with wrap-around,
// then each pose position blended between the two keys.
#include "scene/CSceneObject.h"

namespace {

// Limits the time to the 0 to 1 range in which the import stores key times.
float ClampSceneSampleTime(float fTime)
{
    if (!(fTime > 0.0f))  // NaN too
        return 0.0f;
    return fTime < 1.0f ? fTime : 1.0f;
}

// Calls fn(position, node, blended pose) for every pose position of the two
// keys around the time; false for a track without keys.
template <class Fn>
bool ForEachSceneSamplePose(const ARRAY<KeyFrame>& keys, const KeyFrame* pStartKey, float fTime, Fn&& fn)
{
    const uint32_t nKeys = keys.GetSize();
    if (nKeys == 0)
        return false;
    const float t = ClampSceneSampleTime(fTime);
    uint32_t nUpper = 0;
    if (nKeys > 1) {
        // Finds the first key at or after the time. With keys at 0, 0.5 and 1, a time of 0.25
        // stops at the second key and later gives a blend factor of 0.5.
        while (nUpper < nKeys && keys[nUpper].fTime < t)
            ++nUpper;
        // A zero-length animation gets here too: its keys all sit at 0, so a time of 0.5 runs past
        // them and the last key is used.
        if (nUpper == nKeys)  // only keys whose times are not numbers
            nUpper = nKeys - 1;
    }
    const KeyFrame& upper = keys[nUpper];
    // Before the first key the blend starts from the caller's start key or, without one, wraps
    // round to the last key.
    const KeyFrame& lower = nUpper > 0 ? keys[nUpper - 1] : (pStartKey ? *pStartKey : keys[nKeys - 1]);
    float t0 = lower.fTime;
    // A wrapped lower key usually lies later than the upper one, so its time counts as 0. With the
    // first key at 0.2, a time of 0.1 lies halfway from the last pose to the first.
    if (!(t0 < upper.fTime))
        t0 = 0.0f;
    const float fSpan = upper.fTime - t0;
    // A span of 0 would divide by zero; the upper key is taken whole instead. This is the usual
    // case at time 0 with a first key at 0.
    const float f = fSpan != 0.0f ? (t - t0) / fSpan : 1.0f;
    const uint32_t nPoses = std::max(lower.aPoses.GetSize(), upper.aPoses.GetSize());
    for (uint32_t i = 0; i < nPoses; ++i) {
        // Poses pair up by position and the node number comes from the lower key, so the keys of a
        // track must list their nodes in the same order. Where one key is shorter, the other's
        // pose stands in for both and passes through unblended.
        const NodePose& a = i < lower.aPoses.GetSize() ? lower.aPoses[i] : upper.aPoses[i];
        const NodePose& b = i < upper.aPoses.GetSize() ? upper.aPoses[i] : a;
        if (a.nNode < 0)
            continue;
        fn(i, a.nNode, InterpolateTransform(a.transform, b.transform, f));
    }
    return true;
}

void MarkSceneSampleTouched(ARRAY<uint8_t>* pTouched, int nNode, uint8_t byValue)
{
    if (pTouched)
        (*pTouched)[uint32_t(nNode)] = byValue;
}

} // namespace

// Extends the array up to the node and leaves existing entries alone: with 2 entries and node 4,
// entries 2 to 4 are added from the bind pose. The node must not be negative, because -1 would
// become the largest unsigned number and the loop would not end. New touched entries start at 0,
// meaning no sampler has written the node.
void CSceneObject::GrowPose(ARRAY<float4x3>& out, ARRAY<uint8_t>* pTouched, int nNode) const
{
    const auto n = uint32_t(nNode);
    while (out.GetSize() <= n) {
        const uint32_t i = out.GetSize();
        out.Add(i < m_aBindPose.GetSize() ? m_aBindPose[i] : float4x3::Identity());
    }
    if (pTouched)
        while (pTouched->GetSize() <= n)
            pTouched->Add(uint8_t(0));
}

bool CSceneObject::SampleAnimation(int nAnimation, ARRAY<float4x3>& out, float fTime, ARRAY<uint8_t>* pTouched) const
{
    // The index test must come first, since the second half already reads the animation.
    if (!IsAnimationIndex(nAnimation) || m_aAnimations[uint32_t(nAnimation)].aTracks.IsEmpty())
        return false;
    // Only track 0 is read; blending between variants is the work of BlendTracks. Nodes the track
    // does not name keep what the array already held, so samplers can be layered.
    return ForEachSceneSamplePose(m_aAnimations[uint32_t(nAnimation)].aTracks[0].aKeys, nullptr, fTime,
                                  [&](uint32_t, int nNode, const DecomposedTransform& pose) {
                                      GrowPose(out, pTouched, nNode);
                                      out[uint32_t(nNode)] = pose.ToMatrix();
                                      MarkSceneSampleTouched(pTouched, nNode, 1);
                                  });
}

bool CSceneObject::SampleAnimationDecomposed(int nAnimation, ARRAY<DecomposedTransform>& out, float fTime,
                                             ARRAY<uint8_t>* pTouched) const
{
    if (!IsAnimationIndex(nAnimation) || m_aAnimations[uint32_t(nAnimation)].aTracks.IsEmpty())
        return false;
    return ForEachSceneSamplePose(m_aAnimations[uint32_t(nAnimation)].aTracks[0].aKeys, nullptr, fTime,
                                  [&](uint32_t, int nNode, const DecomposedTransform& pose) {
                                      // Gaps are filled with default transforms here, not with the
                                      // bind pose as GrowPose does.
                                      while (out.GetSize() <= uint32_t(nNode))
                                          out.Add(DecomposedTransform{});
                                      if (pTouched)
                                          while (pTouched->GetSize() <= uint32_t(nNode))
                                              pTouched->Add(uint8_t(0));
                                      out[uint32_t(nNode)] = pose;
                                      MarkSceneSampleTouched(pTouched, nNode, 1);
                                  });
}

bool CSceneObject::SampleAnimationOver(int nAnimation, ARRAY<float4x3>& out, float fTime, ARRAY<uint8_t>* pTouched,
                                       const ARRAY<DecomposedTransform>& given, float fWeight) const
{
    if (!IsAnimationIndex(nAnimation) || m_aAnimations[uint32_t(nAnimation)].aTracks.IsEmpty())
        return false;
    return ForEachSceneSamplePose(m_aAnimations[uint32_t(nAnimation)].aTracks[0].aKeys, nullptr, fTime,
                                  [&](uint32_t, int nNode, const DecomposedTransform& pose) {
                                      GrowPose(out, pTouched, nNode);
                                      const auto n = uint32_t(nNode);
                                      if (n < given.GetSize())
                                          out[n] = InterpolateTransform(given[n], pose, fWeight).ToMatrix();
                                      MarkSceneSampleTouched(pTouched, nNode, 1);
                                  });
}

void CSceneObject::SampleTrack(const ARRAY<KeyFrame>& keys, const KeyFrame* pStartKey, ARRAY<int>& nodes,
                               ARRAY<float4x3>& out, float fTime) const
{
    // Emptied first, so a track without keys leaves an empty node list and an unchanged pose
    // array.
    nodes.SetSize(0);
    ForEachSceneSamplePose(keys, pStartKey, fTime, [&](uint32_t, int nNode, const DecomposedTransform& pose) {
        nodes.Add(nNode);
        GrowPose(out, nullptr, nNode);
        out[uint32_t(nNode)] = pose.ToMatrix();
    });
}

// Samples the lower track into the output and the upper one into scratch, then blends them node by
// node into the output. Both cursor pointers must be set; BlendTracks and BlendTracksOver check
// this before calling.
void CSceneObject::BlendCursorTracks(int nAnimation, const AnimationCursor& cursor, float fTime, ARRAY<float4x3>& out,
                                     ARRAY<float4x3>& scratch, ARRAY<uint8_t>* pTouched,
                                     const ARRAY<DecomposedTransform>* pGiven, float fWeight) const
{
    (void)nAnimation;
    // Kept between calls: sampling allocates nothing once these have grown.
    static thread_local ARRAY<int> s_lowerNodes;
    // Separate for each thread, so that samplers running at the same time do not mix their node
    // lists.
    static thread_local ARRAY<int> s_upperNodes;
    SampleTrack(cursor.pLower->aKeys, nullptr, s_lowerNodes, out, fTime);
    SampleTrack(cursor.pUpper->aKeys, nullptr, s_upperNodes, scratch, fTime);
    // Both arrays are brought to one length, so that a node index valid in one can be read in the
    // other.
    while (scratch.GetSize() < out.GetSize())
        scratch.Add(float4x3::Identity());
    while (out.GetSize() < scratch.GetSize())
        out.Add(float4x3::Identity());
    if (pTouched && pTouched->GetSize() < out.GetSize())
        GrowPose(out, pTouched, int(out.GetSize()) - 1);
    for (const int nNode : s_lowerNodes) {
        const auto n = uint32_t(nNode);
        // The two tracks are blended first and the given pose is applied to that result, so the
        // weight acts on the finished variant mix.
        DecomposedTransform blended =
            InterpolateTransform(DecomposedTransform(out[n]), DecomposedTransform(scratch[n]), cursor.fFraction);
        if (pGiven && n < pGiven->GetSize())
            blended = InterpolateTransform((*pGiven)[n], blended, fWeight);
        out[n] = blended.ToMatrix();
        MarkSceneSampleTouched(pTouched, nNode, 1);
    }
}

bool CSceneObject::BlendTracks(int nAnimation, const AnimationCursor& cursor, float fTime, ARRAY<float4x3>& out,
                               ARRAY<float4x3>& scratch, ARRAY<uint8_t>* pTouched) const
{
    // A cursor that Seek left empty, as for a parameter outside the tracks, ends here with the
    // output unchanged.
    if (!IsAnimationIndex(nAnimation) || !cursor.pLower || !cursor.pUpper)
        return false;
    BlendCursorTracks(nAnimation, cursor, fTime, out, scratch, pTouched, nullptr, 1.0f);
    return true;
}

bool CSceneObject::BlendTracksOver(int nAnimation, const AnimationCursor& cursor, float fTime, ARRAY<float4x3>& out,
                                   ARRAY<float4x3>& scratch, ARRAY<uint8_t>* pTouched,
                                   const ARRAY<DecomposedTransform>& given, float fWeight) const
{
    if (!IsAnimationIndex(nAnimation) || !cursor.pLower || !cursor.pUpper)
        return false;
    BlendCursorTracks(nAnimation, cursor, fTime, out, scratch, pTouched, &given, fWeight);
    return true;
}

// Expects the base samplers to have run first with the same touched array, because their marks
// decide what each change is applied to.
bool CSceneObject::SampleAdditive(int nAnimation, ARRAY<float4x3>& out, float fTime, ARRAY<uint8_t>& touched) const
{
    if (!IsAnimationIndex(nAnimation) || m_aAnimations[uint32_t(nAnimation)].aTracks.IsEmpty())
        return false;
    // An untouched node starts from the pose at the same position in the
    // first key of animation 0; positions beyond that key start from the
    // identity.
    const KeyFrame* pReference = nullptr;
    // Index 0 exists here, since the check above has passed for some animation.
    if (!m_aAnimations[0].aTracks.IsEmpty() && !m_aAnimations[0].aTracks[0].aKeys.IsEmpty())
        pReference = &m_aAnimations[0].aTracks[0].aKeys[0];
    return ForEachSceneSamplePose(
        m_aAnimations[uint32_t(nAnimation)].aTracks[0].aKeys, nullptr, fTime,
        [&](uint32_t nPosition, int nNode, const DecomposedTransform& pose) {
            // Must come before the touched array is read, as it makes room for the node in both
            // arrays.
            GrowPose(out, &touched, nNode);
            const auto n = uint32_t(nNode);
            const float4x3 change = pose.ToMatrix();
            if (touched[n] != 0) {
                // Undoes the baking: change is inverse(base) * pose, so an output equal to the
                // base gives back the pose. A base at x = 2 with a change of x = 3 ends at x = 5
                // when neither is rotated.
                out[n] = out[n] * change;
                return;
            }
            const bool bHasReference = pReference && nPosition < pReference->aPoses.GetSize();
            const float4x3 start = bHasReference ? pReference->aPoses[nPosition].transform.ToMatrix() : float4x3::Identity();
            out[n] = start * change;
            // Any mark other than 0 counts as touched, so a second additive animation stacks on
            // this result instead of starting over. The 2 tells such nodes from those marked 1 by
            // the other samplers.
            touched[n] = 2;
        });
}
