/*
 * Turns the animations of an imported mesh into keyed tracks on the scene object. Each source name
 * is parsed for its kind, variants of one name gather as tracks of one animation, and key times
 * are scaled by the duration. Once every source is in, parametric tracks are sorted and scaled,
 * and only then are additive poses rewritten as changes from their base. Nodes, bind pose and
 * subsets must be in place before the imports, because names are resolved to indices here. At play
 * time, AnimationCursor::Seek picks the two tracks around a parameter.
 */
#include "scene/SceneObjectAnimation.h"

#include "scene/CSceneObject.h"
#include "scene/XMesh.h"

#include "core/Logger.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>

namespace {

// atoi without its overflow: out-of-range numbers saturate.
long SceneAnimationParseNumber(const char* psz)
{
    errno = 0;
    // Parsing stops at the first character that is no digit, and text without a number gives 0.
    // Where long is wider than int, the clamp turns 3000000000 into 2147483647.
    const long n = std::strtol(psz, nullptr, 10);
    return std::clamp(n, long(INT_MIN), long(INT_MAX));
}

constexpr float kSceneAnimationFrameTime = 0.033333335f;

} // namespace

ParsedAnimationName ParseAnimationName(const StringA& sName)
{
    ParsedAnimationName parsed;
    parsed.sBaseName = sName;
    const int nSplit = sName.Find(StringA("__"));
    if (nSplit < 0)
        return parsed;
    parsed.sBaseName = sName.Left(uint32_t(nSplit));
    const StringA sRest = sName.Substr(uint32_t(nSplit) + 2);
    // Only a digit right after the split makes a variant: "walk__-3" becomes additive over a base
    // named "-3".
    if (!sRest.IsEmpty() && sRest[0] >= '0' && sRest[0] <= '9') {
        parsed.nKind = SceneObjectAnimation::kParametric;
        parsed.nParameter = int(SceneAnimationParseNumber(sRest.c_str()));
        return parsed;
    }
    parsed.nKind = SceneObjectAnimation::kAdditive;
    parsed.sBaseAnimation = sRest;
    const int nFrame = sRest.Find(StringA("__"));
    if (nFrame >= 0) {
        parsed.sBaseAnimation = sRest.Left(uint32_t(nFrame));
        const auto dwFrame = uint32_t(SceneAnimationParseNumber(sRest.c_str() + nFrame + 2));
        // In seconds: frame 15 gives 0.5. BakeAdditive turns it into a normalised time once the
        // base's duration is known.
        parsed.fReferenceTime = float(dwFrame) * kSceneAnimationFrameTime;
    }
    return parsed;
}

// Walks neighbouring tracks, which must already be in ascending parameter order. With tracks at 0,
// 0.5 and 1, a parameter of 0.75 picks the last two and a fraction of 0.5. An animation with a
// single track has no pair, so its cursor stays empty. The pointers refer into the object's own
// arrays and hold only while those stay unchanged.
void AnimationCursor::Seek(AnimationCursor& cursor, const CSceneObject& object, int nAnimation, float fParameter)
{
    cursor = AnimationCursor{};
    if (nAnimation < 0 || uint32_t(nAnimation) >= object.m_aAnimations.GetSize())
        return;
    const ARRAY<AnimationTrack>& tracks = object.m_aAnimations[uint32_t(nAnimation)].aTracks;
    for (uint32_t k = 1; k < tracks.GetSize(); ++k) {
        const float p0 = tracks[k - 1].fParameter;
        const float p1 = tracks[k].fParameter;
        // Written as a negated test so that a NaN parameter matches no pair.
        if (!(p0 <= fParameter && fParameter <= p1))
            continue;
        cursor.pLower = &tracks[k - 1];
        cursor.pUpper = &tracks[k];
        // Two variants at one parameter: the lower one, rather than 0/0.
        cursor.fFraction = p1 > p0 ? (fParameter - p0) / (p1 - p0) : 0.0f;
        return;
    }
}

// ---- import ----------------------------------------------------------------

int CSceneObject::FindAnimation(const StringA& sName) const
{
    for (uint32_t i = 0; i < m_aAnimations.GetSize(); ++i)
        if (m_aAnimations[i].sName.CompareNoCase(sName.c_str()) == 0)
            return int(i);
    return -1;
}

