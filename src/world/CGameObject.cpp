/*
 * Places a mesh in the scene, plays its animations and lets children ride on its nodes. Playing
 * tracks write node matrices relative to their parents, ComputeNodeObjects turns these into object
 * space, and the world matrix is applied when a node is asked for or a child is updated. Update
 * keeps that order, so children see the pose of the same frame. The locator list runs parallel to
 * the child list, and node and animation indexes hold only for the current mesh. The editor
 * commands at the end use the same attach and play methods as other callers.
 */
#include "world/CGameObject.h"

#include "config/FrameValues.h"
#include "core/Logger.h"
#include "edax/EdaxArchive.h"
#include "edax/EdaxEditor.h"
#include "scene/CSceneObject.h"
#include "scene/SceneObjectRegistry.h"
#include "world/CRootObject.h"
#include "world/WorldServices.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <utility>

const char CGameObject::TYPEID[] = "CGameObject::TYPEID";

namespace {

constexpr const char* kGameObjectMeshFilter = "Tarnwick mesh (*.vq)|*.vq|All Files (*.*)|*.*||";

} // namespace

CGameObject::CGameObject(CSceneObject* pMesh)
{
    m_pTypeId = TYPEID;
    // SetMesh adds no reference, yet the destructor drops one: the caller's reference passes to
    // this object.
    SetMesh(pMesh);
}

CGameObject::~CGameObject()
{
    if (m_pMesh)
        UnrefSceneObject(m_pMesh);
    m_pMesh = nullptr;
    m_pDecalSet = nullptr;
}

CAbstract3DObject* CGameObject::CreateForMeshFile(const StringA& sMeshFile)
{
    // No object is made when the mesh cannot be had, so callers must test for null.
    CSceneObject* pMesh = GetSceneObject(sMeshFile.c_str());
    return pMesh ? new CGameObject(pMesh) : nullptr;
}

void CGameObject::SetMesh(CSceneObject* pMesh)
{
    // Without this test, setting the same mesh again would drop its reference and then go on using
    // it.
    if (pMesh == m_pMesh)
        return;
    // What is indexed by the old mesh's nodes or animations goes with it, playing tracks included,
    // as the same numbers would mean other things in the new mesh.
    if (m_pMesh) {
        UnrefSceneObject(m_pMesh);
        m_bbMesh = AABB::Empty();
        m_aNodeObject.SetSize(0);
        m_aNodeLocal.SetSize(0);
        m_aNodeTouched.SetSize(0);
        m_aNodeWork.SetSize(0);
        m_aDecomposedPose.SetSize(0);
        m_aBjNodes.SetSize(0);
        m_aSubsets.SetSize(0);
        m_aPrtRecords.SetSize(0);
        m_lstAnimations.Clear();
        // Children stay where they are; the nodes they rode on are gone.
        for (int32_t& nLocator : m_aChildLocators)
            nLocator = -1;
    }
    m_pMesh = pMesh;
    if (!m_pMesh)
        return;
    m_bbMesh = m_pMesh->m_Bounds;
    // The name decides here, and the index -1 is not used. A mesh without a "Default" animation
    // resolves to -1, and no pose is sampled.
    SetAnimationPosition(0.0f, "Default", -1);
    // Gives the object-space array its size; ComputeNodeObjects then works out the matrices from
    // the locals.
    m_aNodeObject = m_aNodeLocal;
    ComputeNodeObjects();
    BuildRenderSubsets();
    // Starts the flags afresh at one zero for each local matrix, dropping the marks left by the
    // default pose.
    m_aNodeTouched.SetSize(0);
    while (m_aNodeTouched.GetSize() < m_aNodeLocal.GetSize())
        m_aNodeTouched.Add(uint8_t(0));
    CollectBjNodes();
}

void CGameObject::CollectBjNodes()
{
    m_aBjNodes.SetSize(0);
    // Depth first, a node before its children, the children last to first.
    ARRAY<const CSceneObject::HIERARCHYNODE*> stack;
    stack.Add(&m_pMesh->m_Root);
    while (!stack.IsEmpty()) {
        const CSceneObject::HIERARCHYNODE* pNode = stack[stack.GetSize() - 1];
        stack.SetSize(stack.GetSize() - 1);
        // Compares the first three characters, case included, so "bj_arm" is taken and "BJ_arm" is
        // not.
        if (std::strncmp(pNode->m_sName.c_str(), "bj_", 3) == 0)
            m_aBjNodes.Add(pNode->m_nIndex);
        for (const CSceneObject::HIERARCHYNODE& child : pNode->m_aChildren)
            stack.Add(&child);
    }
}

