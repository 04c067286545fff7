#pragma once
#include "naval/CNavalInteractiveComponent.h"
#include "naval/NavalServices.h"
#include "soundscene/C3DSound.h"

#include <sigc++/connection.h>

#include <memory>

class CGameObject;
class CNavalMachineSection;
class CNavalRoolSection;
class CParticleEmitter;
class CPhysActor;

// A screw: pushes the hull along its shaft with the revolutions of its
// machine section, deflecting the thrust when its steering section steers
// through the screws; turns its mesh with the engine.
class CNavalScrew : public CNavalInteractiveComponent, public INavalDriveLink {
public:
    // The bubbles behind a turning screw.
    struct SBubbleEmy : EdaxStruct {
        StringA m_sLocator;
        float m_fMinSpeed = 0.0f;
        float m_fMaxSpeed = 0.0f;
        float m_fSpeedCoefficient = 0.0f;
        StringA m_sEmitter;
        float m_fSpeedRange = 0.0f;
        // Run time: the locator's node in the hull part's mesh, the emitter
        // (a child of the hull part) and the screw.
        int m_nNode = -1;
        CParticleEmitter* m_pEmitter = nullptr;
        CNavalScrew* m_pScrew = nullptr;

        void Transfer(EdaxArchive& ar) override;
        void LoadXml(XmlDocument& doc) override;
        void Bind(CNavalScrew& screw, CAbstract3DObject* pHullPart);
        void Update();
        // The intensity inside the speed window; below 0 outside it.
        float GetIntensity(float s) const noexcept;
    };

    // The screw's engine sound: its pitch follows the machine section's
    // revolutions between "min_pitch" and "max_pitch".
    class CScrewSound : public C3DSound {
    public:
        void Transfer(EdaxArchive& ar) override;
        float m_fMinPitch = 0.0f;
        float m_fMaxPitch = 0.0f;
    };

    static constexpr float kThrustFactor = 1800.0f;
    static constexpr float kMaxVisualTurn = 4.1f;

    explicit CNavalScrew(CNavalObject* pOwner);
    ~CNavalScrew() override;

    TypeId GetTypeId() const override;
    void Transfer(EdaxArchive& ar) override;
    bool TransferState(SaveLoadSystem::State* pState) override;
    void LoadXml(XmlDocument& doc) override;
    bool Update(const float4x3& mParentWorld) override;
    void AttachToOwner() override;
    void ForgetComponent(const CNavalComponent& gone) override;
    CNavalMachineSection* GetDriveSection() const override { return m_pMachineSection; }

    // The thrust of one physics step on the hull actor.
    void OnPhysicsStep(CPhysActor* pActor, float fStep);
    // The force and its point for the actor's pose and a water height;
    // false when the screw gives none.
    bool ComputeThrust(const float4x3& mxActorPose, float fWaterHeight, float3& vForce, float3& vPoint) const;

    // The sound's pitch for the machine section's setting (min_pitch without
    // a speed range to divide by).
    float ComputeSoundPitch() const;
    CScrewSound& GetScrewSound() const noexcept { return *m_pScrewSound; }
    CGameObject* GetMeshObject() const noexcept { return m_pMesh; }
    const SBubbleEmy& GetBubbleEmitter() const noexcept { return m_bubbleEmy; }

    CNavalRoolSection* GetRoolSection() const noexcept { return m_pRoolSection; }
    float GetBladeAngle() const noexcept { return m_angle; }
    int GetVisualAngle() const noexcept { return m_nVisualAngle; }
    const float4x3& GetOwnerSpaceTransform() const noexcept { return m_ownerSpaceTransform; }
    float GetHorizTurnAngle() const noexcept { return m_horizTurnAngle; }

protected:
    // The screw's frame in the world (its owner-space place, turned by its
    // horizontal angle), and the thrust for such a frame.
    float4x3 ThrustFrame(const float4x3& mxActorPose) const;
    bool ComputeThrustInFrame(const float4x3& world, float fWaterHeight, float3& vForce, float3& vPoint) const;

    float m_square = 0.0f;
    float m_angle = 0.0f;
    float m_horizAngle = 0.0f;
    float m_horizTurnAngle = 0.0f;
    int m_nVisualAngle = 0;
    bool m_bInverseRotation = false;
    StringA m_sMachineSection;
    StringA m_sRoolSection;
    CNavalMachineSection* m_pMachineSection = nullptr;
    CNavalRoolSection* m_pRoolSection = nullptr;
    float m_forceAtMaxAngle = 0.8f;
    StringA m_sMesh;
    float4x3 m_ownerSpaceTransform = float4x3::Identity();
    SBubbleEmy m_bubbleEmy;
    std::unique_ptr<CScrewSound> m_pScrewSound;
    CGameObject* m_pMesh = nullptr;
    sigc::connection m_connForce;
};
