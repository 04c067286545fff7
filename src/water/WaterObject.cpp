/*
 * Runs one sea: it picks which of three surfaces (mode 1, 3 or 4) draws it, keeps the base height
 * sequence and the playing effects, and answers height queries. Init loads the sequence, effects
 * and schemes, then starts a surface, and most per-frame work waits for its success. Update
 * advances the height blend, fires emitters and copies m_view to m_physicsView. The camera pass
 * between updates moves the fade square, ages the effects and queues their projections for the
 * surface. The constructing thread's queries read m_view and other threads' read m_physicsView,
 * which changes only by whole copies.
 */
#include "water/WaterObject.h"

#include "config/FrameValues.h"
#include "config/ICamera.h"
#include "config/ISceneRoot.h"
#include "config/InitialParams.h"
#include "config/StartParameters.h"
#include "config/StartupSettings.h"
#include "core/FileSystem.h"
#include "core/Logger.h"
#include "core/SystemUtils.h"
#include "core/XmlDocument.h"
#include "edax/EdaxEditor.h"
#include "edax/FieldName.h"
#include "edax/RecordField.h"
#include "platform/os/Random.h"
#include "physics/PhysicsAPI.h"
#include "render/CAPID3D.h"
#include "water/DropHeightMap.h"
#include "water/Sea3Object.h"
#include "water/Sea4Object.h"
#include "water/WaterQuality.h"
#include "water/Water1.h"
#include "water/WaterTrackPresetManager.h"
#include "water/WaveProfileMap.h"
#include "world/CAbstract3DObject.h"
#include "world/WorldServices.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>

namespace waterobject {

constexpr const char* kWaterObjectLogSource = "OBJECTS\\ENVIRONMENT\\WaterObject";
constexpr const char* kEffectsFolder = "/ENVIRONMENTS/SEA/EFFECTS/";
constexpr const char* kSchemesFolder = "/ENVIRONMENTS/SEA/EFFECTS/SCHEMES/";
// The depth pass's target: one 32-bit float channel.
constexpr uint32_t kDepthFormat = 114;

CWaterObject* g_pCurrentWater = nullptr;
uint32_t g_dwInitCounter = 0;
// Initialised seas: their effects, drops and trails point into the
// process-wide drop and wave-profile caches, which are forgotten only when
// the last of them is released (main thread).
uint32_t g_nLiveSeas = 0;

float GameTime()
{
    return CurrentFrame().fGameTime;
}

// Without a device this and DeviceCaps give 0, so ChooseWaterMode settles on mode 1 when data is
// loaded.
int32_t ShaderLevel()
{
    return g_pAPI3D ? g_pAPI3D->m_nShaderLevel : 0;
}

uint32_t DeviceCaps()
{
    return g_pAPI3D ? g_pAPI3D->m_dwCaps : 0;
}

bool EqualNoCase(const StringA& a, const StringA& b)
{
    return a.CompareNoCase(b.c_str()) == 0;
}

} // namespace waterobject

const char CWaterObject::TYPEID[] = "CWaterObject::TYPEID";

// All three surfaces are built at once, since the mode is settled only by Transfer and
// StartSurface. The constructing thread is recorded as the main one, and ViewForCaller compares
// against it for the life of the object, so the sea has to be created on the thread that updates
// it.
CWaterObject::CWaterObject()
    : m_dwProcessorCount(uint32_t(std::max(GetProcessorCount(), 1))), m_pWater1(std::make_unique<CWater1>(*this)),
      m_pWater3(std::make_unique<CSea3Object>(this)), m_pWater4(std::make_unique<CSea4Object>(this)),
      m_mainThread(std::this_thread::get_id())
{
    m_pTypeId = TYPEID;
}

CWaterObject::~CWaterObject()
{
    ReleaseResources();
    if (waterobject::g_pCurrentWater == this)
        SetCurrent(nullptr);
}

CWaterObject* CWaterObject::GetCurrent() noexcept
{
    return waterobject::g_pCurrentWater;
}

// At most one sea is current. The previous one is unregistered only if a different sea or null
// replaces it, so setting the same sea again just registers it anew. The destructor passes null to
// leave no pointer to a dead object.
void CWaterObject::SetCurrent(CWaterObject* pWater) noexcept
{
    if (waterobject::g_pCurrentWater && waterobject::g_pCurrentWater != pWater)
        WaterSeam::Unregister(waterobject::g_pCurrentWater);
    waterobject::g_pCurrentWater = pWater;
    if (pWater)
        WaterSeam::Register(pWater);
}

uint32_t CWaterObject::GetCurrentMode() noexcept
{
    return waterobject::g_pCurrentWater ? waterobject::g_pCurrentWater->m_dwWaterMode : kDefaultWaterMode;
}

// Resolves a forced mode by stepping down until the device can draw it: 4 needs shader level 9, 3
// needs vertex textures, 1 needs nothing. With 4 forced at level 8 and vertex textures present, 4
// becomes 3 and 3 is returned; without them it goes on to 1. Another value of nForceMode, such as
// -1, leaves the choice to dwMode.
uint32_t CWaterObject::ChooseWaterMode(uint32_t dwMode, bool bDataLoad, int32_t nShaderLevel, uint32_t dwCaps,
                                       int32_t& nForceMode)
{
    const bool bVertexTextures = (dwCaps & kVertexTextureCaps) != 0;
    // A data load ignores the incoming mode and takes the best one the device supports, as the
    // mode itself is not a field of the record.
    if (bDataLoad)
        dwMode = nShaderLevel >= 9 ? 4 : (bVertexTextures ? 3 : 1);
    for (;;) {
        if (nForceMode == 1)
            return 1;
        if (nForceMode == 3) {
            if (bVertexTextures)
                return 3;
            nForceMode = 1;
            continue;
        }
        if (nForceMode == 4) {
            if (nShaderLevel >= 9)
                return 4;
            nForceMode = 3;
            continue;
        }
        return dwMode;
    }
}