// ---- hierarchy --------------------------------------------------------------

void CGameObject::OnChildAppended(uint32_t dwIndex)
{
    (void)dwIndex;  // always the last
    // Keeps one locator for each child in the same order; -1 means the child rides on the object
    // itself and not on a node.
    m_aChildLocators.Add(-1);
}

void CGameObject::OnChildRemoved(uint32_t dwIndex)
{
    // Removed at the child's own index, so the locators behind it move up together with their
    // children.
    if (dwIndex < m_aChildLocators.GetSize())
        m_aChildLocators.RemoveAt(dwIndex);
}

void CGameObject::AttachChild(CAbstract3DObject* pChild)
{
    CAbstract3DObject::AttachChild(pChild);
}

CAbstract3DObject* CGameObject::DetachChild(CAbstract3DObject* pChild)
{
    return CAbstract3DObject::DetachChild(pChild);
}

void CGameObject::AttachChildToLocatorId(CAbstract3DObject* pChild, int nNode)
{
    if (nNode == -1)
        Logger::Instance().Log(Logger::Warning, kLogSource, __LINE__, "dwLocatorID != -1");
    // With fewer than two animations the nodes are taken as still: the child gets the node's
    // matrix once as its local matrix and does not follow the node from frame to frame.
    const bool bFixed = !m_pMesh || m_pMesh->GetAnimationCount() < 2;
    const float4x3* pNodeMatrix = nNode >= 0 ? NodeObjectMatrix(nNode) : nullptr;
    if (bFixed && !pNodeMatrix) {
        // No such node to take a matrix from: an ordinary child.
        AttachChild(pChild);
        return;
    }
    if (!pChild || IsSelfOrAncestor(pChild) || pChild->GetTypeId() == CRootObject::TYPEID) {
        AttachChild(pChild);  // refused there, with the reason logged
        return;
    }
    // Taken as a copy, because the pointer leads into m_aNodeObject, which moves its contents when
    // it grows.
    const float4x3 mNode = pNodeMatrix ? *pNodeMatrix : float4x3::Identity();
    AttachChildNow(pChild);
    // The attachment may not have happened; the child's matrix and the locators are then left
    // alone.
    if (pChild->GetParent() != this)
        return;
    // The child is updated under this object's world matrix, which already
    // holds the local matrix: the node's object-space matrix is all it needs.
    pChild->SetLocalMatrix(bFixed ? mNode : float4x3::Identity());
    // For node 5 of a mesh with three animations, 5 is stored and Update applies that node each
    // frame. With one animation -1 is stored, since the node's matrix is already in the child's
    // local matrix and would otherwise count twice.
    for (uint32_t i = 0; i < m_children.GetSize(); ++i)
        if (m_children[i] == pChild)
            m_aChildLocators[i] = bFixed || !pNodeMatrix ? -1 : nNode;
}

void CGameObject::AttachChildToLocator(CAbstract3DObject* pChild, const StringA& sNode)
{
    if (sNode.IsEmpty() || !m_pMesh) {
        AttachChild(pChild);
        return;
    }
    const int nNode = m_pMesh->FindNode(sNode);
    // An unknown name makes an ordinary child here, without the warning AttachChildToLocatorId
    // logs for -1.
    if (nNode == -1)
        AttachChild(pChild);
    else
        AttachChildToLocatorId(pChild, nNode);
}

// ---- the frame ----------------------------------------------------------------

