/*
 * Builds, updates, queues, loads and saves the surroundings of one scene root by driving the parts
 * it owns, such as sea, sky, land, clouds and sound. Loading fills the public fields from a
 * description, and Initialize then releases what was built and builds the parts whose behaviour
 * bits are set. In the frame, Update, ApplyLights, AddToRenderCycle and RunPrePasses mostly pass
 * the call on to those parts. Helpers that take no environment argument find theirs through
 * GetCurrent, where the environment being built or edited goes before the bound one. The reverb
 * ids are shared by all environments and registered once.
 */
#include "environment/EnvironmentObject.h"

#include "config/Dictionary.h"
#include "config/FrameValues.h"
#include "config/ICamera.h"
#include "config/ISceneRoot.h"
#include "config/StartupSettings.h"
#include "core/FileSystem.h"
#include "core/Logger.h"
#include "core/SystemUtils.h"
#include "core/XmlDocument.h"
#include "edax/EdaxEditor.h"
#include "edax/EdaxTransport.h"
#include "edax/FieldName.h"
#include "edax/MemberKey.h"
#include "edax/RecordRoot.h"
#include "environment/CloudObject.h"
#include "environment/CloudShadow.h"
#include "environment/CEnvironmentSound.h"
#include "environment/CLensFlare.h"
#include "environment/EnvironmentServices.h"
#include "environment/LandGadgets.h"
#include "environment/LandObject.h"
#include "environment/LandTrees.h"
#include "environment/TreeImpostor.h"
#include "environment/UnderWater.h"
#include "environment/WeatherObject.h"
#include "physics/PhysicsAPI.h"
#include "render/CAPID3D.h"
#include "render/ShaderConstantProviders.h"
#include "sound/SoundEngine.h"
#include "sound/SoundPlayParams.h"
#include "soundscene/CNavalSoundsPresetManager.h"
#include "view/CCamera.h"
#include "view/ParticleServices.h"
#include "view/ParticleSystem.h"
#include "water/WaterObject.h"
#include "world/CGameObject.h"
#include "world/CRootObject.h"
#include "world/WorldServices.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cmath>
#include <memory>

namespace environmentdetail {

// Overrides the frame's environment in GetCurrent while it is set. ScopedWorkingEnvironment sets
// and restores it, and the destructor clears it if it still points at the dying object.
CEnvironmentObject* g_pInitialising = nullptr;
bool g_bReverbRegistered = false;
// -1 means that no preset is registered for the medium; SelectReverbPreset then leaves the
// listener alone.
int32_t g_nAirReverb = -1;
int32_t g_nWaterReverb = -1;
int32_t g_lAirRoom = 0;
int32_t g_lWaterRoom = 0;

// The environment being worked on is the current one for what it runs.
class ScopedWorkingEnvironment {
public:
    explicit ScopedWorkingEnvironment(CEnvironmentObject* pEnvironment) : m_pPrevious(g_pInitialising)
    {
        g_pInitialising = pEnvironment;
    }
    // Puts back the earlier value rather than null, so scopes can nest: when an inner one ends,
    // the outer environment is current again.
    ~ScopedWorkingEnvironment() { g_pInitialising = m_pPrevious; }
    ScopedWorkingEnvironment(const ScopedWorkingEnvironment&) = delete;
    ScopedWorkingEnvironment& operator=(const ScopedWorkingEnvironment&) = delete;

private:
    CEnvironmentObject* m_pPrevious;
};


// Every member the description writes, in its order.
constexpr const char* kWrittenMembers[] = {
    "m_eBehaviour",        "m_dwPhysTimeStep",     "m_fGravity",        "m_fTemperature",
    "m_DirLight.Direction", "m_DirLight.Diffuse",  "m_DirLight.Specular", "m_vcAmbient",
    "m_vcPointLightsAmbient", "m_scatteringColor", "m_scatteringPower", "m_vcFogSize",
    "m_vcFogColor",        "m_vcWind",             "m_vcParticleAmbient", "m_sParticleScheme",
    "Lens",                "Sea",                 "UnderWater",           "Weather",           "Sky",               "Fog",
    "GlobIllum",
    "PostProcessing",      "Land",              "Clouds",            "CloudShadows",
    "LandGadgets",         "Sound",
};

// The freshly written fields take the places of their elements in the
// file's child; a field not written (a zero value) drops its old element;
// every other element stays as it was.
void MergeWrittenFields(pugi::xml_node target, const pugi::xml_node written)
{
    // Only names in this list are carried over to the file. A field added to Transfer but not to
    // kWrittenMembers would load, yet its edits would never be saved.
    for (const char* pszMember : kWrittenMembers) {
        const StringA sName = FieldNameToCaption(pszMember);
        pugi::xml_node fresh = written.child(sName.c_str());
        pugi::xml_node old = target.child(sName.c_str());
        // The copy goes in front of the first old element, which keeps the field's position in the
        // file. The loop below starts at that old element and moves forward, so it cannot reach
        // the copy.
        if (fresh && old)
            target.insert_copy_before(fresh, old);
        else if (fresh)
            target.append_copy(fresh);
        // Removes duplicates as well: with two old elements of one name and one fresh one, both
        // old ones go and the copy remains. The next sibling is fetched first because a removed
        // node can no longer be followed.
        while (old) {
            pugi::xml_node next = old.next_sibling(sName.c_str());
            target.remove_child(old);
            old = next;
        }
    }
}

// Runs in each constructor but registers once. Without a sound engine it returns before the flag
// is set, so a later construction tries again. A preset that is not audible keeps its id at -1.
void RegisterReverbPresets()
{
    SoundEngine* pEngine = environmentdetail::g_bReverbRegistered ? nullptr : SoundEngine::Instance();
    if (!pEngine)
        return;
    g_bReverbRegistered = true;
    const CNavalSoundsPresetManager& presets = CNavalSoundsPresetManager::Load();
    if (presets.EAX_Air.IsAudible()) {
        g_nAirReverb = pEngine->AddEnvironmentPreset(presets.EAX_Air.block);
        g_lAirRoom = presets.EAX_Air.lRoom;
    }
    if (presets.EAX_Water.IsAudible()) {
        g_nWaterReverb = pEngine->AddEnvironmentPreset(presets.EAX_Water.block);
        g_lWaterRoom = presets.EAX_Water.lRoom;
    }
}

// The spot lights' scattering colour: the current environment's.
float4 CurrentScatteringColor()
{
    // Asks for the current environment at each call, so the spot lights follow a change of
    // environment without being told. Without one the colour is a default float4.
    const CEnvironmentObject* pEnvironment = CEnvironmentObject::GetCurrent();
    return pEnvironment ? pEnvironment->m_scatteringColor : float4();
}

// A camera that is not a CCamera gives 0, which makes IsCameraUnderWater test the eye position
// itself.
float NearDistance(const ICamera& camera)
{
    const auto* pCamera = dynamic_cast<const CCamera*>(&camera);
    return pCamera ? pCamera->m_fNear : 0.0f;
}

// A direction whose components are all below 1e-5 counts as zero.
float3 NormalizeDirection(const float3& v)
{
    // Keeps a vanishing vector from being divided by its tiny length. (0, -2, 0) becomes (0, -1,
    // 0), while (0.000001, 0, 0) becomes the zero vector, so callers get either unit length or
    // exactly zero.
    if (std::fabs(v.x) < 1e-5f && std::fabs(v.y) < 1e-5f && std::fabs(v.z) < 1e-5f)
        return float3();
    return Normalize(v);
}

} // namespace environmentdetail

