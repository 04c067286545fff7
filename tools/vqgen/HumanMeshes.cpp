// A person of simple solids on an eleven-bone skeleton whose bones carry the
// rag doll's names: the hips one metre up, the arms held out sideways. Every
// solid rides rigidly on one bone. The face is a grid in front of the head
// with five blend shapes of the mouth, brows and eyes.
#include "HumanMeshes.h"

#include "MeshParts.h"
#include "SubsetBuilder.h"

#include "core/Quaternion.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

struct Bone {
    const char* pszName;
    int nParent;
    float3 position;    // in the mesh, bind pose
    bool bSideways;     // turned a quarter about z, as the arms are
};

// Parents come before their children.
const Bone kBones[] = {
    {"Hips", -1, {0.0f, 1.0f, 0.0f}, false},          {"Spine", 0, {0.0f, 1.3f, 0.0f}, false},
    {"Neck", 1, {0.0f, 1.5f, 0.0f}, false},           {"Head", 2, {0.0f, 1.65f, 0.0f}, false},
    {"Watcher", 3, {0.0f, 1.7f, 0.12f}, false},       {"LeftArm", 1, {-0.33f, 1.42f, 0.0f}, true},
    {"LeftForeArm", 5, {-0.62f, 1.42f, 0.0f}, true},  {"RightArm", 1, {0.33f, 1.42f, 0.0f}, true},
    {"RightForeArm", 7, {0.62f, 1.42f, 0.0f}, true},  {"LeftUpLeg", 0, {-0.1f, 0.7f, 0.0f}, false},
    {"LeftLeg", 9, {-0.1f, 0.28f, 0.0f}, false},      {"RightUpLeg", 0, {0.1f, 0.7f, 0.0f}, false},
    {"RightLeg", 11, {0.1f, 0.28f, 0.0f}, false},
};
constexpr int kBoneCount = int(sizeof kBones / sizeof kBones[0]);

float4x3 BoneWorld(int n)
{
    const float3x3 turn = kBones[n].bSideways ? QuaternionToMatrix(Quaternion(0.0f, 0.0f, 0.70711f, 0.70711f))
                                              : MatrixRotationX3x3(0.0f);
    return float4x3(turn, kBones[n].position);
}

float4x3 BoneLocal(int n)
{
    const float4x3 world = BoneWorld(n);
    return kBones[n].nParent < 0 ? world : world * Inverse(BoneWorld(kBones[n].nParent));
}

void AddSkeleton(XMesh& mesh)
{
    std::vector<XHierarchy*> nodes(kBoneCount, nullptr);
    for (int n = 0; n < kBoneCount; ++n)
        nodes[n] = &AddNode(kBones[n].nParent < 0 ? mesh.m_Hierarchy : *nodes[kBones[n].nParent], kBones[n].pszName);
}

// Every bone at its bind pose, a bone of a name given a turn about x (degrees)
// and the hips a lift and a pitch.
using Pose = std::vector<std::pair<const char*, float4x3>>;
Pose MakePose(std::initializer_list<std::pair<const char*, float>> turns, float fHipsDrop = 0.0f,
              float fHipsPitch = 0.0f)
{
    Pose pose;
    for (int n = 0; n < kBoneCount; ++n) {
        float fAngle = n == 0 ? fHipsPitch : 0.0f;
        for (const auto& [pszName, fDegrees] : turns)
            if (std::strcmp(pszName, kBones[n].pszName) == 0)
                fAngle = fDegrees;
        const float4x3 local = BoneLocal(n);
        float4x3 m(MatrixRotationX3x3(fAngle * 3.14159265f / 180.0f) * local.Rotation(), local.Translation());
        if (n == 0)
            m.SetTranslation(m.Translation() - float3{0.0f, fHipsDrop, 0.0f});
        pose.emplace_back(kBones[n].pszName, m);
    }
    return pose;
}