void CWaterObject::Transfer(EdaxArchive& ar)
{
    // Without a forced mode the launcher's water quality decides: its high
    // preset draws the projected-grid sea the device can, lower ones the
    // first surface.
    const bool bLauncher = g_pAPI3D && g_pAPI3D->m_pStartupSettings;
    int32_t nQualityMode = bLauncher && WaterQuality::Get() < StartupSettings::QualityHigh ? 1 : -1;
    INITIAL_PARAMS* pParams = GetStartParameters();
    // This is a reference on purpose of the step-down in ChooseWaterMode: with a start parameter
    // set, the lowered mode is written back there and later seas begin from it. Without one, only
    // the local quality value changes.
    int32_t& nForce = pParams && pParams->force_water_mode != -1 ? pParams->force_water_mode : nQualityMode;
    const bool bDataLoad = ar.Has(EDAX_DATA) && ar.Has(EDAX_READ);
    m_dwWaterMode = ChooseWaterMode(m_dwWaterMode, bDataLoad, waterobject::ShaderLevel(), waterobject::DeviceCaps(), nForce);
    if (bDataLoad)
        Logger::Instance().Log(Logger::Notice, waterobject::kWaterObjectLogSource, __LINE__, "Sea of water mode %u",
                               m_dwWaterMode);
    RecordField(ar, m_fAmplitude, "amplitude");
    RecordField(ar, m_fHeightQuadScale, "height_quad_scale");
    // Cells per world unit: the grids divide by it.
    if (!(m_fHeightQuadScale > 0.0f) || !std::isfinite(m_fHeightQuadScale)) {
        // The bad value is replaced in every archive mode, but the warning is kept to data being
        // read. The negated test above also catches NaN, which compares false with everything.
        if (ar.IsData() && !ar.IsWriting())
            Logger::Instance().Log(Logger::Warning, waterobject::kWaterObjectLogSource, __LINE__,
                                   "Sea height_quad_scale %g is not a positive number; 4 is used",
                                   double(m_fHeightQuadScale));
        m_fHeightQuadScale = 4.0f;
    }
    RecordField(ar, m_fHeightPeriod, "height_period");
    RecordField(ar, m_sHeightSequence, "height_sequence");
    RecordField(ar, m_fTrackDivisionPeriod, "track_division_period");
    RecordField(ar, m_fWaterDensity, "water_density");
    RecordField(ar, m_fWaterViscosity1, "water_viscosity1");
    RecordField(ar, m_fWaterViscosity2, "water_viscosity2");
    RecordField(ar, m_fWaterViscosity3, "water_viscosity3");
    RecordField(ar, m_sEffectScheme, "effect_scheme");
    if (m_pWater1)
        RecordField(ar, *m_pWater1, "water1");
    // A surface not built here keeps its element for the next save.
    if (m_pWater3)
        RecordField(ar, *m_pWater3, "water3");
    else
        m_keptWater3.Transfer(ar, "water3");
    if (m_pWater4)
        RecordField(ar, *m_pWater4, "water4");
    else
        m_keptWater4.Transfer(ar, "water4");
}

void CWaterObject::ReadFromEditor(uint32_t dwFieldId, void* pControl)
{
    // The base class runs first so that the member already holds the edited value when Init reads
    // it. Only these two fields need a rebuild: one selects the surface, the other the scheme
    // file.
    CAbstract3DObject::ReadFromEditor(dwFieldId, pControl);
    if (dwFieldId == EdaxFieldId(FieldNameToCaption("m_dwWaterMode").c_str()) ||
        dwFieldId == EdaxFieldId(FieldNameToCaption("m_sEffectScheme").c_str()))
        Init();
}

void CWaterObject::BuildContextMenu(uint32_t dwItem, void* pMenu)
{
    CAbstract3DObject::BuildContextMenu(dwItem, pMenu);
    if (IEdaxEditor* pEditor = EdaxEditor::Get())
        pEditor->AppendMenuEntry(pMenu, "Reinitialize", kCommandReinitialize);
}

void CWaterObject::OnContextCommand(uint32_t dwItem, uint32_t nCommand, void* pTree)
{
    CAbstract3DObject::OnContextCommand(dwItem, nCommand, pTree);
    if (nCommand == kCommandReinitialize)
        Init();
}

StringA CWaterObject::GetEditorCaption() const
{
    StringA sCaption;
    // The address tells apart seas with equal or empty names. It is widened to unsigned long long
    // so that it matches %llx for 32-bit pointers as well.
    const auto address = static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(this));
    if (m_sName.IsEmpty())
        sCaption.Format("Environment [CWaterObject] (0x%llx)", address);
    else
        sCaption.Format("Environment %s [CWaterObject] (0x%llx)", m_sName.c_str(), address);
    return sCaption;
}

// Takes ownership and destroys the surface that held the slot. With a mode other than 1, 3 or 4
// the passed surface is destroyed on return. It does not call Init on the new surface.
void CWaterObject::SetSurface(uint32_t dwMode, std::unique_ptr<IWaterSurface> pSurface)
{
    if (dwMode == 1)
        m_pWater1 = std::move(pSurface);
    else if (dwMode == 3)
        m_pWater3 = std::move(pSurface);
    else if (dwMode == 4)
        m_pWater4 = std::move(pSurface);
}