void CSceneObject::ImportAnimations(const XMesh& mesh)
{
    for (const XAnimation& source : mesh.m_aAnimations) {
        // Sources with blend-shape keys belong to ImportBlendShapeAnimations.
        if (source.m_aKeys.IsEmpty() || !source.m_aBlendShapeKeys.IsEmpty())
            continue;
        const ParsedAnimationName parsed = ParseAnimationName(source.m_sName);
        const int nFound = FindAnimation(parsed.sBaseName);
        // A name already present gets another track, which is how "walk__1" and "walk__2" end up
        // in one animation.
        SceneObjectAnimation& anim = nFound >= 0 ? m_aAnimations[uint32_t(nFound)] : *m_aAnimations.AddNew();
        anim.nKind = parsed.nKind;
        anim.sName = parsed.sBaseName;
        if (parsed.nKind == SceneObjectAnimation::kAdditive) {
            anim.sBaseName = parsed.sBaseAnimation;
            anim.fBaseTime = parsed.fReferenceTime;
        }
        // Keys are expected in time order, since the last one gives the duration. Among variants,
        // the one imported last sets the animation's duration.
        const float fDuration = source.m_aKeys[source.m_aKeys.GetSize() - 1].m_fTime;
        anim.fDuration = fDuration;
        AnimationTrack& track = *anim.aTracks.AddNew();
        track.fParameter = float(parsed.nParameter);
        for (const XKey& key : source.m_aKeys) {
            KeyFrame& frame = *track.aKeys.AddNew();
            // Keys at 0, 1 and 2 seconds become 0, 0.5 and 1; a duration of 0 puts every key at 0.
            frame.fTime = fDuration > 0.0f ? key.m_fTime / fDuration : 0.0f;
            for (const XTransform& transform : key.m_aTransforms) {
                if (transform.m_sName.CompareNoCase(m_Root.m_sName.c_str()) == 0)
                    continue;  // the root is the object itself
                // A pose of a node this mesh does not have could only be
                // written outside the pose arrays: it is dropped.
                const int nNode = FindNode(transform.m_sName);
                if (nNode < 0)
                    continue;
                const float4x4& m = transform.m_mxTransform;
                const float4x3 local{{m.m[0][0], m.m[0][1], m.m[0][2]}, {m.m[1][0], m.m[1][1], m.m[1][2]},
                                     {m.m[2][0], m.m[2][1], m.m[2][2]}, {m.m[3][0], m.m[3][1], m.m[3][2]}};
                NodePose& pose = *frame.aPoses.AddNew();
                pose.nNode = nNode;
                DecomposeTransform(local, pose.transform);
            }
        }
    }
    for (SceneObjectAnimation& anim : m_aAnimations) {
        if (anim.nKind != SceneObjectAnimation::kParametric)
            continue;
        // The stable sort keeps variants of equal parameter in import order. Track 0 is then the
        // lowest variant, the one SampleAnimation reads.
        std::stable_sort(anim.aTracks.begin(), anim.aTracks.end(),
                         [](const AnimationTrack& a, const AnimationTrack& b) { return a.fParameter < b.fParameter; });
        // Variants that all sit at 0 keep 0 rather than divide by it.
        const float fLast = anim.aTracks[anim.aTracks.GetSize() - 1].fParameter;
        // Variants 1, 2 and 4 become 0.25, 0.5 and 1, so the highest variant sits at 1.
        if (fLast > 0.0f)
            for (AnimationTrack& track : anim.aTracks)
                track.fParameter /= fLast;
    }
    // Runs last because a base may come later in the mesh than the animation built on it, and a
    // parametric base must be sorted before it is sampled.
    for (SceneObjectAnimation& anim : m_aAnimations)
        if (anim.nKind == SceneObjectAnimation::kAdditive)
            BakeAdditive(anim);
}