const char CEnvironmentObject::TYPEID[] = "CEnvironmentObject::TYPEID";

// All part objects are created here, whatever the behaviour bits say, so the other methods can
// call them without a null test; the bits decide only what Initialize builds inside them. Several
// parts receive this pointer before the constructor's body has run, so their constructors must not
// count on the values set below.
CEnvironmentObject::CEnvironmentObject()
    : m_pLens(std::make_unique<CLensFlare>(this)), m_pSea(std::make_unique<CWaterObject>()), m_pWeather(std::make_unique<CWeatherObject>(this)),
      m_pSound(std::make_unique<CEnvironmentSound>(this)),
      m_pLand(std::make_unique<CLandObject>(this)), m_pClouds(std::make_unique<CCloudObject>(this)),
      m_pCloudShadows(std::make_unique<CCloudShadow>(this)), m_pUnderWater(std::make_unique<UNDERWATER>()),
      m_pLandGadgets(std::make_unique<LandGadgetsObject>())
{
    m_DirLight.Direction = Normalize(float3(1.0f, -1.0f, 0.0f));
    m_DirLight.Diffuse = float4(0.8f, 0.8f, 0.8f, 0.0f);
    m_DirLight.Specular = float4(0.8f, 0.8f, 0.8f, 20.0f);
    m_sName = kUnloadedName;
    m_pTypeId = TYPEID;
    environmentdetail::RegisterReverbPresets();
    // Hands over a plain function and not this object, so each further environment sets the same
    // source and nothing has to be withdrawn in the destructor.
    API3DSemanticSpotLights::SetScatteringSource(&environmentdetail::CurrentScatteringColor);
    RefreshFog();
    m_pFlagManager = new CFlagVQManager();
    CFlagVQManager::Register(this, m_pFlagManager.Get());
}

// The order matters. The render signal is cut first so no callback reaches a half-destroyed
// object, resources are released while all parts still exist, then outside pointers to this
// environment are cleared, and only then do the parts go.
CEnvironmentObject::~CEnvironmentObject()
{
    CFlagVQManager::Unregister(this);
    m_rootRender.disconnect();
    ReleaseResources();
    m_islands.clear();
    m_islandMeshes.clear();
    if (environmentdetail::g_pInitialising == this)
        environmentdetail::g_pInitialising = nullptr;
    // The root and the frame may already point at another environment, so each pointer is cleared
    // only if it is still this one.
    if (m_pRootObject && m_pRootObject->GetEnvironment() == this)
        m_pRootObject->SetEnvironment(nullptr);
    FrameValues& frame = CurrentFrame();
    if (frame.pEnvironment == this)
        frame.pEnvironment = nullptr;
    m_pCloudShadows.reset();
    m_pClouds.reset();
    m_pLandGadgets.reset();
    m_pLand.reset();
    m_pSound.reset();
    m_pWeather.reset();
    // The sea unpublishes itself as it goes.
    m_pSea.reset();
    m_pUnderWater.reset();
    m_pLens.reset();
}

