#pragma once
#include "config/ReleaseNotifier.h"
#include "core/AABB.h"
#include "core/Array.h"
#include "core/List.h"
#include "core/Matrix.h"
#include "core/StringA.h"
#include "core/Vector.h"
#include "edax/EdaxStruct.h"

#include <sigc++/trackable.h>

#include <cstdint>
#include <set>

class API3DEffect;
class CRootObject;
class CLight;
class ICamera;
struct ParticleEffectDesc;

// The lights of a scene for one frame, handed down the tree.
using LightList = LIST<CLight*>;

// The base of everything that has a place in the scene: a name, a type id, a
// process-wide id, a local matrix and the world matrix computed from it every
// frame, a box, a parent and ordered children, and the release signal through
// which holders learn that it is gone. World matrices are stored relative to
// the current world origin; positions handed out add the origin offset and
// positions taken in subtract it. Main thread only.
class CAbstract3DObject : public EdaxStruct, public sigc::trackable, public virtual ReleaseNotifier {
public:
    using TypeId = const char*;
    // The type id of a class that defines none (all bits set).
    static const TypeId kNoTypeId;

    // Editor: the object's own tree item and its commands.
    static constexpr uint32_t kOwnItem = 0xFFFF;
    static constexpr uint32_t kCmdAttachGameObject = 0xFF00;
    static constexpr uint32_t kCmdRelease = 0xFF01;
    static constexpr uint32_t kCmdAttachEmitter = 0xFF02;

    // A box larger than this (0.25 x squared diagonal) takes no part in a
    // parent's bounds: a half-diagonal of about 316 units.
    static constexpr float kMaxUsableBoxSize = 100000.0f;

    // Builds the object for a mesh file (the editor's "Attach game
    // object..." command); a CGameObject unless replaced.
    using MeshObjectFactory = CAbstract3DObject* (*)(const StringA& sMeshFile);
    static void SetMeshObjectFactory(MeshObjectFactory pfnFactory) noexcept;
    static MeshObjectFactory GetMeshObjectFactory() noexcept;

    CAbstract3DObject();
    ~CAbstract3DObject() override;
    CAbstract3DObject(const CAbstract3DObject&) = delete;
    CAbstract3DObject& operator=(const CAbstract3DObject&) = delete;

    // Saved state: the name and the local matrix (children store their own).
    bool TransferState(SaveLoadSystem::State* pState) override;
    // Releases the children (first child first), leaves the parent, deletes.
    void Release() override;
    void Transfer(EdaxArchive& ar) override;
    void BuildContextMenu(uint32_t dwItem, void* pMenu) override;
    void OnContextCommand(uint32_t dwItem, uint32_t nCommand, void* pTree) override;
    // "name [Class] (0xaddress)", "$unnamed" for an empty name.
    StringA GetEditorCaption() const override;

    // "." is this object, ".." the parent; otherwise the first child whose
    // name matches, case ignored.
    virtual CAbstract3DObject* FindChild(const StringA& sName);
    // Slash-separated names from this object; a leading slash starts at the
    // current scene root, and only slashes name the root itself.
    virtual CAbstract3DObject* FindByPath(const StringA& sPath);
    // "/a/b" from the top; empty for an object without parent.
    virtual StringA GetPath() const;
    // The scene root above (or this root); null outside a scene.
    virtual CAbstract3DObject* GetRoot();
    virtual const CAbstract3DObject* GetRootConst() const;
    // Depth first, this object first.
    virtual CAbstract3DObject* FindById(uint32_t dwId);
    virtual TypeId GetTypeId() const { return m_pTypeId; }

    // World matrix = local x parent world, then the children; a child whose
    // Update answers false is released in the same pass. False ends this object.
    virtual bool Update(const float4x3& mParentWorld);
    virtual void ApplyLights(const LightList& lights);
    // Forwarded to the children; the last child's answer, 0 without children.
    virtual int32_t AddToRenderCycle(ICamera& camera, int32_t nVisibility, int32_t nLod);
    virtual void Render(ICamera& camera, int32_t nVisibility, int32_t nLod, bool bCollect);
    virtual void DrawQueuedItem(ICamera& camera, API3DEffect* pEffect, uint32_t dwWord, uint32_t dwSubset);
    virtual int32_t SelectLod(ICamera& camera);
    virtual float GetDistanceToCamera(ICamera& camera);

    // Appends the child (moving it from its old parent). A null child, this
    // object itself or one of its ancestors is refused: that would make a cycle.
    virtual void AttachChild(CAbstract3DObject* pChild);
    // Removes the child keeping the others' order; the child, or null when
    // it is not a child of this object.
    virtual CAbstract3DObject* DetachChild(CAbstract3DObject* pChild);
    virtual void OnAttached(CAbstract3DObject* pParent) { (void)pParent; }
    virtual void OnDetached(CAbstract3DObject* pParent) { (void)pParent; }