IWaterSurface* CWaterObject::GetSurface(uint32_t dwMode) const noexcept
{
    if (dwMode == 1)
        return m_pWater1.get();
    if (dwMode == 3)
        return m_pWater3.get();
    return dwMode == 4 ? m_pWater4.get() : nullptr;
}

// Can be called again at any time, as the editor commands do: what a former success left is
// released first. If no surface starts it returns false with m_bInitialized still 0, so Update,
// drawing and the depth pass skip this sea.
bool CWaterObject::Init()
{
    // Drawn from a process-wide counter, not one per sea, so a new Init of this or another sea
    // gets a different number.
    m_dwInitGeneration = ++waterobject::g_dwInitCounter;
    if (CWaterTrackPresetManager::HasInstance())
        CWaterTrackPresetManager::Instance().Clear();
    CWaterTrackPresetManager::Instance();
    ScopedSearchPath searchPath("/ENVIRONMENTS/");
    ReleaseResources();
    // A pattern ending in .tga names the same frames as .dds.
    if (m_sHeightSequence.GetLength() >= 4)
        m_sHeightSequence = m_sHeightSequence.Left(m_sHeightSequence.GetLength() - 4) + ".dds";
    // The sequence has to be loaded before the phase is set, because SetHeightPhase reads it. A
    // period of 0 would divide by zero, so the blend is then left alone.
    m_pHeightSequence = LoadHeightSequence(m_sHeightSequence);
    if (m_fHeightPeriod != 0.0f)
        SetHeightPhase(m_view.blend, *m_pHeightSequence, double(waterobject::GameTime()) / m_fHeightPeriod,
                       m_fAmplitude);
    LoadEffectLibrary();
    // The Direct3D 10 sea's grid follows the launcher's water quality.
    if (m_dwWaterMode == 4)
        if (auto* pSea4 = dynamic_cast<CSea4Object*>(m_pWater4.get()))
            pSea4->SetQualityGridSize(WaterQuality::Get());
    // Schemes only hold effect names, which are looked up in the library when an effect is played,
    // so an entry may name an effect that failed to load.
    LoadEffectSchemes(m_sEffectScheme);
    m_pDepthPass.reset();
    if (!StartSurface())
        return false;
    // The surface settled the mode: its effects' materials are taken now, not
    // in the frame that first plays one.
    for (WATER_EFFECT& effect : m_lstEffectLibrary)
        for (uint32_t i = 0; i < effect.vecProjz.GetSize(); ++i)
            effect.vecProjz[i].LoadMaterials(m_dwWaterMode);
    m_bInitialized = 1;
    // Counted only on success, and ReleaseResources counts down only for an initialised sea, so
    // the two stay balanced over repeated or failed Init calls.
    ++waterobject::g_nLiveSeas;
    // FireEmitters covers the time since this value. Starting it at the present keeps the first
    // Update from reaching back before the sea existed.
    m_fLastUpdateTime = waterobject::GameTime();
    RefreshDrops();
    m_physicsView.CopyFrom(m_view);
    return true;
}

// Tries the chosen mode and falls to the next lower one on failure, lowering m_dwWaterMode on the
// way. That order matters: Publish, GetSurface and the material loading in Init all go by the mode
// left here.
bool CWaterObject::StartSurface()
{
    if (m_dwWaterMode == 3 || m_dwWaterMode == 4) {
        // Both projected-grid seas read the scene's depth from this pass.
        m_pDepthPass = std::make_unique<RenderToTexturePass>();
        // The target has half the back buffer's width and height, so 1920 x 1080 gives 960 x 540.
        // Negative sizes are clamped to 0 before the cast, which would otherwise turn them into
        // huge unsigned values.
        const uint32_t w = g_pAPI3D ? uint32_t(std::max(g_pAPI3D->m_nBackBufferWidth, 0)) : 0;
        const uint32_t h = g_pAPI3D ? uint32_t(std::max(g_pAPI3D->m_nBackBufferHeight, 0)) : 0;
        RenderToTexturePass::Create(*m_pDepthPass, w / 2, h / 2, waterobject::kDepthFormat,
                                    float4(1.0f, 0.0f, 0.0f, 1.0f), "DepthOut", "main");
    }
    if (m_dwWaterMode == 4) {
        if (m_pWater4 && m_pWater4->Init()) {
            Publish(m_pWater4.get());
            return true;
        }
        // Not a success without a surface: the Direct3D 9 sea's own failure
        // path follows.
        m_dwWaterMode = 3;
    }
    if (m_dwWaterMode == 3) {
        if (m_pWater3 && m_pWater3->Init()) {
            Publish(m_pWater3.get());
            return true;
        }
        Logger::Instance().Log(Logger::Warning, waterobject::kWaterObjectLogSource, __LINE__,
                               "Initialization of water3 failed, trying to load water1...");
        // At shader level 9 and above there is no fall to the first surface: Init fails and the
        // mode stays 3.
        if (waterobject::ShaderLevel() >= 9)
            return false;
        m_dwWaterMode = 1;
    }
    if (m_dwWaterMode == 1) {
        if (m_pWater1)
            m_pWater1->Init();
        Publish(m_pWater1.get());
    }
    return true;
}

// Mode 1 falls back to the device's default texture when its surface has none to offer. In the
// other modes the published texture may stay null.
void CWaterObject::Publish(IWaterSurface* pSurface)
{
    m_pPublishedTexture = pSurface ? pSurface->GetPublishedTexture() : RefPtr<API3DBaseTexture>();
    if (!m_pPublishedTexture && m_dwWaterMode == 1 && g_pAPI3D)
        m_pPublishedTexture = g_pAPI3D->GetDefaultTexture();
}

