#pragma once
// The animations of a scene object in the form the samplers read: keys of
// decomposed node poses at normalised times (0 at the first key, 1 at the
// last). Parametric animations keep one track per variant, ordered by
// parameter; additive animations hold the change from their base pose.

#include "scene/DecomposedTransform.h"

#include "core/Array.h"
#include "core/StringA.h"

#include <cstdint>

class CSceneObject;

struct NodePose {
    int nNode = -1;
    DecomposedTransform transform;
};

struct KeyFrame {
    float fTime = 0.0f;
    ARRAY<NodePose> aPoses;
};

struct AnimationTrack {
    ARRAY<KeyFrame> aKeys;
    float fParameter = 0.0f;
};

// A target of a blend-shape key: a subset, and the shape of it the target
// names (its blend-shape stream by name; 0 when the target names the subset).
struct BlendShapeWeight {
    int nSubset = -1;
    float fWeight = 0.0f;
    int nShape = 0;
};

struct BlendShapeKey {
    float fTime = 0.0f;
    ARRAY<BlendShapeWeight> aWeights;
};

struct SceneObjectAnimation {
    static constexpr int kPlain = 2;
    static constexpr int kParametric = 4;
    static constexpr int kAdditive = 8;
    static constexpr int kBlendShape = 16;

    StringA sName;
    ARRAY<AnimationTrack> aTracks;
    float fDuration = 0.0f;
    float fBaseTime = 0.0f;
    int nKind = kPlain;
    StringA sBaseName;
    int nBaseIndex = -1;
    ARRAY<BlendShapeKey> aBlendShapeKeys;
};

// What an imported animation's name says of it: "walk" plain, "walk__3"
// variant 3 of walk, "lean__idle" additive over idle at 0 s and
// "lean__idle__15" over idle at frame 15 (30 frames a second).
struct ParsedAnimationName {
    StringA sBaseName;
    int nKind = SceneObjectAnimation::kPlain;
    int nParameter = 0;
    StringA sBaseAnimation;
    float fReferenceTime = 0.0f;
};

ParsedAnimationName ParseAnimationName(const StringA& sName);

// Where a parameter falls between two neighbouring tracks of a parametric
// animation. Both tracks are null when it falls outside them.
struct AnimationCursor {
    const AnimationTrack* pLower = nullptr;
    const AnimationTrack* pUpper = nullptr;
    float fFraction = 0.0f;
    uint32_t dwReserved[3] = {};

    static void Seek(AnimationCursor& cursor, const CSceneObject& object, int nAnimation, float fParameter);
};