bool CGameObject::Update(const float4x3& mParentWorld)
{
    m_mxWorld = m_mxLocal * mParentWorld;
    if (m_pMesh) {
        // One pass over the tracks for each kind, whatever order they were started in: additive
        // tracks work on node matrices that the parametric and plain passes have already written.
        static constexpr int kStepOrder[] = {SceneObjectAnimation::kParametric, SceneObjectAnimation::kPlain,
                                             SceneObjectAnimation::kAdditive, SceneObjectAnimation::kBlendShape};
        for (const int nKind : kStepOrder) {
            auto* pNode = m_lstAnimations.GetHead();
            while (pNode) {
                // Read before the step, because erasing the track destroys the node that holds the
                // link.
                auto* pNext = pNode->pNext;
                if (StepPlayingAnimation(pNode->value, nKind))
                    m_lstAnimations.Erase(pNode);
                pNode = pNext;
            }
        }
        // Must follow all the passes and come before the children, which read the object-space
        // matrices below.
        ComputeNodeObjects();
    }
    uint32_t i = 0;
    // The index moves on only past a child that stays. Release has to take the child out of
    // m_children, or the same child would be visited again.
    while (i < m_children.GetSize()) {
        CAbstract3DObject* pChild = m_children[i];
        const int32_t nLocator = i < m_aChildLocators.GetSize() ? m_aChildLocators[i] : -1;
        const float4x3* pNode = nLocator >= 0 ? NodeObjectMatrix(nLocator) : nullptr;
        if (pChild->Update(pNode ? *pNode * m_mxWorld : m_mxWorld))
            ++i;
        else
            pChild->Release();  // the next child moves into this index
    }
    // Cleared at the end, so marks made by calls between two updates are still there when the next
    // one samples its tracks.
    for (uint8_t& byTouched : m_aNodeTouched)
        byTouched = 0;
    return true;
}

bool CGameObject::StepPlayingAnimation(PlayingAnimation& track, int nKind)
{
    // A track whose index does not fit the mesh is left in the list and does nothing.
    if (!m_pMesh || track.nAnimation < 0 || uint32_t(track.nAnimation) >= m_pMesh->GetAnimationCount())
        return false;
    const SceneObjectAnimation& anim = m_pMesh->m_aAnimations[uint32_t(track.nAnimation)];
    if (anim.nKind != nKind)
        return false;
    float t = CurrentFrame().fGameTime - track.fStart;
    const float fDuration = track.fDuration;
    bool bFinished = false;
    float f = 1.0f;
    // Written as a negated test so that a duration that is not a number also lands here; f keeps
    // its value of 1.
    if (!(fDuration > 0.0f)) {
        // Nothing to run through: held at the end, or finished at once.
        bFinished = track.nLoop == 0;
    } else {
        // A loop wraps into (0, duration]: a time equal to the duration
        // stays at the end rather than jumping back to the start.
        if (track.nLoop != 0 && t > fDuration) {
            // With a duration of 2, a time of 5 wraps to 1 and gives f = 0.5; a time of 4 wraps to
            // 0, is set to 2 and gives f = 1.
            t = std::fmod(t, fDuration);
            if (t == 0.0f)
                t = fDuration;
        }
        // Only a track that does not loop can get here with a time past the end, since the wrap
        // keeps a loop within its duration.
        if (fDuration < t) {
            f = 1.0f;
            bFinished = true;
        } else {
            f = t / fDuration;
        }
    }
    // Mirrored after the clamp, so a reversed track that has finished rests at 0, the start of the
    // animation.
    if (track.nReverse != 0)
        f = 1.0f - f;
    const int nAnimation = track.nAnimation;
    switch (nKind) {
    case SceneObjectAnimation::kPlain:
        m_pMesh->SampleAnimation(nAnimation, m_aNodeLocal, f, &m_aNodeTouched);
        break;
    case SceneObjectAnimation::kParametric: {
        const AnimationCursor cursor = track.cursor;
        m_pMesh->BlendTracks(nAnimation, cursor, f, m_aNodeLocal, m_aNodeWork, &m_aNodeTouched);
        break;
    }
    case SceneObjectAnimation::kAdditive:
        m_pMesh->SampleAdditive(nAnimation, m_aNodeLocal, f, m_aNodeTouched);
        break;
    case SceneObjectAnimation::kBlendShape:
        SampleBlendShapeAnimation(nAnimation, f, track.dwFirstBlendSlot, track.fWeight);
        break;
    default:
        break;
    }
    // Answered only after sampling, so the last pose is written to the nodes before Update erases
    // the track.
    return bFinished && track.nLoop == 0;
}

