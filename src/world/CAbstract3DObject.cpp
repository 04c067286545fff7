/*
 * Implements the scene tree: each node keeps ordered children, computes its world matrix from its
 * parent's and hands matrices, lights, camera passes and id lookups down to them. A child whose
 * Update answers false goes through ReleaseChildAt to Release, which empties the child's own
 * subtree, leaves the parent and deletes the object. AttachChild makes the refusal checks, then
 * AttachChildNow changes the array and the parent pointer and runs the hooks. Stored world
 * matrices are relative to the frame's origin, so the position helpers add that origin to give
 * game coordinates.
 */
#include "world/CAbstract3DObject.h"

#include "config/FrameValues.h"
#include "core/Logger.h"
#include "core/ObjectIdCounter.h"
#include "core/State.h"
#include "edax/EdaxEditor.h"
#include "edax/RecordField.h"
#include "world/CGameObject.h"
#include "world/CRootObject.h"
#include "world/WorldServices.h"

#include <cmath>
#include <vector>

namespace {

constexpr const char* kAbstract3DObjectLogSource = "3DENGINE\\Abstract3DObject";
constexpr const char* kMeshFileFilter = "Tarnwick mesh (*.vq)|*.vq|All Files (*.*)|*.*||";

CAbstract3DObject::MeshObjectFactory s_pfnAbstract3DMeshFactory = &CGameObject::CreateForMeshFile;

} // namespace

// Type ids are compared as addresses, so this value serves only for comparison and must not be
// read as a string.
const CAbstract3DObject::TypeId CAbstract3DObject::kNoTypeId = reinterpret_cast<TypeId>(~uintptr_t(0));

CAbstract3DObject::CAbstract3DObject() : m_dwId(ObjectIdCounter::NextObjectId()) {}

CAbstract3DObject::~CAbstract3DObject()
{
    // First, while every member still stands: holders let go of the object.
    AnnounceRelease();
}

void CAbstract3DObject::AnnounceRelease()
{
    if (CRootObject* pRoot = m_pQueuingRoot) {
        // Cleared before the call, so a second announcement finds no queuing root and tells it
        // nothing; the signal is emitted on each call.
        m_pQueuingRoot = nullptr;
        pRoot->ForgetQueued(this);
    }
    signalRelease.emit();
}

void CAbstract3DObject::SetMeshObjectFactory(MeshObjectFactory pfnFactory) noexcept
{
    // Null is accepted: the editor command tests the factory and then attaches nothing.
    s_pfnAbstract3DMeshFactory = pfnFactory;
}

CAbstract3DObject::MeshObjectFactory CAbstract3DObject::GetMeshObjectFactory() noexcept
{
    return s_pfnAbstract3DMeshFactory;
}

// ---- Saved state, edax fields, editor --------------------------------------

bool CAbstract3DObject::TransferState(SaveLoadSystem::State* pState)
{
    if (!pState)
        return false;
    pState->TransferString("m_sName", &m_sName);
    if (pState->GetDirection() == SaveLoadSystem::State::Save) {
        pState->SetMatrix("m_mxLocal", m_mxLocal);
    } else {
        // Loaded into a temporary, so a state without the matrix leaves the current one untouched.
        float4x3 m;
        if (pState->GetMatrix("m_mxLocal", m))
            m_mxLocal = m;
    }
    return true;
}

void CAbstract3DObject::Transfer(EdaxArchive& ar)
{
    EdaxStruct::Transfer(ar);
    // Children are listed only when the archive is filling a tree; the two fields below are
    // transferred in any mode.
    if (ar.Has(EDAX_FILL_TREE)) {
        for (uint32_t i = 0; i < m_children.GetSize(); ++i)
            m_children[i]->InsertIntoTree(ar.m_pTarget, ar.m_hItem, kOwnItem, 0);
    }
    RecordField(ar, m_sName, "name");
    RecordField(ar, m_mxLocal, "transformation");
}

void CAbstract3DObject::BuildContextMenu(uint32_t dwItem, void* pMenu)
{
    EdaxStruct::BuildContextMenu(dwItem, pMenu);
    IEdaxEditor* pEditor = EdaxEditor::Get();
    if (dwItem != kOwnItem || !pEditor)
        return;
    pEditor->AppendMenuEntry(pMenu, "Attach game object...", kCmdAttachGameObject);
    pEditor->AppendMenuEntry(pMenu, "Attach emitter...", kCmdAttachEmitter);
    pEditor->AppendMenuEntry(pMenu, "Release", kCmdRelease);
}

