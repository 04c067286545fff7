#pragma once
#include "config/IEnvironment.h"
#include "config/IGravitySource.h"
#include "core/Array.h"
#include "core/RefPtr.h"
#include "core/StringA.h"
#include "core/Vector.h"
#include "edax/EdaxStruct.h"
#include "config/UnifiedFogParams.h"
#include "render/API3DLight.h"
#include "render/API3DMaterial.h"
#include "render/API3DResource.h"
#include "springs/CFlagVQManager.h"
#include "world/CAbstract3DObject.h"

#include <sigc++/connection.h>

#include <cstdint>
#include <memory>
#include <vector>

class API3DEffect;
class CCamera;
class CCloudObject;
class CCloudShadow;
class CEnvironmentSound;
class CLensFlare;
class CGameObject;
class CLandObject;
class CRootObject;
class CWaterObject;
class CWeatherObject;
class ISceneRoot;
class ICamera;
class TreeImpostor;
class XmlDocument;
struct LISTENER_PARAMS;

// The world around the battle of one scene root: the sun, the ambient and
// fog colours and the parts that surround the fight. It owns its parts as
// members (not as children) and updates, lights and queues them itself.
// While its root is bound it is the current environment, and its sea is the
// current water object.
class CEnvironmentObject : public CAbstract3DObject, public IEnvironment, public IGravitySource {
public:
    static const char TYPEID[];
    static constexpr const char* kLogSource = "OBJECTS/ENVIRONMENT/EnvironmentObject";
    static constexpr const char* kFolder = "/ENVIRONMENTS/";
    static constexpr uint32_t kCommandReload = 100;
    static constexpr uint32_t kCommandReinitialize = 200;
    // The name until a file is loaded.
    static constexpr const char* kUnloadedName = "NONE";
    static constexpr const char* kBehaviourFlags =
        "Fog clouds:2;Sea:4;Sky:8;Sky light dir:16;Weather:32;Lens effect flare:128;LandObjects:1;Land:256;"
        "UnderWater:512;Clouds:1024;Shadows:64;Sound:2048;Glibal Illumination:4096;PostProcessing:8192";

    // Behaviour bits: which parts are built.
    enum Behaviour : uint32_t {
        LandObjects = 0x1,
        FogClouds = 0x2,
        Sea = 0x4,
        Sky = 0x8,
        SkyLightDir = 0x10,
        Weather = 0x20,
        Shadows = 0x40,
        LensFlare = 0x80,
        Land = 0x100,
        UnderWater = 0x200,
        Clouds = 0x400,
        Sound = 0x800,
        GlobalIllumination = 0x1000,
        PostProcessing = 0x2000,
    };

    // The fog mesh that follows the camera ("Fog").
    class FOG : public EdaxStruct {
    public:
        FOG();
        ~FOG() override;
        void Transfer(EdaxArchive& ar) override;
        // The mesh from the scene-object registry; false without it.
        bool Init();
        void AddToRenderCycle(ICamera& camera, const CEnvironmentObject& environment);
        void ReleaseObject();
        CGameObject* GetObject() const noexcept { return m_pObject; }

        StringA m_sMesh{"Fog.vq"};
        float m_fTransparency = 1.0f;

    private:
        CGameObject* m_pObject = nullptr;
    };

    // The sky around the world ("Sky"): one sky object over the sky sphere
    // with the sky material and texture, and, as subsets of that object, the
    // stars of the star catalogue and a planet.
    class SKY : public EdaxStruct {
    public:
        class SkyObject;
        static constexpr const char* kMeshFile = "SKY/SKYSPHERE.vq";
        static constexpr const char* kStarsFile = "StarsInfo.dat";
        static constexpr float kLargestSize = 15000.0f;