    virtual float3& GetLocalPosition();
    virtual float4x3& GetLocalMatrix() { return m_mxLocal; }
    // World position in game coordinates (with the world-origin offset).
    virtual void GetPositionTo(float3& vcOut) const;
    virtual float3 GetPosition() const;
    // The world matrix in game coordinates.
    virtual float4x3 GetWorldMatrix() const;
    virtual bool IsShown() const;
    // The children's usable boxes merged, in the parent's space.
    virtual void GetLocalBounds(AABB& out) const;
    // The own box grown by the children's usable boxes, in the parent's space.
    virtual void GetBounds(AABB& out);

    // The parent's DetachChild of this object, or this object without parent.
    CAbstract3DObject* DetachFromParent();
    float3 DirToWorld(const float3& v) const;
    float3 DirToLocal(const float3& v) const;
    float3 PointToWorld(const float3& p) const;
    // Game coordinates into this object's space; a singular world matrix maps
    // every point to the origin.
    float3 PointToLocal(const float3& p) const;
    // The emitter of a named effect or scheme under the parent, not started;
    // null when the name is unknown or no particle system is there.
    static CAbstract3DObject* CreateEmitterByName(const StringA& sName, CAbstract3DObject* pParent, uint32_t dwFlags);

    // Text commands ("hull/translate 0, 2.5, 0"): the property names this
    // object takes, its named children, one property line, and a whole line
    // whose path is walked from this object. Subclasses add properties by
    // extending both GetPropertyNames and SetProperty.
    virtual std::set<StringA>& GetPropertyNames(std::set<StringA>& names) const;
    virtual std::set<StringA>& GetChildNames(std::set<StringA>& names) const;
    // True when the first word is one of this object's properties, whatever
    // the arguments; the world matrix follows at the next update.
    virtual bool SetProperty(const StringA& sLine);
    virtual void ExecuteCommand(const StringA& sLine);

    // Whether pObject is this object or one of its ancestors.
    bool IsSelfOrAncestor(const CAbstract3DObject* pObject) const noexcept;
    bool IsKindOf(TypeId pTypeId) const { return GetTypeId() == pTypeId; }

    const StringA& GetName() const noexcept { return m_sName; }
    void SetName(const StringA& sName) { m_sName = sName; }
    uint32_t GetId() const noexcept { return m_dwId; }
    CAbstract3DObject* GetParent() const noexcept { return m_pParent; }
    uint32_t GetChildCount() const noexcept { return m_children.GetSize(); }
    CAbstract3DObject* GetChild(uint32_t dwIndex) const noexcept
    {
        return dwIndex < m_children.GetSize() ? m_children[dwIndex] : nullptr;
    }
    const float4x3& GetWorldMatrixRelative() const noexcept { return m_mxWorld; }
    // For a parent that places a child before the child's own update.
    void SetWorldMatrixRelative(const float4x3& m) noexcept { m_mxWorld = m; }
    void SetLocalMatrix(const float4x3& m) noexcept { m_mxLocal = m; }
    const AABB& GetOwnBox() const noexcept { return m_bbox; }
    void SetOwnBox(const AABB& box) noexcept { m_bbox = box; }

protected:
    // Whether a box may take part in a parent's bounds.
    static bool IsUsableBox(const AABB& box) noexcept;
    // The plain attach and detach, without the checks a subclass adds.
    void AttachChildNow(CAbstract3DObject* pChild);
    CAbstract3DObject* DetachChildNow(CAbstract3DObject* pChild);
    // Releases one child; one that stays in its place afterwards is detached.
    void ReleaseChildAt(uint32_t dwIndex);
    // The child that ReleaseChildAt is releasing, or null.
    const CAbstract3DObject* ChildInRelease() const noexcept { return m_pChildInRelease; }
    // Takes a child off the array and clears its parent, without hooks.
    void DropChild(CAbstract3DObject* pChild) noexcept;
    // The children's update pass under this object's world matrix.
    void UpdateChildren();
    // Told whenever a child enters or leaves the children array, so that
    // arrays kept parallel to it stay in step.
    virtual void OnChildAppended(uint32_t dwIndex) { (void)dwIndex; }
    virtual void OnChildRemoved(uint32_t dwIndex) { (void)dwIndex; }
    // Tells a root that still has the object queued for its next update,
    // then the release signal's holders, that the object goes.
    void AnnounceRelease();

    TypeId m_pTypeId = kNoTypeId;
    StringA m_sName;
    uint32_t m_dwId;
    float4x3 m_mxLocal = float4x3::Identity();
    float4x3 m_mxWorld = float4x3::Identity();
    AABB m_bbox = AABB::Empty();
    CAbstract3DObject* m_pParent = nullptr;
    ARRAY<CAbstract3DObject*> m_children;
    CAbstract3DObject* m_pChildInRelease = nullptr;

private:
    friend class CRootObject;
    void AttachGameObjectFromEditor(void* pTree);
    // The root whose deferred attach or detach list holds the object: a
    // pointer kept here instead of a connection, so queueing allocates nothing.
    CRootObject* m_pQueuingRoot = nullptr;
    void AttachEmitterFromEditor(void* pTree);
};
