// The human mesh: construction, part slots, the corpse's body parts, the
// face's blend shapes, the per-frame update and the skeleton the rag doll
// drives.
#include "crew/CHumanMesh.h"

#include "platform/os/Random.h"

#include "crew/IHumanMeshOwner.h"

#include "config/FrameValues.h"
#include "core/Logger.h"
#include "physics/RagDoll.h"
#include "scene/CSceneObject.h"
#include "view/CParticleEmitter.h"
#include "world/CRootObject.h"

#include <algorithm>

namespace {

constexpr const char* kBloodEffect = "ClashBlood";

} // namespace

CHumanMesh::CHumanMesh(CSceneObject* pMesh, int nKind) : CGameObject(pMesh), m_nKind(nKind)
{
    if (nKind == kFirstPerson)
        m_nPassMask = 10;
    m_aPartSlots.Reserve(10);
    BuildRenderSubsets();
}

CHumanMesh::~CHumanMesh()
{
    if (m_pRagDoll)
        m_pRagDoll->Release();
}

void CHumanMesh::Release()
{
    if (m_pRagDoll) {
        m_pRagDoll->Release();
        // Empties the pointer so that the destructor does not release the rag doll a second time.
        m_pRagDoll.reset();
    }
    CGameObject::Release();
}

const IHumanMeshOwner* CHumanMesh::GetOwner() const
{
    // A parent of another kind, or none, gives null, which IsOwnerVisible counts as not visible.
    return dynamic_cast<const IHumanMeshOwner*>(m_pParent);
}

bool CHumanMesh::IsOwnerVisible() const
{
    const IHumanMeshOwner* pOwner = GetOwner();
    return pOwner && pOwner->IsVisible();
}

bool CHumanMesh::Update(const float4x3& mParentWorld)
{
    m_mxWorld = m_mxLocal * mParentWorld;
    // A hidden person is still posed while something hangs on the mesh, because the children below
    // take their place from the node matrices. A rag doll takes over the posing from the
    // animation.
    if (m_pMesh && (IsOwnerVisible() || !m_children.IsEmpty())) {
        if (m_pRagDoll)
            m_pRagDoll->Update();
        else
            ComputeNodeObjects();
    }
    uint32_t i = 0;
    while (i < m_children.GetSize()) {
        CAbstract3DObject* pChild = m_children[i];
        // The locator list runs parallel to the children. A child without a valid locator is
        // placed by the mesh's own matrix.
        const int32_t nLocator = i < m_aChildLocators.GetSize() ? m_aChildLocators[i] : -1;
        const float4x3* pNode = nLocator >= 0 && uint32_t(nLocator) < m_aNodeObject.GetSize()
                                    ? &m_aNodeObject[uint32_t(nLocator)]
                                    : nullptr;
        if (pChild->Update(pNode ? *pNode * m_mxWorld : m_mxWorld))
            ++i;
        else
            pChild->Release();  // the next child moves into this index
    }
    for (uint8_t& byTouched : m_aNodeTouched)
        byTouched = 0;
    return true;
}

// ---- part slots -------------------------------------------------------------------

int CHumanMesh::FindLevelUpper(const StringA& sName) const
{
    if (!m_pMesh)
        return -1;
    // Only the wanted name is put in capitals, so a level is found only if the mesh stores its
    // name in capitals.
    StringA sUpper = sName;
    sUpper.MakeUpper();
    for (uint32_t i = 0; i < m_pMesh->m_aLevels.GetSize(); ++i)
        if (m_pMesh->m_aLevels[i].m_sName == sUpper)
            return int(i);
    return -1;
}

void CHumanMesh::AddPart(const StringA& sName, int nLevel, bool bActive)
{
    HumanPartSlot& slot = *m_aPartSlots.AddNew();
    slot.sName = sName;
    slot.nLevel = nLevel;
    slot.bActive = bActive ? 1 : 0;
}

bool CHumanMesh::SetPartActive(const StringA& sName, bool bActive)
{
    // AddPart does not look for duplicates, and only the first slot of the name is switched here.
    for (HumanPartSlot& slot : m_aPartSlots)
        if (slot.sName == sName) {
            slot.bActive = bActive ? 1 : 0;
            return true;
        }
    return false;
}