        SKY();
        ~SKY() override;
        void Transfer(EdaxArchive& ar) override;
        // A zero planet direction becomes straight up; the transform follows
        // the size and the rotation at once.
        void ReadFromEditor(uint32_t dwFieldId, void* pControl) override;
        // Builds the sky object with its stars and planet; false (no sky)
        // without the sky sphere.
        bool Init();
        void Release();
        // Queues the sky object unless the main camera is under water.
        void AddToRenderCycle(ICamera& camera);
        void BuildStars();
        void BuildPlanet();
        // The size scaled so its larger component is kLargestSize.
        static float2 RescaledSize(const float2& vcSize);
        // Scale by the size, turn by the rotation about the vertical.
        float4x3 Transform() const;
        SkyObject* GetObject() const noexcept { return m_pObject; }
        const RefPtr<API3DMaterial>& GetMaterial() const noexcept { return m_pMaterial; }

        StringA m_sTechnique{"SIMPLESKY"};
        StringA m_sMesh{"SKYSPHERE.vq"};
        StringA m_sTextureName{"sunday1.dds"};
        float2 m_vcSize{18000.0f, 18000.0f};
        bool m_bShowDebugSun = false;
        bool m_bShowStars = false;
        float m_fStarsIntensity = 1.0f;
        bool m_bShowPlanet = false;
        StringA m_sPlanetTextureName;
        float2 m_vcPlanetSize{2.7f, 2.7f};
        float3 m_vcPlanetDirection;
        float m_fYRotate = 0.0f;

    private:
        // The compressed HDR sky: a shader model 4.0 device and the current
        // environment's PostProcessing bit.
        static bool IsCompressed();
        void ReadCompressedCoefficients();
        void ApplyTransform();

        RefPtr<API3DMaterial> m_pMaterial;
        RefPtr<API3DBaseTexture> m_pTexture;
        SkyObject* m_pObject = nullptr;
        StringA m_sTextureFolder;
    };

    // Global illumination: the sky cube projected on spherical harmonics
    // ("GlobIllum").
    class GI : public EdaxStruct {
    public:
        static constexpr uint32_t kCoefficients = 36;

        void Transfer(EdaxArchive& ar) override;
        void ReadFromEditor(uint32_t dwFieldId, void* pControl) override;
        // Loads the cube and its source, projects and scales; false when the
        // cube itself does not load.
        bool Project();
        void Release();
        // The working arrays from the projected ones by the two intensities;
        // a factor of 0 leaves its values.
        void Rescale();

        StringA sHDRTexName{"SKY/SkyAll.dds"};
        float fAmbientIntensity = 1.0f;
        float fDiffuseIntensity = 1.0f;

        float2 m_vcHDRCoeffs;
        RefPtr<API3DBaseTexture> m_pCubeMap;
        bool m_bProjected = false;
        float m_afProjected[3][kCoefficients] = {};
        float m_afWorking[3][kCoefficients] = {};
    };

    // The underwater view ("UnderWater", environment/UnderWater.h).
    class UNDERWATER;
    // Grass and stones near the camera ("LandGadgets", environment/LandGadgets.h).
    class LandGadgetsObject;

    // The full-screen post effects of the environment's camera, each by
    // the name of a post effect of the camera's queue ("PostProcessing").
    class PP : public EdaxStruct {
    public:
        class PPEffect : public EdaxStruct {
        public:
            void Transfer(EdaxArchive& ar) override;
            // An edited entry reaches the current camera's running queue at once.
            void ReadFromEditor(uint32_t dwFieldId, void* pControl) override;
            StringA GetEditorCaption() const override { return name; }

            StringA name;
            bool enabled = false;
            float intensity = 1.0f;
        };

        void Transfer(EdaxArchive& ar) override;
        // Switches the camera's queue off and on again, then queues every
        // entry and switches on the enabled ones. A null camera only marks
        // the list started.
        void Start(CCamera* pCamera);
        // As Start, but the entry of that name is switched on whatever its
        // flag, and the others only when bOthers allows it.
        void StartWith(CCamera* pCamera, const StringA& sForced, bool bOthers);
        // Switches the camera's queue off (its running effects go).
        void Stop(CCamera* pCamera);
        bool IsStarted() const noexcept { return m_bStarted; }
        // The camera of the last start (null: none, or started without one);
        // only compared, never followed.
        const CCamera* StartedOn() const noexcept { return m_pStartedOn; }