void AddBodyAnimations(XMesh& mesh)
{
    AddPoseKey(AddAnimation(mesh, "Default"), 0.0f, MakePose({}));
    // A stride a second: the legs swing 25 degrees either way.
    XAnimation& walk = AddAnimation(mesh, "walk");
    const float kSwing[] = {0.0f, 25.0f, 0.0f, -25.0f, 0.0f};
    for (int k = 0; k < 5; ++k)
        AddPoseKey(walk, 0.25f * float(k),
                   MakePose({{"LeftUpLeg", kSwing[k]}, {"RightUpLeg", -kSwing[k]}, {"LeftLeg", kSwing[k] < 0 ? 20.0f : 0.0f},
                             {"RightLeg", kSwing[k] > 0 ? 20.0f : 0.0f}},
                            std::fabs(kSwing[k]) * 0.001f));
    // Standing at ease, for waiting and queuing.
    XAnimation& stand = AddAnimation(mesh, "stand");
    AddPoseKey(stand, 0.0f, MakePose({}));
    AddPoseKey(stand, 1.0f, MakePose({{"Spine", 2.0f}}));
    // Running: a longer swing at almost two strides a second.
    XAnimation& run = AddAnimation(mesh, "run");
    for (int k = 0; k < 5; ++k)
        AddPoseKey(run, 0.15f * float(k),
                   MakePose({{"LeftUpLeg", 1.6f * kSwing[k]}, {"RightUpLeg", -1.6f * kSwing[k]}, {"Spine", 10.0f},
                             {"LeftLeg", kSwing[k] < 0 ? 45.0f : 0.0f}, {"RightLeg", kSwing[k] > 0 ? 45.0f : 0.0f}},
                            std::fabs(kSwing[k]) * 0.002f));
    // On a ladder: the arms reach up and the knees come up in turn.
    XAnimation& climb = AddAnimation(mesh, "climb");
    for (int k = 0; k < 5; ++k)
        AddPoseKey(climb, 0.25f * float(k),
                   MakePose({{"LeftArm", -150.0f - kSwing[k]}, {"RightArm", -150.0f + kSwing[k]},
                             {"LeftUpLeg", -45.0f - kSwing[k]}, {"RightUpLeg", -45.0f + kSwing[k]},
                             {"LeftLeg", 45.0f}, {"RightLeg", 45.0f}}));
    // Getting on a ladder from standing (played backwards to get off).
    XAnimation& ladderOn = AddAnimation(mesh, "ladder_on");
    AddPoseKey(ladderOn, 0.0f, MakePose({}));
    AddPoseKey(ladderOn, 0.5f,
               MakePose({{"LeftArm", -150.0f}, {"RightArm", -150.0f}, {"LeftUpLeg", -45.0f}, {"LeftLeg", 45.0f}}));
    // Sliding down a ladder with the legs together, and landing.
    XAnimation& slide = AddAnimation(mesh, "ladder_slide");
    AddPoseKey(slide, 0.0f, MakePose({{"LeftArm", -160.0f}, {"RightArm", -160.0f}}));
    XAnimation& land = AddAnimation(mesh, "ladder_land");
    AddPoseKey(land, 0.0f, MakePose({{"LeftUpLeg", -40.0f}, {"RightUpLeg", -40.0f}}, 0.25f));
    AddPoseKey(land, 0.4f, MakePose({}));
    // Stairs: one knee high at a time.
    XAnimation& stairs = AddAnimation(mesh, "stairs");
    for (int k = 0; k < 5; ++k)
        AddPoseKey(stairs, 0.3f * float(k),
                   MakePose({{"LeftUpLeg", kSwing[k] > 0 ? -50.0f : 0.0f}, {"RightUpLeg", kSwing[k] < 0 ? -50.0f : 0.0f},
                             {"LeftLeg", kSwing[k] > 0 ? 50.0f : 0.0f}, {"RightLeg", kSwing[k] < 0 ? 50.0f : 0.0f}}));
    // Ducking down through a hatch (backwards: coming up).
    XAnimation& hatch = AddAnimation(mesh, "hatch_down");
    AddPoseKey(hatch, 0.0f, MakePose({}));
    AddPoseKey(hatch, 0.8f, MakePose({{"LeftUpLeg", -90.0f}, {"RightUpLeg", -90.0f}, {"LeftLeg", 90.0f},
                                      {"RightLeg", 90.0f}, {"Spine", 30.0f}},
                                     0.6f));
    // A crouch and a leap over the rail.
    XAnimation& jump = AddAnimation(mesh, "jump");
    AddPoseKey(jump, 0.0f, MakePose({}));
    AddPoseKey(jump, 0.4f, MakePose({{"LeftUpLeg", -40.0f}, {"RightUpLeg", -40.0f}, {"LeftLeg", 60.0f},
                                     {"RightLeg", 60.0f}, {"LeftArm", 40.0f}, {"RightArm", 40.0f}},
                                    0.3f));
    AddPoseKey(jump, 0.8f, MakePose({{"LeftArm", -160.0f}, {"RightArm", -160.0f}}, 0.0f, 20.0f));
    // Falling backwards onto the ground.
    XAnimation& death = AddAnimation(mesh, "death");
    AddPoseKey(death, 0.0f, MakePose({}));
    AddPoseKey(death, 0.5f, MakePose({{"LeftUpLeg", -30.0f}, {"RightUpLeg", -30.0f}}, 0.3f, -30.0f));
    AddPoseKey(death, 1.0f, MakePose({{"LeftUpLeg", -10.0f}, {"RightUpLeg", -10.0f}}, 0.85f, -85.0f));
    // Swimming: the arms stroke in turn while the legs kick.
    XAnimation& swim = AddAnimation(mesh, "swim");
    for (int k = 0; k < 5; ++k)
        AddPoseKey(swim, 0.3f * float(k),
                   MakePose({{"LeftArm", -90.0f - 2.0f * kSwing[k]}, {"RightArm", -90.0f + 2.0f * kSwing[k]},
                             {"LeftUpLeg", 0.6f * kSwing[k]}, {"RightUpLeg", -0.6f * kSwing[k]}},
                            1.3f, 10.0f));
    // Falling through the air, arms and legs spread.
    XAnimation& fall = AddAnimation(mesh, "fall");
    AddPoseKey(fall, 0.0f, MakePose({{"LeftArm", -120.0f}, {"RightArm", -120.0f}, {"LeftUpLeg", -20.0f}}, 0.0f, 15.0f));
    AddPoseKey(fall, 0.5f, MakePose({{"LeftArm", -140.0f}, {"RightArm", -110.0f}, {"RightUpLeg", -20.0f}}, 0.0f, 15.0f));
    AddPoseKey(fall, 1.0f, MakePose({{"LeftArm", -120.0f}, {"RightArm", -120.0f}, {"LeftUpLeg", -20.0f}}, 0.0f, 15.0f));
    // Hanging in the harness under the canopy.
    XAnimation& hang = AddAnimation(mesh, "hang");
    AddPoseKey(hang, 0.0f, MakePose({{"LeftArm", -160.0f}, {"RightArm", -160.0f}, {"LeftLeg", 10.0f}}));
    // Pointing to one side: at position 0 the arm hangs, at 1 it points level.
    XAnimation& pointLeft = AddAnimation(mesh, "point_left");
    AddPoseKey(pointLeft, 0.0f, MakePose({{"LeftArm", -20.0f}}));
    AddPoseKey(pointLeft, 1.0f, MakePose({{"LeftArm", -90.0f}, {"Spine", 5.0f}}));
    XAnimation& pointRight = AddAnimation(mesh, "point_right");
    AddPoseKey(pointRight, 0.0f, MakePose({{"RightArm", -20.0f}}));
    AddPoseKey(pointRight, 1.0f, MakePose({{"RightArm", -90.0f}, {"Spine", 5.0f}}));
    // A dead man face down on the water.
    XAnimation& floating = AddAnimation(mesh, "float");
    AddPoseKey(floating, 0.0f, MakePose({{"LeftArm", -60.0f}, {"RightArm", -70.0f}}, 1.5f, 85.0f));
}