void CAbstract3DObject::OnContextCommand(uint32_t dwItem, uint32_t nCommand, void* pTree)
{
    EdaxStruct::OnContextCommand(dwItem, nCommand, pTree);
    if (dwItem != kOwnItem)
        return;
    switch (nCommand) {
    case kCmdAttachGameObject:
        AttachGameObjectFromEditor(pTree);
        break;
    case kCmdAttachEmitter:
        AttachEmitterFromEditor(pTree);
        break;
    case kCmdRelease:
        // Deletes this object, so nothing after the switch may touch a member.
        Release();
        break;
    default:
        break;
    }
}

void CAbstract3DObject::AttachGameObjectFromEditor(void* pTree)
{
    IEdaxEditor* pEditor = EdaxEditor::Get();
    StringA sFile;
    // The tests run left to right: without an editor no dialog opens, and a dismissed dialog ends
    // the command before the factory is called.
    if (!pEditor || !pEditor->ChooseFile(kMeshFileFilter, sFile) || !s_pfnAbstract3DMeshFactory)
        return;
    CAbstract3DObject* pObject = s_pfnAbstract3DMeshFactory(sFile);
    if (!pObject)
        return;
    AttachChild(pObject);
    pObject->InsertIntoTree(pTree, pEditor->GetSelectedItem(pTree), kOwnItem, 0);
}

void CAbstract3DObject::AttachEmitterFromEditor(void* pTree)
{
    IEdaxEditor* pEditor = EdaxEditor::Get();
    if (!pEditor)
        return;
    std::vector<StringA> names;
    WorldParticles::Get().GetEffectNames(names);
    StringA sChoice;
    if (!pEditor->ChooseFromList("Emitter name:", "Attach emitter", names, sChoice))
        return;
    CAbstract3DObject* pEmitter = CreateEmitterByName(sChoice, CRootObject::Current(), 0);
    if (!pEmitter)
        return;
    AttachChild(pEmitter);
    pEmitter->InsertIntoTree(pTree, pEditor->GetSelectedItem(pTree), kOwnItem, 0);
    // Started only after it hangs in the tree, since CreateEmitterByName hands it over idle.
    WorldParticles::Get().StartEmitter(pEmitter, -1.0f);
}

StringA CAbstract3DObject::GetEditorCaption() const
{
    // The demangled name has no "class " prefix to cut.
    const StringA sClass = EdaxTypeName(typeid(*this));
    // Narrowed to match the %x below, so a 64-bit build shows only the low part of the address.
    const auto dwAddress = static_cast<unsigned>(reinterpret_cast<uintptr_t>(this));
    if (m_sName.IsEmpty())
        return FormatString("$unnamed [%s] (0x%x)", sClass.c_str(), dwAddress);
    return FormatString("%s [%s] (0x%x)", m_sName.c_str(), sClass.c_str(), dwAddress);
}

CAbstract3DObject* CAbstract3DObject::CreateEmitterByName(const StringA& sName, CAbstract3DObject* pParent,
                                                          uint32_t dwFlags)
{
    WorldParticles& particles = WorldParticles::Get();
    const ParticleEffectDesc* pEffect = particles.FindEffect(sName);
    return pEffect ? particles.CreateEmitter(pParent, pEffect, dwFlags) : nullptr;
}

// ---- Hierarchy ----------------------------------------------------------

void CAbstract3DObject::Release()
{
    // Index 0 is taken each time because the array closes up behind a removed child. The loop ends
    // only because ReleaseChildAt makes sure that the child has left the array.
    while (m_children.GetSize() > 0)
        ReleaseChildAt(0);
    // The parent must let go before the delete, or its array would keep a pointer to freed memory.
    // The call is virtual, so a parent may put the removal off; the destructor's announcement then
    // reaches a root that still has the object queued.
    if (m_pParent)
        m_pParent->DetachChild(this);
    delete this;
}

bool CAbstract3DObject::IsSelfOrAncestor(const CAbstract3DObject* pObject) const noexcept
{
    for (const CAbstract3DObject* p = this; p; p = p->m_pParent)
        if (p == pObject)
            return true;
    return false;
}