// The cast gives null when the frame's environment is of another class, so callers must expect
// null even while some environment is bound.
CEnvironmentObject* CEnvironmentObject::GetCurrent() noexcept
{
    if (environmentdetail::g_pInitialising)
        return environmentdetail::g_pInitialising;
    return dynamic_cast<CEnvironmentObject*>(CurrentFrame().pEnvironment);
}

// Sets the current water in every case. A null root, a foreign environment or one without the Sea
// bit publishes null, which withdraws the sea of the environment before it.
void CEnvironmentObject::PublishFor(ISceneRoot* pRoot) noexcept
{
    auto* pEnvironment = pRoot ? dynamic_cast<CEnvironmentObject*>(pRoot->GetEnvironment()) : nullptr;
    const bool bSea = pEnvironment && (pEnvironment->m_eBehaviour & Sea) != 0;
    CWaterObject::SetCurrent(bSea ? pEnvironment->GetSea() : nullptr);
}

// The old connection is cut before the new one is made; otherwise a change of root would leave
// OnRootRender called by the former root too. A null root leaves the environment unconnected.
void CEnvironmentObject::SetRootObject(CRootObject* pRoot)
{
    m_rootRender.disconnect();
    m_pRootObject = pRoot;
    if (pRoot)
        m_rootRender = pRoot->signalRender.connect(sigc::mem_fun(*this, &CEnvironmentObject::OnRootRender));
}

void CEnvironmentObject::OnRootRender(CRootObject* pRoot, ICamera* pCamera, const API3DDIRECTIONLIGHT& light)
{
    (void)pRoot;
    (void)light;
    // The sea started its frame when it was collected for the current camera.
    if (pCamera && pCamera == CurrentFrame().pCamera && m_pSea)
        m_pSea->WaitForSurface(*pCamera);
}

// Building an environment whose root is not the frame's, or whose root has another environment by
// now, must not replace the water in use. Hence all three tests.
void CEnvironmentObject::PublishIfBound()
{
    ISceneRoot* pBound = CurrentFrame().pRoot;
    if (m_pRootObject && pBound == static_cast<ISceneRoot*>(m_pRootObject) && m_pRootObject->GetEnvironment() == this)
        PublishFor(pBound);
}

// ---- the description --------------------------------------------------------

void CEnvironmentObject::Transfer(EdaxArchive& ar)
{
    // The base object's own fields are not part of the description. A word
    // with bits no part stands for (a negative number sets them all) is
    // refused rather than building parts by accident.
    constexpr uint32_t kAllBehaviours = 0x3FFF;
    // The limit 0x3FFF covers the fourteen bits from LandObjects (0x1) to PostProcessing (0x2000).
    // A new bit, 0x4000, would fall outside the range until the limit is widened, and it needs an
    // entry in kBehaviourFlags as well.
    MemberField(ar, m_eBehaviour, "m_eBehaviour", NumberRange{0, kAllBehaviours}, EDAX_F_FLAGS | EDAX_F_KEEP,
                StringA(kBehaviourFlags));
    MemberField(ar, m_dwPhysTimeStep, "m_dwPhysTimeStep", EDAX_F_KEEP);
    MemberField(ar, m_fGravity, "m_fGravity", EDAX_F_KEEP);
    MemberField(ar, m_fTemperature, "m_fTemperature", EDAX_F_KEEP);
    MemberField(ar, m_DirLight.Direction, "m_DirLight.Direction", EDAX_F_KEEP);
    MemberField(ar, m_DirLight.Diffuse, "m_DirLight.Diffuse", EDAX_F_KEEP | EDAX_F_COLOR);
    MemberField(ar, m_DirLight.Specular, "m_DirLight.Specular", EDAX_F_KEEP | EDAX_F_COLOR);
    MemberField(ar, m_vcAmbient, "m_vcAmbient", EDAX_F_KEEP | EDAX_F_COLOR);
    MemberField(ar, m_vcPointLightsAmbient, "m_vcPointLightsAmbient", EDAX_F_KEEP | EDAX_F_COLOR);
    MemberField(ar, m_scatteringColor, "m_scatteringColor", EDAX_F_KEEP | EDAX_F_COLOR);
    MemberField(ar, m_scatteringPower, "m_scatteringPower", EDAX_F_KEEP);
    MemberField(ar, m_vcFogSize, "m_vcFogSize", EDAX_F_KEEP);
    MemberField(ar, m_vcFogColor, "m_vcFogColor", EDAX_F_KEEP | EDAX_F_COLOR);
    MemberField(ar, m_vcWind, "m_vcWind", EDAX_F_KEEP);
    MemberField(ar, m_vcParticleAmbient, "m_vcParticleAmbient", EDAX_F_KEEP | EDAX_F_COLOR);
    MemberField(ar, m_sParticleScheme, "m_sParticleScheme", EDAX_F_KEEP);
    // The parts are transferred whatever their bits, so the settings of a part that is switched
    // off are still read and written.
    MemberField(ar, static_cast<EdaxStruct&>(*m_pLens), "Lens");
    MemberField(ar, static_cast<EdaxStruct&>(*m_pSea), "Sea");
    MemberField(ar, static_cast<EdaxStruct&>(*m_pUnderWater), "UnderWater");
    MemberField(ar, static_cast<EdaxStruct&>(*m_pWeather), "Weather");
    MemberField(ar, static_cast<EdaxStruct&>(m_sky), "Sky");
    MemberField(ar, static_cast<EdaxStruct&>(m_fogMesh), "Fog");
    MemberField(ar, static_cast<EdaxStruct&>(m_gi), "GlobIllum");
    MemberField(ar, static_cast<EdaxStruct&>(m_postEffects), "PostProcessing");
    MemberField(ar, static_cast<EdaxStruct&>(*m_pLand), "Land");
    MemberField(ar, static_cast<EdaxStruct&>(*m_pClouds), "Clouds");
    MemberField(ar, static_cast<EdaxStruct&>(*m_pCloudShadows), "CloudShadows");
    MemberField(ar, static_cast<EdaxStruct&>(*m_pLandGadgets), "LandGadgets");
    MemberField(ar, static_cast<EdaxStruct&>(*m_pSound), "Sound");
}