XLevel& AddLevel(XMesh& mesh, const char* pszName)
{
    XLevel& level = *mesh.m_aLevels.AddNew();
    level.m_sName = pszName;
    return level;
}

int FindBone(const char* pszName)
{
    for (int n = 0; n < kBoneCount; ++n)
        if (std::strcmp(kBones[n].pszName, pszName) == 0)
            return n;
    return 0;
}

// A box given in the mesh's bind pose, stored in its bone's own space.
void AddSolid(XLevel& level, const char* pszName, const char* pszBone, const char* pszTexture, const float3& lo,
              const float3& hi)
{
    const float4x3 toBone = Inverse(BoneWorld(FindBone(pszBone)));
    const float3 a = TransformPoint(lo, toBone), b = TransformPoint(hi, toBone);
    SubsetBuilder solid(*level.m_aSubsets.AddNew(), pszName, pszBone, "lit", pszTexture);
    solid.AddBox({std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z)},
                 {std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z)});
}

// The face: a grid of 4 x 4 cells facing +z in front of the head, and its
// shapes, each a position and normal change per vertex.
struct FaceShape {
    const char* pszName;
    float3 (*change)(const float3& p);
};

const FaceShape kFaceShapes[] = {
    {"mouth_open_bs", [](const float3& p) { return p.y < 1.62f ? float3{0.0f, -0.04f, 0.01f} : float3{}; }},
    {"mouth_wide_bs", [](const float3& p) { return p.y < 1.62f ? float3{0.4f * p.x, 0.0f, 0.0f} : float3{}; }},
    {"brows_up_bs", [](const float3& p) { return p.y > 1.69f ? float3{0.0f, 0.025f, 0.0f} : float3{}; }},
    {"blink_bs", [](const float3& p) { return std::fabs(p.y - 1.665f) < 0.02f ? float3{0.0f, 0.0f, -0.01f} : float3{}; }},
    {"smile_bs", [](const float3& p) { return p.y < 1.62f && std::fabs(p.x) > 0.03f ? float3{0.0f, 0.02f, 0.0f} : float3{}; }},
};