bool CHumanMesh::IsShownLevel(int nLevel) const
{
    return m_pMesh && nLevel >= 0 && uint32_t(nLevel) < m_pMesh->m_aLevels.GetSize();
}

// ---- corpse ----------------------------------------------------------------------------

void CHumanMesh::BuildBodyParts(const HUMAN_PART& root, const CSceneObject& mesh, int nLevel)
{
    // Stored even when out of range; Dismember checks it again through IsShownLevel before using
    // it.
    m_nCorpseLevel = nLevel;
    if (nLevel < 0 || uint32_t(nLevel) >= mesh.m_aLevels.GetSize())
        return;
    const ARRAY<uint32_t>& corpse = mesh.m_aLevels[uint32_t(nLevel)].m_aSubsets;
    for (const uint32_t dwSubset : corpse)
        if (dwSubset >= HumanBodyPart::kMaskBits)
            Logger::Instance().Log(Logger::Error, kLogSource, __LINE__,
                                   "Corpse level \"%s\" has subset %u: only subsets below %u can be torn off",
                                   mesh.m_aLevels[uint32_t(nLevel)].m_sName.c_str(), dwSubset,
                                   HumanBodyPart::kMaskBits);
    AddBodyParts(root, mesh, corpse);
}

void CHumanMesh::AddBodyParts(const HUMAN_PART& node, const CSceneObject& mesh, const ARRAY<uint32_t>& corpse)
{
    // Makes one entry for each link between a part and its child, deepest first. The entry bears
    // the parent's locator, where the blood will start, and a mask that removes the child with
    // everything below it. For body, arm and hand the list is arm without hand, then body without
    // arm and hand. The order matters, because Dismember excludes two entries by their index.
    for (const HUMAN_PART& child : node.part) {
        AddBodyParts(child, mesh, corpse);
        HumanBodyPart part;
        part.sName = node.locator;
        ClearPartBits(child, mesh, corpse, part.qwKeep);
        m_aBodyParts.push_back(part);
    }
}

void CHumanMesh::ClearPartBits(const HUMAN_PART& part, const CSceneObject& mesh, const ARRAY<uint32_t>& corpse,
                               uint64_t& qwKeep)
{
    // Clears the bit of each corpse subset with the part's name, so several subsets can belong to
    // one part; subset 5 clears bit 5. The limit on the index keeps the shift within the mask's 64
    // bits.
    for (const uint32_t dwSubset : corpse)
        if (dwSubset < HumanBodyPart::kMaskBits && dwSubset < mesh.m_aSubsets.GetSize() &&
            mesh.m_aSubsets[dwSubset].m_sName == part.name)
            qwKeep &= ~(uint64_t(1) << dwSubset);
    for (const HUMAN_PART& child : part.part)
        ClearPartBits(child, mesh, corpse, qwKeep);
}

void CHumanMesh::Dismember(int nCount)
{
    if (nCount <= 0 || m_aBodyParts.empty() || !IsShownLevel(m_nCorpseLevel))
        return;
    m_aPartSlots.SetSize(0);
    m_aCorpseSubsets.SetSize(0);
    m_bDismembered = 1;
    uint64_t qwKeep = HumanBodyPart::kAllKept;
    // One step per part of the list at most; a step that draws the
    // eleventh or twelfth part (they hold the trunk) tears nothing and the
    // walk goes on one step further instead.
    int nStep = 0;
    // With a count of 2 and draws of 3, 11 and 7, the second draw raises the count to 3 and the
    // third still tears a part off. The bound on i ends the walk however often the trunk is drawn.
    // The same part may come up twice, which removes nothing more.
    for (size_t i = 0; i < m_aBodyParts.size() && nStep < nCount; ++i, ++nStep) {
        const size_t d = size_t(os::Random::Next()) % m_aBodyParts.size();
        if (d == 11 || d == 12) {
            ++nCount;
            continue;
        }
        // The masks add up: a subset stays only if every part drawn so far keeps it.
        qwKeep &= m_aBodyParts[d].qwKeep;
        StartBlood(m_aBodyParts[d]);
    }
    for (const uint32_t dwSubset : m_pMesh->m_aLevels[uint32_t(m_nCorpseLevel)].m_aSubsets)
        if (dwSubset < HumanBodyPart::kMaskBits && (qwKeep >> dwSubset & 1) != 0)
            m_aCorpseSubsets.Add(dwSubset);
}