// Replaces each pose with inverse(base) * pose, the factor SampleAdditive later multiplies onto
// the current pose. With unrotated poses, a base at x = 2 and a pose at x = 5 leave a change of x
// = 3.
void CSceneObject::BakeAdditive(SceneObjectAnimation& additive)
{
    additive.nBaseIndex = FindAnimation(additive.sBaseName);
    if (additive.nBaseIndex < 0) {
        Logger::Instance().Log(Logger::Warning, kLogSource, __LINE__,
                               "Cant find base animation %s for ADDITIVE animation %s", additive.sBaseName.c_str(),
                               additive.sName.c_str());
        // Without a base the poses stay absolute, so the animation has to play as a plain one.
        additive.nKind = SceneObjectAnimation::kPlain;
        return;
    }
    const SceneObjectAnimation& base = m_aAnimations[uint32_t(additive.nBaseIndex)];
    // A reference at 0.5 seconds in a base 2 seconds long samples at 0.25.
    const float fAt = base.fDuration > 0.0f ? additive.fBaseTime / base.fDuration : 0.0f;
    ARRAY<float4x3> inverses;
    SampleAnimation(additive.nBaseIndex, inverses, fAt, nullptr);
    for (float4x3& m : inverses)
        if (!Inverse(m, m))
            m = float4x3::Identity();
    if (additive.aTracks.IsEmpty())
        return;
    for (KeyFrame& frame : additive.aTracks[0].aKeys)
        for (NodePose& pose : frame.aPoses) {
            GrowPose(inverses, nullptr, pose.nNode);
            const float4x3 change = inverses[uint32_t(pose.nNode)] * pose.transform.ToMatrix();
            DecomposeTransform(change, pose.transform);
        }
}

namespace {

// Whether a stream of the subset holds a usable blend shape (as the subset
// builder takes them: named "_bs", 24 bytes a vertex).
bool IsBlendShapeStream(const XSubset& subset, const XVertexStream& stream)
{
    return stream.m_sName.Find(StringA("_bs")) >= 0 && subset.m_nVertexCount * 24 <= stream.m_aData.GetSize();
}

} // namespace

void CSceneObject::FindBlendShapeStream(const XMesh& mesh, const StringA& sName, BlendShapeWeight& weight) const
{
    for (const XLevel& level : mesh.m_aLevels)
        for (const XSubset& subset : level.m_aSubsets) {
            int nShape = 0;
            // Stream 0 is not considered. The shape number counts usable blend-shape streams only,
            // so the IsBlendShapeStream test must agree with the one used when the subset's shapes
            // were built.
            for (uint32_t s = 1; s < subset.m_aStreams.GetSize(); ++s) {
                if (!IsBlendShapeStream(subset, subset.m_aStreams[s]))
                    continue;
                if (subset.m_aStreams[s].m_sName == sName)
                    for (uint32_t i = 0; i < m_aSubsets.GetSize(); ++i)
                        if (m_aSubsets[i].m_sName == subset.m_sName) {
                            weight.nSubset = int(i);
                            weight.nShape = nShape;
                            return;
                        }
                ++nShape;
            }
        }
}

void CSceneObject::ImportBlendShapeAnimations(const XMesh& mesh)
{
    for (const XAnimation& source : mesh.m_aAnimations) {
        if (source.m_aBlendShapeKeys.IsEmpty())
            continue;
        SceneObjectAnimation& anim = *m_aAnimations.AddNew();
        anim.sName = source.m_sName;
        anim.nKind = SceneObjectAnimation::kBlendShape;
        // A last key at 4 with speed 2 gives a duration of 2. At a speed of 0.001 or less the
        // duration stays 0, and so do all key times.
        if (source.m_fSpeed > 0.001f)
            anim.fDuration = source.m_aBlendShapeKeys[source.m_aBlendShapeKeys.GetSize() - 1].m_fTime / source.m_fSpeed;
        for (const XBSKey& key : source.m_aBlendShapeKeys) {
            if (key.m_aTargets.IsEmpty())
                continue;
            BlendShapeKey& target = *anim.aBlendShapeKeys.AddNew();
            target.fTime = anim.fDuration > 0.0f ? key.m_fTime / anim.fDuration : 0.0f;
            for (const XBShapeNode& node : key.m_aTargets) {
                BlendShapeWeight weight{-1, node.m_fWeight, 0};
                // A target naming a subset wins and keeps shape 0. Otherwise the name is looked up
                // among the mesh's streams, and a target found in neither place is dropped.
                for (uint32_t i = 0; i < m_aSubsets.GetSize() && weight.nSubset < 0; ++i)
                    if (m_aSubsets[i].m_sName == node.m_sName)
                        weight.nSubset = int(i);
                if (weight.nSubset < 0)
                    FindBlendShapeStream(mesh, node.m_sName, weight);
                if (weight.nSubset >= 0)
                    target.aWeights.Add(weight);
            }
        }
        // Keys without targets were skipped, so nothing may be left to play. The animation was
        // appended in this same pass, so the last index is its own.
        if (anim.aBlendShapeKeys.IsEmpty())
            m_aAnimations.RemoveAt(m_aAnimations.GetSize() - 1);
    }
}
