/*
 * Finds a named animation in each of a man's bodies and poses those bodies by it.
 * SlotPoseIndex::Bind stores one index per body, In returns the one for a given mesh, and the two
 * Pose functions apply it with one or two parameters. SlotBodyEntry ties mesh kinds to entries for
 * both Bind and In.
 */
#include "crew/TeamSlotPoses.h"

#include "crew/CHumanMesh.h"
#include "crew/CHumanObject.h"

#include "scene/CSceneObject.h"

int32_t SlotBodyEntry(int32_t nKind)
{
    switch (nKind) {
    case 2:
        return 0;
    case 4:
        return 1;
    case 8:
        return 2;
    default:
        return -1;
    }
}

void SlotPoseIndex::Bind(const CHumanObject& human, const StringA& sName)
{
    if (sName.IsEmpty())
        return;
    for (const CHumanMesh* pMesh : {human.GetMainMesh(), human.GetLowMesh(), human.GetFpMesh()}) {
        // A body the man lacks leaves its entry as it was, whereas a body without a scene mesh
        // sets it to -1.
        if (!pMesh)
            continue;
        const int32_t nEntry = SlotBodyEntry(pMesh->GetKind());
        if (nEntry >= 0)
            anBody[nEntry] = pMesh->GetMesh() ? pMesh->GetMesh()->FindAnimation(sName) : -1;
    }
}

int32_t SlotPoseIndex::In(const CHumanMesh& mesh) const
{
    const int32_t nEntry = SlotBodyEntry(mesh.GetKind());
    return nEntry < 0 ? -1 : anBody[nEntry];
}

bool IsTwoParameterPose(const CHumanMesh& mesh, int32_t nAnimation)
{
    const CSceneObject* pScene = mesh.GetMesh();
    // The index is checked before it is used on the array, so the -1 of a failed lookup may be
    // passed in.
    if (!pScene || nAnimation < 0 || uint32_t(nAnimation) >= pScene->GetAnimationCount())
        return false;
    return pScene->m_aAnimations[uint32_t(nAnimation)].nKind == SceneObjectAnimation::kParametric;
}

void PoseSlotAnimation(CHumanMesh& mesh, int32_t nAnimation, float fTime, float fWeight)
{
    if (fWeight >= 1.0f)
        mesh.SetAnimationPosition(fTime, nullptr, nAnimation);
    else
        mesh.BlendAnimationPose(fTime, fWeight, nullptr, nAnimation);
}

void PoseSlotBlend(CHumanMesh& mesh, int32_t nAnimation, float fFirst, float fSecond, float fWeight)
{
    // A weight of 1 or more replaces the pose outright, so nothing of the stored one shows.
    if (fWeight >= 1.0f)
        mesh.SampleAtCursor(fFirst, fSecond, nullptr, nAnimation);
    else
        mesh.BlendAtCursor(fFirst, fSecond, fWeight, nullptr, nAnimation);
}