// Does nothing unless Init succeeded, so the destructor and a repeated Init may both call it.
// Surfaces go first, then effects and trails, then the views, and last the sequence and the shared
// caches that the earlier ones point into.
void CWaterObject::ReleaseResources()
{
    if (!m_bInitialized)
        return;
    for (IWaterSurface* pSurface : {m_pWater1.get(), m_pWater3.get(), m_pWater4.get()})
        if (pSurface)
            pSurface->ReleaseResources();
    m_pPublishedTexture.Reset();
    m_lstSchemes.Clear();
    m_lstEffectLibrary.Clear();
    m_lstRunningEffects.Clear();
    m_lstWaveTrails.Clear();
    m_lstFoamTrails.Clear();
    m_bInitialized = 0;
    // Nothing may point into the sequence or the drop maps once they go.
    m_view.aDrops.SetSize(0);
    m_view.bInitialized = false;
    m_view.pSequence = nullptr;
    // The physics view is emptied as well before the sequence is destroyed; it would otherwise
    // keep a dangling pSequence. With a null sequence GetFade gives 0, so height queries return 0.
    m_physicsView.CopyFrom(m_view);
    m_view.blend = HeightBlend();
    m_pHeightSequence.reset();
    if (waterobject::g_nLiveSeas > 0 && --waterobject::g_nLiveSeas == 0) {
        ClearWaveProfileMaps();
        ClearDropHeightMaps();
    }
}

// Call once a frame on the main thread while no physics step is reading m_physicsView, because the
// copy at the end is not locked.
void CWaterObject::Update()
{
    if (!m_bInitialized)
        return;
    // Items queued by the last camera pass are dropped here. UpdateEffects fills the list again
    // when the current camera is collected.
    m_aRenderItems.SetSize(0);
    const float fNow = waterobject::GameTime();
    if (m_pHeightSequence && m_fHeightPeriod != 0.0f)
        SetHeightPhase(m_view.blend, *m_pHeightSequence, double(fNow) / m_fHeightPeriod, m_fAmplitude);
    // Has to come before m_fLastUpdateTime moves on, or the interval it tests would be empty and
    // no emitter would start.
    FireEmitters(m_fLastUpdateTime, fNow);
    m_fLastUpdateTime = fNow;
    if (PhysicsAPI::HasInstance() && PhysicsAPI::Instance().IsDebugDraw())
        AddDebugGrid();
    if (IWaterSurface* pSurface = GetSurface(m_dwWaterMode))
        pSurface->UpdateSurface();
    // The physics step of the next frame runs beside the camera passes,
    // which move the square and end effects: it reads this copy instead.
    RefreshDrops();
    m_physicsView.CopyFrom(m_view);
}

// Shows the base height over a fixed patch of the world, one point every 0.25 units from x = -25,
// z = -825. Points beyond the fade square show height 0.
void CWaterObject::AddDebugGrid() const
{
    PhysicsAPI& physics = PhysicsAPI::Instance();
    constexpr float kStep = 0.25f, kStartX = -25.0f, kStartZ = -825.0f;
    for (uint32_t i = 0; i < kDebugGridSide; ++i)
        for (uint32_t j = 0; j < kDebugGridSide; ++j) {
            const float x = kStartX + float(i) * kStep, z = kStartZ + float(j) * kStep;
            // The physics world's z axis is mirrored.
            physics.AddDebugPoint(float3(x, GetWaterHeight(x, z), -z));
        }
}

bool CWaterObject::Update(const float4x3& mParentWorld)
{
    (void)mParentWorld;
    Update();
    return true;
}

// Effects and trails advance only for the current camera, so extra views such as reflections
// neither age them nor queue their projections twice.
int32_t CWaterObject::AddToRenderCycle(ICamera& camera, int32_t a, int32_t b)
{
    const bool bCurrent = &camera == CurrentFrame().pCamera;
    IWaterSurface* pSurface = m_bInitialized ? GetSurface(m_dwWaterMode) : nullptr;
    // The current camera's frame goes to the first surface's worker before
    // the pass is collected; it is waited for right before the camera draws.
    if (bCurrent && pSurface && m_dwWaterMode == 1) {
        // The effects must be queued before StartFrame hands the frame to the worker. The call
        // that follows passes false for this reason: true would update them a second time in the
        // same frame.
        UpdateEffects();
        UpdateTrails();
        pSurface->StartFrame(camera);
        AddToRenderCycle(camera.GetEyePosition(), camera.GetPassFlags(), false);
    } else {
        AddToRenderCycle(camera.GetEyePosition(), camera.GetPassFlags(), bCurrent);
    }
    if (pSurface && (camera.GetPassFlags() & 0xF) != 0)
        return pSurface->AddToRenderCycle(camera, a, b);
    return 0;
}

void CWaterObject::DrawQueuedItem(ICamera& camera, API3DEffect* pEffect, uint32_t dwKind, uint32_t dwIndex)
{
    if (!m_bInitialized)
        return;
    if (IWaterSurface* pSurface = GetSurface(m_dwWaterMode))
        pSurface->DrawQueuedItem(camera, pEffect, dwKind, dwIndex);
}