// Loading and saving both ask here for the element name, so a save goes to the child that the next
// load on the same device reads. Without a device the answer is "dx9c".
const char* CEnvironmentObject::RendererElement()
{
    return g_pAPI3D && g_pAPI3D->GetShaderModel() == 40 ? "dx10" : "dx9c";
}

// Resources are released before the fields change, and the name is set before Initialize because
// InitSea passes it on. Each path ends in Initialize, so the environment is built even when the
// document is refused.
void CEnvironmentObject::LoadXml(XmlDocument& doc)
{
    ReleaseResources();
    m_sName = doc.GetFullPath();
    // A file of another kind is not read: the environment is built from what
    // it holds, as for a file that cannot be read.
    if (!CheckRecordRoot(doc)) {
        Initialize();
        return;
    }
    if (doc.EnterChild(RendererElement())) {
        EdaxStruct::LoadXml(doc);
        // Entering the child moved the document's cursor; this moves it back, so the caller gets
        // the document as it was handed in.
        doc.LeaveChild();
    } else {
        Logger::Instance().Log(Logger::Notice, kLogSource, __LINE__, "Environment %s doesn't adapted for double renderers",
                               m_sName.c_str());
        // Files without a renderer's child hold the fields directly under the root, so they are
        // read from where the cursor stands.
        EdaxStruct::LoadXml(doc);
    }
    Initialize();
}

void CEnvironmentObject::SaveDefault()
{
    SaveToFile(GetDefaultFileName());
}

// Edits an existing file and does not create one, because the other renderer's child has to
// survive. The fields are first written to an empty document and then merged into the renderer's
// child. If the file is missing, does not parse or has no root element, an error is logged and
// nothing is written.
void CEnvironmentObject::SaveToFile(const StringA& sPath)
{
    const StringA sFile = CFileSystem::Instance().FindFile(sPath, true);
    std::unique_ptr<char[]> pText(ReadTextFile(sFile.c_str()));
    pugi::xml_document file;
    if (!pText || !file.load_string(pText.get()) || file.document_element().empty()) {
        Logger::Instance().Log(Logger::Error, kLogSource, __LINE__, "Unable to open environment file '%s' for saving",
                               sFile.c_str());
        return;
    }
    pugi::xml_node root = file.document_element();
    pugi::xml_node child = root.child(RendererElement());
    if (!child)
        child = root.append_child(RendererElement());
    XmlDocument written;
    TransferXml(written, EDAX_MODE_FILES, 0);
    environmentdetail::MergeWrittenFields(child, written.GetCursor());
    if (!SaveDocumentToFile(file, sFile, XmlDocument::kSaveFormat))
        Logger::Instance().Log(Logger::Error, kLogSource, __LINE__, "Unable to save environment file '%s'",
                               sFile.c_str());
}

// The base class stores the edited value first; the branches then carry it to whatever keeps a
// copy. The ids are made from the same names that Transfer uses, so renaming a field there means
// renaming it here.
void CEnvironmentObject::ReadFromEditor(uint32_t dwFieldId, void* pControl)
{
    CAbstract3DObject::ReadFromEditor(dwFieldId, pControl);
    // SetEnvironmentShaderConstants below reads the current environment. With this scope it takes
    // the edited one, even if another is bound.
    environmentdetail::ScopedWorkingEnvironment working(this);
    if (dwFieldId == MemberKey("m_vcParticleAmbient").Id()) {
        ApplyParticleValues();
    } else if (dwFieldId == MemberKey("m_DirLight.Direction").Id()) {
        m_DirLight.Direction = environmentdetail::NormalizeDirection(m_DirLight.Direction);
        // The stored direction may now differ from what was typed, so it is written back: an entry
        // of (0, -2, 0) shows as (0, -1, 0).
        WriteToEditor(dwFieldId, pControl);
        m_pUnderWater->Caustics.SetUnderDirection(m_DirLight.Direction);
    } else if (dwFieldId == MemberKey("m_vcFogColor").Id() || dwFieldId == MemberKey("m_vcFogSize").Id()) {
        RefreshFog();
    }
    SetEnvironmentShaderConstants();
}

void CEnvironmentObject::BuildContextMenu(uint32_t dwItem, void* pMenu)
{
    CAbstract3DObject::BuildContextMenu(dwItem, pMenu);
    if (IEdaxEditor* pEditor = EdaxEditor::Get()) {
        pEditor->AppendMenuEntry(pMenu, "Reload", kCommandReload);
        pEditor->AppendMenuEntry(pMenu, "Reinitialize", kCommandReinitialize);
    }
}