int CGameObject::FindNode(const StringA& sName) const
{
    return m_pMesh ? m_pMesh->FindNode(sName) : -1;
}

bool CGameObject::SetNodeLocal(int nNode, const float4x3& m)
{
    if (nNode < 0 || uint32_t(nNode) >= m_aNodeLocal.GetSize())
        return false;
    // Reaches object space at the next ComputeNodeObjects. A track that poses this node in Update
    // is sampled before that and replaces the value.
    m_aNodeLocal[uint32_t(nNode)] = m;
    return true;
}

bool CGameObject::SetNodeObject(int nNode, const float4x3& m)
{
    if (nNode < 0 || uint32_t(nNode) >= m_aNodeObject.GetSize())
        return false;
    // Goes straight into object space and leaves the local matrix as it was, so a later
    // ComputeNodeObjects works from the local one and not from this.
    m_aNodeObject[uint32_t(nNode)] = m;
    return true;
}

void CGameObject::ComputeNodeObjects()
{
    // Sampling can lengthen the local array, and the result needs a place for each of its entries.
    // The object array is only ever lengthened here, not cut.
    while (m_aNodeObject.GetSize() < m_aNodeLocal.GetSize())
        m_aNodeObject.Add(float4x3::Identity());
    m_pMesh->m_Root.ComputeWorldTransforms(m_aNodeLocal.GetData(), m_aNodeLocal.GetSize(), m_aNodeObject.GetData(),
                                           m_aNodeObject.GetSize(), float4x3::Identity());
}

float CGameObject::GetDistanceToCamera(ICamera& camera)
{
    (void)camera;
    return 100.0f;
}

// ---- animation ----------------------------------------------------------------

int CGameObject::ResolveAnimation(const char* pszName, int nIndex) const
{
    if (!m_pMesh)
        return -1;
    // A name takes precedence over the index: with "Run" and 3, index 3 is ignored even when "Run"
    // is not found. Both ways end in the same range check, so callers may index the animations
    // with any result that is not negative.
    const int n = pszName ? m_pMesh->FindAnimation(pszName) : nIndex;
    return n >= 0 && uint32_t(n) < m_pMesh->GetAnimationCount() ? n : -1;
}

void CGameObject::PlayAnimation(const PlayAnimationDesc& desc)
{
    const int n = ResolveAnimation(desc.pszName, desc.nIndex);
    if (n < 0)
        return;
    // Starting an animation that is already playing restarts it, so the list holds at most one
    // track for each animation. The new track goes to the end and is stepped last among its kind.
    StopAnimation(nullptr, n);
    PlayingAnimation track;
    track.nAnimation = n;
    track.nLoop = desc.nLoop;
    track.nReverse = desc.nReverse;
    // A negative start means now, and a duration of zero or less means the animation's own length.
    // A start of -1 and a duration of 0 thus play it from this moment at its natural speed.
    track.fStart = desc.fStart >= 0.0f ? desc.fStart : CurrentFrame().fGameTime;
    track.fDuration = desc.fDuration > 0.0f ? desc.fDuration : m_pMesh->m_aAnimations[uint32_t(n)].fDuration;
    m_lstAnimations.AddTail(track);
}

void CGameObject::PlayAnimationAt(float fCursorTime, float fStart, float fDuration, const char* pszName, int nIndex)
{
    const int n = ResolveAnimation(pszName, nIndex);
    if (n < 0)
        return;
    PlayAnimation(PlayAnimationDesc{fStart, fDuration, 0, 0, nullptr, n});
    // The tail is the track just added: n is already resolved, so PlayAnimation cannot have
    // returned early.
    PlayingAnimation& track = m_lstAnimations.GetTail()->value;
    // An animation without tracks has nothing for a cursor to seek in and keeps the default
    // cursor.
    if (!m_pMesh->m_aAnimations[uint32_t(n)].aTracks.IsEmpty())
        AnimationCursor::Seek(track.cursor, *m_pMesh, n, fCursorTime);
}

