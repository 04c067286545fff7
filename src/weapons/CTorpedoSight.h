#pragma once
#include "core/Array.h"
#include "core/StringA.h"
#include "core/Vector.h"
#include "edax/EdaxStruct.h"
#include "naval/NavalCabinParts.h"
#include "world/CAbstractInteractiveObject.h"
#include "world/ObjectPtr.h"

#include <cstdint>

class CGameObject;
class CNavalObject;
class CWeaponObject;

// The target the focused torpedo sight tracks, for the HUD; null while no
// sight is focused or it tracks nothing. Clears itself when the target ends.
extern ObjectPtr g_pTorpedoSightTarget;

// The torpedo director in a vessel's cabin: a small mechanism with a rear
// and a front sight, dials and a pointer. Focused, it solves the attack on
// its target every frame, writes the solution into the current launcher's
// launch record, drives its dials and look-at constraints from it, and lets
// the camera look along its two sights in zoom mode. A binocular sight is
// never drawn; an overlay on the screen stands for it.
class CTorpedoSight : public CAbstractInteractiveObject, public INavalCabinSight {
public:
    // Its identity only: no other class shares it and it names nothing.
    static const char TYPEID[];
    // Messages stay this long (game seconds).
    static constexpr float kMessageSeconds = 5.0f;
    // A meeting point closer to the eye than this never predicts a hit.
    static constexpr float kMinHitDistance = 300.0f;
    // Profile option: torpedoes run at a depth fitted to the target's draft.
    static constexpr uint32_t kRealisticTorpedoes = 0x200;

    // One dial: a seed that moves toward its target at a limited speed and
    // drives one transform component of one mesh node.
    struct ControlParameter : EdaxStruct {
        void Transfer(EdaxArchive& ar) override;
        // Stores the target clamped into the range; true when a bound applied.
        bool SetTargetSeed(float fValue);
        // Target, then current seed into the range (raised, then lowered).
        void ClampSeeds();
        void Bind(CGameObject* pMesh);
        // Where the current seed stands in the range: 0 at min, 1 at max
        // (linear, or linear in 1/seed); 0.5 for an empty range.
        float Scale() const;
        // The node's local matrix for a transform value; zero for a type or
        // axis out of range.
        float4x3 NodeMatrix(float fValue) const;
        void Update(float fStep);

        float current_seed = 0.0f;
        float target_seed = 0.0f;
        float min_seed = 0.0f;
        float max_seed = 0.0f;
        float change_speed = 0.0f;
        StringA locator;
        float min_locator_transform = 0.0f;
        float max_locator_transform = 0.0f;
        float exp = 0.0f;
        uint32_t transform_type = 0;
        uint32_t transform_axis = 0;

        int m_iLocator = -1;
        CGameObject* m_pMesh = nullptr;
        float3 m_vRestTranslation{};
        bool m_bCapture = true;
    };

    // One look-at constraint: the driven node turns one axis toward (or
    // away from) the leading node, in the horizontal plane.
    struct Constraint : EdaxStruct {
        void Transfer(EdaxArchive& ar) override;
        void Bind(CGameObject* pMesh);
        void Update();
        // The rotation rows: the driven axis along a, then up, then a x up,
        // in the order X, Y, Z; all zero for a zero a.
        static float3x3 Frame(const float3& a, uint32_t dwDrivenAxis);

        StringA leading_locator;
        StringA driven_locator;
        uint32_t driven_axis = 0;
        uint32_t axis_direction = 0;

        int m_iLeading = -1;
        int m_iDriven = -1;
        CGameObject* m_pMesh = nullptr;
    };

    // The cabin's factory builds it for "torpedo_sight".
    static void RegisterKind();

    explicit CTorpedoSight(CNavalObject* pOwnerNaval);
    ~CTorpedoSight() override;