void AddFace(XLevel& level)
{
    XSubset& face = *level.m_aSubsets.AddNew();
    SubsetBuilder builder(face, "face", "Head", "human_bshape", "skin.dds");
    constexpr int kCells = 4;
    // In the head's space; the shapes are told the bind-pose position.
    const float3 vcHead = kBones[FindBone("Head")].position;
    const float x0 = -0.09f, x1 = 0.09f, y0 = 1.56f - vcHead.y, y1 = 1.74f - vcHead.y, z = 0.115f;
    for (int r = 0; r < kCells; ++r)
        for (int c = 0; c < kCells; ++c) {
            const float xa = x0 + (x1 - x0) * c / kCells, xb = x0 + (x1 - x0) * (c + 1) / kCells;
            const float ya = y0 + (y1 - y0) * r / kCells, yb = y0 + (y1 - y0) * (r + 1) / kCells;
            builder.AddQuad({xa, ya, z}, {xb, ya, z}, {xb, yb, z}, {xa, yb, z});
        }
    for (const FaceShape& shape : kFaceShapes) {
        XVertexStream& changes = *face.m_aStreams.AddNew();
        changes.m_sName = shape.pszName;
        changes.AddElement(XVertexStream::Position, 0, XVertexStream::Float3, 12);
        changes.AddElement(XVertexStream::Normal, 0, XVertexStream::Float3, 12);
        const XVertexStream& base = face.m_aStreams[0];
        for (uint32_t i = 0; i < face.m_nVertexCount; ++i) {
            float3 p;
            std::memcpy(&p, base.m_aData.GetData() + i * base.m_wStride, sizeof p);
            const float3 d = shape.change(p + vcHead);
            const float fields[6] = {d.x, d.y, d.z, 0.0f, 0.0f, 0.0f};
            const uint32_t dwAt = changes.m_aData.GetSize();
            changes.m_aData.SetSize(dwAt + 24, true);
            std::memcpy(changes.m_aData.GetData() + dwAt, fields, 24);
        }
    }
}