void CGameObject::StopAnimation(const char* pszName, int nIndex)
{
    const int n = ResolveAnimation(pszName, nIndex);
    if (n < 0)
        return;
    for (auto* pNode = m_lstAnimations.GetHead(); pNode; pNode = pNode->pNext)
        if (pNode->value.nAnimation == n) {
            // Leaves at once, since the loop would read the link of an erased node; PlayAnimation
            // sees to it that there is no second track to find.
            m_lstAnimations.Erase(pNode);
            return;
        }
}

void CGameObject::SetAnimationPosition(float fPosition, const char* pszName, int nIndex)
{
    const int n = ResolveAnimation(pszName, nIndex);
    if (n < 0)
        return;
    // Blend shapes move no nodes and take their own path, with slot 0 and full weight. For the
    // other kinds only the local matrices change here; object space follows at the next
    // ComputeNodeObjects.
    if (m_pMesh->m_aAnimations[uint32_t(n)].nKind == SceneObjectAnimation::kBlendShape)
        SampleBlendShapeAnimation(n, fPosition, 0, 1.0f);
    else
        m_pMesh->SampleAnimation(n, m_aNodeLocal, fPosition, &m_aNodeTouched);
}

void CGameObject::StoreNodePose()
{
    // A snapshot for BlendAnimationPose and BlendAtCursor, which blend against it. It has to be
    // taken before they are called and does not follow later changes to the nodes.
    m_aDecomposedPose.SetSize(m_aNodeLocal.GetSize());
    for (uint32_t i = 0; i < m_aNodeLocal.GetSize(); ++i)
        DecomposeTransform(m_aNodeLocal[i], m_aDecomposedPose[i]);
}

void CGameObject::BlendAnimationPose(float fTime, float fWeight, const char* pszName, int nIndex)
{
    const int n = ResolveAnimation(pszName, nIndex);
    if (n < 0 || m_pMesh->m_aAnimations[uint32_t(n)].nKind == SceneObjectAnimation::kAdditive)
        return;
    m_pMesh->SampleAnimationOver(n, m_aNodeLocal, fTime, &m_aNodeTouched, m_aDecomposedPose, fWeight);
}

void CGameObject::SampleAtCursor(float fCursorTime, float fPosition, const char* pszName, int nIndex)
{
    const int n = ResolveAnimation(pszName, nIndex);
    if (n < 0)
        return;
    // A cursor of its own, so the cursors of playing tracks stay where they are.
    AnimationCursor cursor;
    AnimationCursor::Seek(cursor, *m_pMesh, n, std::clamp(fCursorTime, 0.0f, 1.0f));
    m_pMesh->BlendTracks(n, cursor, std::clamp(fPosition, 0.0f, 1.0f), m_aNodeLocal, m_aNodeWork, &m_aNodeTouched);
}

void CGameObject::BlendAtCursor(float fCursorTime, float fPosition, float fWeight, const char* pszName, int nIndex)
{
    const int n = ResolveAnimation(pszName, nIndex);
    if (n < 0)
        return;
    AnimationCursor cursor;
    AnimationCursor::Seek(cursor, *m_pMesh, n, fCursorTime);
    m_pMesh->BlendTracksOver(n, cursor, fPosition, m_aNodeLocal, m_aNodeWork, &m_aNodeTouched, m_aDecomposedPose,
                             fWeight);
}

// ---- node matrices --------------------------------------------------------------

const float4x3* CGameObject::NodeObjectMatrix(int nNode)
{
    if (!m_pMesh || nNode < 0)
        return nullptr;
    const auto n = uint32_t(nNode);
    if (n >= m_aNodeObject.GetSize()) {
        // A node no animation posed: its bind pose, the identity beyond.
        if (n >= m_pMesh->GetNodeCount() && n >= m_pMesh->m_aBindPose.GetSize())
            return nullptr;
        while (m_aNodeObject.GetSize() <= n) {
            const uint32_t i = m_aNodeObject.GetSize();
            // With three matrices present, five bind poses and node 5 asked for, entries 3 and 4
            // come from the bind pose and entry 5 is the identity.
            m_aNodeObject.Add(i < m_pMesh->m_aBindPose.GetSize() ? m_pMesh->m_aBindPose[i] : float4x3::Identity());
        }
    }
    // Points into the array, so it holds only until the array grows or the mesh changes.
    return &m_aNodeObject[n];
}