        ARRAY<PPEffect> post_effect;

    private:
        void Run(CCamera* pCamera, const StringA* pForced, bool bOthers);
        // Whether a start plays the entry.
        static bool Asks(const PPEffect& entry, const StringA* pForced, bool bOthers);

        bool m_bStarted = false;
        const CCamera* m_pStartedOn = nullptr;
    };

    CEnvironmentObject();
    ~CEnvironmentObject() override;

    // The environment being initialised while it runs, otherwise the bound
    // root's; null without either.
    static CEnvironmentObject* GetCurrent() noexcept;
    // Makes the root's environment's sea (or none) the current water.
    static void PublishFor(ISceneRoot* pRoot) noexcept;

    // ---- the description ----
    void Transfer(EdaxArchive& ar) override;
    // Releases, takes the document's path as its name, reads the renderer's
    // child (or the root, with a warning) and initialises.
    void LoadXml(XmlDocument& doc) override;
    void SaveDefault() override;
    // Writes the fields into the renderer's child of the existing file; the
    // other child and the elements of parts not built here stay as they are.
    void SaveToFile(const StringA& sPath) override;
    void ReadFromEditor(uint32_t dwFieldId, void* pControl) override;
    void BuildContextMenu(uint32_t dwItem, void* pMenu) override;
    void OnContextCommand(uint32_t dwItem, uint32_t nCommand, void* pTree) override;
    StringA GetDefaultFileName() const override { return m_sName; }
    // The renderer's child element: "dx10" on a shader model 4.0 device.
    static const char* RendererElement();

    // ---- building ----
    void Initialize();
    void ReleaseResources();
    // The camera the environment's passes and effects belong to: the current
    // camera while the environment's own root is bound (or it has none);
    // another root's camera is not this environment's to switch.
    CCamera* GetCurrentCamera() const;
    // The menus' switches of the post effects: the old television forced on
    // (the other entries only with the PostProcessing bit), and back to the
    // environment's own list.
    void PlayOldTvEffect();
    void RestorePostEffects();
    // A list started (by the PostProcessing bit) on no camera or another
    // one moves to the current main camera when that camera collects the
    // environment.
    void FollowPostEffectCamera(ICamera& camera);

    // ---- the frame ----
    bool Update(const float4x3& mParentWorld) override;
    void ApplyLights(const LightList& lights) override;
    int32_t AddToRenderCycle(ICamera& camera, int32_t nVisibility, int32_t nLod) override;
    float GetDistanceToCamera(ICamera& camera) override;
    void CountFrame() noexcept { ++m_dwFrameCount; }
    uint32_t GetFrameCount() const noexcept { return m_dwFrameCount; }

    // ---- queries ----
    // Main-pass cameras only; the near plane's centre against the sea.
    bool IsCameraUnderWater(const ICamera& camera, bool* pNearSurface = nullptr) const;
    bool IsPointUnderWater(const float3& vcPoint) const override;
    // The sea height at (x, z); 0 without the Sea bit.
    float GetWaterHeight(float x, float z) const;
    // Chooses the air or water reverb for the camera's medium.
    void SelectReverbPreset(LISTENER_PARAMS& listener, const ICamera& camera);
    // The ids registered at the first construction (-1: none).
    static int32_t GetAirReverbId() noexcept;
    static int32_t GetWaterReverbId() noexcept;
    static void SetReverbPresetIds(int32_t nAir, int32_t nWater) noexcept;

