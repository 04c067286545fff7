#pragma once
#include "core/AABB.h"
#include "core/List.h"
#include "core/Matrix.h"
#include "core/RefPtr.h"
#include "core/StringA.h"
#include "core/Vector.h"
#include "edax/EdaxKeptElement.h"
#include "edax/EdaxStruct.h"
#include "physics/WaterSeam.h"
#include "render/API3DResource.h"
#include "view/RenderToTexturePass.h"
#include "water/EffectScheme.h"
#include "water/FoamTrail.h"
#include "water/HeightSequence.h"
#include "water/HeightSnapshot.h"
#include "water/IWaterSurface.h"
#include "water/WaterEffect.h"
#include "water/WaterHeightView.h"
#include "water/WaterRenderItem.h"
#include "water/WaveTrail.h"
#include "world/CAbstract3DObject.h"

#include <cstdint>
#include <memory>
#include <thread>

class ICamera;
class XmlDocument;
struct WATER_TRACK;

// The sea of a level: it chooses and drives one of its sea surfaces, answers
// every water-height query from an animated height-map sequence, plays water
// effects from its library and keeps the pools of wake trails. Its owner
// (the environment object) publishes it as the current water object.
class CWaterObject : public CAbstract3DObject, public WaterSeam {
public:
    static const char TYPEID[];
    static constexpr uint32_t kDefaultWaterMode = 3;
    static constexpr uint32_t kCommandReinitialize = 100;
    // Capability bits of the graphics API that let the projected-grid sea
    // displace its vertices: float textures in vertex shaders, render to
    // vertex buffer.
    static constexpr uint32_t kVertexTextureCaps = 0x3;

    CWaterObject();
    ~CWaterObject() override;
    CWaterObject(const CWaterObject&) = delete;
    CWaterObject& operator=(const CWaterObject&) = delete;

    static CWaterObject* GetCurrent() noexcept;
    // Publishes the object (and registers it with the physics); null
    // unpublishes. An object being destroyed unpublishes itself.
    static void SetCurrent(CWaterObject* pWater) noexcept;
    // The current water object's mode, or the default mode without one.
    static uint32_t GetCurrentMode() noexcept;

    // The mode a load of the level description chooses (bDataLoad) and the
    // demotion of force_water_mode the device cannot honour, written back
    // into nForceMode. Other values of nForceMode leave the mode.
    static uint32_t ChooseWaterMode(uint32_t dwMode, bool bDataLoad, int32_t nShaderLevel, uint32_t dwCaps,
                                    int32_t& nForceMode);

    // Edax: the mode choice, then the stored fields and the three surfaces.
    void Transfer(EdaxArchive& ar) override;
    // After an edit of the water mode or the effect scheme the water starts again.
    void ReadFromEditor(uint32_t dwFieldId, void* pControl) override;
    void BuildContextMenu(uint32_t dwItem, void* pMenu) override;
    void OnContextCommand(uint32_t dwItem, uint32_t nCommand, void* pTree) override;
    StringA GetEditorCaption() const override;

    // Loads and starts the sea for the level; false only when no surface
    // could start (the object then stays uninitialised).
    bool Init();
    void ReleaseResources();
    // Once a frame on the main thread.
    void Update();
    bool Update(const float4x3& mParentWorld) override;
    // One camera pass: the current camera updates the effects; a camera that
    // draws the main layers moves the height-mapped square to its eye.
    // The current camera updates the effects and (mode 1) hands its frame
    // to the surface; a camera that draws the main layers moves the
    // height-mapped square and passes a and b on to the surface.
    void AddToRenderCycle(ICamera& camera) { AddToRenderCycle(camera, 0, 0); }
    int32_t AddToRenderCycle(ICamera& camera, int32_t a, int32_t b) override;
    // The active surface's draw, once the water has started.
    void DrawQueuedItem(ICamera& camera, API3DEffect* pEffect, uint32_t dwKind, uint32_t dwIndex) override;
    // How far the camera is from the highest wave crest: its height above it,
    // or less where the lower corners of its view reach the water sooner.
    float GetDistanceToCamera(ICamera& camera) override;
    // Right before the scene root's main camera draws: the surface's frame
    // is finished and queued on the camera.
    void WaitForSurface(ICamera& camera);
    void AddToRenderCycle(const float3& vcEye, uint32_t dwRenderFlags, bool bCurrentCamera);
    bool IsInitializedFlag() const noexcept { return m_bInitialized != 0; }

    // Height queries. On the main thread they read the live state; on any
    // other thread (the physics step of the multicore frame, which runs
    // beside the camera passes that move the square and end effects) they
    // read the copy made on the main thread at the last update. Snapshots
    // are the water's own HeightSnapshot (CreateSnapshot).
    float GetWaterHeight(float x, float z) const override;
    float GetWaterHeightWithWaves(const WaveSnapshot& snapshot, float x, float z) const override;
    void MakeHeightSnapshot(WaveSnapshot& out, float fTime) const override;
    void CollectWaveSources(HeightSnapshot& snapshot) const;
    void CollectWaveSourcesNear(WaveSnapshot& snapshot, const ARRAY<float4>& circles) const override;
    void CopySnapshot(WaveSnapshot& to, const WaveSnapshot& from) const override;
    // The surface stays within -h..h of height 0.
    float GetHeightBound() const override;
    // Whether a box lies wholly at or below the lowest wave trough.
    bool IsBoxUnderWater(const float4x3& mWorld, const AABB& box) const noexcept;
    // (fade factor, outer half-size) of the height-mapped square.
    float2 GetHeightFade() const noexcept { return {m_view.fFadeFactor, m_view.fOuterHalfSize}; }