    void Release() override;
    void Transfer(EdaxArchive& ar) override;
    // Meshes, dial ranges, the mesh bound, the camera's yaw range.
    void LoadXml(XmlDocument& doc) override;
    bool Update(const float4x3& mParentWorld) override;
    int32_t AddToRenderCycle(ICamera& camera, int32_t nVisibility, int32_t nLod) override;
    void OnVisibilityChanged() override;
    void OnLodChanged(uint32_t dwOld, uint32_t dwNew) override;
    void SetFocus(bool bOn) override;
    float GetCameraYawRange() const override { return camera_view_angle; }
    CAbstract3DObject* GetCameraObject() const override;
    StringA GetCameraLocator() const override;

    // Binds the dials, constraints and locators to the displayed mesh (the
    // high-detail one; none without it) and hangs it under the sight.
    void UseMesh() override;

    // ---- the firing solution ----
    // The launcher cycle, the aim point with the gaze, hit or miss and the
    // launch record of the current launcher, the dials' targets.
    void UpdateSolution();
    // Where torpedo and target meet, published with the target.
    void ComputeIntercept();
    // The message line and the hit-or-miss marker.
    void UpdateMessages();

    // ---- for scripts ----
    void trackTarget(CAbstractInteractiveObject* pTarget);
    void setZoomMode(bool bZoom);
    int isBinocular() const { return is_binocular ? 1 : 0; }
    bool isZoomMode() const noexcept { return m_bZoomMode; }

    // The dials in record order: course, velocity, distance, torpedo
    // velocity, pointer.
    ControlParameter& Dial(int i) noexcept;
    CGameObject* GetMesh() const noexcept { return m_pMesh; }
    CAbstractInteractiveObject* GetTarget() const;
    int32_t GetLauncherIndex() const noexcept { return m_iLauncher; }
    CWeaponObject* GetLauncher() const noexcept { return m_pLauncher; }
    bool IsHitPredicted() const noexcept { return m_bHitPredicted; }
    const float3& GetAimDirection() const noexcept { return m_vAimDirection; }
    const float3& GetInterceptPoint() const noexcept { return m_vInterceptPoint; }
    const StringA& GetPendingMessage() const noexcept { return m_sMessage; }
    float GetMessageHideTime() const noexcept { return m_fMessageHideTime; }

    StringA lopoly_mesh;
    StringA hipoly_mesh;
    StringA sight_locator;
    StringA foresight_locator;
    StringA camera_locator;
    ControlParameter target_course;
    ControlParameter target_velocity;
    ControlParameter target_distance;
    ControlParameter torpedo_velocity;
    ControlParameter torpedo_pointer;
    ARRAY<Constraint> constraint;
    bool is_binocular = false;
    float camera_view_angle = 0.0f;

    static constexpr int kDialCount = 5;

private:
    // The sight node looks from just behind the rear sight through the front
    // sight.
    void ApplySightLine();
    // The launch record of one launcher as the solution leaves it.
    void AimLauncher(CWeaponObject& weapon, int32_t nIndex);
    void UpdateDialsFromLauncher(const CWeaponObject* pCurrent);
    void PostMessage(const StringA& sText);

    CNavalObject* m_pOwnerNaval;
    CGameObject* m_pHiPolyMesh = nullptr;
    CGameObject* m_pLoPolyMesh = nullptr;
    CGameObject* m_pMesh = nullptr;
    int m_iSightNode = -1;
    int m_iForesightNode = -1;
    int m_iCameraNode = -1;
    bool m_bZoomMode = false;
    bool m_bHitPredicted = false;
    float3 m_vAimDirection{};
    float3 m_vInterceptPoint{};
    ObjectPtr m_target;
    int32_t m_iLauncher = -1;
    int32_t m_iLauncherShots = -1;
    CWeaponObject* m_pLauncher = nullptr;
    // The target last seen by the message step; 1 forces a refresh.
    uintptr_t m_pLastTarget = 1;
    StringA m_sMessage;
    float m_fMessageHideTime = 0.0f;
    bool m_bMarkerShown = false;
    const char* m_pszMarkerImage = nullptr;
    const CAbstract3DObject* m_pMarkerTarget = nullptr;
};
