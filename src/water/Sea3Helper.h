#pragma once
#include "core/Array.h"
#include "core/RefPtr.h"
#include "render/API3DIndexBuffer.h"
#include "render/API3DMaterial.h"
#include "render/RenderTargetSet.h"
#include "water/SeaPatch.h"
#include "water/SeaPatchIndexPool.h"
#include "water/SeaPatchList.h"
#include "water/TextureSequence.h"
#include "world/CAbstract3DObject.h"

#include <cstdint>
#include <memory>
#include <vector>

class CSea3Object;
class HeightDesigner;
class ICamera;

// What the mode-3 sea's passes share: the height designer, the three
// animated sequences, the frame's sea patches with their index pool and
// index buffers, and the screen texture the surface's main material reads:
// the whole grid drawn into a screen-sized target, then the patches' bumps.
class CSea3Helper : public CAbstract3DObject {
public:
    // The device feature of the render-to-vertex-buffer extension.
    static constexpr uint32_t kR2VBFeature = 0x800000;
    // The screen target's clear colour: a flat normal.
    static constexpr float4 kScreenClear{0.5f, 0.5f, 0.0f, 1.0f};

    CSea3Helper();
    ~CSea3Helper() override;
    CSea3Helper(const CSea3Helper&) = delete;
    CSea3Helper& operator=(const CSea3Helper&) = delete;

    bool Init(CSea3Object& sea);
    virtual void ReleaseResources();
    bool Update(const float4x3& mParentWorld) override;
    void ApplyLights(const LightList& lights) override;
    int32_t AddToRenderCycle(ICamera& camera, int32_t nVisibility, int32_t nLod) override;
    void DrawQueuedItem(ICamera& camera, API3DEffect* pEffect, uint32_t dwWord, uint32_t dwSubset) override;
    virtual void DrawPatchBumps(ICamera& camera);

    uint32_t AllocPatchIndices(SeaIndexRequest& request) { return m_PatchIndices.Alloc(request); }
    void ResetPatchIndices() { m_PatchIndices.Reset(); }
    // Copies the frame's indices to the device: a frame without any leaves
    // the buffer alone; a larger frame makes a new buffer.
    void UploadPatchIndices();
    void ClearPatches();
    SEA_PATCH* AddPolygonPatch(const float2* pCorners);
    SEA_PATCH* AddOutsideCirclePatch(float r);
    SEA_PATCH* AddInsideCirclePatch(float r);
    // Makes the screen target at the size of the camera's target (the back
    // buffer for a camera that draws there) unless it already has it.
    void CreateScreenTarget(uint32_t dwWidth, uint32_t dwHeight);

    // The frame's patches that carry pass nPass (flag dwFlag) with triangles
    // and a material, by their material's ordering value (ties keep order),
    // into the caller's vector (kept by the caller, so a frame allocates
    // nothing).
    void CollectPatches(uint32_t dwFlag, uint32_t nPass, std::vector<SEA_PATCH*>& order) const;
    // A patch pass's textures and named values onto the effect, committed.
    static void ApplyPassValues(API3DEffect& effect, const SEA_PATCH_PASS& pass);

    SeaPatchIndexPool& GetPatchIndexPool() noexcept { return m_PatchIndices; }
    SeaPatchList& GetPatches() noexcept { return m_Patches; }
    HeightDesigner* GetDesigner() noexcept { return m_pDesigner.get(); }
    const RenderTargetSet& GetScreenTarget() const noexcept { return m_ScreenTarget; }
    const RefPtr<API3DIndexBuffer>& GetPatchIB() const noexcept { return m_pPatchIB; }
    const RefPtr<API3DIndexBuffer>& GetGridIB() const noexcept { return m_pGridIB; }
    uint32_t GetPatchIBSize() const noexcept { return m_nPatchIBSize; }
    const ARRAY<RefPtr<API3DBaseTexture>>& GetTextures() const noexcept { return m_Textures; }
    float GetHeightBlend() const noexcept { return m_fHeightBlend; }
    CSea3Object* GetSea() const noexcept { return m_pSea; }
    TEXTURE_SEQUENCE& GetDetailBumpSequence() noexcept { return m_DetailBumpSequence; }
    TEXTURE_SEQUENCE& GetFarBumpSequence() noexcept { return m_FarBumpSequence; }

    RefPtr<API3DBaseTexture> m_pWindMap;
    RefPtr<API3DBaseTexture> m_pFloorMap;

protected:
    // The twin's choices: its designer, its effects' folder and the scene
    // depth its screen pass reads.
    virtual std::unique_ptr<HeightDesigner> MakeDesigner() const;
    virtual const char* EffectFolder() const { return "Environment/Sea3"; }
    virtual void BindSceneDepth(API3DEffect& effect, ICamera& camera) { (void)effect, (void)camera; }

private:
    void AddBumpPatches(const ICamera& camera, double t);
    // The list's next patch when the fill covers cells; taken back if not.
    template <class Fill>
    SEA_PATCH* Append(Fill fill);
    void SetSeaValues(API3DEffect& effect) const;

    RenderTargetSet m_ScreenTarget;
    RefPtr<API3DMaterial> m_pSeaTexture;
    RefPtr<API3DMaterial> m_pFarBump;
    RefPtr<API3DMaterial> m_pDetailBump;
    ARRAY<RefPtr<API3DBaseTexture>> m_Textures;
    float m_fHeightBlend = 0.0f;
    std::unique_ptr<HeightDesigner> m_pDesigner;
    TEXTURE_SEQUENCE m_HeightSequence;
    TEXTURE_SEQUENCE m_DetailBumpSequence;
    TEXTURE_SEQUENCE m_FarBumpSequence;
    SeaPatchIndexPool m_PatchIndices;
    RefPtr<API3DIndexBuffer> m_pPatchIB;
    RefPtr<API3DIndexBuffer> m_pGridIB;
    uint32_t m_nPatchIBSize = 0;
    SeaPatchList m_Patches;
    std::vector<SEA_PATCH*> m_BumpOrder;
    // The device's targets while the screen texture is drawn (kept, so
    // that the copy allocates nothing).
    RenderTargetSet m_SavedTargets;
    CSea3Object* m_pSea = nullptr;
};