// Estimates how near the water comes to the eye, taking it as a plane at y = m_fAmplitude. It
// starts from the height above that plane and lowers it by the two bottom corner rays of the view.
// An eye at or below the plane gives 0.
float CWaterObject::GetDistanceToCamera(ICamera& camera)
{
    const float3 eye = camera.GetEyePosition();
    const float h = eye.y - m_fAmplitude;
    float best = h >= 0.0f ? h : 0.0f;
    // The view's lower corners on the far plane, as directions from the eye.
    const float fFov = camera.GetFieldOfView(), fAspect = camera.GetAspect();
    const float ty = std::tan(fFov * 0.5f), tx = ty * fAspect;
    const float4x3 toWorld = InverseAdjugate(BuildLookAtMatrix(camera.GetTargetPosition(), eye, camera.GetUpVector()));
    // Shortens the slanted corner distances below by the cosines of the half angles. With
    // amplitude 1, eye height 11 and a ray with y = -0.5, the plane is 20 units away; a shrink of
    // 0.4 makes that 8, which beats the plain height of 10.
    const float shrink = std::cos(fFov * fAspect * 0.5f) * std::cos(fFov * 0.5f);
    for (float sx : {-1.0f, 1.0f}) {
        const float3 ray = Normalize(TransformDirection(float3(sx * tx, -ty, -1.0f), toWorld));
        // A ray that is level or points upward never meets the plane ahead of the eye. Skipping it
        // also keeps the division below away from zero.
        if (!(ray.y < -1e-6f))
            continue;
        const float t = std::max((m_fAmplitude - eye.y) / ray.y, 0.0f) * shrink;
        best = std::min(best, t);
    }
    return best;
}

void CWaterObject::WaitForSurface(ICamera& camera)
{
    if (!m_bInitialized)
        return;
    if (IWaterSurface* pSurface = GetSurface(m_dwWaterMode))
        pSurface->WaitForWorker(camera);
}

// Only accepted while a depth pass exists, which StartSurface creates for modes 3 and 4. The mesh
// has to be offered before RenderLandDepth in the same frame, as that call empties the list.
void CWaterObject::AddLandDepthMesh(CGameObject* pMesh)
{
    if (m_bInitialized && m_pDepthPass)
        RenderToTexturePass::AddObject(*m_pDepthPass, pMesh);
}

void CWaterObject::RenderLandDepth(ICamera& camera)
{
    if (!m_pDepthPass)
        return;
    if (m_bInitialized)
        RenderToTexturePass::Render(*m_pDepthPass, camera);
    // A pass that did not draw (a mission loading) forgets its list all the
    // same: the meshes are offered anew every frame.
    m_pDepthPass->objects.SetSize(0);
}

// Moves the square in which m_view has waves. The physics view is not touched here and takes the
// new square with the next Update.
void CWaterObject::AddToRenderCycle(const float3& vcEye, uint32_t dwRenderFlags, bool bCurrentCamera)
{
    if (bCurrentCamera) {
        UpdateEffects();
        UpdateTrails();
    }
    if (!m_bInitialized || (dwRenderFlags & 0xF) == 0)
        return;
    m_vcCameraPos = vcEye;
    IWaterSurface* pSurface = GetSurface(m_dwWaterMode);
    float2 detail(600.0f, 1000.0f);
    if (m_dwWaterMode == 1)
        detail = pSurface ? pSurface->GetDetailDistances() * 1.5f : float2();
    // The y of this float2 holds world z, as GetFade expects.
    m_view.vcCentre = float2(vcEye.x, vcEye.z);
    // With the distances 600 and 1000 the factor is 1/400: a point 800 units away along x or z
    // fades to (1000 - 800) / 400 = 0.5, and at 600 or nearer the fade is 1. Equal distances would
    // divide by zero, hence SafeReciprocal.
    m_view.fFadeFactor = SafeReciprocal(detail.y - detail.x);
    m_view.fOuterHalfSize = detail.y;
}

// Rebuilds the main view from the members and flattens the drops of all running effects into one
// array, repeating the effect's position, scale and times in each drop. It leaves the blend and
// the fade square as they are, since Update and the camera pass own those.
void CWaterObject::RefreshDrops()
{
    m_view.pSequence = m_pHeightSequence.get();
    m_view.bInitialized = m_bInitialized != 0;
    m_view.fQuadScale = m_fHeightQuadScale;
    m_view.fAmplitude = m_fAmplitude;
    m_view.fHeightPeriod = m_fHeightPeriod;
    uint32_t n = 0;
    for (WATER_EFFECT& effect : m_lstRunningEffects)
        n += effect.vecDrops.GetSize();
    // The drops are counted beforehand so that the array grows at most once and every slot is
    // written by the loop below.
    m_view.aDrops.Reserve(n);
    m_view.aDrops.SetSize(n);
    uint32_t i = 0;
    for (WATER_EFFECT& effect : m_lstRunningEffects) {
        // Last to first, as the collectors walk them.
        for (uint32_t k = effect.vecDrops.GetSize(); k-- > 0;) {
            const WATER_EFFECT::DROP& drop = effect.vecDrops[k];
            WaterDrop& d = m_view.aDrops[i++];
            d.vcPos = effect.vcPos;
            d.fScaleX = effect.vcScale.x;
            d.fScaleY = effect.vcScale.y;
            d.fCreationTime = effect.fCreationTime;
            d.fDuration = effect.duration;
            d.fIntStartTime = drop.fIntStartTime;
            d.fIntDuration = drop.fIntDuration;
            d.fAmplitude = drop.fAmplitude;
            d.fNormalPower = drop.fNormalPower;
            d.fmSize = drop.fmSize;
            d.pMap = drop.m_pHeightMap;
            d.pTexture = drop.m_pTexture.Get();
        }
    }
}

// Any thread other than the constructing one gets the copy. A query must read everything from the
// one view returned, since sequence, blend and square belong together.
const WaterHeightView& CWaterObject::ViewForCaller() const noexcept
{
    return std::this_thread::get_id() == m_mainThread ? m_view : m_physicsView;
}