// One key per face shape, naming it, then a key of an open, smiling mouth.
void AddFaceKeys(XMesh& mesh)
{
    XAnimation& keys = AddAnimation(mesh, "face_shapes");
    float fTime = 0.0f;
    const auto addKey = [&](std::initializer_list<const char*> shapes) {
        XBSKey& key = *keys.m_aBlendShapeKeys.AddNew();
        key.m_fTime = fTime;
        fTime += 1.0f;
        for (const char* pszShape : shapes) {
            XBShapeNode& target = *key.m_aTargets.AddNew();
            target.m_sName = pszShape;
            target.m_fWeight = 1.0f;
        }
    };
    for (const FaceShape& shape : kFaceShapes)
        addKey({shape.pszName});
    addKey({"mouth_open_bs", "smile_bs"});
}

// One blink of the eyes: open, shut at 0.4 of it, open again from 0.85 on,
// where the face rests between blinks.
void AddBlink(XMesh& mesh)
{
    XAnimation& blink = AddAnimation(mesh, "blink");
    const struct {
        float fTime, fWeight;
    } kKeys[] = {{0.0f, 0.0f}, {0.4f, 1.0f}, {0.85f, 0.0f}, {1.0f, 0.0f}};
    for (const auto& k : kKeys) {
        XBSKey& key = *blink.m_aBlendShapeKeys.AddNew();
        key.m_fTime = k.fTime;
        XBShapeNode& target = *key.m_aTargets.AddNew();
        target.m_sName = "blink_bs";
        target.m_fWeight = k.fWeight;
    }
}

// The box of a person standing with the arms out (the solids are stored in
// their bones' spaces, so it is not read from them).
const AABB kStandingBox{{-0.9f, 0.0f, -0.2f}, {0.9f, 1.9f, 0.2f}};

struct Limb {
    const char* pszName;
    const char* pszBone;
    float3 lo, hi;
};

// The coarse skin: a few large solids, the whole body at mid and far range.
void AddLowSkin(XMesh& mesh)
{
    XLevel& skin = AddLevel(mesh, "SKIN_LOWPOLY");
    AddSolid(skin, "low_trunk", "Spine", "uniform.dds", {-0.2f, 0.85f, -0.12f}, {0.2f, 1.5f, 0.12f});
    AddSolid(skin, "low_head", "Head", "skin.dds", {-0.1f, 1.5f, -0.11f}, {0.1f, 1.8f, 0.11f});
    AddSolid(skin, "low_leg_l", "LeftUpLeg", "uniform.dds", {-0.17f, 0.0f, -0.07f}, {-0.03f, 0.88f, 0.07f});
    AddSolid(skin, "low_leg_r", "RightUpLeg", "uniform.dds", {0.03f, 0.0f, -0.07f}, {0.17f, 0.88f, 0.07f});
    AddSolid(skin, "low_arms", "Spine", "uniform.dds", {-0.86f, 1.38f, -0.05f}, {0.86f, 1.46f, 0.05f});
}

// The skin's solids, also the corpse's pieces.
const Limb kLimbs[] = {
    {"pelvis", "Hips", {-0.17f, 0.85f, -0.11f}, {0.17f, 1.1f, 0.11f}},
    {"torso", "Spine", {-0.2f, 1.1f, -0.12f}, {0.2f, 1.5f, 0.12f}},
    {"arm_l", "LeftArm", {-0.48f, 1.37f, -0.05f}, {-0.2f, 1.47f, 0.05f}},
    {"forearm_l", "LeftForeArm", {-0.76f, 1.38f, -0.045f}, {-0.48f, 1.46f, 0.045f}},
    {"arm_r", "RightArm", {0.2f, 1.37f, -0.05f}, {0.48f, 1.47f, 0.05f}},
    {"forearm_r", "RightForeArm", {0.48f, 1.38f, -0.045f}, {0.76f, 1.46f, 0.045f}},
    {"thigh_l", "LeftUpLeg", {-0.17f, 0.48f, -0.07f}, {-0.03f, 0.88f, 0.07f}},
    {"shin_l", "LeftLeg", {-0.16f, 0.0f, -0.06f}, {-0.04f, 0.48f, 0.08f}},
    {"thigh_r", "RightUpLeg", {0.03f, 0.48f, -0.07f}, {0.17f, 0.88f, 0.07f}},
    {"shin_r", "RightLeg", {0.04f, 0.0f, -0.06f}, {0.16f, 0.48f, 0.08f}},
};

