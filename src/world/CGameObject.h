#pragma once
#include "world/CAbstract3DObject.h"

#include "world/RenderList.h"

#include "render/SemanticValues.h"
#include "scene/DecomposedTransform.h"
#include "scene/SceneObjectAnimation.h"

#include "core/AABB.h"
#include "core/Array.h"
#include "core/List.h"
#include "core/Matrix.h"

#include <cstdint>
#include <vector>

class CLight;
class CSceneObject;
class DecalSet;

// What PlayAnimation starts: a start time below 0 means now, a duration of 0
// or less the animation's own; the animation by name, or by index when the
// name is null.
struct PlayAnimationDesc {
    float fStart = -1.0f;
    float fDuration = 0.0f;
    int32_t nLoop = 0;
    int32_t nReverse = 0;
    const char* pszName = nullptr;
    int32_t nIndex = -1;
};

// One animation playing on a game object.
struct PlayingAnimation {
    int32_t nAnimation = -1;
    int32_t nLoop = 0;
    int32_t nReverse = 0;
    float fStart = 0.0f;
    float fDuration = 0.0f;
    float fWeight = 1.0f;
    uint32_t dwFirstBlendSlot = 0;
    AnimationCursor cursor;    // parametric tracks only
};

// What a game object draws one mesh subset with: its material, textures and
// stream slots (its own only when its effect takes blend shapes), the lights
// that reach it and its float channels ("BS_PARAM": the blend-shape weights).
struct GameObjectSubset {
    StringA m_sName;
    RefPtr<API3DMaterial> m_pMaterial;
    TextureRefArray m_aTextures;
    StreamSlotArray m_aStreams;
    int32_t m_nPrtRecord = -1;
    int32_t m_nSecondIndex = -1;
    ARRAY<API3DPOINTLIGHT> m_aPointLights;
    ARRAY<API3DSPOTLIGHT> m_aSpotLights;
    ARRAY<NamedFloatArray> m_aChannels;
    // The effect feature mask: 0x80000000 always, 1 point lights, 2 spot
    // lights, 64 the subset's node below the sea level.
    uint32_t m_dwFlags = 0;

    static constexpr uint32_t kPointLights = 1;
    static constexpr uint32_t kSpotLights = 2;
    // Appends the light's record to the point-light or the spot-light array
    // by its kind and sets that kind's bit.
    void AddLight(const CLight& light);
};

// The radiance-transfer values of one subset.
struct GameObjectPrtRecord {
    float afValues[108] = {};
    float fEnd = -1.0f;
};

// A world object showing a shared mesh: it keeps its own copy of the mesh's
// node pose, plays the mesh's animations on it every frame and lets children
// ride on the mesh's nodes (locators). It holds one use of its mesh in the
// scene-object registry.
class CGameObject : public CAbstract3DObject {
public:
    static const char TYPEID[];
    static constexpr const char* kLogSource = "3DENGINE/GameObject";

    // Editor commands of the object's own tree item.
    static constexpr uint32_t kCmdAttachGameObject = 0xFC00;
    static constexpr uint32_t kCmdRelease = 0xFC01;
    static constexpr uint32_t kCmdAttachEmitter = 0xFC02;
    static constexpr uint32_t kCmdSetCamera = 0xFC03;
    static constexpr uint32_t kCmdPlayAnimation = 0xFC04;

    // Takes over one registry use of the mesh (as GetSceneObject gives it).
    explicit CGameObject(CSceneObject* pMesh = nullptr);
    ~CGameObject() override;

    // A game object on the mesh of a file; null when the file gives none.
    static CAbstract3DObject* CreateForMeshFile(const StringA& sMeshFile);

    // Takes over one registry use of the new mesh and gives the old one back;
    // the same mesh again changes nothing. The pose starts at the mesh's "Default" animation, when it has one.
    void SetMesh(CSceneObject* pMesh);
    CSceneObject* GetMesh() const noexcept { return m_pMesh; }

    void Transfer(EdaxArchive& ar) override;
    void BuildContextMenu(uint32_t dwItem, void* pMenu) override;
    void OnContextCommand(uint32_t dwItem, uint32_t nCommand, void* pTree) override;
    // Steps the tracks (parametric, plain, additive, blend shape), poses the
    // nodes and updates the children, those on a node under its matrix.
    bool Update(const float4x3& mParentWorld) override;
    float GetDistanceToCamera(ICamera& camera) override;
    void AttachChild(CAbstract3DObject* pChild) override;
    CAbstract3DObject* DetachChild(CAbstract3DObject* pChild) override;
    void GetLocalBounds(AABB& out) const override;
    void GetBounds(AABB& out) override;

