#pragma once
#include "core/List.h"
#include "core/StringA.h"
#include "core/Vector.h"
#include "naval/CNavalInteractiveComponent.h"
#include "naval/NavalDetailMeshes.h"
#include "naval/SignalFlareRecord.h"

#include <cstdint>

class CGameObject;
class CNavalCabinTeam;
class CNavalMachineSection;
class CNavalRadarAntenna;
class CNavalRoolSection;

// The bridge of a vessel: the wheelhouse in two levels of detail, the eye of
// the first-person camera, the instruments that show the vessel's state,
// and the torpedo sight, searchlight, radar antenna and helm team it
// carries. The high-detail house with its working instruments is shown while
// the vessel is looked at from inside; the low-detail one otherwise.
class CNavalCabin : public CNavalInteractiveComponent {
public:
    static const char TYPEID[];
    static constexpr float kMinScreenSize = 2.0f;
    // The document mark of a vessel read in low detail.
    static constexpr uint32_t kLowDetailMark = 4;
    static constexpr const char* kDefaultCameraLocator = "ln_Camera";

    // ---- the instruments: each names animations of the high-detail house
    // and, where it shows one, a section of the vessel ----
    struct Compass : EdaxStruct {
        void Transfer(EdaxArchive& ar) override;
        StringA ani;
        // North as (x, z) in the world; (0, 0) stands for (0, 1).
        float2 north_dir{};
        int m_nAni = -1;
    };
    struct Tachometer : EdaxStruct {
        void Transfer(EdaxArchive& ar) override;
        StringA ani;
        float meter_maximum = 0.0f;
        StringA machine_section;
        int m_nAni = -1;
        CNavalMachineSection* m_pSection = nullptr;
    };
    struct ThrottleControl : EdaxStruct {
        void Transfer(EdaxArchive& ar) override;
        StringA ani;
        StringA machine_section;
        // 0 the full range, 1 the magnitude, 2 the direction only.
        uint32_t throttle_type = 0;
        int m_nAni = -1;
        CNavalMachineSection* m_pSection = nullptr;
    };
    struct Clock : EdaxStruct {
        void Transfer(EdaxArchive& ar) override;
        StringA second_ani;
        StringA minute_ani;
        StringA hour_ani;
        int m_nSecondAni = -1;
        int m_nMinuteAni = -1;
        int m_nHourAni = -1;
    };
    struct SteeringWheel : EdaxStruct {
        void Transfer(EdaxArchive& ar) override;
        StringA ani;
        // The wheel's turn in degrees at full rudder; one animation is one turn.
        float max_angle = 0.0f;
        StringA rool_section;
        int m_nAni = -1;
        CNavalRoolSection* m_pSection = nullptr;
    };
    struct CourseSlider : EdaxStruct {
        void Transfer(EdaxArchive& ar) override;
        StringA ani;
        StringA rool_section;
        int m_nAni = -1;
        CNavalRoolSection* m_pSection = nullptr;
    };

    explicit CNavalCabin(CNavalObject* pOwner);
    ~CNavalCabin() override;

    // The base state, the sight's as "m_torpedoSight", then "m_bHideCabin".
    bool TransferState(SaveLoadSystem::State* pState) override;
    void Release() override;
    void Transfer(EdaxArchive& ar) override;
    // The sight, searchlight, antenna and team by lower-cased class name.
    EdaxStruct* CreateItem(const StringA& sClassId) override;
    void LoadXml(XmlDocument& doc) override;
    TypeId GetTypeId() const override { return TYPEID; }
    float GetMinScreenSize() const override { return kMinScreenSize; }
    bool Update(const float4x3& mParentWorld) override;
    int32_t AddToRenderCycle(ICamera& camera, int32_t nVisibility, int32_t nLod) override;
    void SetFocus(bool bOn) override;
    void SetSubfocusedObject(CAbstractInteractiveObject* pObject) override;
    // The binocular one while the binocular view is up and it is not 0.
    float GetCameraBottomConstraint() const override;
    CAbstract3DObject* GetCameraObject() const override;
    StringA GetCameraLocator() const override { return camera_locator; }
    void AttachToOwner() override;
    void OnOwnerSubfocused() override { SwitchDetail(true); }
    void OnOwnerSubfocusCleared() override { SwitchDetail(false); }
    virtual void SetHighDetail(bool bHigh);

    // Poses the instruments of the high-detail house from the vessel's
    // state, hands the wheel and throttle to the helm team and holds the
    // sections while the helmsmen still have a change to carry out.
    void UpdateInstruments();
    // A flare of the first description from the cabin with its velocity;
    // a network copy fires none, a replica tells the other peers.
    void fireSignalFlare();

    CAbstractInteractiveObject* GetTorpedoSight() const noexcept { return m_pTorpedoSight; }
    CAbstractInteractiveObject* GetSearchlight() const noexcept { return m_pSearchlight; }
    CNavalRadarAntenna* GetRadarAntenna() const noexcept { return m_pRadarAntenna; }
    CNavalCabinTeam* GetTeam() const noexcept { return m_pTeam; }
    CGameObject* GetMesh() const noexcept { return m_meshes.Current(); }
    CGameObject* GetHiPolyMesh() const noexcept { return m_meshes.High(); }
    CGameObject* GetLoPolyMesh() const noexcept { return m_meshes.Low(); }
    bool IsHidden() const noexcept { return m_bHideCabin; }
    void SetHidden(bool bHide) noexcept { m_bHideCabin = bHide; }

    // The instruments' positions in [0, 1] (a wheel hard over may go below).
    float2 GetHeading() const;
    float CompassPosition(const Compass& compass) const;
    static float TachometerPosition(const CNavalMachineSection& section);
    static float WheelPosition(const SteeringWheel& wheel);
    static float SliderPosition(const CNavalRoolSection& section);
    static float ThrottlePosition(const CNavalMachineSection& section, uint32_t dwType);
    // Hours, minutes and seconds of the clock at a game time, each in
    // sixtieths of its dial.
    static float3 ClockPositions(float fGameTime);

    StringA hipoly_mesh;
    StringA lopoly_mesh;
    LIST<Compass> compass;
    LIST<Tachometer> tachometer;
    LIST<Clock> clock;
    LIST<SteeringWheel> steering_wheel;
    LIST<CourseSlider> course_slider;
    LIST<ThrottleControl> throttle_control;
    float binocular_camera_bottom_constraint = 0.0f;
    StringA torpedo_sight_locator;
    StringA searchlight_locator;
    StringA antenna_locator;
    StringA camera_locator;
    LIST<SignalFlareRecord> signal_flare;

private:
    // Hangs the mesh as the current one and the sight, light, antenna and
    // team on it; a missing mesh makes no switch.
    void SwitchDetail(bool bHigh);
    void HangOnMesh(CAbstractInteractiveObject* pPart, const StringA& sLocator);
    void BindInstruments();
    void HandTeamToCrew();
    void DestroyTeams();
    void ReleaseParts();
    void PoseInstruments();
    void HandOverWithoutPoses();
    void HoldSectionsForTheHelm();
    void Pose(int nAnimation, float fPosition);

    NavalDetailMeshes m_meshes;
    bool m_bHideCabin = false;
    LIST<CNavalCabinTeam*> m_pTeamList;
    CNavalCabinTeam* m_pTeam = nullptr;
    CAbstractInteractiveObject* m_pTorpedoSight = nullptr;
    CAbstractInteractiveObject* m_pSearchlight = nullptr;
    CNavalRadarAntenna* m_pRadarAntenna = nullptr;
    CAbstract3DObject* m_pTeamCrew = nullptr;
};
