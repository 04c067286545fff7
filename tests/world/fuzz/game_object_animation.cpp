// Builds a mesh whose animations come from the input (names with "__" parts,
// poses of unknown nodes and of the root, key times that are NaN, negative
// or all zero, matrices with any values), samples every animation with every
// sampler, then plays them on a game object over a few updates and attaches
// children to its nodes. ASan catches any read outside the pose arrays; a
// frame that never ends fails by the driver's timeout.
#include "config/FrameValues.h"
#include "core/Logger.h"
#include "scene/CSceneObject.h"
#include "scene/SceneObjectRegistry.h"
#include "scene/XMesh.h"
#include "world/CGameObject.h"
#include "world/CRootObject.h"

#include <cstddef>
#include <cstdint>
#include <limits>

namespace {

// One reader feeds three stages in turn: building a mesh, sampling its animations directly, and
// playing them on a game object through a loop of byte-coded calls. Each stage starts where the
// last one stopped, so an extra read early on changes the meaning of the bytes after it. Past the
// end the reader gives zeros, which lets a stage finish; the play loop is the one place that asks
// whether input remains.
class AnimationFuzzReader {
public:
    AnimationFuzzReader(const uint8_t* data, size_t size) : m_pData(data), m_size(size) {}
    bool More() const { return m_pos < m_size; }
    uint8_t Byte() { return m_pos < m_size ? m_pData[m_pos++] : 0; }
    // The first byte picks a special value or, for remainders 4 to 9, has a second byte read as
    // signed eighths from -16 to 15.875: bytes 4 and F8 give -1.0. Once the input is used up the
    // result is NaN, as a zero byte picks case 0.
    float Float()
    {
        switch (Byte() % 10) {
        case 0: return std::numeric_limits<float>::quiet_NaN();
        case 1: return std::numeric_limits<float>::infinity();
        case 2: return 0.0f;
        case 3: return -1.0f;
        default: return static_cast<float>(static_cast<int8_t>(Byte())) * 0.125f;
        }
    }
    const char* Name()
    {
        // Holds repeated names, missing parts around "__", a name that refers to itself and a
        // number too large for 32 bits.
        static const char* const kNames[] = {"Default", "run__0", "run__5", "run__10", "idle", "lean__idle__15",
                                             "lean__idle", "tilt__nothing", "x__", "__", "fire", "run__0",
                                             "zero__0", "a__b__99999999999", "lean__lean"};
        return kNames[Byte() % (sizeof(kNames) / sizeof(kNames[0]))];
    }
    const char* Node()
    {
        // The first four exist in the mesh built below; "ghost" does not, and "B" differs from "b"
        // by case alone.
        static const char* const kNodes[] = {"a", "b", "c", "root", "ghost", "", "B"};
        return kNodes[Byte() % (sizeof(kNodes) / sizeof(kNodes[0]))];
    }

private:
    const uint8_t* m_pData;
    size_t m_size;
    size_t m_pos = 0;
};

XMesh MakeAnimationFuzzMesh(AnimationFuzzReader& in)
{
    XMesh mesh;
    mesh.m_Hierarchy.m_sName = "root";
    // The node "b" is added through this reference before "c" joins the same array, since a
    // growing array could move its elements.
    XHierarchy& a = *mesh.m_Hierarchy.m_aChildren.AddNew();
    a.m_sName = "a";
    a.m_aChildren.AddNew()->m_sName = "b";
    mesh.m_Hierarchy.m_aChildren.AddNew()->m_sName = "c";
    for (int nAnims = in.Byte() % 6; nAnims > 0; --nAnims) {
        XAnimation& anim = *mesh.m_aAnimations.AddNew();
        anim.m_sName = in.Name();
        anim.m_fSpeed = in.Float();
        for (int nKeys = in.Byte() % 4; nKeys > 0; --nKeys) {
            XKey& key = *anim.m_aKeys.AddNew();
            // Times are taken as they come, so keys may be out of order or share a time.
            key.m_fTime = in.Float();
            for (int nPoses = in.Byte() % 4; nPoses > 0; --nPoses) {
                XTransform& pose = *key.m_aTransforms.AddNew();
                pose.m_sName = in.Node();
                // Three selector bytes in four make a cell 0, 1 or 2 from the next byte; the rest
                // draw a Float(), which may be NaN or infinite. Bytes 5 and 4 give 1.
                for (auto& row : pose.m_mxTransform.m)
                    for (float& value : row)
                        value = (in.Byte() & 3) ? float(in.Byte() % 3) : in.Float();
            }
        }
        if (in.Byte() % 4 == 0)
            for (int nKeys = in.Byte() % 3; nKeys > 0; --nKeys) {
                XBSKey& key = *anim.m_aBlendShapeKeys.AddNew();
                key.m_fTime = in.Float();
                key.m_aTargets.AddNew()->m_sName = in.Node();
            }
    }
    return mesh;
}

// The output arrays are shared by the whole loop, so a sampler also meets sizes and contents left
// by the animation before.
void SampleEveryAnimation(const CSceneObject& object, AnimationFuzzReader& in)
{
    ARRAY<float4x3> out;
    ARRAY<float4x3> scratch;
    ARRAY<uint8_t> touched;
    ARRAY<DecomposedTransform> decomposed;
    ARRAY<DecomposedTransform> given;
    // Zero to three entries, fewer than the four named nodes, so samplers must cope with a short
    // given pose.
    given.SetSize(in.Byte() % 4);
    // Runs one past both ends on purpose: with two animations n is -1, 0, 1 and 2.
    for (int n = -1; n <= int(object.GetAnimationCount()); ++n) {
        const float t = in.Float();
        object.SampleAnimation(n, out, t, &touched);
        object.SampleAnimationDecomposed(n, decomposed, t, &touched);
        object.SampleAnimationOver(n, out, t, &touched, given, in.Float());
        object.SampleAdditive(n, out, t, touched);
        AnimationCursor cursor;
        // The cursor's time is drawn apart from t, so it may lie before or after the time blended.
        AnimationCursor::Seek(cursor, object, n, in.Float());
        object.BlendTracks(n, cursor, t, out, scratch, &touched);
        object.BlendTracksOver(n, cursor, t, out, scratch, &touched, given, in.Float());
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool s_quiet = [] {
        Logger::Instance().SetThreshold(Logger::Critical);
        return true;
    }();
    (void)s_quiet;
    AnimationFuzzReader in(data, size);
    XMesh mesh = MakeAnimationFuzzMesh(in);
    CSceneObject* pMesh = CSceneObject::Create(mesh, nullptr, false);
    SampleEveryAnimation(*pMesh, in);

    FrameValues& frame = CurrentFrame();
    frame.Unbind();
    frame.bInLogic = true;
    frame.fGameTime = 0.0f;
    auto* pRoot = new CRootObject();
    auto* pObject = new CGameObject(pMesh);
    pRoot->AttachChild(pObject);
    while (in.More()) {
        // Gives -1 to 6, while the mesh has at most five animations, so -1, 5 and 6 name none.
        const int nAnimation = int(in.Byte() % 8) - 1;
        switch (in.Byte() % 8) {
        case 0:
            // Braces evaluate their values left to right, which fixes the order in which the bytes
            // are read.
            pObject->PlayAnimation(PlayAnimationDesc{in.Float(), in.Float(), in.Byte() & 1, in.Byte() & 1, nullptr,
                                                     nAnimation});
            break;
        case 1: pObject->PlayAnimationAt(in.Float(), in.Float(), in.Float(), nullptr, nAnimation); break;
        case 2: pObject->SetAnimationPosition(in.Float(), nullptr, nAnimation); break;
        case 3: pObject->StoreNodePose(); break;
        case 4: pObject->BlendAnimationPose(in.Float(), in.Float(), nullptr, nAnimation); break;
        case 5: pObject->AttachChildToLocatorId(new CAbstract3DObject(), int(in.Byte() % 6) - 2); break;
        case 6: pObject->GetNodeMatrixAtPose(int(in.Byte() % 6) - 2, in.Float(), nullptr, nAnimation); break;
        default:
            // The object itself, so the clock is the input's (a bound root
            // would publish its own).
            frame.fGameTime = (in.Byte() & 1) ? frame.fGameTime + in.Float() : in.Float();
            // The time may have stood still or run backwards. A NaN time survives the adding
            // branch and lasts until a turn sets the time outright.
            pObject->Update(float4x3::Identity());
            break;
        }
    }
    pObject->Update(float4x3::Identity());
    // The object uses the mesh, so the tree goes before the scene object registry is cleared.
    pRoot->Release();
    frame.Unbind();
    ClearSceneObjectRegistry();
    return 0;
}
