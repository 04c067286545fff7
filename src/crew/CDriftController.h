#pragma once
// Carries a person in the water: he swims away from where he came in, or
// floats dead as a corpse, until his removal time comes and the crew takes
// the body away. A parachutist's canopy is left on the surface and sinks.
#include "crew/CHumanAIController.h"

#include "core/List.h"
#include "core/Matrix.h"
#include "world/ObjectPtr.h"
#include "world/SCALED_ANI.h"

#include <cstdint>

class CAbstract3DObject;

class CDriftController : public CHumanAIController {
public:
    static constexpr const char* kLogSource = "OBJECTS/human/DriftController";
    enum State : int32_t {
        DC_SWIM_AWAY = 0,
        DC_SWIM_ON_PLACE = 1,
        DC_DEAD = 2,
        DC_CORPSE = 3,
        DC_DYING = 4,
        // Placing the mover in the water.
        kPlaceState = 5,
        kStateCount = 6,
    };
    static constexpr float kCorpseFloatTime = 10.0f;
    static constexpr float kSwimBlend = 0.5f;
    // How far ahead the swimmer aims.
    static constexpr float kSwimReach = 1000.0f;
    static constexpr float kCanopySinkRate = 0.25f;
    static constexpr float kCanopyGoneDepth = -5.0f;
    static constexpr const char* kCanopyItem = "parashute";
    static constexpr const char* kCanopyWaterAni = "Parashute_WaterMashing";
    static constexpr float kCanopyWaterAniLength = 4.0f;

    static void RegisterKind();
    static CHumanAIController* Make();

    CDriftController() = default;
    ~CDriftController() override;

    void Transfer(EdaxArchive& ar) override;
    void LoadXml(XmlDocument& doc) override;

    // ---- entry commands ----
    void StartDrift(const float4x3& mxStart, const float3& vcVelocity);
    void Swim(const float3& vcDirection);
    void DieInWater();
    // A man handed over from a post, a deck or a fall: he starts drifting there.
    void TakeOver(const float4x3& mxStart, const float3& vcVelocity) override;

    // ---- the controller ----
    void Update() override;
    int32_t OnHit(HUMAN_HIT* pHit) override;
    StringA GetStateName() const override;
    StringA GetDescription() const override;
    int32_t IsBusy(int32_t) override { return 0; }
    void BeginStep(CONTROLLER_ACTION* pAction) override;
    void UpdateStep(CONTROLLER_ACTION*) override {}
    void EndStep(CONTROLLER_ACTION* pAction) override;
    void OnQueueEmpty() override {}

    static StringA StateName(int32_t nState);
    int32_t GetState() const noexcept { return m_eState; }
    int32_t GetPrevState() const noexcept { return m_ePrevState; }
    float GetSwimSpeed() const noexcept { return swim_speed; }
    float GetDriftingTime() const noexcept { return drifting_time; }
    CAbstract3DObject* GetCanopy() const noexcept { return m_pCanopy.Get(); }

private:
    CONTROLLER_ACTION SwimStep(const float3& vcDirection) const;
    // One of the list, or no animation for an empty list.
    static SCALED_ANI PickAni(const LIST<SCALED_ANI>& list);
    void StartQueue();
    void DetachCanopy();
    void SinkCanopy();
    void ReleaseCanopy();

    LIST<SCALED_ANI> idle_ani;
    LIST<SCALED_ANI> swim_ani;
    LIST<SCALED_ANI> death_ani;
    LIST<SCALED_ANI> corpse_ani;
    float swim_speed = 2.0f;
    float water_level = 0.0f;
    int32_t m_eState = DC_SWIM_AWAY;
    int32_t m_ePrevState = DC_SWIM_AWAY;
    float4x3 m_mxStart{};
    float3 m_vcStartVelocity;
    float drifting_time = 120.0f;
    // Hung into the scene root; it goes with the scene should it end first.
    ObjectPtr m_pCanopy;
};