// Base waves only; the waves of drops need a snapshot and GetWaterHeightWithWaves.
float CWaterObject::GetWaterHeight(float x, float z) const
{
    const WaterHeightView& view = ViewForCaller();
    return view.GetWaterHeight(view.blend, x, z);
}

float CWaterObject::GetWaterHeightWithWaves(const WaveSnapshot& snapshot, float x, float z) const
{
    return ViewForCaller().GetWaterHeightWithWaves(static_cast<const HeightSnapshot&>(snapshot), x, z);
}

void CWaterObject::MakeHeightSnapshot(WaveSnapshot& out, float fTime) const
{
    ViewForCaller().MakeHeightSnapshot(static_cast<HeightSnapshot&>(out), fTime);
}

void CWaterObject::CollectWaveSources(HeightSnapshot& snapshot) const
{
    // Effects may have started or ended since the last Update, so the main thread rebuilds its
    // drops first. Other threads must not, because that would write m_view; they use the physics
    // copy as it stands. The const_cast is needed as the query is const while the view it
    // refreshes is not.
    if (std::this_thread::get_id() == m_mainThread)
        const_cast<CWaterObject*>(this)->RefreshDrops();
    ViewForCaller().CollectWaveSources(snapshot, 0.01f, 0.9f);
}

// Uses a wider span of each drop's own time than CollectWaveSources, 0.001 to 0.99 against 0.01 to
// 0.9, so a drop at 0.95 counts here but not there.
void CWaterObject::CollectWaveSourcesNear(WaveSnapshot& snapshot, const ARRAY<float4>& circles) const
{
    if (std::this_thread::get_id() == m_mainThread)
        const_cast<CWaterObject*>(this)->RefreshDrops();
    ViewForCaller().CollectWaveSourcesNear(static_cast<HeightSnapshot&>(snapshot), 0.001f, 0.99f, circles.GetData(),
                                           circles.GetSize());
}

// Copies element by element into the target's own array, so a snapshot reused each frame keeps its
// room.
void CWaterObject::CopySnapshot(WaveSnapshot& to, const WaveSnapshot& from) const
{
    HeightSnapshot& target = static_cast<HeightSnapshot&>(to);
    const HeightSnapshot& source = static_cast<const HeightSnapshot&>(from);
    target.fTime = source.fTime;
    target.blend = source.blend;
    const uint32_t n = source.aWaveSources.GetSize();
    target.aWaveSources.Reserve(n);
    target.aWaveSources.SetSize(n);
    for (uint32_t i = 0; i < n; ++i)
        target.aWaveSources[i] = source.aWaveSources[i];
}

float CWaterObject::GetHeightBound() const
{
    return ViewForCaller().fAmplitude;
}

// True only if all eight corners lie at or below y = -m_fAmplitude, so a box between the two
// height bounds counts as not under water. With amplitude 1.5 a corner at -1.5 passes and one at
// -1.4 fails. It asks for no actual height.
bool CWaterObject::IsBoxUnderWater(const float4x3& mWorld, const AABB& box) const noexcept
{
    for (int i = 0; i < 8; ++i) {
        // The three bits of i choose max or min for x, y and z: i = 5 is max x, min y, max z.
        const float3 corner((i & 1) ? box.m_vcMax.x : box.m_vcMin.x, (i & 2) ? box.m_vcMax.y : box.m_vcMin.y,
                            (i & 4) ? box.m_vcMax.z : box.m_vcMin.z);
        if (TransformPoint(corner, mWorld).y > -m_fAmplitude)
            return false;
    }
    return true;
}

bool CWaterObject::IsInitialized() const
{
    return ViewForCaller().bInitialized;
}

// The snapshot methods cast WaveSnapshot down to HeightSnapshot without a check, so callers have
// to pass objects made here or of that type.
std::unique_ptr<WaveSnapshot> CWaterObject::CreateSnapshot() const
{
    return std::make_unique<HeightSnapshot>();
}

// Reloads an effect of the same name, ignoring case, in its existing library entry, so pointers to
// it hold and names stay unique. If the file cannot be read the old entry is returned unchanged,
// or null if there was none. Playing effects are copies and keep their former data.
WATER_EFFECT* CWaterObject::LoadEffect(const StringA& sName)
{
    WATER_EFFECT* pEffect = nullptr;
    for (WATER_EFFECT& effect : m_lstEffectLibrary)
        if (waterobject::EqualNoCase(effect.sName, sName)) {
            pEffect = &effect;
            break;
        }
    XmlDocument doc(StringA(waterobject::kEffectsFolder) + sName + ".xml", false);
    if (!doc.IsOpen()) {
        Logger::Instance().Log(Logger::Error, waterobject::kWaterObjectLogSource, __LINE__,
                               "Water effect '%s' not loaded: its file cannot be read", sName.c_str());
        return pEffect;
    }
    if (!pEffect)
        pEffect = &m_lstEffectLibrary.AddTail(WATER_EFFECT())->value;
    pEffect->LoadXml(doc);
    pEffect->sName = sName;
    return pEffect;
}

void CWaterObject::LoadEffectLibrary()
{
    CFileSystem& fileSystem = CFileSystem::Instance();
    const std::vector<std::string> files =
        fileSystem.GetSubDirs(fileSystem.FindFile(waterobject::kEffectsFolder, false), CFileSystem::File, "");
    for (const std::string& sFile : files) {
        // The lower-case copy serves only to find the extension. It has the same length, so the
        // position fits the original name, whose case is kept: "Splash.XML" loads as "Splash".
        std::string lower = sFile;
        std::transform(lower.begin(), lower.end(), lower.begin(),
                       [](unsigned char c) { return char(std::tolower(c)); });
        const size_t pos = lower.rfind(".xml");
        if (pos != std::string::npos)
            LoadEffect(StringA(sFile.substr(0, pos).c_str()));
    }
}