    // Effects.
    WATER_EFFECT* LoadEffect(const StringA& sName);
    void LoadEffectLibrary();
    void LoadEffectSchemes(const StringA& sSchemeFile);
    // Every "redirect" of the document's root element is one scheme.
    void ReadEffectSchemes(XmlDocument& doc);
    // Starts an effect (or one of a scheme's) at (x, z). A negative start
    // time means now; a positive duration replaces the effect's. Returns the
    // instance's notification record when asked (bWantNotify), else null.
    WATER_EFFECT::Notify* PlayWaterEffect(const StringA& sName, const float2& vcPos, const float3* pScale,
                                          float fStartTime, float fDuration, bool bWantNotify,
                                          const float3x3& mRotation);
    void UpdateEffects();
    // Removes a running effect at once (nothing when it is not one of this
    // object's); not from the effect's own frame or end signal.
    bool StopWaterEffect(const WATER_EFFECT* pEffect);
    // Fires the emitters whose start fell between the two times.
    void FireEmitters(float fPrevTime, float fNow);
    void AddRenderItem(const WaterRenderItem& item);

    // Wakes. Copies the parts of the presets of that name (the track's own
    // preset name when empty) into the track, their speeds fractions of the
    // owner's maximum speed, and fits the track to the owner's hull box.
    static void ApplyTrackPreset(WATER_TRACK& track, const StringA& sName, const CAbstract3DObject* pOwner,
                                 const AABB& box, float fMaxSpeed);
    // Ages the trails of both pools once per render cycle of the current
    // camera; trails nothing feeds any more leave once they are empty.
    void UpdateTrails();
    // Deletes a spot trail's expired spots and keeps its newest 41.
    static void PruneFoamSpots(FOAM_TRAIL& trail, float fNow);

    // Whether the water has started, as the caller's view says.
    bool IsInitialized() const override;
    std::unique_ptr<WaveSnapshot> CreateSnapshot() const override;
    // The copy the other threads read.
    const WaterHeightView& GetPhysicsView() const noexcept { return m_physicsView; }
    // The scene's depth at half the screen's size, made for the projected-grid
    // sea of mode 3 (its helper reads the first target); null otherwise.
    const RenderToTexturePass* GetDepthPass() const noexcept { return m_pDepthPass.get(); }
    // The land-depth list: islands and icebergs seen by a main camera put
    // their meshes in the pass; the pass draws them before that camera
    // draws. Neither does anything until the sea's surface has started.
    void AddLandDepthMesh(CGameObject* pMesh);
    void RenderLandDepth(ICamera& camera);
    // The physics debug drawing's grid of sampled heights: 200 x 200 points
    // 0.25 apart from (-25, -825), handed over as (x, height, -z).
    static constexpr uint32_t kDebugGridSide = 200;
    void AddDebugGrid() const;

    // Installs a surface for a mode (1, 3 or 4); the object owns it.
    void SetSurface(uint32_t dwMode, std::unique_ptr<IWaterSurface> pSurface);
    IWaterSurface* GetSurface(uint32_t dwMode) const noexcept;

    // Stored.
    float m_fAmplitude = 1.0f;
    float m_fHeightQuadScale = 4.0f;
    float m_fHeightPeriod = 3.0f;
    StringA m_sHeightSequence{"2/Sea_HeightMap.%02d.dds"};
    float m_fTrackDivisionPeriod = 1.0f;
    float m_fWaterDensity = 1000.0f;
    float m_fWaterViscosity1 = 0.0f;
    float m_fWaterViscosity2 = 350.0f;
    float m_fWaterViscosity3 = 0.0f;
    StringA m_sEffectScheme;

    // Run time.
    uint32_t m_dwWaterMode = kDefaultWaterMode;
    // The process's processor count at construction (at least 1).
    uint32_t m_dwProcessorCount = 1;
    uint32_t m_dwInitGeneration = 0;
    uint32_t m_bInitialized = 0;
    LIST<EffectScheme> m_lstSchemes;
    LIST<WATER_EFFECT> m_lstEffectLibrary;
    LIST<WATER_EFFECT> m_lstRunningEffects;
    std::unique_ptr<HeightSequence> m_pHeightSequence;
    float3 m_vcCameraPos;
    RefPtr<API3DBaseTexture> m_pPublishedTexture;
    LIST<WAVE_TRAIL> m_lstWaveTrails;
    LIST<FOAM_TRAIL> m_lstFoamTrails;
    ARRAY<WaterRenderItem> m_aRenderItems;

private:
    bool StartSurface();
    void Publish(IWaterSurface* pSurface);
    // The drops of the running effects into the main-thread view.
    void RefreshDrops();
    // The live view on the main thread, the last update's copy elsewhere.
    const WaterHeightView& ViewForCaller() const noexcept;
    void QueueProjections(WATER_EFFECT& effect, float fElapsed);
    // A particle effect (or scheme) started at once under the current root.
    void StartEmitter(const StringA& sEmitterName, const float3& vcPosition);
    const StringA* PickFromScheme(const StringA& sName) const;

    std::unique_ptr<IWaterSurface> m_pWater1;
    std::unique_ptr<IWaterSurface> m_pWater3;
    std::unique_ptr<IWaterSurface> m_pWater4;
    EdaxKeptElement m_keptWater3;
    EdaxKeptElement m_keptWater4;
    std::unique_ptr<RenderToTexturePass> m_pDepthPass;
    WaterHeightView m_view;
    WaterHeightView m_physicsView;
    float m_fLastUpdateTime = 0.0f;
    std::thread::id m_mainThread;
};