XMesh MakeBody()
{
    XMesh mesh;
    XLevel& head = AddLevel(mesh, "HEAD_01");
    AddSolid(head, "head", "Head", "skin.dds", {-0.1f, 1.55f, -0.11f}, {0.1f, 1.8f, 0.11f});
    AddFace(head);
    XLevel& skin = AddLevel(mesh, "SKIN_01");
    for (const Limb& limb : kLimbs)
        AddSolid(skin, limb.pszName, limb.pszBone, "uniform.dds", limb.lo, limb.hi);
    XLevel& palms = AddLevel(mesh, "PALMS_01");
    AddSolid(palms, "palm_l", "LeftForeArm", "skin.dds", {-0.86f, 1.39f, -0.04f}, {-0.76f, 1.45f, 0.04f});
    AddSolid(palms, "palm_r", "RightForeArm", "skin.dds", {0.76f, 1.39f, -0.04f}, {0.86f, 1.45f, 0.04f});
    XLevel& cap = AddLevel(mesh, "CAP_01");
    AddSolid(cap, "cap", "Head", "uniform.dds", {-0.12f, 1.78f, -0.13f}, {0.12f, 1.86f, 0.13f});
    XLevel& corpse = AddLevel(mesh, "CORPSE_01");
    AddSolid(corpse, "corpse_head", "Head", "skin.dds", {-0.1f, 1.55f, -0.11f}, {0.1f, 1.8f, 0.11f});
    for (const Limb& limb : kLimbs)
        AddSolid(corpse, (std::string("corpse_") + limb.pszName).c_str(), limb.pszBone, "uniform.dds", limb.lo, limb.hi);
    AddSolid(corpse, "corpse_palm_l", "LeftForeArm", "skin.dds", {-0.86f, 1.39f, -0.04f}, {-0.76f, 1.45f, 0.04f});
    AddSolid(corpse, "corpse_palm_r", "RightForeArm", "skin.dds", {0.76f, 1.39f, -0.04f}, {0.86f, 1.45f, 0.04f});
    // Shown in place of the skin, palms and head at mid range.
    AddLowSkin(mesh);
    AddSkeleton(mesh);
    AddBodyAnimations(mesh);
    AddFaceKeys(mesh);
    AddBlink(mesh);
    mesh.m_Bounds = kStandingBox;
    return mesh;
}

// A few large solids in place of the skin.
XMesh MakeLowPolyBody()
{
    XMesh mesh;
    AddLowSkin(mesh);
    AddSkeleton(mesh);
    AddBodyAnimations(mesh);
    mesh.m_Bounds = kStandingBox;
    return mesh;
}

// The player's own forearms and hands; its box reaches far out so that it
// is never culled (nor drawn into passes).
XMesh MakeFirstPersonMesh()
{
    XMesh mesh;
    XLevel& arms = AddLevel(mesh, "SKIN_FIRSTPERSON");
    AddSolid(arms, "fp_forearm_l", "LeftForeArm", "uniform.dds", {-0.76f, 1.38f, -0.045f}, {-0.48f, 1.46f, 0.045f});
    AddSolid(arms, "fp_forearm_r", "RightForeArm", "uniform.dds", {0.48f, 1.38f, -0.045f}, {0.76f, 1.46f, 0.045f});
    AddSolid(arms, "fp_palm_l", "LeftForeArm", "skin.dds", {-0.86f, 1.39f, -0.04f}, {-0.76f, 1.45f, 0.04f});
    AddSolid(arms, "fp_palm_r", "RightForeArm", "skin.dds", {0.76f, 1.39f, -0.04f}, {0.86f, 1.45f, 0.04f});
    AddSkeleton(mesh);
    AddBodyAnimations(mesh);
    mesh.m_Bounds = AABB{{-20000.0f, -20000.0f, -20000.0f}, {20000.0f, 20000.0f, 20000.0f}};
    return mesh;
}