void CAbstract3DObject::AttachChild(CAbstract3DObject* pChild)
{
    if (!pChild)
        return;
    // With A above B above C, attaching A under C is refused: the walk from C reaches A. Such a
    // cycle would make Update and the other recursive passes run without end.
    if (IsSelfOrAncestor(pChild)) {
        Logger::Instance().Log(Logger::Error, kAbstract3DObjectLogSource, __LINE__,
                               "Refused to attach '%s' under '%s': it would contain itself",
                               pChild->m_sName.c_str(), m_sName.c_str());
        return;
    }
    if (pChild->GetTypeId() == CRootObject::TYPEID) {
        Logger::Instance().Log(Logger::Error, kAbstract3DObjectLogSource, __LINE__,
                               "Refused to attach the scene root '%s' under '%s'", pChild->m_sName.c_str(),
                               m_sName.c_str());
        return;
    }
    AttachChildNow(pChild);
}

void CAbstract3DObject::AttachChildNow(CAbstract3DObject* pChild)
{
    if (pChild->m_pParent) {
        // Goes through the virtual DetachChild so that the old parent's own rules apply, which is
        // why the parent pointer is tested again afterwards.
        pChild->m_pParent->DetachChild(pChild);
        // A scene root lets go only at its next update: until then the object
        // stays where it is rather than stand in two arrays.
        if (pChild->m_pParent) {
            Logger::Instance().Log(Logger::Warning, kAbstract3DObjectLogSource, __LINE__,
                                   "'%s' is still leaving its scene and cannot move under '%s' yet",
                                   pChild->m_sName.c_str(), m_sName.c_str());
            return;
        }
    }
    // The array and the parent pointer are both set before the hooks run, so OnChildAppended and
    // OnAttached see the finished link. The new child is last, hence the index size - 1.
    m_children.Add(pChild);
    pChild->m_pParent = this;
    OnChildAppended(m_children.GetSize() - 1);
    pChild->OnAttached(this);
}

CAbstract3DObject* CAbstract3DObject::DetachChild(CAbstract3DObject* pChild)
{
    return DetachChildNow(pChild);
}

CAbstract3DObject* CAbstract3DObject::DetachChildNow(CAbstract3DObject* pChild)
{
    for (uint32_t i = 0; i < m_children.GetSize(); ++i) {
        if (m_children[i] != pChild)
            continue;
        m_children.RemoveAt(i);
        // Gets the index the child held before the removal, so that a parallel array can drop the
        // same entry.
        OnChildRemoved(i);
        // Runs while the child's parent pointer still names the old parent; it is cleared only
        // afterwards.
        pChild->OnDetached(this);
        pChild->m_pParent = nullptr;
        return pChild;
    }
    return nullptr;
}

void CAbstract3DObject::DropChild(CAbstract3DObject* pChild) noexcept
{
    for (uint32_t i = 0; i < m_children.GetSize(); ++i) {
        if (m_children[i] == pChild) {
            m_children.RemoveAt(i);
            // The parent's parallel arrays are still told here; only the child's OnDetached is
            // left out, unlike in DetachChildNow.
            OnChildRemoved(i);
            pChild->m_pParent = nullptr;
            return;
        }
    }
}

CAbstract3DObject* CAbstract3DObject::DetachFromParent()
{
    return m_pParent ? m_pParent->DetachChild(this) : this;
}

bool CAbstract3DObject::Update(const float4x3& mParentWorld)
{
    // Must come before the children's pass, which multiplies their local matrices by this result.
    // A change to the local matrix therefore shows in world space only after the next update.
    m_mxWorld = m_mxLocal * mParentWorld;
    UpdateChildren();
    return true;
}

void CAbstract3DObject::UpdateChildren()
{
    uint32_t i = 0;
    // The size is read again on each turn because a release shrinks the array. With A, B and C
    // where B answers false, index 1 is released, C moves to 1 and is updated next, and the loop
    // ends at size 2.
    while (i < m_children.GetSize()) {
        CAbstract3DObject* pChild = m_children[i];
        if (pChild->Update(m_mxWorld))
            ++i;
        else
            ReleaseChildAt(i);  // the next child moves into this index
    }
}

void CAbstract3DObject::ReleaseChildAt(uint32_t dwIndex)
{
    CAbstract3DObject* pChild = m_children[dwIndex];
    // While it is released a child leaves at once, even from a parent that
    // would let it go later (a scene root outside its update): a child whose
    // release only leaves the parent must not stay in the array.
    m_pChildInRelease = pChild;
    pChild->Release();
    // From here pChild may point to a deleted object. The test below compares only its address,
    // and it is used again only when the array still holds it at the same index.
    m_pChildInRelease = nullptr;
    // One that did not even leave (not destroyed, then) is let go here, or
    // the loops over the children would never end.
    if (dwIndex < m_children.GetSize() && m_children[dwIndex] == pChild)
        DetachChildNow(pChild);
}

