#pragma once
#include "springs/CSpringObject.h"

#include "world/RenderList.h"

#include "core/StringA.h"

#include <cstdint>
#include <vector>

class CFlagSharedAnimationData;

// The set a flag plays and where it stands in it.
struct FlagAnimationState {
    int32_t nSet = -1;
    int32_t nLevel = -1;
    StringA sName;
    float fDuration = 0.0f;
    int32_t nFrameI = 0;
    int32_t nFrameJ = 0;
    float fWeight = 0.0f;
};

// A flag on a vessel or shore base: it turns toward the apparent wind,
// follows the wind's strength at a limited rate, picks a wind level of its
// description and plays that level's blend-shape frames; the shared flag
// mesh is drawn with the two current shapes as extra vertex streams and
// their weights in "BS_PARAM". It moves no particles.
class CFlagVQ : public CSpringObject {
public:
    static const char TYPEID[];
    static constexpr float kHeadingInterval = 0.02f;
    static constexpr float kYawRate = 1.5f;
    static constexpr float kStrengthRate = 2.0f;
    static constexpr float kBaseSpeed = 1.5f;
    static constexpr float kUnderWaterSpeed = 2.5f;
    static constexpr float kUnderWaterStrength = 1000.0f;

    CFlagVQ();
    ~CFlagVQ() override;

    void Transfer(EdaxArchive& ar) override;
    // Reads the fields, then binds the shared data of the current
    // environment and the texture of the current mission.
    void LoadXml(XmlDocument& doc) override;
    StringA GetEditorCaption() const override;
    bool Update(const float4x3& mParentWorld) override;
    int32_t AddToRenderCycle(ICamera& camera, int32_t nVisibility, int32_t nLod) override;
    void DrawQueuedItem(ICamera& camera, API3DEffect* pEffect, uint32_t dwWord, uint32_t dwSubset) override;
    bool ApplyForces() override { return false; }
    // The full path of the texture, found among the flags' files on loading.
    const StringA& GetTexturePath() const noexcept { return m_sTexturePath; }

    // For tests and tools: the shared record to use (not owned).
    void SetSharedData(CFlagSharedAnimationData* pShared) noexcept { m_pShared = pShared; }
    CFlagSharedAnimationData* GetSharedData() const noexcept { return m_pShared; }
    const std::vector<FlagAnimationState>& GetActiveAnimations() const noexcept { return m_aActive; }
    const StreamSlotArray& GetStreams() const noexcept { return m_aStreams; }

    int32_t m_nCurrentLevel = -1;
    int32_t m_nDirection = 1;
    int32_t m_nLevelChangeCycle = -1;
    int32_t m_nCycle = 0;
    float m_fPhase = 0.0f;
    float3 m_vcCarrierVelocity{};
    float3 m_vcCarrierDirection{};
    float m_fFlutterRate = 0.0f;
    bool m_bInitialised = false;
    float m_fYaw = 0.0f;
    float m_fWindStrength = 0.0f;
    float m_fLastHeadingUpdate = 0.0f;
    float m_fScale = 0.0f;
    StringA texture;
    float m_fFlutter = 0.0f;
    StringA mesh;

protected:
    bool Simulates() const override { return false; }

private:
    void UpdateHeading(float t, const float3& vcParent, bool bUnderWater);
    // The level the strength asks for, then the strength clamped to the levels.
    int32_t TargetLevel();
    void AdvancePhase(float fSpeed, float t);
    void StepLevel(int32_t nTarget);
    void SelectAnimation();
    void UpdateFrames();
    // The blend-shape stream of a frame's last shape, or the shared rest stream.
    const VertexStreamSlot* FrameStream(const FlagAnimationState& state, int32_t nFrame) const;

    std::vector<FlagAnimationState> m_aActive;
    CFlagSharedAnimationData* m_pShared = nullptr;
    StreamSlotArray m_aStreams;
    TextureRefArray m_aTextures;
    // Kept apart from the field, so that saving writes the name as read.
    StringA m_sTexturePath;
};