float4x3 CGameObject::GetNodeMatrix(int nNode)
{
    const float4x3* pNode = NodeObjectMatrix(nNode);
    // A node that does not exist, such as the -1 from a failed search, gives the object's own
    // world matrix.
    return pNode ? *pNode * m_mxWorld : m_mxWorld;
}

float4x3 CGameObject::GetNodeMatrixShifted(int nNode) const
{
    float4x3 m = m_mxWorld;
    // Being const, this cannot fill in missing nodes as NodeObjectMatrix does: a node not yet in
    // the array gives the object's matrix.
    if (nNode >= 0 && uint32_t(nNode) < m_aNodeObject.GetSize())
        m = m_aNodeObject[uint32_t(nNode)] * m_mxWorld;
    const float3 vcOrigin = CurrentFrame().vcOrigin;
    // Only x and z are shifted: with an origin of x 1000 and z 2000, a node at x 5 and z 7 comes
    // out at 1005 and 2007, its height unchanged.
    m.m[3][0] += vcOrigin.x;
    m.m[3][2] += vcOrigin.z;
    return m;
}

float4x3 CGameObject::GetLocatorMatrix(const StringA& sNode)
{
    // Without a mesh the answer is the identity, but an unknown name on a mesh gives the object's
    // world matrix.
    return m_pMesh ? GetNodeMatrix(m_pMesh->FindNode(sNode)) : float4x3::Identity();
}

float4x3 CGameObject::GetLocatorMatrixShifted(const StringA& sNode) const
{
    return m_pMesh ? GetNodeMatrixShifted(m_pMesh->FindNode(sNode)) : float4x3::Identity();
}

float4x3 CGameObject::GetNodeMatrixAtPose(int nNode, float fPosition, const char* pszName, int nIndex)
{
    if (!m_pMesh)
        return float4x3::Identity();
    if (nNode < 0)
        return m_mxWorld;
    // Posed on copies of the nodes, never on the object's own: the physics
    // step asks for poses on a worker while the main thread reads the nodes.
    // Kept between calls, so asking for a pose allocates nothing once grown.
    static thread_local ARRAY<float4x3> s_locals;
    static thread_local ARRAY<float4x3> s_objects;
    static thread_local ARRAY<uint8_t> s_touched;
    // The copies begin with the present pose, so nodes the asked animation does not move stay as
    // they are now.
    s_locals = m_aNodeLocal;
    s_objects = m_aNodeObject;
    s_touched = m_aNodeTouched;
    const int n = ResolveAnimation(pszName, nIndex);
    // A blend-shape animation moves no node.
    if (n >= 0 && m_pMesh->m_aAnimations[uint32_t(n)].nKind != SceneObjectAnimation::kBlendShape)
        m_pMesh->SampleAnimation(n, s_locals, fPosition, &s_touched);
    while (s_objects.GetSize() < s_locals.GetSize())
        s_objects.Add(float4x3::Identity());
    m_pMesh->m_Root.ComputeWorldTransforms(s_locals.GetData(), s_locals.GetSize(), s_objects.GetData(),
                                           s_objects.GetSize(), float4x3::Identity());
    const auto i = uint32_t(nNode);
    // Multiplied by the local matrix and not the world matrix, so the result lies in the parent's
    // space, unlike that of GetNodeMatrix.
    if (i < s_objects.GetSize())
        return s_objects[i] * m_mxLocal;
    // A node no animation posed: its bind pose.
    return i < m_pMesh->m_aBindPose.GetSize() ? m_pMesh->m_aBindPose[i] * m_mxLocal : m_mxLocal;
}

float4x3 CGameObject::GetLocatorMatrixAtPose(const StringA& sNode, float fPosition, const char* pszName, int nIndex)
{
    if (!m_pMesh)
        return float4x3::Identity();
    return GetNodeMatrixAtPose(m_pMesh->FindNode(sNode), fPosition, pszName, nIndex);
}

// ---- bounds -------------------------------------------------------------------------