void CHumanMesh::StartBlood(const HumanBodyPart& part)
{
    const int nNode = part.sName.IsEmpty() ? -1 : CGameObject::FindNode(part.sName);
    if (nNode < 0)
        return;
    // The mesh's matrix is relative to the frame's origin, so the origin is added back to get the
    // game position the effect is started at.
    const float3 vcAt = m_mxWorld.Translation() + CurrentFrame().vcOrigin;
    CParticleEmitter* pBlood = StartParticleEffectAt(kBloodEffect, vcAt, CRootObject::Current());
    if (!pBlood)
        return;
    // From here on Update carries the emitter along with the node.
    AttachChildToLocatorId(pBlood, nNode);
    pBlood->Start(-1.0f, 1, true);
}

// ---- blend shapes -------------------------------------------------------------------------

void CHumanMesh::SetBlendShapes(const BLEND_WEIGHT* pWeights, uint32_t nWeights)
{
    if (!m_pMesh)
        return;
    // The flag marks the states touched during this call. One that receives no weight is not
    // committed below and keeps the shapes it had.
    for (HumanBlendShapeState& state : m_aBlendShapes)
        state.bDirty = 0;
    for (uint32_t e = 0; e < nWeights; ++e) {
        const BLEND_WEIGHT& weight = pWeights[e];
        if (weight.nAnimation < 0 || uint32_t(weight.nAnimation) >= m_pMesh->GetAnimationCount())
            continue;
        const ARRAY<BlendShapeKey>& keys = m_pMesh->m_aAnimations[uint32_t(weight.nAnimation)].aBlendShapeKeys;
        if (weight.nKey < 0 || uint32_t(weight.nKey) >= keys.GetSize())
            continue;
        const ARRAY<BlendShapeWeight>& targets = keys[uint32_t(weight.nKey)].aWeights;
        for (uint32_t t = 0; t < targets.GetSize(); ++t) {
            const int nSubset = targets[t].nSubset;
            if (nSubset < 0 || uint32_t(nSubset) >= m_aSubsets.GetSize())
                continue;
            // Maps the subset to its blend shape state; -1 stands for a subset without one.
            const int32_t nState =
                uint32_t(nSubset) < m_aSubsetState.GetSize() ? m_aSubsetState[uint32_t(nSubset)] : -1;
            // A subset whose effect mixes no shapes has no state to fill.
            if (nState < 0 || uint32_t(nState) >= m_aBlendShapes.GetSize())
                continue;
            // Only the lower bound is applied here; CommitBlendShapes limits the index to the
            // shapes the subset has.
            const uint32_t dwShape = uint32_t(std::max(targets[t].nShape, 0));
            HumanBlendShapeState& state = m_aBlendShapes[uint32_t(nState)];
            // The first weight for a state throws away the list left from the previous call; later
            // ones are appended. The same shape named twice takes two slots and is not summed.
            if (!state.bDirty) {
                state.aPending.SetSize(0);
                state.bDirty = 1;
            }
            state.aPending.Add({dwShape, weight.fWeight});
        }
    }
    for (HumanBlendShapeState& state : m_aBlendShapes)
        if (state.bDirty) {
            CommitBlendShapes(state);
            state.bDirty = 0;
        }
}