    // A child riding on a mesh node. On a mesh with fewer than two
    // animations the node cannot move, so the child takes the node's matrix
    // once and is updated as a plain child.
    virtual void AttachChildToLocatorId(CAbstract3DObject* pChild, int nNode);
    // By node name; an empty or unknown name attaches a plain child.
    virtual void AttachChildToLocator(CAbstract3DObject* pChild, const StringA& sNode);
    // The render records of the mesh's subsets.
    virtual void BuildRenderSubsets();

    // ---- drawing ----
    // Keeps the lights that reach the mesh box for the subsets and hands
    // them on to the children.
    void ApplyLights(const LightList& lights) override;
    // Queues the subsets of the level the camera's view asks for.
    int32_t AddToRenderCycle(ICamera& camera, int32_t nVisibility, int32_t nLod) override;
    // Queues the subsets that cast shadows into the camera's shadow map.
    void Render(ICamera& camera, int32_t nVisibility, int32_t nLod, bool bCollect) override;
    void DrawQueuedItem(ICamera& camera, API3DEffect* pEffect, uint32_t dwParam1, uint32_t dwSubset) override;
    int32_t SelectLod(ICamera& camera) override;
    // Cleared while the object's owner is seen at a coarse level of detail:
    // the mesh then shows the coarsest level it has for the camera's pass,
    // whatever its own size on screen.
    void SetDetailFlag(bool bDetail) noexcept { m_bDetail = bDetail; }
    bool GetDetailFlag() const noexcept { return m_bDetail; }
    // The two blend-shape keys around the time into slots s and s + 1.
    void SampleBlendShapeAnimation(int nAnimation, float fTime, uint32_t dwSlot, float fWeight);
    void ApplyBlendShapeKey(const BlendShapeKey& key, float fWeight, uint32_t dwSlot);
    // Skins: each texture replaced by prefix + name + suffix (".dds", then
    // ".tga") when that file exists.
    void ApplyTextureFolder(const StringA& sPrefix, const StringA& sSuffix);
    bool ReplaceTexture(const StringA& sFrom, const StringA& sTo);
    bool ReplaceTextureRef(const RefPtr<API3DBaseTexture>& pFrom, const RefPtr<API3DBaseTexture>& pTo);
    int32_t GetDecalLod() const;
    // The object's decal set, made and attached as a child on first use.
    DecalSet* CreateDecalSet();
    DecalSet* GetDecalSet() const noexcept { return m_pDecalSet; }
    // The set is going away.
    void ForgetDecalSet(const DecalSet* pSet) noexcept
    {
        if (m_pDecalSet == pSet)
            m_pDecalSet = nullptr;
    }
    const ARRAY<GameObjectSubset>& GetRenderSubsets() const noexcept { return m_aSubsets; }
    const ARRAY<GameObjectPrtRecord>& GetPrtRecords() const noexcept { return m_aPrtRecords; }

    // ---- animation ----
    // Restarts the animation when it plays already: one track per animation.
    void PlayAnimation(const PlayAnimationDesc& desc);
    // A parametric animation, not looping, with its tracks chosen at the
    // cursor time.
    void PlayAnimationAt(float fCursorTime, float fStart, float fDuration, const char* pszName, int nIndex);
    void StopAnimation(const char* pszName, int nIndex);
    // Poses the nodes at a normalised position without a track.
    void SetAnimationPosition(float fPosition, const char* pszName, int nIndex);
    // Keeps the current node pose for the blends below.
    void StoreNodePose();
    // The animation at the time blended over the stored pose (not additive).
    void BlendAnimationPose(float fTime, float fWeight, const char* pszName, int nIndex);
    // A parametric animation's tracks at the cursor time, sampled at the position.
    void SampleAtCursor(float fCursorTime, float fPosition, const char* pszName, int nIndex);
    // The same at position fPosition, blended over the stored pose by fWeight.
    void BlendAtCursor(float fCursorTime, float fPosition, float fWeight, const char* pszName, int nIndex);
    const LIST<PlayingAnimation>& GetPlayingAnimations() const noexcept { return m_lstAnimations; }