void CEnvironmentObject::OnContextCommand(uint32_t dwItem, uint32_t nCommand, void* pTree)
{
    CAbstract3DObject::OnContextCommand(dwItem, nCommand, pTree);
    // The base class has already seen the command; ids other than the two added by
    // BuildContextMenu end here.
    if (nCommand != kCommandReload && nCommand != kCommandReinitialize)
        return;
    // Comes before the rebuild because PublishIfBound, the last step of Initialize, acts only when
    // this environment's root is the bound one.
    if (m_pRootObject)
        WorldServices::Get().MakeCurrent(*m_pRootObject);
    // Reload reads the file again, so the values in it replace edits that were not saved.
    // Reinitialize keeps the fields as they are and only rebuilds the parts from them.
    if (nCommand == kCommandReload) {
        XmlDocument doc(m_sName, false);
        LoadXml(doc);
    } else {
        Initialize();
    }
}

// ---- building ---------------------------------------------------------------

void CEnvironmentObject::LogStep(int nLine, const char* pszText) const
{
    Logger::Instance().Log(Logger::Notice, kLogSource, nLine, "%s", pszText);
}

// The step runs before this returns, so the lambdas passed in may capture this and locals by
// reference.
template <class Step>
void CEnvironmentObject::RunStage(const char* pszStage, Step&& step)
{
    EnvironmentServices& services = EnvironmentServices::Get();
    services.ShowLoadingStage(Gui::Dictionary::Instance().Translate(StringA(pszStage)));
    step();
    services.ShowLoadingStage(StringA());
}

// May be called repeatedly, since it starts by releasing the earlier build. The results of the
// Init calls are not tested, so a part that reports failure does not stop those after it.
void CEnvironmentObject::Initialize()
{
    ScopedSearchPath folder(kFolder);
    // What the steps publish reads this environment, even before its root
    // is bound with it.
    environmentdetail::ScopedWorkingEnvironment working(this);
    ReleaseResources();
    // -1 equals neither medium (0 air, 1 water), so the next SelectReverbPreset writes the
    // listener's environment even if the camera's medium has not changed.
    m_nLastUnderWater = -1;
    if (m_eBehaviour & PostProcessing) {
        RunStage("Initializing Post Processing...", [this] { m_postEffects.Start(GetCurrentCamera()); });
        LogStep(__LINE__, "Environment : PostProcessing initialized");
    }
    RefreshFog();
    ApplyParticleValues();
    if (m_eBehaviour & Weather)
        m_pWeather->Init();
    if (m_eBehaviour & Sea) {
        RunStage("Initializing Sea...", [this] {
            InitSea();
            // The underwater view is nested in the sea: the bits 0x204 build both, while 0x200
            // alone builds neither.
            if (m_eBehaviour & UnderWater)
                m_pUnderWater->Init(*this);
        });
        LogStep(__LINE__, "Environment : sea initialized");
    }
    if (m_eBehaviour & Sky) {
        RunStage("Initializing Sky...", [this] { m_sky.Init(); });
        LogStep(__LINE__, "Environment : sky initialized");
    }
    // A description may hold a direction of any length. From this step on, the parts and the
    // shader constants see a unit vector or zero.
    m_DirLight.Direction = environmentdetail::NormalizeDirection(m_DirLight.Direction);
    if (m_eBehaviour & Land) {
        RunStage("Initializing Land...", [this] { m_pLand->Init(); });
        LogStep(__LINE__, "Environment : land initialized");
    }
    if (m_eBehaviour & LandObjects) {
        m_pLandGadgets->Init();
        LogStep(__LINE__, "Environment : land gadgets initialized");
    }
    if (m_eBehaviour & Sound) {
        m_pSound->Init();
        LogStep(__LINE__, "Environment : sound initialized");
    }
    if (m_eBehaviour & FogClouds)
        m_fogMesh.Init();
    if (m_eBehaviour & LensFlare)
        m_pLens->Init();
    if (m_eBehaviour & GlobalIllumination)
        m_gi.Project();
    if (m_eBehaviour & Clouds) {
        RunStage("Initializing Clouds...", [this] {
            m_pClouds->Generate();
            // Cloud shadows need three things at once: the Clouds bit of the enclosing step, the
            // Shadows bit and the launcher's permission.
            if (ShadowsAllowed() && (m_eBehaviour & Shadows))
                m_pCloudShadows->Init();
        });
        LogStep(__LINE__, "Environment : clouds initialized");
    }
    ApplyShadowPass();
    RebuildGroundPlane();
    // Has to follow the steps above, because the constants include the sun, whose direction was
    // normalised on the way. The scope opened at the top makes this environment the one that is
    // read.
    SetEnvironmentShaderConstants();
    PublishIfBound();
}

void CEnvironmentObject::InitSea()
{
    m_pSea->SetName(m_sName);
    m_pSea->Init();
}

// With no device or no startup settings there is nothing to forbid shadows, so they count as
// allowed.
bool CEnvironmentObject::ShadowsAllowed()
{
    const StartupSettings* pLauncher = g_pAPI3D ? g_pAPI3D->m_pStartupSettings : nullptr;
    return !pLauncher || pLauncher->shadowsEnabled;
}

void CEnvironmentObject::ApplyShadowPass() const
{
    CCamera* pCamera = GetCurrentCamera();
    if (!pCamera)
        return;
    // Passes false as well as true, so a camera that had shadows under another environment loses
    // them here when this one has none.
    pCamera->EnableShadows(ShadowsAllowed() && (m_eBehaviour & Shadows) != 0);
}