void CHumanMesh::CommitBlendShapes(HumanBlendShapeState& state)
{
    GameObjectSubset& subset = m_aSubsets[uint32_t(state.nSubset)];
    const SceneObjectSubset& source = m_pMesh->m_aSubsets[uint32_t(state.nSubset)];
    const ARRAY<VertexStreamSlot>& shapes = source.m_aBlendShapeStreams;
    // A material without shapes has none to show (the clamp below would
    // reach below its first).
    if (shapes.IsEmpty())
        return;
    NamedFloatArray* pWeights = nullptr;
    for (NamedFloatArray& channel : subset.m_aChannels)
        if (channel.m_sName == "BS_PARAM")
            pWeights = &channel;
    // The shape slots follow the subset's ordinary vertex streams: with 3 of those and 4 slots,
    // streams 3 to 6 are filled.
    const uint32_t dwFirst = source.m_aStreams.GetSize();
    for (uint32_t j = 0; j < uint32_t(state.nSlots); ++j) {
        // Slots beyond the pending weights get shape 0 with weight 0, which wipes out what an
        // earlier call left there. Pending weights beyond nSlots are dropped.
        uint32_t dwShape = 0;
        float fWeight = 0.0f;
        if (j < state.aPending.GetSize()) {
            dwShape = std::min(state.aPending[j].first, shapes.GetSize() - 1);
            fWeight = state.aPending[j].second;
        }
        const uint32_t dwSlot = dwFirst + j;
        if (dwSlot < subset.m_aStreams.GetSize()) {
            VertexStreamSlot& slot = subset.m_aStreams[dwSlot];
            slot = shapes[dwShape];
            // The copied slot brings the stream number it had in the source, so it is renumbered
            // to its place in this subset.
            slot.nStream = int(dwSlot);
        }
        if (pWeights && j < pWeights->m_Values.GetSize())
            pWeights->m_Values[j] = fWeight;
    }
}

// ---- the skeleton the rag doll reads ---------------------------------------------------------

uint32_t CHumanMesh::GetNodeCount() const
{
    // The smaller of the two counts, so that an index below it is valid both in the mesh and in
    // the object matrices.
    return m_pMesh ? std::min(m_pMesh->GetNodeCount(), m_aNodeObject.GetSize()) : 0;
}

int CHumanMesh::FindNode(const char* pszName) const
{
    return CGameObject::FindNode(StringA(pszName ? pszName : ""));
}

const void* CHumanMesh::GetHierarchyRoot() const
{
    // The rag doll walks the hierarchy through untyped pointers into the mesh. They must come from
    // this function or GetHierarchyChild, since the others cast them back unchecked.
    return m_pMesh ? &m_pMesh->m_Root : nullptr;
}

int CHumanMesh::GetHierarchyNodeIndex(const void* pEntry) const
{
    return pEntry ? static_cast<const CSceneObject::HIERARCHYNODE*>(pEntry)->m_nIndex : -1;
}

uint32_t CHumanMesh::GetHierarchyChildCount(const void* pEntry) const
{
    // A null entry counts as a node without children, so a walk ends there by itself.
    return pEntry ? static_cast<const CSceneObject::HIERARCHYNODE*>(pEntry)->m_aChildren.GetSize() : 0;
}

const void* CHumanMesh::GetHierarchyChild(const void* pEntry, uint32_t n) const
{
    if (!pEntry)
        return nullptr;
    const auto& children = static_cast<const CSceneObject::HIERARCHYNODE*>(pEntry)->m_aChildren;
    return n < children.GetSize() ? &children[n] : nullptr;
}

const float4x3* CHumanMesh::GetLocalNodeMatrices() const
{
    // Null when there are fewer local matrices than nodes, so that a caller looping to
    // GetNodeCount cannot read past the end.
    return m_aNodeLocal.GetSize() >= GetNodeCount() ? m_aNodeLocal.GetData() : nullptr;
}

float4x3* CHumanMesh::GetObjectNodeMatrices()
{
    return m_aNodeObject.IsEmpty() ? nullptr : m_aNodeObject.GetData();
}

float4x3 CHumanMesh::GetWorldMatrix() const
{
    return CGameObject::GetWorldMatrix();
}

void CHumanMesh::SetWorldPlacement(const float4x3& mxWorld)
{
    m_mxWorld = mxWorld;
    // Takes the placement in game coordinates and stores it relative to the frame's origin: x =
    // 1005 with the origin at 1000 is kept as 5. The rotation stays as given.
    m_mxWorld.SetTranslation(mxWorld.Translation() - CurrentFrame().vcOrigin);
}