    // ---- node matrices ----
    // Node n in world space relative to the origin; -1 is the object.
    float4x3 GetNodeMatrix(int nNode);
    // The same in game coordinates (the world-origin offset added).
    float4x3 GetNodeMatrixShifted(int nNode) const;
    float4x3 GetLocatorMatrix(const StringA& sNode);
    float4x3 GetLocatorMatrixShifted(const StringA& sNode) const;
    // Node n at a pose of an animation, in the parent's space; the current
    // pose stays as it is.
    float4x3 GetNodeMatrixAtPose(int nNode, float fPosition, const char* pszName, int nIndex);
    float4x3 GetLocatorMatrixAtPose(const StringA& sNode, float fPosition, const char* pszName, int nIndex);

    const ARRAY<float4x3>& GetNodeLocals() const noexcept { return m_aNodeLocal; }
    const ARRAY<float4x3>& GetNodeObjects() const noexcept { return m_aNodeObject; }
    // Overrides node n's pose until the next update; false for a node the
    // current pose does not hold.
    bool SetNodeObjectMatrix(int nNode, const float4x3& m);
    const ARRAY<int32_t>& GetChildLocators() const noexcept { return m_aChildLocators; }
    const ARRAY<int32_t>& GetBjNodes() const noexcept { return m_aBjNodes; }
    const AABB& GetMeshBox() const noexcept { return m_bbMesh; }
    // The mesh's node of that name; -1 without a mesh or such a node.
    int FindNode(const StringA& sName) const;
    // Poses a node in its parent node's space by hand (instruments driven
    // by code); the pose holds until an animation poses the node. False for
    // a node the object does not have.
    bool SetNodeLocal(int nNode, const float4x3& m);
    // Replaces a node's object-space matrix until the nodes are posed again.
    bool SetNodeObject(int nNode, const float4x3& m);
    // The object-space matrices again from the node poses.
    void UpdateNodeObjects()
    {
        if (m_pMesh)
            ComputeNodeObjects();
    }

protected:
    void OnChildAppended(uint32_t dwIndex) override;
    void OnChildRemoved(uint32_t dwIndex) override;

    // The animation a name (when given) or an index names; -1 when none.
    int ResolveAnimation(const char* pszName, int nIndex) const;
    // Steps one track of the kind; true when a non-looping track finished.
    bool StepPlayingAnimation(PlayingAnimation& track, int nKind);
    // m_aNodeObject from m_aNodeLocal, from the mesh's root.
    void ComputeNodeObjects();
    // Node n's object-space matrix, the array extended from the bind pose
    // when it is short; null for a node the mesh does not have.
    const float4x3* NodeObjectMatrix(int nNode);
    void CollectBjNodes();
    bool IsLevel(int32_t nLod) const;
    void SubmitLevel(RenderList& list, int32_t nLod, bool bCasters);

    CSceneObject* m_pMesh = nullptr;
    bool m_bDetail = true;
    DecalSet* m_pDecalSet = nullptr;
    LIST<PlayingAnimation> m_lstAnimations;
    ARRAY<uint8_t> m_aNodeTouched;
    ARRAY<float4x3> m_aNodeWork;
    ARRAY<float4x3> m_aNodeLocal;
    ARRAY<DecomposedTransform> m_aDecomposedPose;
    ARRAY<int32_t> m_aChildLocators;
    ARRAY<int32_t> m_aBjNodes;
    ARRAY<float4x3> m_aNodeObject;
    AABB m_bbMesh = AABB::Empty();
    ARRAY<GameObjectSubset> m_aSubsets;
    ARRAY<GameObjectPrtRecord> m_aPrtRecords;
    float4 m_avShaderParams[8] = {};
    LightList m_retainedLights;
    uint32_t m_nSubmitted = 0;

private:
    void AttachGameObjectFromEditor(void* pTree);
    void AttachEmitterFromEditor(void* pTree);
    void PlayAnimationFromEditor();
    // The editor's locator list and the node each entry names.
    void BuildLocatorChoices(std::vector<StringA>& names, std::vector<int>& nodes) const;
    void AttachAtChosenLocator(CAbstract3DObject* pChild, const StringA& sChoice);
};