    // ---- IEnvironment ----
    bool IsParticleLightingAllowed() const override { return (m_eBehaviour & Shadows) != 0; }
    float GetWaterClearance() const override;
    void CountLowFrameRate() override { ++m_dwLowFrameRateCount; }
    float GetFogSize() const override { return m_vcFogSize.x; }
    bool TestCameraUnderWater(const ICamera& camera, uint8_t& detail) override;
    float2 GetWind() const override { return m_vcWind; }
    float GetGravity() const override { return m_fGravity; }
    float3 GetSunDirection() const override { return m_DirLight.Direction; }
    float GetFloorHeight() const override;
    float GetSeaFloorHeight() const override { return GetFloorHeight(); }
    float GetBottomLevel() const override { return GetFloorHeight(); }
    void CountClientFrame() override { CountFrame(); }
    const UnifiedFogParams& GetFog(bool bUnderWater) const override;
    bool GetFog(bool bUnderWater, float (&afFog)[9]) const override;
    bool GetTrickle(float& fStart, float& fDuration, float& fDisplacement, float& fSpeed) const override;
    // The cloud above a point (absolute) for the particles' lighting: its
    // centre, height, footprint and turn; false when none shades it.
    bool QueryLights(const float3& vcCentre, float fRadius, float (&afValues)[7]) const override;
    // "CAUSTICSTEX" and "CausticsData" into the shared effect, with the
    // UnderWater bit.
    void WriteCausticsConstants(API3DEffect& shared) const;
    UNDERWATER& GetUnderWater() const noexcept { return *m_pUnderWater; }
    // The underwater view is built (its fog is the gate of its drawing).
    bool HasUnderWaterView() const;

    // ---- neighbours ----
    void RegisterIsland(CAbstract3DObject* pIsland, CAbstract3DObject* pIslandMesh);
    // An island going away leaves both lists.
    void UnregisterIsland(CAbstract3DObject* pIsland, CAbstract3DObject* pIslandMesh);
    uint32_t GetIslandCount() const noexcept { return uint32_t(m_islands.size()); }
    CAbstract3DObject* GetIsland(uint32_t nIndex) const noexcept;
    CAbstract3DObject* GetIslandMesh(uint32_t nIndex) const noexcept;
    bool HasIslands() const noexcept { return !m_islands.empty(); }
    // The island forests' impostors, refreshed for every main camera before
    // its scene passes.
    void AddTreeLayer(TreeImpostor* pLayer);
    void RemoveTreeLayer(TreeImpostor* pLayer);
    uint32_t GetTreeLayerCount() const noexcept { return uint32_t(m_treeLayers.size()); }
    TreeImpostor* GetTreeLayer(uint32_t nIndex) const noexcept;
    void RunPrePasses(ICamera& camera) override;

    CRootObject* GetRootObject() const noexcept { return m_pRootObject; }
    // The root the environment belongs to; right before that root's current
    // camera draws, the sea's frame is finished and queued on the camera.
    void SetRootObject(CRootObject* pRoot);
    // The flare toward the sun, built while the LensFlare bit is set.
    CLensFlare* GetLensFlare() const noexcept { return m_pLens.get(); }
    CWaterObject* GetSea() const noexcept { return m_pSea.get(); }
    CWeatherObject* GetWeather() const noexcept { return m_pWeather.get(); }
    // The coast, built while the Land bit is set.
    CLandObject* GetLand() const noexcept { return m_pLand.get(); }
    CCloudObject* GetClouds() const noexcept { return m_pClouds.get(); }
    CCloudShadow* GetCloudShadows() const noexcept { return m_pCloudShadows.get(); }
    // The ambient sound of sea, wind and rain, built while the Sound bit is set.
    CEnvironmentSound* GetSound() const noexcept { return m_pSound.get(); }
    // The clouds move the working fog distances every main pass.
    void SetWorkingFogDistances(float fStart, float fEnd) noexcept
    {
        m_fog.fStart = fStart;
        m_fog.fEnd = fEnd;
    }
    LandGadgetsObject& GetLandGadgets() const noexcept { return *m_pLandGadgets; }
    // The land's ground height (the sea floor where it has none); far below
    // any eye without a built land.
    float GetLandHeight(float x, float z) const override;
    // The land's box (index 0) as its centre and half its diagonal.
    bool GetLandBox(uint32_t dwIndex, float3& vcCentre, float& fRadius) const override;
    const UnifiedFogParams& GetAboveWaterFog() const noexcept { return m_fog; }
    uint32_t GetLowFrameRateCount() const noexcept { return m_dwLowFrameRateCount; }
    int32_t GetLastListenerState() const noexcept { return m_nLastUnderWater; }

