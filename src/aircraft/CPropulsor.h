#pragma once
#include "aircraft/CAirPlaneComponent.h"
#include "core/Array.h"
#include "core/StringA.h"
#include "edax/EdaxStruct.h"
#include "world/ObjectPtr.h"

#include <cstdint>

class CGameObject;
class CParticleEmitter;

// An engine with its propeller: it spins with the aircraft's thrust and
// shows a still, a running (blurred) or a bent propeller, runs its exhausts
// while they are seen near by, reports the engine into its part's state,
// pushes its part while the part flies on its own body, may catch fire as
// its part is destroyed, and bends when it strikes the water fast.
class CPropulsor : public CAirPlaneComponent {
public:
    // An exhaust emitter at a node of the part's mesh.
    struct SExhaust : EdaxStruct {
        void Transfer(EdaxArchive& ar) override;
        CParticleEmitter* GetEmitter() const;

        StringA m_sEmitter;
        StringA m_sLocator;
        float m_fDensity = 0.0f;

        // Run time.
        int32_t m_nNode = -1;
        float4x3 m_mxNode = float4x3::Identity();
        ObjectPtr m_emitter;
    };
    // A fire emitter: started only when the engine catches fire.
    struct SBurning : SExhaust {};

    enum SHOWN : int32_t { SHOWN_STILL = 0, SHOWN_RUNNING = 1, SHOWN_BENT = 2 };

    // The still propeller gives way to the running one above this speed
    // (revolutions per second) and comes back below it.
    static constexpr float kRunningSpeed = 3.0f;
    // Exhausts farther than this from the camera are stopped.
    static constexpr float kExhaustReach = 200.0f;
    // Tip and part speed above which striking the water bends the propeller.
    static constexpr float kStrikeSpeed = 50.0f;

    void Transfer(EdaxArchive& ar) override;
    // Reads the fields and builds the three propeller meshes.
    void LoadXml(XmlDocument& doc) override;
    // Shows the still propeller at the locator and hangs the emitters: the
    // exhausts start now, the fires wait.
    void AttachToPart(CAirPlane::CPart& part) override;
    void Destroy() override;
    void ApplyForces(const float4x3& mxActorPose) override;
    // The locator rides at the height of the tree's centre of mass.
    void OnMassChanged(float fMass, const float3& vcCenter) override;
    void OnPartDamaged(float fAmount) override;
    bool Update(const float4x3& mxPartWorld) override;

    float GetSpeed() const noexcept { return m_fSpeed; }
    float GetPhase() const noexcept { return m_fPhase; }
    SHOWN GetShown() const noexcept { return m_eShown; }
    bool IsBurning() const noexcept { return m_bBurning; }
    bool IsBent() const noexcept { return m_bBent; }
    CGameObject* GetShownMesh() const;
    CGameObject* GetMeshOf(SHOWN eKind) const;
    // The force the propeller gives at its speed, along the part's nose.
    float Thrust() const noexcept;

    float m_fTractionCoefficient = 0.0f;
    float m_fMinAngularSpeed = 0.0f;
    float m_fMaxAngularSpeed = 0.0f;
    float m_fCruiseAngularSpeed = 0.0f;
    float m_fAngularAcceleration = 0.0f;
    StringA m_sAnimation;
    StringA m_sStatMesh;
    StringA m_sRunMesh;
    StringA m_sBentMesh;
    ARRAY<SExhaust> m_vecExhaust;
    ARRAY<SBurning> m_vecBurning;
    float m_fIgnitionProbability = 0.0f;
    float m_fRad = 0.0f;

private:
    void BuildMeshes();
    void Show(SHOWN eKind);
    void Spin(float fStep);
    // Bends the propeller when its blades hit the water fast, with a splash.
    void StrikeWater();
    void Pose();
    void UpdateEmitters();
    void HangEmitter(SExhaust& record, bool bStart);
    // The locator's height under the part's current pose.
    float NodeHeight(const float4x3& mxNode) const;

    ObjectPtr m_meshes[3];
    int m_anAnimation[3] = {-1, -1, -1};
    SHOWN m_eShown = SHOWN_STILL;
    float m_fSpeed = 0.0f;
    float m_fPhase = 0.0f;
    bool m_bBurning = false;
    bool m_bBent = false;
};