void CGameObject::GetLocalBounds(AABB& out) const
{
    AABB merged = AABB::Empty();
    for (uint32_t i = 0; i < m_children.GetSize(); ++i) {
        AABB child;
        m_children[i]->GetLocalBounds(child);
        // A box that is not usable is left out, so that it cannot spoil the union.
        if (IsUsableBox(child))
            merged.Union(child);
    }
    // Without child boxes the mesh box stands alone; with both, they are joined. If neither is
    // valid, the result is the empty box, which is not put through the transform.
    if (!merged.IsValid())
        merged = m_bbMesh;
    else if (m_bbMesh.IsValid())
        merged.Union(m_bbMesh);
    out = merged.IsValid() ? TransformAABB(merged, m_mxLocal) : AABB::Empty();
}

void CGameObject::GetBounds(AABB& out)
{
    // Refreshed on each call, so the base class starts from the box of the present mesh.
    m_bbox = m_bbMesh;
    CAbstract3DObject::GetBounds(out);
}

// ---- editor -------------------------------------------------------------------------

void CGameObject::Transfer(EdaxArchive& ar)
{
    CAbstract3DObject::Transfer(ar);
    if (ar.Has(EDAX_FILL_TREE) && m_pMesh)
        m_pMesh->InsertIntoTree(ar.m_pTarget, ar.m_hItem, kCmdAttachGameObject, 0);
}

void CGameObject::BuildContextMenu(uint32_t dwItem, void* pMenu)
{
    EdaxStruct::BuildContextMenu(dwItem, pMenu);
    IEdaxEditor* pEditor = EdaxEditor::Get();
    // The entries belong to the object's own tree item; other items get only what the base class
    // adds.
    if (dwItem != kOwnItem || !pEditor)
        return;
    pEditor->AppendMenuEntry(pMenu, "Attach game object...", kCmdAttachGameObject);
    pEditor->AppendMenuEntry(pMenu, "Attach particle emitter...", kCmdAttachEmitter);
    pEditor->AppendMenuEntry(pMenu, "Set camera...", kCmdSetCamera);
    pEditor->AppendMenuEntry(pMenu, "Play animation...", kCmdPlayAnimation);
    pEditor->AppendMenuEntry(pMenu, "Release", kCmdRelease);
}

void CGameObject::OnContextCommand(uint32_t dwItem, uint32_t nCommand, void* pTree)
{
    EdaxStruct::OnContextCommand(dwItem, nCommand, pTree);
    if (dwItem != kOwnItem)
        return;
    switch (nCommand) {
    case kCmdAttachGameObject:
        AttachGameObjectFromEditor(pTree);
        break;
    case kCmdRelease:
        // The object may be gone after this call, so nothing behind it may touch a member.
        Release();
        break;
    case kCmdAttachEmitter:
        AttachEmitterFromEditor(pTree);
        break;
    case kCmdPlayAnimation:
        PlayAnimationFromEditor();
        break;
    default:  // "Set camera..." has nothing behind it here
        break;
    }
}

void CGameObject::BuildLocatorChoices(std::vector<StringA>& names, std::vector<int>& nodes) const
{
    names.clear();
    nodes.clear();
    // Without a mesh there is still one entry to choose, whose node -1 stands for the object
    // itself.
    const StringA sCode = m_pMesh ? m_pMesh->BuildNodeMapCode() : StringA("$Main:-1;");
    // "name:index;" entries; a name may itself hold a colon, the index follows the last.
    uint32_t dwStart = 0;
    // From "$Main:-1;gun:left:4;" come "$Main" with -1 and "gun:left" with 4. Text behind the last
    // semicolon is not read.
    for (int nEnd = sCode.Find(';'); nEnd >= 0; nEnd = sCode.Find(';', nEnd + 1)) {
        const StringA sEntry = sCode.Substr(dwStart, uint32_t(nEnd) - dwStart);
        dwStart = uint32_t(nEnd) + 1;
        int nColon = -1;
        for (int k = sEntry.Find(':'); k >= 0; k = sEntry.Find(':', k + 1))
            nColon = k;
        // Skipped before either list grows, so a name and its node keep the same index.
        if (nColon < 0)
            continue;
        names.push_back(sEntry.Left(uint32_t(nColon)));
        nodes.push_back(std::atoi(sEntry.c_str() + nColon + 1));
    }
}

