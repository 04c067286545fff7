#pragma once
#include "config/ISceneRoot.h"
#include "config/TriggerList.h"
#include "core/FrameSignal.h"
#include "render/API3DLight.h"
#include "world/CAbstract3DObject.h"
#include "world/Chronometer.h"
#include "world/TimeCurve.h"

#include <sigc++/sigc++.h>

#include <list>
#include <memory>
#include <set>
#include <vector>

class CAbstractInteractiveObject;
class CMission;

// The top of one scene's hierarchy and the owner of its game clock. While a
// root is bound its clock, camera and world origin are the current values
// of the frame. Changes to its children made while other work walks the
// tree (outside the client's immediate-change window) wait for its next
// update. It runs the scene's triggers and script timers.
class CRootObject : public CAbstract3DObject, public ISceneRoot, public ITriggerOwner {
public:
    static const char TYPEID[];
    static constexpr const char* kDefaultName = "CURRENT_SCENE";
    static constexpr float kPausedStep = 0.000001f;
    static constexpr float kRenderSkipStep = 0.5f;
    static constexpr float kResumeStep = 0.01f;
    static constexpr float kDefaultMaxTimeScale = 4.0f;
    static constexpr const char* kClickSound = "Sounds\\Menu\\Button_Click_08.wav";

    CRootObject();
    ~CRootObject() override;

    // The current scene root as an object; null when none is bound.
    static CRootObject* Current();

    // ---- the clock ----
    const SceneClock& Clock() const override { return m_clock; }
    void AdvanceClock() override;
    void ResetClock() override;
    void Pause() override;
    void Resume() override;
    void SetFixedTimeMode(bool bFixed) override { m_clock.bFixedTime = bFixed; }
    bool IsFixedTimeMode() const noexcept { return m_clock.bFixedTime; }
    bool IsPaused() const noexcept { return m_clock.bPaused; }
    void SetTimeScale(float fScale) override;
    float GetTimeScale() const noexcept { return m_fTimeScale; }
    float GetMaxTimeScale() const noexcept { return m_fMaxTimeScale; }
    // The largest scale the setters accept from now on; the present scale
    // is cut to it.
    void LimitTimeScale(float fMax);
    void SetRenderSkipping(bool bSkip) noexcept { m_clock.bRenderSkip = bSkip; }
    // Time = previous = t, and the physics clock starts again (network sync).
    void SetGameTime(float fTime);
    // Inserts the curve (not in fixed-time mode); a curve with a point that
    // is not a finite number is refused with a logged line.
    bool AddTimeCurve(const TimeCurve& curve);
    uint32_t GetTimeCurveCount() const noexcept { return static_cast<uint32_t>(m_timeCurves.size()); }

    // ---- scene services ----
    float3 GetWorldOrigin() const override { return m_vcOrigin; }
    ICamera* GetCamera() const override { return m_pCamera; }
    IEnvironment* GetEnvironment() const override { return m_pEnvironment; }
    void SetCamera(ICamera* pCamera) noexcept { m_pCamera = pCamera; }
    void SetEnvironment(IEnvironment* pEnvironment) noexcept { m_pEnvironment = pEnvironment; }
    CMission* GetMission() const noexcept { return m_pMission; }
    void SetMission(CMission* pMission) noexcept { m_pMission = pMission; }
    void SetViewerPosition(const float3& vcPosition) override { m_vcRequestedOrigin = vcPosition; }
    const float3& GetRequestedOrigin() const noexcept { return m_vcRequestedOrigin; }
    uint32_t GetLayerMask() const noexcept { return m_dwLayerMask; }
    void SetLayerMask(uint32_t dwMask) noexcept { m_dwLayerMask = dwMask; }
    void PlayClickSound() override;
    // An explosion of the ammunition type's charge here, with its effect and
    // sound; the kind and the source go to the explosion.
    void CreateExplosion(const StringA& sAmmo, const float3& vcPosition, int32_t nKind, CAbstract3DObject* pSource);
    // An explosion of a power and kind at a position, attached to this root;
    // null when none is made.
    CAbstractInteractiveObject* CreateExplosion(const float3& vcPosition, float fPower, int32_t nKind);

    API3DDIRECTIONLIGHT& GetSunLight() noexcept { return m_sunLight; }
    // A light attached in the scene joins the frame's list; the root empties
    // it at every update.
    void AddLight(CLight* pLight);
    void RemoveLight(CLight* pLight);
    const LightList& GetLights() const noexcept { return m_lights; }

