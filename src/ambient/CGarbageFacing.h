#pragma once
#include "ambient/CUnitFacing.h"
#include "scene/SceneObjectSubset.h"

// Garbage drawn many pieces per draw call: each subset's geometry is
// replicated once at load as many times as its material's "nClonesCount"
// says, each copy carrying its clone index in its first texture
// coordinate's third float, and a draw hands the effect one world matrix
// per piece.
class CGarbageFacing : public CUnitFacing {
public:
    static const char TYPEID[];

    // Clones that 16-bit indices can address.
    static constexpr uint32_t kMaxIndexedVertices = 0x10000;

    explicit CGarbageFacing(CLots* pOwner = nullptr);

    void LoadXml(XmlDocument& doc) override;
    void DrawQueuedItem(ICamera& camera, API3DEffect* pEffect, uint32_t dwWord, uint32_t dwSubset) override;

    // The pieces one draw of the subset renders (1 when it was not replicated).
    uint32_t GetCloneCount(uint32_t dwSubset) const;
    uint32_t GetSubsetCount() const noexcept { return m_aClones.GetSize(); }

protected:
    void SubmitSubsets(RenderList& list) override;

private:
    struct CloneSubset {
        SceneObjectSubset subset;
        uint32_t nClones = 1;
        bool bReplicated = false;
    };

    void BuildClones();
    bool Replicate(CloneSubset& clone);
    void DrawBatch(const CloneSubset& clone, API3DEffect& effect, uint32_t nPieces);
    void DrawEach(const CloneSubset& clone, API3DEffect& effect);

    ARRAY<CloneSubset> m_aClones;
    // Reused by every draw: the world matrices of one batch.
    ARRAY<float4x3> m_aBatch;
};