// The height comes from the UnderWater description and is used whether or not the underwater view
// is built. Without a physics instance the step is skipped.
void CEnvironmentObject::RebuildGroundPlane() const
{
    if (PhysicsAPI::HasInstance())
        PhysicsAPI::Instance().CreateGroundPlane(GetFloorHeight());
}

// Does not look at the behaviour bits, because an edit or a load may have changed them since the
// parts were built. It also runs on parts that hold nothing: LoadXml calls it and Initialize calls
// it again. Each release must therefore accept being repeated. The part objects themselves stay.
void CEnvironmentObject::ReleaseResources()
{
    m_pLens->ReleaseResources();
    m_pSea->ReleaseResources();
    m_pWeather->FreeResources();
    m_sky.Release();
    m_pLand->FreeLand();
    m_pClouds->ReleaseClouds();
    m_pCloudShadows->Reset();
    m_pLandGadgets->FreeResources();
    // The next trees environment built takes the first item kind again.
    CLandTrees::ResetCounter();
    m_fogMesh.ReleaseObject();
    m_pUnderWater->Release();
    m_pSound->ReleaseResources();
    m_postEffects.Stop(GetCurrentCamera());
}

// The size is stored end first: x is the far end and z the start, so the default (40001, 0, 40000)
// gives a fog from 40000 to 40001. The y component and the colour's w are not used. Calling this
// also discards distances set through SetWorkingFogDistances.
void CEnvironmentObject::RefreshFog()
{
    m_fog.fStart = m_vcFogSize.z;
    m_fog.fEnd = m_vcFogSize.x;
    m_fog.vcColor = float3(m_vcFogColor.x, m_vcFogColor.y, m_vcFogColor.z);
    m_fog.vcBottomColor = float3();
    m_fog.fBlackHeight = 0.0f;
}

// The particle service is shared, so the values of the environment applied last are the ones in
// force. A service that is not a ParticleSystem is left alone, and an empty scheme name keeps the
// schemes already loaded.
void CEnvironmentObject::ApplyParticleValues() const
{
    auto* pParticles = dynamic_cast<ParticleSystem*>(&ParticleServices::Get());
    if (!pParticles)
        return;
    pParticles->m_vcAmbient = m_vcParticleAmbient;
    if (!m_sParticleScheme.IsEmpty())
        pParticles->LoadSchemes(m_sParticleScheme);
}

// ---- the frame --------------------------------------------------------------

bool CEnvironmentObject::Update(const float4x3& mParentWorld)
{
    m_pLens->Update(mParentWorld);
    m_pSea->Update(mParentWorld);
    m_pWeather->Update(mParentWorld);
    // Of the parts updated here, the land alone is tied to its bit. The others are called even
    // when Initialize skipped them, so their Update must cope with having nothing built.
    if (m_eBehaviour & Land)
        m_pLand->Update(mParentWorld);
    m_pClouds->Update(mParentWorld);
    m_pCloudShadows->Update(mParentWorld);
    m_pSound->Update(mParentWorld);
    return true;
}

void CEnvironmentObject::ApplyLights(const LightList& lights)
{
    m_pLens->ApplyLights(lights);
    m_pSea->ApplyLights(lights);
    // The sounds are placed relative to a camera, so this step is left out when the frame has
    // none.
    if (ICamera* pCamera = CurrentFrame().pCamera)
        m_pSound->UpdateSounds(*pCamera);
    m_pSound->ApplyLights(lights);
}

// The camera's post effects are settled before anything is queued. The caller's visibility and
// level of detail are ignored; the parts that take them get 0 and -1.
int32_t CEnvironmentObject::AddToRenderCycle(ICamera& camera, int32_t nVisibility, int32_t nLod)
{
    (void)nVisibility;
    (void)nLod;
    FollowPostEffectCamera(camera);
    m_pLens->AddToRenderCycle(camera, 0, -1);
    m_pSea->AddToRenderCycle(camera, 0, -1);
    m_sky.AddToRenderCycle(camera);
    m_fogMesh.AddToRenderCycle(camera, *this);
    m_pUnderWater->AddToRenderCycle(camera, *this);
    m_pWeather->AddToRenderCycle(camera, 0, -1);
    if (m_eBehaviour & LandObjects)
        m_pLandGadgets->AddToRenderCycle(camera, 0, -1);
    if (m_eBehaviour & Land)
        m_pLand->AddToRenderCycle(camera, 0, -1);
    m_pClouds->AddToRenderCycle(camera, 0, -1);
    m_pCloudShadows->AddToRenderCycle(camera, 0, -1);
    return 0;
}

// The nearest part decides: with the sea at 300, the land at 120 and the clouds at 900 the result
// is 120. It never exceeds 1000000, and a camera under water gets 0 at once. Land and clouds count
// only once they are built.
float CEnvironmentObject::GetDistanceToCamera(ICamera& camera)
{
    if (camera.IsUnderWater())
        return 0.0f;
    float fDistance = std::min(1000000.0f, m_pSea->GetDistanceToCamera(camera));
    if ((m_eBehaviour & Land) && m_pLand->GetLandMesh())
        fDistance = std::min(fDistance, m_pLand->GetDistanceToCamera(camera));
    if (m_pClouds->IsGenerated())
        fDistance = std::min(fDistance, m_pClouds->GetDistanceToCamera(camera));
    return fDistance;
}

