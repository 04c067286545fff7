#pragma once
// The drawable body of a person over one of the shared human meshes (body,
// low-poly body, first-person mesh): it shows only the levels its part slots
// name, routes the face's blend shapes into its own vertex-stream slots, can
// turn into a torn corpse, plays up to eight animation channels and carries
// the person's rag doll, which it lends its skeleton.
#include "crew/HumanMeshRecords.h"

#include "physics/RagDollSkeleton.h"
#include "world/CGameObject.h"
#include "world/SCALED_ANI.h"

#include <memory>

class CRagDoll;
class IHumanMeshOwner;

class CHumanMesh : public CGameObject, public IRagDollSkeleton {
public:
    static constexpr const char* kLogSource = "HUMAN/Mesh";
    static constexpr int kMainBody = 2;
    static constexpr int kLowPoly = 4;
    static constexpr int kFirstPerson = 8;
    static constexpr int kChannels = 8;
    // Pass drawing skips a mesh whose box has a larger half diagonal.
    static constexpr float kMaxPassHalfDiagonal = 200.0f;
    static constexpr float kVelocityWindow = 0.2f;

    // Takes over one registry use of the shared mesh.
    CHumanMesh(CSceneObject* pMesh, int nKind);
    ~CHumanMesh() override;

    void Release() override;
    bool Update(const float4x3& mParentWorld) override;
    void ApplyLights(const LightList& lights) override;
    int32_t AddToRenderCycle(ICamera& camera, int32_t nVisibility, int32_t nLod) override;
    void Render(ICamera& camera, int32_t nVisibility, int32_t nLod, bool bCollect) override;
    void BuildRenderSubsets() override;

    // ---- part slots ----
    // The level named so in upper case, exactly; -1 when none.
    int FindLevelUpper(const StringA& sName) const;
    void AddPart(const StringA& sName, int nLevel, bool bActive);
    // The first slot of the name; false when none carries it.
    bool SetPartActive(const StringA& sName, bool bActive);
    const ARRAY<HumanPartSlot>& GetPartSlots() const noexcept { return m_aPartSlots; }

    // ---- corpse ----
    void BuildBodyParts(const HUMAN_PART& root, const CSceneObject& mesh, int nLevel);
    // Tears up to nCount parts off: from then on only the corpse subsets draw.
    void Dismember(int nCount);
    const std::vector<HumanBodyPart>& GetBodyParts() const noexcept { return m_aBodyParts; }
    const ARRAY<uint32_t>& GetCorpseSubsets() const noexcept { return m_aCorpseSubsets; }
    bool IsDismembered() const noexcept { return m_bDismembered != 0; }

    // ---- face ----
    void SetBlendShapes(const BLEND_WEIGHT* pWeights, uint32_t nWeights);
    const ARRAY<HumanBlendShapeState>& GetBlendShapeStates() const noexcept { return m_aBlendShapes; }

    // ---- channels ----
    // By name, or by index when the name is null.
    bool StartChannel(int nChannel, const char* pszName, int nIndex, uint32_t dwFlags, float fStart, float fLength,
                      float fBlendIn);
    int PlayAnimation(const char* pszName, int nIndex, float fStart, float fLength, float fBlendIn);
    bool PlayScaledAni(const SCALED_ANI& ani, uint32_t dwFlags, float fStart, float fBlendIn);
    // Ends every channel at the next mix.
    void StopAllChannels();
    void MixChannels();
    const HumanAnimChannel& GetChannel(int n) const { return m_aChannels[n]; }
    HumanAnimChannel& GetChannel(int n) { return m_aChannels[n]; }
    int GetActiveChannelCount() const noexcept { return m_nActiveChannels; }
    // Velocities of every node of the first active channel around now;
    // false when they cannot be told.
    bool ComputeBoneVelocities(ARRAY<HumanBoneVelocity>& out);
    // Per node the change from position 0 to position 1 of an animation.
    bool SampleNodeDeltas(int nAnimation, float fFrom, float fTo, ARRAY<DecomposedTransform>& out);

    // ---- rag doll ----
    // Replaces the rag doll with one loaded from a physics-model file; null
    // (and none kept) when the file gives none.
    CRagDoll* CreateRagDoll(const StringA& sPath);
    CRagDoll* GetRagDoll() const noexcept { return m_pRagDoll.get(); }
    // Gives the rag doll's bodies the body's velocity plus, where the current
    // animation moves them, their bones' own.
    void HandOverVelocities(const float3& vBody);

    int GetKind() const noexcept { return m_nKind; }
    int32_t m_nPassMask = 14;
    uint8_t m_bForceAnimation = 0;

    // ---- the rag doll's view of the skeleton ----
    using CGameObject::FindNode;
    uint32_t GetNodeCount() const override;
    int FindNode(const char* pszName) const override;
    const void* GetHierarchyRoot() const override;
    int GetHierarchyNodeIndex(const void* pEntry) const override;
    uint32_t GetHierarchyChildCount(const void* pEntry) const override;
    const void* GetHierarchyChild(const void* pEntry, uint32_t n) const override;
    const float4x3* GetLocalNodeMatrices() const override;
    float4x3* GetObjectNodeMatrices() override;
    float4x3 GetWorldMatrix() const override;
    void SetWorldPlacement(const float4x3& mxWorld) override;

    // Whether the person above is seen this frame.
    bool IsOwnerVisible() const;

private:
    // The person above, when the parent is one.
    const IHumanMeshOwner* GetOwner() const;
    void SubmitSubset(RenderList& list, uint32_t dwSubset, uint32_t dwMask);
    bool IsShownLevel(int nLevel) const;
    void CommitBlendShapes(HumanBlendShapeState& state);
    void AddBodyParts(const HUMAN_PART& node, const CSceneObject& mesh, const ARRAY<uint32_t>& corpse);
    void ClearPartBits(const HUMAN_PART& part, const CSceneObject& mesh, const ARRAY<uint32_t>& corpse,
                       uint64_t& qwKeep);
    void StartBlood(const HumanBodyPart& part);
    void MixChannel(HumanAnimChannel& channel, float fNow);
    void EndChannel(HumanAnimChannel& channel);

    std::unique_ptr<CRagDoll> m_pRagDoll;
    ARRAY<HumanBlendShapeState> m_aBlendShapes;
    // Per subset the index of its blend-shape state, -1 for none.
    ARRAY<int32_t> m_aSubsetState;
    ARRAY<HumanPartSlot> m_aPartSlots;
    std::vector<HumanBodyPart> m_aBodyParts;
    ARRAY<uint32_t> m_aCorpseSubsets;
    int32_t m_nCorpseLevel = -1;
    int32_t m_nActiveChannels = 0;
    HumanAnimChannel m_aChannels[kChannels];
    int32_t m_nKind = kMainBody;
    int32_t m_bDismembered = 0;
    // Scratch kept between frames so that the per-frame paths allocate nothing.
    ARRAY<DecomposedTransform> m_aSampleFrom;
    ARRAY<DecomposedTransform> m_aSampleTo;
    ARRAY<uint8_t> m_aSampleTouched;
    ARRAY<HumanBoneVelocity> m_aBoneVelocities;
};

// Whether a mesh's channels pose it: it hangs under a person who is seen.
bool IsHumanMeshAnimated(const CHumanMesh& mesh);
