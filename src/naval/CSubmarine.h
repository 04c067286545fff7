#pragma once
#include "edax/EdaxStruct.h"
#include "naval/CNavalObject.h"

#include <cstdint>

class CPhysActor;

// The vessel that dives. Its own parts do the physics (cisterns, depth
// stabilizators, stabilizators, depth rudders, the battery-fed machine
// section); the submarine only turns orders (dive, surface, hold a depth,
// depth rudder up and down) into their settings. Depths are positive
// downwards: depth d is the height -d.
class CSubmarine : public CNavalObject {
public:
    struct SubmarineParams : EdaxStruct {
        void Transfer(EdaxArchive& ar) override;

        float depth_rudder_step = 0.0f;
        float residual_buoyancy_coefficient = 0.0f;
        float different_torque = 0.0f;
        float periscope_depth = 0.0f;
        float immersion_depth = 0.0f;
        float emersion_depth = 0.0f;
        float maximum_depth_speed = 5.0f;
    };

    // Two depth requests closer than this are one.
    static constexpr float kDepthEpsilon = 0.001f;
    // The rudder is neutral within this share of a rudder step either way.
    static constexpr float kNeutralBand = 0.75f;

    CSubmarine();

    void Transfer(EdaxArchive& ar) override;
    EdaxStruct* CreateItem(const StringA& sClassId) override;
    bool Update(const float4x3& mParentWorld) override;
    float GetMaxPhysicalSpeed() const override;
    NavalType GetNavalType() const override { return NAVAL_TYPE_SUBMARINE; }

    // Whether a component kind is one of a submarine's own parts.
    static bool IsPartKind(const StringA& sClassId);
    // A new, unloaded vessel of the class its description asks for: a
    // submarine when one of its components is a submarine's part, else a
    // plain vessel. Wherever a vessel is made by name this picks its class.
    static CNavalObject* NewVesselFor(XmlDocument& doc);

    // The hull body a submarine's part acts on; null, and the part marks
    // itself disabled, when its vessel is not a submarine.
    static CPhysActor* PartHull(const CNavalObject* pOwner, bool& bDisabled);

    // ---- orders ----
    // Asks for a dive to a depth (0: periscope depth); it happens once the
    // crew is at its stations.
    void Diving(float fDepth = 0.0f);
    void Emersion();
    void SwitchDivingEmersion();
    void SetDesiredDepth(float fDepth);
    void DepthRudderUp();
    void DepthRudderDown();
    // The AI's extra depth below periscope depth while holding it.
    void SetDepthOffset(float fOffset);

    // ---- state ----
    // More than 0.4 of its height under the surface.
    bool IsSubmerged() const;
    // More than half its height under the surface: the depth speed limit holds.
    bool IsDeep() const;
    bool IsDived() const noexcept { return m_bSubmerged; }
    bool IsDiveRequested() const noexcept { return m_bDiveRequested; }
    bool IsSurfacing() const noexcept { return m_bSurfacing; }
    bool IsHoldingDepth() const noexcept { return m_bHoldDepth; }
    float GetDepthRudder() const noexcept { return m_fDepthRudder; }
    float GetDiveDepth() const noexcept { return m_fDiveDepth; }
    float GetDepthOffset() const noexcept { return m_fDepthOffset; }
    uint32_t GetStabilizationFlags() const noexcept { return m_dwStabilizationFlags; }
    // The depth its depth stabilisers hold (the first one's; 0 without any).
    float GetStabilizingDepth() const;
    // The surface speed limit, whatever the depth.
    float GetSurfaceMaxSpeed() const noexcept { return m_fCurrentMaxPhysicalSpeed; }
    const SubmarineParams& GetParams() const noexcept { return m_Params; }
    SubmarineParams& GetParams() noexcept { return m_Params; }

protected:
    // Only the first declared cistern stays, before any part is attached.
    void OnComponentsRead() override;
    // The hull's position lies more than the share of its height under the surface.
    bool IsUnderBy(float fShare) const;
    // The dive itself, once the crew is ready.
    void Dive(float fDepth);
    // The surfacing ends above minus the emersion depth.
    void CompleteEmersion();
    void UpdateStabilization();
    void SetDepthStabilizatorsDepth(float fDepth);
    void SwitchDepthStabilizators(bool bOn);
    void SetStabilization(const float3& vcVector, uint32_t dwFlags);
    void SetDepthRudders(float fPosition);
    void SetElectricDrive(bool bOn);
    // Radar antennas rest while submerged and turn again after surfacing.
    void RestAntennas(bool bRest);
    void RunBubbles(bool bOn);
    bool IsCrewReady() const;
    void SoundAlarm(bool bOn);

    // Each part of a kind, from the last to the first.
    template <class T, class F>
    void ForEach(TypeId kind, F&& fn) const
    {
        for (uint32_t i = CountComponents(kind); i-- > 0;)
            if (auto* p = dynamic_cast<T*>(GetComponent(kind, i)))
                fn(*p);
    }

    SubmarineParams m_Params;
    float m_fDepthRudder = 0.0f;
    bool m_bSubmerged = false;
    bool m_bDiveRequested = false;
    bool m_bSurfacing = false;
    float m_fDiveDepth = 0.0f;
    bool m_bHoldDepth = false;
    float m_fDepthOffset = 0.0f;
    uint32_t m_dwStabilizationFlags = 0;
};