void CWaterObject::LoadEffectSchemes(const StringA& sSchemeFile)
{
    m_lstSchemes.Clear();
    if (sSchemeFile.IsEmpty())
        return;
    XmlDocument doc(StringA(waterobject::kSchemesFolder) + sSchemeFile + ".xml", false);
    ReadEffectSchemes(doc);
}

// Each redirect element gives a scheme name and its weighted effects. A document that is not open,
// or has no redirect, leaves the list empty and effects then play under their own names.
void CWaterObject::ReadEffectSchemes(XmlDocument& doc)
{
    m_lstSchemes.Clear();
    if (!doc.IsOpen() || !doc.EnterChild("redirect"))
        return;
    do {
        EffectScheme& scheme = m_lstSchemes.AddTail(EffectScheme())->value;
        scheme.sName = doc.ReadText("name");
        if (doc.EnterChild("effect")) {
            do {
                EffectScheme::Entry entry;
                entry.sEffectName = doc.ReadText("name");
                entry.fWeight = doc.ReadFloat("probability");
                scheme.lstEntries.AddTail(entry);
            } while (doc.NextSibling("effect"));
        }
    } while (doc.NextSibling("redirect"));
}

// Draws an effect name from the first scheme that matches, ignoring case. Null means no scheme or
// one without entries, and the caller then uses the name itself. The result points into
// m_lstSchemes and is valid until the schemes are loaded again.
const StringA* CWaterObject::PickFromScheme(const StringA& sName) const
{
    for (const EffectScheme& scheme : m_lstSchemes) {
        if (!waterobject::EqualNoCase(scheme.sName, sName))
            continue;
        if (scheme.lstEntries.GetSize() == 0)
            return nullptr;
        float total = 0.0f;
        for (const EffectScheme::Entry& entry : scheme.lstEntries)
            total += entry.fWeight;
        // The draw is scaled by the sum, so the weights need not add up to 1. With weights 1 and 3
        // a random half gives r = 2: the first entry leaves 1, the second brings it to -2 and is
        // taken.
        float r = float(os::Random::Next()) / float(os::Random::kMax) * total;
        for (const EffectScheme::Entry& entry : scheme.lstEntries) {
            r -= entry.fWeight;
            if (r <= 0.0f)
                return &entry.sEffectName;
        }
        // Rounding can leave the walk just above 0: the draw was the top.
        return &scheme.lstEntries.GetTail()->value.sEffectName;
    }
    return nullptr;
}

// Starts a private copy of the library effect, so changes to it leave the library alone. Null is
// returned for an unknown effect and also when no notify was asked for, so it does not by itself
// mean failure.
WATER_EFFECT::Notify* CWaterObject::PlayWaterEffect(const StringA& sName, const float2& vcPos, const float3* pScale,
                                                    float fStartTime, float fDuration, bool bWantNotify,
                                                    const float3x3& mRotation)
{
    const StringA* pPicked = PickFromScheme(sName);
    const StringA& sEffect = pPicked ? *pPicked : sName;
    const WATER_EFFECT* pLibrary = nullptr;
    for (const WATER_EFFECT& effect : m_lstEffectLibrary)
        if (waterobject::EqualNoCase(effect.sName, sEffect)) {
            pLibrary = &effect;
            break;
        }
    if (!pLibrary)
        return nullptr;
    WATER_EFFECT& play = m_lstRunningEffects.AddTail(*pLibrary)->value;
    play.vcPos = vcPos;
    play.m_fProgress = 0.0f;
    // Without a given scale the library's x serves for z too, keeping the effect's projections in
    // proportion on the water plane.
    play.vcScale = pScale ? *pScale : float3(pLibrary->vcScale.x, pLibrary->vcScale.y, pLibrary->vcScale.x);
    // A negative start time means now. A start in the past makes the effect begin part of the way
    // through.
    play.fCreationTime = fStartTime < 0.0f ? waterobject::GameTime() : fStartTime;
    const float3x3 identity = float3x3::Identity();
    play.m_bRotate = false;
    // Marks the effect as rotated on any difference from the identity. The negated comparison
    // counts a NaN element as a difference too.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            if (!(std::fabs(mRotation.m[r][c] - identity.m[r][c]) < 1e-20f))
                play.m_bRotate = true;
    play.m_mRotation = play.m_bRotate ? mRotation : float3x3();
    if (fDuration > 0.0f)
        play.duration = fDuration;
    return bWantNotify ? &play.GetNotify() : nullptr;
}

void CWaterObject::FireEmitters(float fPrevTime, float fNow)
{
    for (WATER_EFFECT& effect : m_lstRunningEffects) {
        const float n = effect.ProgressAt(fNow);
        const float p = effect.ProgressAt(fPrevTime);
        for (uint32_t i = effect.vecEmitters.GetSize(); i-- > 0;) {
            const WATER_EFFECT::EMIT& emit = effect.vecEmitters[i];
            // The interval includes its start and excludes its end, so adjoining updates start an
            // emitter once. One set at 0.3 is passed over while progress goes from 0.2 to 0.3 and
            // starts in the next update, from 0.3 to 0.4.
            if (p <= emit.fIntStartTime && emit.fIntStartTime < n)
                StartEmitter(emit.sEmitterName, float3(effect.vcPos.x, 0.0f, effect.vcPos.y));
        }
    }
}