// ---- queries ----------------------------------------------------------------

float CEnvironmentObject::GetWaterHeight(float x, float z) const
{
    return (m_eBehaviour & Sea) ? m_pSea->GetWaterHeight(x, z) : 0.0f;
}

float CEnvironmentObject::GetLandHeight(float x, float z) const
{
    // The bit alone is not enough: the land may be asked for and still have no mesh, and then the
    // interface's default height is the answer.
    if (!(m_eBehaviour & Land) || !m_pLand->GetLandMesh())
        return IEnvironment::GetLandHeight(x, z);
    float afGround[4];
    m_pLand->GetSurfaceAt(afGround, float2(x, z));
    // GetSurfaceAt fills four floats, and the height is the last of them.
    return afGround[3];
}

// Only index 0 exists. On false the two outputs are left untouched, so callers must test the
// result before using them.
bool CEnvironmentObject::GetLandBox(uint32_t dwIndex, float3& vcCentre, float& fRadius) const
{
    if (dwIndex != 0 || !(m_eBehaviour & Land) || !m_pLand->GetLandMesh())
        return false;
    AABB box;
    m_pLand->GetWorldBounds(box);
    // A minimum above the maximum marks a box that holds nothing.
    if (box.m_vcMin.x > box.m_vcMax.x)
        return false;
    // For a box from (0, 0, 0) to (6, 0, 8) the centre is (3, 0, 4) and the diagonal 10, so the
    // radius is 5 and the sphere encloses the whole box.
    vcCentre = (box.m_vcMin + box.m_vcMax) * 0.5f;
    fRadius = Length(box.m_vcMax - box.m_vcMin) * 0.5f;
    return true;
}

// A point exactly on the surface is not under water. Without the Sea bit the water height is 0, so
// points with a negative y count as under water.
bool CEnvironmentObject::IsPointUnderWater(const float3& vcPoint) const
{
    return GetWaterHeight(vcPoint.x, vcPoint.z) > vcPoint.y;
}

// Tests the point where the line of sight crosses the near plane instead of the eye, since that is
// where the picture begins. A camera with none of the low four pass bits gets false, and
// pNearSurface is then not written.
bool CEnvironmentObject::IsCameraUnderWater(const ICamera& camera, bool* pNearSurface) const
{
    if ((camera.GetPassFlags() & 0xFu) == 0)
        return false;
    const float3 p = camera.GetEyePosition() + camera.GetLookVector() * environmentdetail::NearDistance(camera);
    const float h = GetWaterHeight(p.x, p.z);
    // The band around the surface grows with the waves but has a floor: an amplitude of 0.5 counts
    // as 1 and gives 4 units on either side, an amplitude of 2 gives 8.
    if (pNearSurface)
        *pNearSurface = std::fabs(p.y - h) < 4.0f * std::max(m_pSea->m_fAmplitude, 1.0f);
    return h > p.y;
}

bool CEnvironmentObject::TestCameraUnderWater(const ICamera& camera, uint8_t& detail)
{
    // Seeded from the caller's value because IsCameraUnderWater writes it only for main-pass
    // cameras; for the others the caller's answer survives, reduced to 0 or 1.
    bool bNear = detail != 0;
    const bool bUnder = IsCameraUnderWater(camera, &bNear);
    detail = bNear ? 1 : 0;
    return bUnder;
}

float CEnvironmentObject::GetWaterClearance() const
{
    return (m_eBehaviour & Sea) ? m_pSea->m_fAmplitude : 0.0f;
}

const UnifiedFogParams& CEnvironmentObject::GetFog(bool bUnderWater) const
{
    return bUnderWater ? m_pUnderWater->Fog.GetRecord() : m_fog;
}

// The receiver sees bare numbers, so the order is the contract: start, end, black height, then the
// colour and the bottom colour with three floats each.
bool CEnvironmentObject::GetFog(bool bUnderWater, float (&afFog)[9]) const
{
    const UnifiedFogParams& fog = GetFog(bUnderWater);
    const float values[9] = {fog.fStart,         fog.fEnd,          fog.fBlackHeight,
                             fog.vcColor.x,      fog.vcColor.y,     fog.vcColor.z,
                             fog.vcBottomColor.x, fog.vcBottomColor.y, fog.vcBottomColor.z};
    std::copy(std::begin(values), std::end(values), afFog);
    return true;
}

float CEnvironmentObject::GetFloorHeight() const
{
    return m_pUnderWater->Floor.fHeight;
}

bool CEnvironmentObject::HasUnderWaterView() const
{
    return m_pUnderWater->Fog.GetObject() != nullptr;
}

// Looks for a cloud above the centre only; the radius plays no part. When none is found afValues
// keeps its old contents.
bool CEnvironmentObject::QueryLights(const float3& vcCentre, float fRadius, float (&afValues)[7]) const
{
    (void)fRadius;
    const CLOUDSHADOWINFO info = m_pCloudShadows->FindCloudAbove(vcCentre);
    if (info.IsEmpty())
        return false;
    info.GetNumbers(afValues);
    return true;
}