    // ---- the description's fields ----
    uint32_t m_eBehaviour = 0;
    uint32_t m_dwPhysTimeStep = 10;
    float m_fGravity = -9.8f;
    float m_fTemperature = 15.0f;
    API3DDIRECTIONLIGHT m_DirLight;
    float4 m_vcAmbient{0.4f, 0.4f, 0.4f, 0.0f};
    float4 m_vcPointLightsAmbient{1.0f, 1.0f, 1.0f, 1.0f};
    float4 m_scatteringColor{0.0f, 0.0f, 0.0f, 0.0f};
    float m_scatteringPower = 0.0f;
    float3 m_vcFogSize{40001.0f, 0.0f, 40000.0f};
    float4 m_vcFogColor{0.7f, 0.7f, 0.7f, 0.0f};
    float2 m_vcWind{3.0f, 1.0f};
    // The flags' shared data; registered under this environment while it lives.
    RefPtr<CFlagVQManager> m_pFlagManager;
    float4 m_vcParticleAmbient{1.0f, 1.0f, 1.0f, 1.0f};
    StringA m_sParticleScheme{"default"};

    SKY m_sky;
    FOG m_fogMesh;
    GI m_gi;
    PP m_postEffects;

private:
    // Refreshes the above-water record from the fog size and colour.
    void RefreshFog();
    void ApplyParticleValues() const;
    void InitSea();
    // The current camera's shadow pass by the Shadows bit, when the launcher
    // allows shadows at all; otherwise the camera has none.
    void ApplyShadowPass() const;
    // The launcher's shadow setting (allowed without a launcher).
    static bool ShadowsAllowed();
    void RebuildGroundPlane() const;
    // Shows a translated stage text and empties it after the step.
    template <class Step>
    void RunStage(const char* pszStage, Step&& step);
    void LogStep(int nLine, const char* pszText) const;
    // The root bound: the sea is the current water.
    void PublishIfBound();
    void OnRootRender(CRootObject* pRoot, ICamera* pCamera, const API3DDIRECTIONLIGHT& light);

    std::unique_ptr<CLensFlare> m_pLens;
    std::unique_ptr<CWaterObject> m_pSea;
    std::unique_ptr<CWeatherObject> m_pWeather;
    std::unique_ptr<CEnvironmentSound> m_pSound;
    std::unique_ptr<CLandObject> m_pLand;
    std::unique_ptr<CCloudObject> m_pClouds;
    std::unique_ptr<CCloudShadow> m_pCloudShadows;
    std::unique_ptr<UNDERWATER> m_pUnderWater;
    std::unique_ptr<LandGadgetsObject> m_pLandGadgets;
    UnifiedFogParams m_fog;
    std::vector<CAbstract3DObject*> m_islands;
    std::vector<CAbstract3DObject*> m_islandMeshes;
    std::vector<TreeImpostor*> m_treeLayers;
    uint32_t m_dwFrameCount = 0;
    uint32_t m_dwLowFrameRateCount = 0;
    int32_t m_nLastUnderWater = -1;
    CRootObject* m_pRootObject = nullptr;
    sigc::connection m_rootRender;
};

// The environment's shared constants: the cube, the facture bumps, the
// scattering power, the sun and the ambient, into the device's shared effect.
// Reads the current environment (the one initialising first).
void SetEnvironmentShaderConstants();
// Copies the coefficients multiplied by one factor.
void ScaleSHCoefficients(float* pOut, const float* pIn, uint32_t nCount, float fFactor);
