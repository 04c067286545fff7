#pragma once
// The mesh editor's view of one opened mesh in the running scene: a game
// object over the mesh's live scene object that draws only the levels chosen
// in the editor's tree, draws the selected subsets a second time with the
// selection material, and plays, pauses and steps one animation at a chosen
// speed.
#include "world/CGameObject.h"

#include "render/API3DMaterial.h"

#include "core/Array.h"
#include "core/RefPtr.h"
#include "core/StringA.h"

#include <cstdint>

class CMEMesh : public CGameObject {
public:
    static constexpr const char* kSelectionMaterial = "Gui/selitem";
    static constexpr float kFrameStep = 1.0f / 30.0f;

    // Takes over one registry use of the mesh, as CGameObject does.
    explicit CMEMesh(CSceneObject* pMesh);
    ~CMEMesh() override;

    bool Update(const float4x3& mParentWorld) override;
    int32_t AddToRenderCycle(ICamera& camera, int32_t nVisibility, int32_t nLod) override;
    float GetDistanceToCamera(ICamera& camera) override;

    // The level of that exact name joins the drawn levels; nothing for an
    // unknown name.
    void ShowLevel(const StringA& sLevel);
    void ClearLevels() { m_aDrawnLevels.SetSize(0); }
    const ARRAY<int32_t>& GetDrawnLevels() const noexcept { return m_aDrawnLevels; }
    void SetFixedLevel(int32_t nLevel) noexcept { m_nFixedLevel = nLevel; }
    void SetLevelChosen(bool bChosen) noexcept { m_bLevelChosen = bChosen; }
    bool IsLevelChosen() const noexcept { return m_bLevelChosen; }

    // Counted over all subsets of all levels in order.
    void SelectSubset(uint32_t nSubset) { m_aSelectedSubsets.Add(nSubset); }
    void ClearSelectedSubsets() { m_aSelectedSubsets.SetSize(0); }
    const ARRAY<uint32_t>& GetSelectedSubsets() const noexcept { return m_aSelectedSubsets; }

    // Stops what plays and selects the animation by name; its length
    // becomes the duration when it has keys.
    void SetAnimation(const StringA& sName);
    // Keeps the phase of a playing animation.
    void SetSpeed(float fSpeed);
    void Play();
    void Pause();

    int32_t GetAnimationIndex() const noexcept { return m_nAnimation; }
    const StringA& GetAnimationName() const noexcept { return m_sAnimation; }
    bool IsPaused() const noexcept { return m_bPaused; }
    bool IsPlaying() const noexcept { return FindTrack() != nullptr; }
    float GetPhase() const noexcept { return m_fPhase; }
    void SetPhase(float fPhase) noexcept { m_fPhase = fPhase; }
    float GetDuration() const noexcept { return m_fDuration; }
    float GetFrameStep() const noexcept { return m_fFrameStep; }
    float GetSpeed() const noexcept { return m_fSpeed; }
    // The phase a playing animation has now (0 when none plays).
    float GetPlayingPhase() const;

    // The live edits of the editor's pages: a subset's material and one of
    // its textures, in the scene object and in this object's draw records.
    void SetSubsetMaterial(uint32_t nSubset, const RefPtr<API3DMaterial>& pMaterial);
    void SetSubsetTexture(uint32_t nSubset, uint32_t nSlot, const RefPtr<API3DBaseTexture>& pTexture);
    // The scene object's subset of that name and vertex count; -1 when none.
    int FindSubset(const StringA& sName, uint32_t nVertexCount) const;

private:
    PlayingAnimation* FindTrack() const;
    void SubmitSelection(ICamera& camera);

    ARRAY<int32_t> m_aDrawnLevels;
    int32_t m_nFixedLevel = 0;
    StringA m_sAnimation;
    RefPtr<API3DMaterial> m_pSelectionMaterial;
    bool m_bPaused = false;
    int32_t m_nAnimation = -1;
    float m_fPhase = 0.0f;
    float m_fDuration = 0.0f;
    float m_fFrameStep = kFrameStep;
    float m_fSpeed = 1.0f;
    bool m_bLevelChosen = false;
    ARRAY<uint32_t> m_aSelectedSubsets;
};
