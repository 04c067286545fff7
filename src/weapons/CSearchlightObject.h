#pragma once
#include "naval/INavalSearchlight.h"
#include "world/CAbstractInteractiveObject.h"
#include "world/CTurettObject.h"
#include "world/ObjectPtr.h"

#include <memory>

class C3DSound;
class CGameObject;
class CNavalObject;
class CSearchlightBeam;
class CSpotLight;

// The searchlight's copy in a network game: the switch state goes to the
// peers, and a client reads the aim the light's owner sends.
class ISearchlightSyncObject {
public:
    virtual ~ISearchlightSyncObject() = default;
    virtual void SendSwitch(bool bOn) = 0;
    virtual float3 GetAimPoint() const = 0;
};

// A searchlight on a turret: two meshes (detailed for close views), a spot
// light with a beam mesh and a switch sound. Switched on it follows the
// player's camera while the player looks through it, otherwise it tracks
// its vessel's target or sweeps, and marks the vessels in its cone as lit.
// A dying vessel's light flickers and goes out.
class CSearchlightObject : public CAbstractInteractiveObject, public INavalSearchlight {
public:
    static const char* const TYPEID;
    static constexpr const char* kBeamMesh = "\\navals\\_parts\\lights\\proj_light_planar_big.vq";
    static constexpr const char* kSwitchOnSound = "SOUNDS\\Elements\\Switch_On.wav";
    static constexpr const char* kSwitchOffSound = "SOUNDS\\Elements\\Switch_Off.wav";
    // Vessels looked at per frame.
    static constexpr uint32_t kMaxLitVessels = 50;
    // Automatic aiming waits this long after the player let go.
    static constexpr float kManualHold = 5.0f;

    static CSearchlightObject* Create();
    // "searchlight" of the vessels' sockets and cabins and of armed objects' sockets.
    static void RegisterKind();

    CSearchlightObject();
    ~CSearchlightObject() override;

    bool TransferState(SaveLoadSystem::State* pState) override;
    void Release() override;
    void Transfer(EdaxArchive& ar) override;
    // A spot light for the lower-cased class "spot_light"; nothing else.
    EdaxStruct* CreateItem(const StringA& sClassId) override;
    void LoadXml(XmlDocument& doc) override;
    bool Update(const float4x3& mParentWorld) override;
    // Blasts leave it alone; any collision puts it out for good.
    void OnExplosion(IExplosionHit* pExplosion, const float3& vcPoint) override;
    void OnCollision(IWeaponHit* pOther, const float3& vcPoint) override;
    void SetFocus(bool bOn) override;
    CAbstract3DObject* GetCameraObject() const override;
    StringA GetCameraLocator() const override;

    // ---- what sockets and cabins need ----
    CTurettObject* GetTurret() override { return &m_turret; }
    void UseHiPolyMesh() override;
    void UseLoPolyMesh() override;
    float3 GetMeshPosition() const override;
    void SetReferenceYaw(float fYaw) override { m_fReferenceYaw = fYaw; }
    void SetCabin(CNavalComponent* pCabin) override;
    void StartDying() override;
    bool IsSwitchedOn() const override { return m_bEnabled != 0; }
    void SwitchLight(bool bOn) override;

    void SetOwner(CAbstractInteractiveObject* pOwner);
    CAbstractInteractiveObject* GetOwner() const;
    // The light's replica, owned by its vessel's replica, which takes it
    // back (null) before it goes.
    void SetSyncObject(ISearchlightSyncObject* pSync) noexcept { m_pSync = pSync; }
    ISearchlightSyncObject* GetSyncObject() const noexcept { return m_pSync; }
    // The player on this machine works the light (always outside a game).
    bool IsControlledHere() const;

    // Switching, with the peers told (Enable, Disable, Toggle) or without
    // (TurnOn, TurnOff, for a peer's message).
    void Enable();
    // Whether it was on.
    bool Disable();
    void Toggle();
    void TurnOn();
    void TurnOff();
    void SwitchOn();
    void SwitchOff();
    // The turret free and aimed at a point.
    void SetTargetPosition(const float3& vcPoint);
    // A peer's aim: the turret stops and turns to it. A point that is not
    // finite or lies absurdly far is ignored.
    void ApplyReplicatedAim(const float3& vcPoint);

    // ---- the light ----
    CSpotLight* GetLight() const noexcept { return m_pLight; }
    float GetLightRange() const;
    float GetLightAngle() const;
    // The beam's direction; (0, 0, 1) without a light.
    float3 GetLightDirection() const;
    float4 GetBeamColor() const;
    float GetBeamScale() const;
    bool IsEnabled() const noexcept { return m_bEnabled != 0; }
    CAbstract3DObject* GetCameraSource() const noexcept { return m_pCameraObject.Get(); }
    CSearchlightBeam* GetBeam() const noexcept { return m_pBeam; }
    CGameObject* GetCurrentMesh() const noexcept { return m_pCurrent; }
    CGameObject* GetHiPolyMesh() const noexcept { return m_pHiPoly; }
    CGameObject* GetLoPolyMesh() const noexcept { return m_pLoPoly; }
    C3DSound* GetSwitchSound() const noexcept { return m_pSwitchSound; }
    float GetBurnOutTime() const noexcept { return m_fBurnOutTime; }
    float GetFlickerTime() const noexcept { return m_fFlickerTime; }
    float GetReferenceYaw() const noexcept { return m_fReferenceYaw; }

    // Marks every vessel in the cone as lit this frame.
    void LightVessels();

    // The script's "rotateRight" and "rotateLeft".
    void RotateRight() { m_turret.SetMode(CTurettObject::kSweepToMin); }
    void RotateLeft() { m_turret.SetMode(CTurettObject::kSweepToMax); }

private:
    void MakeCurrent(CGameObject* pMesh, bool bHiPoly);
    void HangBeam();
    void BindBeamParameters();
    // The meshes, the beam and the light.
    void ReleaseMeshes();
    // The meshes and the beam; the light read with the description stays.
    void ReleaseOwnMeshes();
    void PlaySwitch(const char* pszSample);
    // The owner's own step: dying, aiming and lighting.
    void UpdateLocal();
    // True while dying (nothing else runs then).
    bool UpdateDying(float fNow);
    void AimByHand(float fNow);
    void AimAutomatically(float fNow);
    float3 SweepPoint(float d, float T) const;

    ISearchlightSyncObject* m_pSync = nullptr;
    CTurettObject m_turret;
    StringA m_sHiPolyMesh;
    StringA m_sLoPolyMesh;
    CGameObject* m_pHiPoly = nullptr;
    CGameObject* m_pLoPoly = nullptr;
    CGameObject* m_pCurrent = nullptr;
    StringA m_sLightLocator;
    StringA m_sCameraLocator;
    uint32_t m_bEnabled = 0;
    CSpotLight* m_pLight = nullptr;
    CSearchlightBeam* m_pBeam = nullptr;
    ObjectPtr m_pCameraObject;
    ObjectPtr m_pOwner;
    float m_fFlickerTime = 0.0f;
    float m_fBurnOutTime = 0.0f;
    float m_fSweepA = 0.0f;
    float m_fSweepB = 0.0f;
    float m_fReferenceYaw = 0.0f;
    C3DSound* m_pSwitchSound = nullptr;
    WorldObjectRegistry::ObjectArray m_lit;
};