void CGameObject::AttachAtChosenLocator(CAbstract3DObject* pChild, const StringA& sChoice)
{
    std::vector<StringA> names;
    std::vector<int> nodes;
    BuildLocatorChoices(names, nodes);
    for (size_t i = 0; i < names.size(); ++i)
        if (names[i] == sChoice && nodes[i] != -1) {
            AttachChildToLocator(pChild, sChoice);
            return;
        }
    // Reached for an entry with node -1 and for a choice that matches no name, an empty one
    // included.
    AttachChild(pChild);
}

void CGameObject::AttachGameObjectFromEditor(void* pTree)
{
    IEdaxEditor* pEditor = EdaxEditor::Get();
    if (!pEditor)
        return;
    std::vector<StringA> names;
    std::vector<int> nodes;
    BuildLocatorChoices(names, nodes);
    StringA sLocator;
    StringA sFile;
    if (!pEditor->ChooseFromListAndFile("Locator:", names, "Attach game object", kGameObjectMeshFilter, sLocator,
                                        sFile) ||
        sFile.IsEmpty())
        return;
    CAbstract3DObject* pObject = CreateForMeshFile(sFile);
    if (!pObject)
        return;
    // Attached first, then shown in the tree under the item selected there.
    AttachAtChosenLocator(pObject, sLocator);
    pObject->InsertIntoTree(pTree, pEditor->GetSelectedItem(pTree), kOwnItem, 0);
}

void CGameObject::AttachEmitterFromEditor(void* pTree)
{
    IEdaxEditor* pEditor = EdaxEditor::Get();
    if (!pEditor)
        return;
    std::vector<StringA> effects;
    WorldParticles::Get().GetEffectNames(effects);
    std::vector<StringA> names;
    std::vector<int> nodes;
    BuildLocatorChoices(names, nodes);
    StringA sEffect;
    StringA sLocator;
    if (!pEditor->ChooseFromTwoLists("Attach particle emitter", "Emitter name:", effects, "Locator:", names, sEffect,
                                     sLocator))
        return;
    CAbstract3DObject* pEmitter = CreateEmitterByName(sEffect, CRootObject::Current(), 0);
    if (!pEmitter)
        return;
    AttachAtChosenLocator(pEmitter, sLocator);
    pEmitter->InsertIntoTree(pTree, pEditor->GetSelectedItem(pTree), kOwnItem, 0);
    // Started last, when the emitter already hangs at its place.
    WorldParticles::Get().StartEmitter(pEmitter, -1.0f);
}

void CGameObject::PlayAnimationFromEditor()
{
    IEdaxEditor* pEditor = EdaxEditor::Get();
    if (!pEditor || !m_pMesh)
        return;
    // The entries follow the "name:number" form, but the answer holds only the name, which is why
    // the mode is compared with "Loop" below.
    const std::vector<StringA> modes{StringA("Once:0"), StringA("Loop:1")};
    std::vector<StringA> animations;
    for (uint32_t i = 0; i < m_pMesh->GetAnimationCount(); ++i)
        animations.push_back(FormatString("%s:%d", m_pMesh->m_aAnimations[i].sName.c_str(), int(i)));
    StringA sMode;
    StringA sAnimation;
    if (!pEditor->ChooseFromTwoLists("Play animation", "Mode:", modes, "Animation:", animations, sMode, sAnimation))
        return;
    // The dialog answers the entry's name; its number is the animation's index.
    for (uint32_t i = 0; i < m_pMesh->GetAnimationCount(); ++i)
        if (m_pMesh->m_aAnimations[i].sName == sAnimation) {
            // The first animation with the chosen name is played. It goes by index with a null
            // name, so PlayAnimation does not search again; -1 and 0 select the present time and
            // the animation's own length.
            PlayAnimation(PlayAnimationDesc{-1.0f, 0.0f, sMode == "Loop" ? 1 : 0, 0, nullptr, int(i)});
            return;
        }
}

bool CGameObject::SetNodeObjectMatrix(int nNode, const float4x3& m)
{
    // The array is not lengthened here: a node without a matrix yet is refused with false and
    // nothing is written.
    if (nNode < 0 || uint32_t(nNode) >= m_aNodeObject.GetSize())
        return false;
    m_aNodeObject[uint32_t(nNode)] = m;
    return true;
}