// ---- Camera passes --------------------------------------------------------

void CAbstract3DObject::ApplyLights(const LightList& lights)
{
    for (uint32_t i = 0; i < m_children.GetSize(); ++i)
        m_children[i]->ApplyLights(lights);
}

int32_t CAbstract3DObject::AddToRenderCycle(ICamera& camera, int32_t nVisibility, int32_t nLod)
{
    int32_t nResult = 0;
    for (uint32_t i = 0; i < m_children.GetSize(); ++i)
        nResult = m_children[i]->AddToRenderCycle(camera, nVisibility, nLod);
    return nResult;
}

void CAbstract3DObject::Render(ICamera& camera, int32_t nVisibility, int32_t nLod, bool bCollect)
{
    for (uint32_t i = 0; i < m_children.GetSize(); ++i)
        m_children[i]->Render(camera, nVisibility, nLod, bCollect);
}

void CAbstract3DObject::DrawQueuedItem(ICamera& camera, API3DEffect* pEffect, uint32_t dwWord, uint32_t dwSubset)
{
    for (uint32_t i = 0; i < m_children.GetSize(); ++i)
        m_children[i]->DrawQueuedItem(camera, pEffect, dwWord, dwSubset);
}

int32_t CAbstract3DObject::SelectLod(ICamera& camera)
{
    (void)camera;
    return -1;
}

float CAbstract3DObject::GetDistanceToCamera(ICamera& camera)
{
    (void)camera;
    return 1000.0f;
}

// ---- Lookup -------------------------------------------------------------

CAbstract3DObject* CAbstract3DObject::FindChild(const StringA& sName)
{
    // The two special names come first, so a child actually named "." or ".." cannot be reached by
    // name.
    if (sName == ".")
        return this;
    if (sName == "..")
        return m_pParent;
    for (uint32_t i = 0; i < m_children.GetSize(); ++i)
        if (m_children[i]->m_sName.CompareNoCase(sName.c_str()) == 0)
            return m_children[i];
    return nullptr;
}

CAbstract3DObject* CAbstract3DObject::FindByPath(const StringA& sPath)
{
    if (sPath.IsEmpty())
        return nullptr;
    StringA sRest(sPath);
    sRest.Trim();
    if (sRest.IsEmpty())
        return nullptr;
    // Trailing slashes do not count: "hull/gun/" is looked up as "hull/gun", while "/" becomes
    // empty and so names the current root.
    sRest.TrimRight("/");
    if (sRest.IsEmpty())
        return CRootObject::Current();
    const int nSlash = sRest.Find('/');
    if (nSlash < 0)
        return FindChild(sRest);
    const StringA sTail = sRest.Substr(static_cast<uint32_t>(nSlash) + 1);
    // For "/hull/gun" the slash is at 0 and the tail "hull/gun" is resolved from the current root,
    // wherever the call began.
    if (nSlash == 0) {
        CRootObject* pRoot = CRootObject::Current();
        return pRoot ? pRoot->FindByPath(sTail) : nullptr;
    }
    // For "hull/gun" this finds the child "hull", which then resolves "gun" itself; a subclass
    // that overrides the lookup thus keeps its say at its own level.
    CAbstract3DObject* pChild = FindChild(sRest.Left(static_cast<uint32_t>(nSlash)));
    return pChild ? pChild->FindByPath(sTail) : nullptr;
}

StringA CAbstract3DObject::GetPath() const
{
    // The topmost object adds nothing, so its own name is left out: a gun under a ship under the
    // root gives "/ship/gun".
    if (!m_pParent)
        return StringA();
    StringA sPath = m_pParent->GetPath();
    sPath += "/";
    sPath += m_sName;
    return sPath;
}

CAbstract3DObject* CAbstract3DObject::GetRoot()
{
    return const_cast<CAbstract3DObject*>(GetRootConst());
}

const CAbstract3DObject* CAbstract3DObject::GetRootConst() const
{
    // Decided by type, not by the lack of a parent: a detached subtree has a top object but no
    // root, and the walk ends in null.
    if (GetTypeId() == CRootObject::TYPEID)
        return this;
    return m_pParent ? m_pParent->GetRootConst() : nullptr;
}