// An item a person carries, one solid on one node; its own origin is where
// it hangs on the body's locator.
XMesh MakeItem(const char* pszName, const char* pszTexture, const float3& lo, const float3& hi)
{
    XMesh mesh;
    XLevel& level = AddMainLevel(mesh);
    SubsetBuilder solid(*level.m_aSubsets.AddNew(), pszName, "item", "lit", pszTexture);
    solid.AddBox(lo, hi);
    AddNode(mesh.m_Hierarchy, "item");
    AddPoseKey(AddAnimation(mesh, "Default"), 0.0f,
               std::initializer_list<std::pair<const char*, float4x3>>{{"item", float4x3::Identity()}});
    SetBounds(mesh);
    return mesh;
}

// The item grown (or shrunk) about its own origin.
float4x3 ItemScale(float fXZ, float fY)
{
    float4x3 m = float4x3::Identity();
    m.m[0][0] = fXZ;
    m.m[1][1] = fY;
    m.m[2][2] = fXZ;
    return m;
}

// The canopy unfolds from a bundle over the shoulders, and collapses flat
// once it lies on the water.
void AddCanopyAnimations(XMesh& canopy)
{
    XAnimation& open = AddAnimation(canopy, "Parashute_Open");
    AddPoseKey(open, 0.0f, std::initializer_list<std::pair<const char*, float4x3>>{{"item", ItemScale(0.05f, 0.1f)}});
    AddPoseKey(open, 0.6f, std::initializer_list<std::pair<const char*, float4x3>>{{"item", ItemScale(0.6f, 1.2f)}});
    AddPoseKey(open, 1.2f, std::initializer_list<std::pair<const char*, float4x3>>{{"item", float4x3::Identity()}});
    XAnimation& mash = AddAnimation(canopy, "Parashute_WaterMashing");
    AddPoseKey(mash, 0.0f, std::initializer_list<std::pair<const char*, float4x3>>{{"item", float4x3::Identity()}});
    AddPoseKey(mash, 4.0f, std::initializer_list<std::pair<const char*, float4x3>>{{"item", ItemScale(1.3f, 0.02f)}});
}

} // namespace

// The carried items (a peaked cap worn over the head's locator, the
// parachute canopy) and the textures the human types swap in: an officer's
// dark uniform, a pilot's leather and a weathered face.
bool SaveHumanItems(const std::string& folder)
{
    XMesh cap = MakeItem("peaked_cap", "uniform_officer.dds", {-0.13f, 0.12f, -0.15f}, {0.13f, 0.2f, 0.15f});
    XMesh canopy = MakeItem("canopy", "canopy.dds", {-2.5f, 4.0f, -2.5f}, {2.5f, 4.6f, 2.5f});
    AddCanopyAnimations(canopy);
    return Save(cap, folder, "HUMANS/Meshes/cap.vq") && Save(canopy, folder, "HUMANS/Meshes/parashute.vq") &&
           WriteHullTexture(folder + "/HUMANS/Meshes/uniform_officer.dds", 25, 30, 45) &&
           WriteHullTexture(folder + "/HUMANS/Meshes/leather.dds", 95, 60, 35) &&
           WriteHullTexture(folder + "/HUMANS/Meshes/skin_weathered.dds", 170, 120, 90) &&
           WriteHullTexture(folder + "/HUMANS/Meshes/canopy.dds", 225, 225, 215);
}

bool SaveHumanMeshes(const std::string& folder)
{
    XMesh body = MakeBody();
    XMesh low = MakeLowPolyBody();
    XMesh firstPerson = MakeFirstPersonMesh();
    return Save(body, folder, "HUMANS/Meshes/body.vq") && Save(low, folder, "HUMANS/Meshes/body_lowpoly.vq") &&
           Save(firstPerson, folder, "HUMANS/Meshes/first_person.vq") &&
           WriteHullTexture(folder + "/HUMANS/Meshes/skin.dds", 205, 160, 130) &&
           WriteHullTexture(folder + "/HUMANS/Meshes/uniform.dds", 70, 80, 100) && SaveHumanItems(folder);
}