// The outputs are written only when the result is true, which takes both a built underwater view
// and trickles that have an effect.
bool CEnvironmentObject::GetTrickle(float& fStart, float& fDuration, float& fDisplacement, float& fSpeed) const
{
    const UNDERWATER::TRICKLES& trickles = m_pUnderWater->Trickles;
    if (!HasUnderWaterView() || !trickles.HasEffect())
        return false;
    fStart = trickles.GetLastUnderWaterTime();
    fDuration = trickles.fPeriod;
    fDisplacement = trickles.fDisplacement;
    fSpeed = trickles.fSpeed;
    return true;
}

// Writes to the listener only when something has changed. After Initialize the last state is -1,
// so a camera in the air writes the air preset; the next call finds 0 again and writes nothing;
// diving turns the state to 1 and writes the water preset.
void CEnvironmentObject::SelectReverbPreset(LISTENER_PARAMS& listener, const ICamera& camera)
{
    const bool bUnder = camera.IsUnderWater();
    const int32_t nId = bUnder ? environmentdetail::g_nWaterReverb : environmentdetail::g_nAirReverb;
    // Leaves before the state is recorded. If only the air preset exists, a dive keeps both the
    // listener and the remembered 0, and surfacing then needs no new write.
    if (nId == -1)
        return;
    const int32_t nState = bUnder ? 1 : 0;
    // A nonzero nSpare forces a write even in an unchanged medium, and the write resets it to 0.
    if (nState != m_nLastUnderWater || listener.nSpare != 0) {
        listener.nMask |= LISTENER_PARAMS::Environment;
        listener.nSpare = 0;
        listener.nEnvironment = nId;
        listener.lRoom = bUnder ? environmentdetail::g_lWaterRoom : environmentdetail::g_lAirRoom;
    }
    m_nLastUnderWater = nState;
}

int32_t CEnvironmentObject::GetAirReverbId() noexcept
{
    return environmentdetail::g_nAirReverb;
}

int32_t CEnvironmentObject::GetWaterReverbId() noexcept
{
    return environmentdetail::g_nWaterReverb;
}

// The ids are shared, so this changes the presets for every environment, not for one object.
void CEnvironmentObject::SetReverbPresetIds(int32_t nAir, int32_t nWater) noexcept
{
    environmentdetail::g_nAirReverb = nAir;
    environmentdetail::g_nWaterReverb = nWater;
}

// ---- neighbours -------------------------------------------------------------

void CEnvironmentObject::RegisterIsland(CAbstract3DObject* pIsland, CAbstract3DObject* pIslandMesh)
{
    // Null pointers and duplicates are dropped for each list separately, so the two lists need not
    // line up. If island A comes without a mesh and B with one, B is island 1 but its mesh has
    // index 0.
    if (pIsland && std::find(m_islands.begin(), m_islands.end(), pIsland) == m_islands.end())
        m_islands.push_back(pIsland);
    if (pIslandMesh && std::find(m_islandMeshes.begin(), m_islandMeshes.end(), pIslandMesh) == m_islandMeshes.end())
        m_islandMeshes.push_back(pIslandMesh);
}

// The lists do not own their objects, so an island has to be taken out before it is destroyed.
// Later entries move down, which makes indices held by a caller stale.
void CEnvironmentObject::UnregisterIsland(CAbstract3DObject* pIsland, CAbstract3DObject* pIslandMesh)
{
    std::erase(m_islands, pIsland);
    if (pIslandMesh)
        std::erase(m_islandMeshes, pIslandMesh);
}

CAbstract3DObject* CEnvironmentObject::GetIsland(uint32_t nIndex) const noexcept
{
    return nIndex < m_islands.size() ? m_islands[nIndex] : nullptr;
}

CAbstract3DObject* CEnvironmentObject::GetIslandMesh(uint32_t nIndex) const noexcept
{
    return nIndex < m_islandMeshes.size() ? m_islandMeshes[nIndex] : nullptr;
}

// Unlike the islands, a layer is added without a test for null or duplicates. It must not be null,
// because RunPrePasses calls through every entry.
void CEnvironmentObject::AddTreeLayer(TreeImpostor* pLayer)
{
    m_treeLayers.push_back(pLayer);
}

void CEnvironmentObject::RemoveTreeLayer(TreeImpostor* pLayer)
{
    // Takes out the first match only, so a layer added twice has to be removed twice. An unknown
    // layer is ignored.
    const auto it = std::find(m_treeLayers.begin(), m_treeLayers.end(), pLayer);
    if (it != m_treeLayers.end())
        m_treeLayers.erase(it);
}

TreeImpostor* CEnvironmentObject::GetTreeLayer(uint32_t nIndex) const noexcept
{
    return nIndex < m_treeLayers.size() ? m_treeLayers[nIndex] : nullptr;
}

// Uses the same main-pass test as IsCameraUnderWater, so cameras with none of the low four bits
// cause no impostor or land depth work.
void CEnvironmentObject::RunPrePasses(ICamera& camera)
{
    if ((camera.GetPassFlags() & 0xF) == 0)
        return;
    // The sea's land depth first: the camera's own values are set by now.
    if (m_pSea)
        m_pSea->RenderLandDepth(camera);
    // RenderImpostor must not add or remove layers, since changing the vector would invalidate
    // this loop. The layers are not owned and have to be removed before they are destroyed.
    for (TreeImpostor* pLayer : m_treeLayers)
        pLayer->RenderImpostor(camera);
}