    // ---- triggers and timers ----
    bool AddTrigger(ITrigger* pTrigger) override { return m_triggers.AddTrigger(pTrigger); }
    const TriggerList& GetTriggers() const noexcept { return m_triggers; }
    // An idle timer owned by the root; the address stays valid until it is removed.
    Chronometer* CreateChronometer();
    void RemoveChronometer(Chronometer* pChronometer);
    // Removed at the next update.
    void MarkChronometer(Chronometer* pChronometer);
    uint32_t GetChronometerCount() const noexcept { return static_cast<uint32_t>(m_chronometers.size()); }

    // ---- the frame ----
    void UpdateScene() override { Update(float4x3::Identity()); }
    bool Update(const float4x3& mParentWorld) override;
    void Release() override;
    void ApplyLights() override { ApplyLights(m_lights); }
    void ApplyLights(const LightList& lights) override { CAbstract3DObject::ApplyLights(lights); }
    void AddToRenderCycle(ICamera& camera) override { AddToRenderCycle(camera, 0, -1); }
    int32_t AddToRenderCycle(ICamera& camera, int32_t nVisibility, int32_t nLod) override;
    float GetDistanceToCamera(ICamera& camera) override;
    void BeginRender(ICamera& camera) override;
    void EndRender() override { m_bRendering = false; }
    bool IsRendering() const noexcept { return m_bRendering; }

    // Deferred outside the client's immediate-change window.
    void AttachChild(CAbstract3DObject* pChild) override;
    CAbstract3DObject* DetachChild(CAbstract3DObject* pChild) override;
    bool IsPendingAttach(const CAbstract3DObject* pObject) const noexcept;
    bool IsPendingDetach(const CAbstract3DObject* pObject) const noexcept;

    // Pick and screen selection in percent of the screen, through the
    // current camera. The pick casts a physics ray of at most 100000 units
    // and answers the object owning the hit actor, or null.
    CAbstract3DObject* PickUnderCursorObject(float fX, float fY, uint32_t dwGroupMask) const;
    void SelectObjectsInScreenRect(const std::vector<CAbstract3DObject*>& objects, const float4& rcPercent,
                                   std::vector<CAbstract3DObject*>& out) const;

    sigc::signal<void()> signalUnnamed;
    sigc::signal<void()> signalReelExpand;
    FrameSignal<void(CRootObject*, ICamera*, const API3DDIRECTIONLIGHT&)> signalRender;

private:
    struct CurveOrder {
        bool operator()(const TimeCurve& a, const TimeCurve& b) const noexcept
        {
            return a.GetFirstTime() < b.GetFirstTime();
        }
    };
    // A pending entry, emptied when its object is destroyed before the root
    // gets to it.
    struct PendingObject {
        CAbstract3DObject* pObject = nullptr;
    };

    // The longest step the physics can take in one frame.
    static float StepLimit();
    void ApplyTimeCurves();
    void AddPending(std::vector<PendingObject>& list, CAbstract3DObject* pObject);
    static bool RemovePending(std::vector<PendingObject>& list, const CAbstract3DObject* pObject);
    static void ClearPending(std::vector<PendingObject>& list);
    // An entry leaves its list: the object is no longer queued here.
    static CAbstract3DObject* TakePending(PendingObject& entry) noexcept;
    // A queued object goes before the next update: it leaves no entry
    // behind, nor a place among the children.
    friend class CAbstract3DObject;
    void ForgetQueued(CAbstract3DObject* pObject) noexcept;
    void ApplyPendingAttachments();
    void ApplyPendingDetachments();
    void FireChronometers();
    void DropMarkedChronometers();

    SceneClock m_clock;
    float m_fTimeScale = 1.0f;
    float m_fMaxTimeScale = kDefaultMaxTimeScale;
    uint32_t m_dwLayerMask = 0;
    ICamera* m_pCamera = nullptr;
    IEnvironment* m_pEnvironment = nullptr;
    CMission* m_pMission = nullptr;
    API3DDIRECTIONLIGHT m_sunLight;
    bool m_bRendering = false;
    bool m_bReleasing = false;
    bool m_bFiringChronometers = false;
    std::vector<PendingObject> m_pendingAttach;
    std::vector<PendingObject> m_pendingDetach;
    std::multiset<TimeCurve, CurveOrder> m_timeCurves;
    float3 m_vcOrigin;
    float3 m_vcRequestedOrigin;
    std::list<Chronometer> m_chronometers;
    std::vector<Chronometer*> m_markedChronometers;
    std::vector<Chronometer*> m_dueChronometers;
    // What the last look at the timers found: the run count then and the
    // earliest time one falls due. Until either changes none is due.
    uint64_t m_nChronometerRunsSeen = ~uint64_t(0);
    float m_fNextChronometer = 0.0f;
    TriggerList m_triggers;
    LightList m_lights;
};