// Places the emitter under the scene root and not under the sea, so it does not depend on the
// effect that started it. Without a usable root or a known particle effect nothing happens.
void CWaterObject::StartEmitter(const StringA& sEmitterName, const float3& vcPosition)
{
    WorldParticles& particles = WorldParticles::Get();
    auto* pRoot = dynamic_cast<CAbstract3DObject*>(CurrentFrame().pRoot);
    const ParticleEffectDesc* pEffect = particles.FindEffect(sEmitterName);
    if (!pRoot || !pEffect)
        return;
    CAbstract3DObject* pEmitter = particles.CreateEmitter(pRoot, pEffect, 0);
    if (!pEmitter)
        return;
    pEmitter->GetLocalPosition() = vcPosition;
    particles.StartEmitter(pEmitter, -1.0f);
    pRoot->AttachChild(pEmitter);
}

void CWaterObject::QueueProjections(WATER_EFFECT& effect, float fElapsed)
{
    for (uint32_t i = effect.vecProjz.GetSize(); i-- > 0;) {
        WATER_EFFECT::PROJ& proj = effect.vecProjz[i];
        // The projection's own time runs from 0 to 1 over its part of the effect: a start of 2 and
        // a duration of 4 give 0.25 at 3 seconds. A duration of 0 yields infinity or NaN, and the
        // negated test below skips both.
        const float local = (fElapsed - proj.fIntStartTime) / proj.fIntDuration;
        if (!(local >= 0.0f && local < 1.0f))
            continue;
        WaterRenderItem item;
        proj.LoadMaterials(m_dwWaterMode);
        if (m_dwWaterMode == 1) {
            item.pDynamicMaterial = proj.m_pDynamicMaterial;
            item.pFlatMaterial = proj.m_pFlatMaterial;
        } else {
            item.pSeaMaterial = proj.m_pSeaMaterial;
        }
        // A count that differs from the names means the textures are not loaded yet or the names
        // changed.
        if (proj.m_aTextures.GetSize() != proj.vecTextureNames.GetSize())
            proj.ReloadTextures();
        item.aTextures = proj.m_aTextures;
        const float sx = proj.vcmSize.x.Evaluate(local) * effect.vcScale.x;
        const float sy = proj.vcmSize.y.Evaluate(local) * effect.vcScale.z;
        float3 r0(1, 0, 0), r1(0, 1, 0), r2(0, 0, 1);
        if (effect.m_bRotate) {
            r0 = effect.m_mRotation.Row(0);
            r1 = effect.m_mRotation.Row(1);
            r2 = effect.m_mRotation.Row(2);
        }
        // The second and third axes are swapped, so the projection's y extent lies along world z
        // and its depth along world y. Unrotated, the rows are (sx, 0, 0), (0, 0, sy) and (0, sy,
        // 0), with the position in the fourth row.
        const float3 rows[3] = {r0 * sx, r2 * sy, r1 * sy};
        for (int r = 0; r < 3; ++r) {
            item.mWorld.m[r][0] = rows[r].x;
            item.mWorld.m[r][1] = rows[r].y;
            item.mWorld.m[r][2] = rows[r].z;
            item.mWorld.m[r][3] = 0.0f;
        }
        item.mWorld.m[3][0] = effect.vcPos.x;
        item.mWorld.m[3][1] = 0.0f;
        item.mWorld.m[3][2] = effect.vcPos.y;
        item.mWorld.m[3][3] = 1.0f;
        item.vcColor = float4(proj.vcmColor.x.Evaluate(local), proj.vcmColor.y.Evaluate(local),
                              proj.vcmColor.z.Evaluate(local), proj.vcmColor.w.Evaluate(local));
        AddRenderItem(item);
    }
}

// Ages every running effect, tells its listeners, queues what is visible and removes it once its
// progress reaches 1.
void CWaterObject::UpdateEffects()
{
    const float fNow = waterobject::GameTime();
    auto* pNode = m_lstRunningEffects.GetHead();
    while (pNode) {
        WATER_EFFECT& effect = pNode->value;
        const float fElapsed = fNow - effect.fCreationTime;
        // An effect without length ends at its first update, however little
        // time has passed.
        effect.m_fProgress = effect.duration > WATER_EFFECT::kShortestEffect ? fElapsed / effect.duration : 1.0f;
        // Listeners are told after the progress is set and before the projections are queued, so
        // they see this frame's value.
        if (effect.m_notify.p)
            effect.m_notify.p->signalFrame.Emit(&effect);
        QueueProjections(effect, fElapsed);
        if (effect.m_fProgress >= 1.0f) {
            // Sent before the erase, while the pointer passed to the listeners is still valid.
            if (effect.m_notify.p)
                effect.m_notify.p->signalEnd.emit(&effect);
            pNode = m_lstRunningEffects.Erase(pNode);
        } else {
            pNode = pNode->pNext;
        }
    }
}

// Finds the effect by address alone, so a pointer to one that has already ended is compared but
// not read. Unlike a natural end, this sends no signalEnd.
bool CWaterObject::StopWaterEffect(const WATER_EFFECT* pEffect)
{
    for (auto* pNode = m_lstRunningEffects.GetHead(); pNode; pNode = pNode->pNext)
        if (&pNode->value == pEffect) {
            m_lstRunningEffects.Erase(pNode);
            return true;
        }
    return false;
}

// The item is copied into the list, so the caller's may be a temporary. Without an initialised sea
// no surface would draw it and it is dropped.
void CWaterObject::AddRenderItem(const WaterRenderItem& item)
{
    if (m_bInitialized)
        m_aRenderItems.Add(item);
}