CAbstract3DObject* CAbstract3DObject::FindById(uint32_t dwId)
{
    if (m_dwId == dwId)
        return this;
    // Searches each child's whole subtree before its next sibling, and stops at the first match.
    for (uint32_t i = 0; i < m_children.GetSize(); ++i)
        if (CAbstract3DObject* pFound = m_children[i]->FindById(dwId))
            return pFound;
    return nullptr;
}

// ---- Positions ------------------------------------------------------------

float3& CAbstract3DObject::GetLocalPosition()
{
    static_assert(sizeof(float3) == sizeof(m_mxLocal.m[3]));
    // The reference lies over the matrix's fourth row, the translation, so writing through it
    // moves the object in place. The assert keeps the sizes equal; the world matrix follows at the
    // next update.
    return *reinterpret_cast<float3*>(m_mxLocal.m[3]);
}

void CAbstract3DObject::GetPositionTo(float3& vcOut) const
{
    // A stored translation of (10, 0, 5) with the origin at (1000, 0, 2000) gives (1010, 0, 2005).
    vcOut = m_mxWorld.Translation() + CurrentFrame().vcOrigin;
}

float3 CAbstract3DObject::GetPosition() const
{
    float3 vc;
    GetPositionTo(vc);
    return vc;
}

float4x3 CAbstract3DObject::GetWorldMatrix() const
{
    float4x3 m = m_mxWorld;
    m.SetTranslation(m.Translation() + CurrentFrame().vcOrigin);
    return m;
}

bool CAbstract3DObject::IsShown() const
{
    // Asks upward to the top: one ancestor whose override answers false hides everything below
    // that relies on this version.
    return m_pParent ? m_pParent->IsShown() : true;
}

float3 CAbstract3DObject::DirToWorld(const float3& v) const
{
    return TransformDirection(v, m_mxWorld);
}

float3 CAbstract3DObject::DirToLocal(const float3& v) const
{
    // The transpose serves as the inverse of the rotation, which holds only while the matrix
    // carries no scale. Directions have no place, so the origin offset plays no part.
    return Transform(v, Transpose(m_mxWorld.Rotation()));
}

float3 CAbstract3DObject::PointToWorld(const float3& p) const
{
    return TransformPoint(p, m_mxWorld) + CurrentFrame().vcOrigin;
}

float3 CAbstract3DObject::PointToLocal(const float3& p) const
{
    float4x3 mInverse;
    // Inverts the matrix that already includes the origin offset, so the point is taken as it
    // comes; subtracting the origin first would count it twice.
    if (!Inverse(GetWorldMatrix(), mInverse))
        return float3();
    return TransformPoint(p, mInverse);
}

// ---- Bounds -------------------------------------------------------------

bool CAbstract3DObject::IsUsableBox(const AABB& box) noexcept
{
    const float3 vcSize = box.m_vcMax - box.m_vcMin;
    // Written as a negated test so that NaN extents fail too. A box that is flat along one axis is
    // also refused.
    if (!(vcSize.x > 0.0f && vcSize.y > 0.0f && vcSize.z > 0.0f))
        return false;
    // A cube with sides of 100 gives 0.25 x 30000 = 7500 and passes; one with sides of 400 gives
    // 120000 and is left out.
    return 0.25f * LengthSq(vcSize) < kMaxUsableBoxSize;
}

void CAbstract3DObject::GetLocalBounds(AABB& out) const
{
    AABB merged = AABB::Empty();
    for (uint32_t i = 0; i < m_children.GetSize(); ++i) {
        AABB child;
        m_children[i]->GetLocalBounds(child);
        // One empty or oversized child box must not spoil the merged one. The own box is not used
        // here, so an object without children answers an empty box.
        if (IsUsableBox(child))
            merged.Union(child);
    }
    out = merged.IsValid() ? TransformAABB(merged, m_mxLocal) : AABB::Empty();
}

void CAbstract3DObject::GetBounds(AABB& out)
{
    for (uint32_t i = 0; i < m_children.GetSize(); ++i) {
        AABB child;
        m_children[i]->GetBounds(child);
        // Unlike GetLocalBounds this grows the stored box itself. The growth stays from call to
        // call, also after a child has moved or left, until SetOwnBox replaces it.
        if (IsUsableBox(child))
            m_bbox.Union(child);
    }
    // The local matrix takes the box into the parent's space, so a parent can merge it without
    // converting; an invalid box is not transformed.
    out = m_bbox.IsValid() ? TransformAABB(m_bbox, m_mxLocal) : AABB::Empty();
}
