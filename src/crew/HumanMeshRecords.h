#pragma once
// The records a human mesh keeps: the levels it shows, the blend-shape
// states of its face subsets, the parts that can be torn off its corpse, its
// animation channels, and the face weights and body-part tree handed to it.

#include "core/Array.h"
#include "core/StringA.h"
#include "core/Vector.h"
#include "edax/EdaxStruct.h"

#include <cstdint>
#include <utility>
#include <vector>

// One blend weight of the face: a key of a blend-shape animation of the
// shared mesh at a weight. Lists of them come largest weight first.
struct BLEND_WEIGHT {
    int32_t nAnimation = -1;
    int32_t nKey = -1;
    float fWeight = 0.0f;
};

// A node of a body-part tree (a body-part file): the mesh subsets (by
// material name) of the part, the node at which the loss of one of its
// sub-parts shows, and its sub-parts. The root is a container: only its
// locator and sub-parts count.
struct HUMAN_PART : EdaxStruct {
    // Trees deeper than this are cut when read: no body needs as many, and
    // a hostile file must not exhaust the stack.
    static constexpr int kMaxDepth = 32;

    HUMAN_PART() = default;
    HUMAN_PART(StringA sName, StringA sLocator, std::vector<HUMAN_PART> aParts)
        : name(std::move(sName)), locator(std::move(sLocator)), part(std::move(aParts))
    {
    }
    void Transfer(EdaxArchive& ar) override;

    StringA name;
    StringA locator;
    StringA particle;
    uint32_t flag = 0;
    std::vector<HUMAN_PART> part;
};

// A level of the shared mesh the human mesh shows.
struct HumanPartSlot {
    StringA sName;
    int32_t bActive = 1;
    int32_t nLevel = -1;
};

// The shapes a face subset shows: the effect mixes nSlots of them at once.
struct HumanBlendShapeState {
    int32_t nSubset = -1;
    int32_t nSlots = 0;
    int32_t bDirty = 0;
    ARRAY<std::pair<uint32_t, float>> aPending;
};

// A part of the corpse: a cleared bit of the keep mask is a corpse subset
// that belongs to it.
struct HumanBodyPart {
    static constexpr uint32_t kMaskBits = 60;
    static constexpr uint64_t kAllKept = (uint64_t(1) << kMaskBits) - 1;

    StringA sName;
    uint64_t qwKeep = kAllKept;
};

// One animation channel of a human mesh.
struct HumanAnimChannel {
    static constexpr uint32_t kOneShot = 0x08;
    static constexpr uint32_t kActive = 0x10;
    static constexpr uint32_t kLoop = 0x20;
    static constexpr uint32_t kReverse = 0x40;
    static constexpr uint32_t kStop = 0x100;

    StringA sName;
    int32_t nAnimation = -1;
    uint32_t dwFlags = 0;
    float fBlendIn = 0.0f;
    float fBlendStart = -1.0f;
    float fWeight = 1.0f;
    float fLength = 0.0f;
    float fStart = 0.0f;
    float fPosition = 0.0f;
    int32_t nOrder = 0;
};

// Per node: linear then angular velocity (axis times angle), per unit of
// normalised animation position.
struct HumanBoneVelocity {
    float3 vLinear;
    float3 vAngular;
};
