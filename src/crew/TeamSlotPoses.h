#pragma once
// The pose animations a post drives on its man's bodies (a gun's traverse
// and elevation, a helm's throttle and wheel): each is looked up once per
// body when the man takes the post, and posed by value every frame.
#include "core/StringA.h"

#include <cstdint>

class CHumanMesh;
class CHumanObject;

// The index of one named animation in the main, low-poly and first-person body.
struct SlotPoseIndex {
    int32_t anBody[3] = {-1, -1, -1};

    // Looks the name up in each body the man has; an empty name keeps the indices.
    void Bind(const CHumanObject& human, const StringA& sName);
    // The index in the body of that kind; -1 for a body of another kind.
    int32_t In(const CHumanMesh& mesh) const;
};

// The body's entry by kind: 2 main is 0, 4 low-poly 1, 8 first-person 2; -1 otherwise.
int32_t SlotBodyEntry(int32_t nKind);
// Whether the animation is a two-parameter blend.
bool IsTwoParameterPose(const CHumanMesh& mesh, int32_t nAnimation);
// Poses the body at the time of the animation; with a weight below 1 it
// blends toward that pose from the stored one.
void PoseSlotAnimation(CHumanMesh& mesh, int32_t nAnimation, float fTime, float fWeight);
// A two-parameter blend at (first, second), blended likewise.
void PoseSlotBlend(CHumanMesh& mesh, int32_t nAnimation, float fFirst, float fSecond, float fWeight);
