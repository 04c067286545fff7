/*
 * Builds a vessel from its description, hangs it in the scene and the physics world, answers
 * orders and queries about it, and takes it apart. Transfer reads the fields and creates
 * components through a keyed factory; LoadXml then attaches the parts and readies the hull body,
 * which stays asleep until OnAttached poses and wakes it and OnDetached puts it back to sleep.
 * Orders and queries mostly walk the shared component list, whose slots may be null, and ask each
 * item for the interface it needs. Release signals listeners and empties the tree before deleting
 * the object; the destructor frees what is still held if Release never ran.
 */
#include "naval/CNavalObject.h"

#include "config/FrameValues.h"
#include "config/MissionNavalStats.h"
#include "core/FileSystem.h"
#include "core/Logger.h"
#include "core/XmlDocument.h"
#include "edax/EdaxEditor.h"
#include "edax/EdaxObjectRef.h"
#include "edax/RecordField.h"
#include "naval/CNavalCabin.h"
#include "naval/CNavalCannonHatch.h"
#include "naval/CNavalCockpit.h"
#include "naval/CNavalComponent.h"
#include "naval/CNavalDepthRoolSection.h"
#include "naval/CNavalDoor.h"
#include "naval/CNavalFuelTank.h"
#include "naval/CNavalGadget.h"
#include "naval/CNavalMachineSection.h"
#include "naval/CNavalPhysicsComponent.h"
#include "naval/CNavalPlaneCatapult.h"
#include "naval/CNavalRadarAntenna.h"
#include "naval/CNavalRangeFinder.h"
#include "naval/CNavalRoolSection.h"
#include "naval/CNavalRudder.h"
#include "naval/CNavalScrew.h"
#include "naval/CNavalSearchlightSocket.h"
#include "naval/CSubmarine.h"
#include "naval/NavalSearchlights.h"
#include "naval/NavalServices.h"
#include "physics/PhysActor.h"
#include "physics/PhysModel.h"
#include "world/CStubObject.h"
#include "world/ScriptObjectSignals.h"
#include "water/WaterObject.h"
#include "world/CGameObject.h"
#include "platform/os/Random.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

namespace navalobject {

constexpr const char* kNavalLog = "OBJECTS\\NAVAL\\NavalObject";
// The share of its periscope depth a submarine must be under to see
// through the periscope.
constexpr float kPeriscopeShare = 0.3f;

// Pairs a description key with the function that makes its component. A null function means the
// key is known but nobody has registered a maker for it yet.
struct FactoryEntry {
    const char* pszKey;
    CNavalObject::ItemCreator pfnCreate;
};

// Each instantiation is a plain function with the ItemCreator signature, so its address can stand
// in the table. The new component is handed to the caller, who owns it from then on.
template <class T>
EdaxStruct* CreateComponentOf(CNavalObject& owner)
{
    return new T(&owner);
}

// The factory's keys; naval's own kinds come filled, the others register.
std::array<FactoryEntry, 22>& FactoryTable()
{
    // Being local to the function, the table is built on the first call. RegisterItem can
    // therefore be used during static initialisation elsewhere without depending on the order in
    // which files are initialised.
    static std::array<FactoryEntry, 22> table = {{
        {"fuel_tank", &CreateComponentOf<CNavalFuelTank>},
        {"machine_section", &CreateComponentOf<CNavalMachineSection>},
        {"rool_section", &CreateComponentOf<CNavalRoolSection>},
        {"depth_rool_section", &CreateComponentOf<CNavalDepthRoolSection>},
        {"rudder", &CreateComponentOf<CNavalRudder>},
        {"screw", &CreateComponentOf<CNavalScrew>},
        {"weapon_socket", nullptr},
        {"searchlight_socket", &CreateComponentOf<CNavalSearchlightSocket>},
        {"cabin", &CreateComponentOf<CNavalCabin>},
        {"door", &CreateComponentOf<CNavalDoor>},
        {"gadget", &CreateComponentOf<CNavalGadget>},
        {"range_finder", &CreateComponentOf<CNavalRangeFinder>},
        {"radar_antenna", &CreateComponentOf<CNavalRadarAntenna>},
        {"naval_crew", nullptr},
        {"battleship_crew", nullptr},
        {"boat_crew", nullptr},
        {"cockpit", &CreateComponentOf<CNavalCockpit>},
        {"smoke_tender", nullptr},
        {"cannon_hatch", &CreateComponentOf<CNavalCannonHatch>},
        {"phys_component", &CreateComponentOf<CNavalPhysicsComponent>},
        {"plane_catapult", &CreateComponentOf<CNavalPlaneCatapult>},
        {"bubble_emitter", nullptr},
    }};
    return table;
}

// Compares exactly, so the key must already be in lower case: "Rudder" would find nothing,
// "rudder" finds its entry. The pointer stays valid for the whole run, as the table has a fixed
// size.
FactoryEntry* FindFactoryEntry(const StringA& sLowerKey)
{
    for (FactoryEntry& entry : FactoryTable())
        if (sLowerKey == entry.pszKey)
            return &entry;
    return nullptr;
}

} // namespace navalobject

// Sets the maker of a key that is already in the table, replacing a filled one too. A key outside
// the table is ignored without a message, so a new kind of component needs its own row first.
void CNavalObject::RegisterItem(const char* pszKey, ItemCreator pfnCreate)
{
    StringA sKey(pszKey);
    sKey.MakeLower();
    if (navalobject::FactoryEntry* pEntry = navalobject::FindFactoryEntry(sKey))
        pEntry->pfnCreate = pfnCreate;
}

// True as soon as the key has a row, even if its maker is still null. A true answer therefore does
// not promise that CreateItem returns an object.
bool CNavalObject::IsFactoryKey(const StringA& sLowerKey)
{
    return navalobject::FindFactoryEntry(sLowerKey) != nullptr;
}

// One signal shared by all vessels; each one connects its OnNavalSignal in the constructor. The
// local static ensures that the signal exists before the first vessel uses it.
sigc::signal<void(CNavalObject*)>& CNavalObject::NavalSignal()
{
    static sigc::signal<void(CNavalObject*)> s_signal;
    return s_signal;
}

ScriptSignalObject& CNavalObject::ReleaseNavalSignal()
{
    static ScriptSignalObject s_signal;
    return s_signal;
}

// Leaves the vessel registered and connected but without hull or components; those come with
// Transfer and LoadXml.
CNavalObject::CNavalObject() : CAbstractInteractiveObject(3)
{
    m_pTypeId = WorldTypeIds::kNaval;
    m_fExplosionModifier = 0.05f;
    // The engine is heard above the water, its underwater voice below.
    sound_engine.AddFlags(C3DSound::NotUnderWater);
    sound_engine_underwater.AddFlags(C3DSound::NotAboveWater);
    for (C3DSound* pSound : {static_cast<C3DSound*>(&sound_engine), static_cast<C3DSound*>(&sound_engine_damaged),
                             static_cast<C3DSound*>(&sound_engine_underwater), static_cast<C3DSound*>(&sound_crash)})
        AttachChild(pSound);
    INavalServices& services = NavalServices::Get();
    m_pSyncObject = services.CreateSyncObject(*this);
    m_pNavalAI.reset(services.CreateAI(*this));
    // Spreads the first delay between 7 and 17: a draw of 0 gives 7, one of 32767 gives 17.
    // Vessels created together thus do not all start with the same delay.
    m_fSwarmDelay = 7.0f + 10.0f * static_cast<float>(os::Random::Next()) / 32767.0f;
    NavalSignal().connect(sigc::mem_fun(*this, &CNavalObject::OnNavalSignal));
    WorldObjectRegistry::Register(WorldObjectRegistry::kSea, this);
    m_fBinocularLookDistanceFactor = 1.0f;
    m_dwTag = SaveLoadSystem::NextSaveSerial();
    // Starts anywhere from 0 to 0.3, so that vessels created in the same frame do not share one
    // timer value.
    m_fSearchlightCheckTimer = 0.3f * static_cast<float>(os::Random::Next()) / 32767.0f;
    m_fCreationTime = CurrentFrame().fGameTime;
}

// Leaves the registry first, so that no search finds a vessel half torn down, and cuts the hull
// connections before the components go, so that no physics callback reaches them. After Release
// the lists are already empty and the last two calls do nothing.
CNavalObject::~CNavalObject()
{
    WorldObjectRegistry::Unregister(WorldObjectRegistry::kSea, this);
    m_pNavalAI.reset();
    delete m_pSyncObject;
    m_pSyncObject = nullptr;
    m_connContact.disconnect();
    m_connBulletHit.disconnect();
    m_connSecondContact.disconnect();
    m_connStep.disconnect();
    ReleaseStubs();
    ReleaseComponents();
}

// Clearing the list after releasing its items makes this harmless to repeat; CreateStubs, Release
// and the destructor all call it.
void CNavalObject::ReleaseStubs()
{
    for (CStubObject* pStub : m_stubObjects)
        if (pStub)
            pStub->Release();
    m_stubObjects.Clear();
}

// Drops the old stubs first, so loading twice does not double them. A file that yields no stub is
// left out, so the list can be shorter than the one in the description.
void CNavalObject::CreateStubs()
{
    ReleaseStubs();
    for (const StringA& sFile : stub)
        if (CStubObject* pStub = CStubObject::Create(sFile))
            m_stubObjects.AddTail(pStub);
}

// Only the destructor path needs this. Release clears the list and the crew pointer itself, so
// nothing is released a second time here.
void CNavalObject::ReleaseComponents()
{
    // A vessel ended without Release still holds its components, hung in
    // its scene graph or not: each leaves its parent as it goes.
    for (CNavalComponent* pComponent : m_vecComponent)
        if (pComponent)
            pComponent->Release();
    m_vecComponent.Clear();
    if (m_pCrewManager && !m_pCrewManager->GetParent())
        m_pCrewManager->Release();
    // The crew is released above only when it has no parent; with a parent it is left to the tree.
    // The pointer is forgotten in both cases. The sub-objects are borrowed from the component
    // list, so their array is just emptied.
    m_pCrewManager = nullptr;
    m_subObjects.SetSize(0);
}

// The normal way to end a vessel. It finishes with delete this, so the caller must not touch the
// pointer afterwards.
void CNavalObject::Release()
{
    // Listeners see the vessel whole, before any of it goes.
    ScriptObjectSignals::Get().Emit(ReleaseNavalSignal(), this);
    ReleaseStubs();
    for (Weld& w : weld)
        for (Weld::Gag& g : w.gag)
            if (g.m_pObject) {
                g.m_pObject->Release();
                g.m_pObject = nullptr;
            }
    // Components that never found their hull part hang nowhere: end them here.
    for (CNavalComponent*& pComponent : m_vecComponent)
        if (pComponent && !pComponent->GetParent())
            std::exchange(pComponent, nullptr)->Release();
    // Springs hang in the tree and go with it; one that hangs nowhere ends
    // here. Either way the entry forgets it, so it never reads a freed spring.
    for (Spring& s : spring)
        if (CAbstract3DObject* pSpring = std::exchange(s.spring, nullptr); pSpring && !pSpring->GetParent())
            pSpring->Release();
    // The crew is taken out of the tree so that the loop over the children does not release it. It
    // is released once, after the components, from this local pointer.
    CAbstract3DObject* pCrew = m_pCrewManager;
    if (pCrew)
        pCrew->DetachFromParent();
    // Takes children from the end until none is left. Each is dropped from the tree before it is
    // released, so the vessel never lists a freed child and the count shrinks on every pass.
    while (GetChildCount() > 0) {
        CAbstract3DObject* pChild = GetChild(GetChildCount() - 1);
        DropChild(pChild);
        pChild->Release();
    }
    // The loop has released the components that hung in the tree, so these pointers are stale.
    // Without the clear, the destructor would release them again through ReleaseComponents.
    m_vecComponent.Clear();
    m_pCrewManager = nullptr;
    if (pCrew)
        pCrew->Release();
    DetachFromParent();
    delete this;
}

// One field list serves both reading and writing, so the two cannot drift apart. The old
// components and crew are remembered before the fields are read, because reading may put new
// objects in their place and the old ones must then be ended.
void CNavalObject::Transfer(EdaxArchive& ar)
{
    const bool bReading = ar.Has(EDAX_READ) && ar.Has(EDAX_DATA);
    LIST<CNavalComponent*> oldComponents;
    CAbstract3DObject* pOldCrew = m_pCrewManager;
    if (bReading)
        oldComponents = m_vecComponent;

    CAbstractInteractiveObject::Transfer(ar);
    RecordField(ar, water_displacement, "water_displacement");
    RecordField(ar, torpeding_delay_time, "torpeding_delay_time");
    RecordField(ar, water_draft, "water_draft");
    RecordField(ar, maximum_speed, "maximum_speed");
    RecordField(ar, full_speed_time, "full_speed_time");
    RecordField(ar, stop_distance, "stop_distance");
    RecordField(ar, repair_speed, "repair_speed");
    RecordField(ar, fire_extinguishing_speed, "fire_extinguishing_speed");
    RecordField(ar, block_fp_cabin_mesh, "block_fp_cabin_mesh");
    RecordField(ar, control_without_team, "control_without_team");
    // A description without it floods to the usual share of the hull's mass.
    RecordField(ar, hull_damage_flood_mass_factor, "hull_damage_flood_mass_factor", EDAX_F_KEEP);
    RecordField(ar, hull_damage_flood_mass_speed_factor, "hull_damage_flood_mass_speed_factor");
    RecordField(ar, hull_part, "hull_part");
    RecordField(ar, weld, "weld");
    RecordField(ar, hull_union, "hull_union");
    RecordField(ar, ammo_source, "ammo_source");
    RecordField(ar, m_pCrewManager, "crew");
    // A kind this program does not know is logged and skipped: the vessel
    // keeps the rest of its parts.
    RecordField(ar, m_vecComponent, "component", EdaxSkipUnknown{});
    RecordField(ar, exhaust_emitter, "exhaust_emitter");
    RecordField(ar, foam_locator, "foam_locator");
    RecordField(ar, foam_emitter, "foam_emitter");
    RecordField(ar, foam_sound, "foam_sound");
    RecordField(ar, scaled_foam_emitter, "scaled_foam_emitter");
    RecordField(ar, spring, "spring");
    RecordField(ar, initial_mass, "initial_mass", NumberRange{0.0, 1e9});   // kilograms
    RecordField(ar, diving_mass, "diving_mass");
    RecordField(ar, camera_shapes, "camera_shapes");
    RecordField(ar, static_cast<EdaxStruct&>(water_track), "water_track");
    RecordField(ar, water_track_preset, "water_track_preset");
    RecordField(ar, hit_id, "hit_id");
    RecordField(ar, hit_point, "hit_point");
    RecordField(ar, hit_dir, "hit_dir");
    RecordField(ar, persuit_stabilization_k, "persuit_stabilization_k");
    RecordField(ar, swarm, "swarm");
    RecordField(ar, stub, "stub");
    RecordField(ar, max_focus_offset, "max_focus_offset");
    RecordField(ar, min_focus_offset, "min_focus_offset");
    RecordField(ar, max_mass_offset, "max_mass_offset");
    RecordField(ar, flood_mass_koeff, "flood_mass_koeff");
    RecordField(ar, flood_focus_koeff, "flood_focus_koeff");
    RecordField(ar, static_cast<EdaxStruct&>(sound_engine), "sound_engine");
    RecordField(ar, static_cast<EdaxStruct&>(sound_engine_damaged), "sound_engine_damaged");
    RecordField(ar, static_cast<EdaxStruct&>(sound_engine_underwater), "sound_engine_underwater");
    RecordField(ar, static_cast<EdaxStruct&>(sound_crash), "sound_crash");
    RecordField(ar, static_cast<EdaxStruct&>(sound_hull_creak), "sound_hull_creak");
    RecordField(ar, other_sounds_preset, "other_sounds_preset");
    RecordField(ar, foam_spot, "foam_spot");
    RecordField(ar, bubble_emy, "bubble_emy");
    RecordField(ar, autoexplosion, "autoexplosion");
    // A description without it leaves the sight to the vessel's kind: a
    // submarine's periscope, a transport's rangefinder.
    RecordField(ar, navalcabin_binoculartype, "navalcabin_binoculartype", EDAX_F_KEEP);

    // This part changes ownership and rebuilds the ammunition, so it must not run when the vessel
    // is only being written out.
    if (bReading) {
        // A reference that failed leaves a null item; drop it, and end the
        // components and crew the reading replaced.
        for (auto* pNode = m_vecComponent.GetHead(); pNode;) {
            // The next node is fetched before the erase, since the erased node can no longer be
            // asked for it.
            auto* pNext = pNode->pNext;
            if (!pNode->value)
                m_vecComponent.Erase(pNode);
            pNode = pNext;
        }
        // An old component is released only if the new list does not hold the same pointer and no
        // parent holds it. With old A, B and new B, C, only A can go; if A still hangs in the
        // tree, it is left there.
        for (CNavalComponent* pOld : oldComponents) {
            bool bKept = false;
            for (CNavalComponent* pNew : m_vecComponent)
                bKept = bKept || pNew == pOld;
            if (pOld && !bKept && !pOld->GetParent())
                pOld->Release();
        }
        if (pOldCrew && pOldCrew != m_pCrewManager && !pOldCrew->GetParent())
            pOldCrew->Release();
        // Starts from an empty map, so types from an earlier reading do not linger.
        m_ammoSources = AmmoSourceMap();
        for (const AmmoSource& source : ammo_source) {
            // Limits the unsigned count to what the signed stock can hold: 3,000,000,000 becomes
            // 2,147,483,647 instead of wrapping to a negative number.
            const auto nCount = static_cast<int32_t>(std::min<uint32_t>(source.count, INT32_MAX));
            m_ammoSources.SetCount(source.type, nCount);
        }
    }
    ResetMaxSpeed();
    CollectSubObjects();
    // Written as a negated comparison so that NaN is caught as well as values near zero; both
    // become 1. The 0.05 from the constructor passes unchanged.
    if (!(std::fabs(m_fExplosionModifier) >= 0.000001f))
        m_fExplosionModifier = 1.0f;
}

// The order matters: the hull parts are attached before the components are placed, and the hull
// box is computed before the wake preset takes it as an argument.
void CNavalObject::LoadXml(XmlDocument& doc)
{
    // Vessels of the other sides are drawn with less detail at low quality.
    m_bLowDetail = m_relation != 0 && NavalQuality::Image() < 1;
    CAbstractInteractiveObject::LoadXml(doc);
    for (const SWARM& record : swarm)
        if (!record.name.IsEmpty())
            NavalServices::Get().PrepareSwarm(record.name);
    // The whole path is put in lower case, data folder included. setSkin passes it on later, so a
    // skin has to be set after loading.
    m_sSkinFolder = GetGameDataPath() + "navals\\" + m_sName + "\\";
    m_sSkinFolder.MakeLower();
    // Attaches the crew only if it is not already this vessel's child, so a second load does not
    // hang it twice.
    if (m_pCrewManager && m_pCrewManager->GetParent() != this)
        AttachChild(m_pCrewManager);
    AttachHullParts();
    PrepareHullUnions();
    OnComponentsRead();
    AttachComponents();
    BindExhaustEmitters();
    BindFoamLocators();
    BindFoamSounds();
    BindFoamEmitters();
    BindScaledFoamEmitters();
    AttachSprings();
    ResetVelocityHistory();
    PrepareHullBody();
    CreateCameraActor();
    ComputeHullBox();
    // The preset works on a copy. water_track keeps the described values, and these are what
    // Transfer writes when the vessel is saved.
    m_wake = water_track;
    if (!water_track_preset.IsEmpty() || !water_track.water_track_preset.IsEmpty())
        CWaterObject::ApplyTrackPreset(m_wake, water_track_preset, this, m_hullBox, GetMaxPhysicalSpeed());
    CreateStubs();
    // toggleInfoBar may have been called before loading; the remembered flag brings the bar up
    // again now.
    if (m_bInfoBarShown)
        NavalServices::Get().ShowInfoBar(*this, true);
    EnableSearchLights(*this, false);
}

// Takes over mass and centre of mass from the physics body, then keeps the body asleep and without
// collision. OnAttached turns both back on once the body has its real pose.
void CNavalObject::PrepareHullBody()
{
    CPhysActor* pHull = GetHullActor();
    if (!pHull)
        return;
    // The measured mass replaces whatever initial_mass the description gave.
    initial_mass = pHull->GetMass();
    m_vcInitialCOM = pHull->GetCMassLocalPosition();
    pHull->PutToSleep();
    pHull->SetCollision(false);
    // The mass of water the hull can displace: a volume of 2000 at the fallback density of 1000
    // gives 2,000,000. With no volume, the described max_mass_offset stays.
    const float fVolume = pHull->GetFloatVolume();
    if (fVolume > 0.0f)
        max_mass_offset = fVolume * (CWaterObject::GetCurrent() ? CWaterObject::GetCurrent()->m_fWaterDensity : 1000.0f);
    // A body solved as a whole hull keeps its flags; the others float shape by shape. FakeBuoyancy
    // makes the same exception.
    if (!(pHull->GetBuoyancySolveFlags() & CPhysActor::Hull))
        pHull->SetBuoyancySolveFlags(CPhysActor::PerShape);
}

// Adds a body for the camera only, in its own collision group, with neither response nor buoyancy,
// so that it does not push or lift the vessel. An existing camera body is kept, so a repeated call
// adds no second one.
void CNavalObject::CreateCameraActor()
{
    if (!m_physModel || m_pCameraActor)
        return;
    m_pCameraActor = m_physModel->AddActor(true);
    m_pCameraActor->SetCollisionGroup(kCameraGroup);
    m_pCameraActor->SetResponse(false);
    m_pCameraActor->SetBuoyancy(false);
    // Capsules lie along the vessel's length (the capsule's own axis is y).
    const float4x3 mxAlong(MatrixRotationX3x3(1.5707964f), float3{});
    bool bAny = false;
    for (const float2& shape : camera_shapes) {
        // Skips shapes with a length that is zero, negative or NaN, or with any infinite value. A
        // shape of (2, 50) gives a capsule raised by 2, of length 50 and a tenth of that, 5, as
        // its thickness argument.
        if (!(shape.y > 0.0f) || !std::isfinite(shape.x) || !std::isfinite(shape.y))
            continue;
        float4x3 mxPose = mxAlong;
        mxPose.SetTranslation(float3{0.0f, shape.x, 0.0f});
        m_pCameraActor->CreateCapsuleShape(mxPose, shape.y * 0.1f, shape.y);
        bAny = true;
    }
    // The fallback capsule is for descriptions that list no shapes at all; a list whose entries
    // were all rejected gets none. A bounding radius of 40 gives a length of 80 and a thickness
    // argument of 8.
    if (!bAny && camera_shapes.GetSize() == 0) {
        const float fHeight = 2.0f * m_fBoundingRadius;
        if (fHeight > 0.0f)
            m_pCameraActor->CreateCapsuleShape(mxAlong, fHeight * 0.1f, fHeight);
    }
}

// Lowers the key itself, so descriptions may use any case. An unknown key and a known one without
// a maker both give null.
EdaxStruct* CNavalObject::CreateItem(const StringA& sClassId)
{
    StringA sKey = sClassId;
    sKey.MakeLower();
    const navalobject::FactoryEntry* pEntry = navalobject::FindFactoryEntry(sKey);
    return pEntry && pEntry->pfnCreate ? pEntry->pfnCreate(*this) : nullptr;
}

// Picks out the fuel tanks and machine sections. The array borrows its pointers from the component
// list, so it has to be rebuilt whenever that list changes, as Transfer does at its end.
void CNavalObject::CollectSubObjects()
{
    m_subObjects.SetSize(0);
    for (CNavalComponent* pComponent : m_vecComponent) {
        if (!pComponent)
            continue;
        const TypeId kind = pComponent->GetTypeId();
        if (kind == NavalKind::FromCode(NavalKind::kFuelTank) || kind == NavalKind::FromCode(NavalKind::kMachineSection))
            m_subObjects.Add(pComponent);
    }
}

void CNavalObject::BuildContextMenu(uint32_t dwItem, void* pMenu)
{
    CAbstractInteractiveObject::BuildContextMenu(dwItem, pMenu);
    IEdaxEditor* pEditor = EdaxEditor::Get();
    if (dwItem != kOwnItem || !pEditor)
        return;
    pEditor->AppendMenuEntry(pMenu, "Save", kCmdSave);
    pEditor->AppendMenuEntry(pMenu, "Save (shallow)", kCmdSaveShallow);
    pEditor->AppendMenuEntry(pMenu, "Save as...", kCmdSaveAs);
}

// Runs the vessel's own Transfer into a new document, and nMode decides how it is written. A
// failed save is logged here, so callers may ignore the result.
bool CNavalObject::SaveDescription(const StringA& sPath, int nMode)
{
    XmlDocument doc(sPath, true);
    TransferXml(doc, nMode, 0);
    if (doc.Save())
        return true;
    Logger::Instance().Log(Logger::Error, navalobject::kNavalLog, __LINE__,
                           "Could not save naval description '%s'; the old file is kept", sPath.c_str());
    return false;
}

// The two quick saves write to the vessel's own def.xml, in files mode or class-only mode, while
// "Save as" writes inline to a chosen path. Cancelling the file choice writes nothing. Other
// commands go to the base class.
void CNavalObject::OnContextCommand(uint32_t dwItem, uint32_t nCommand, void* pTree)
{
    const StringA sDefPath = GetGameDataPath() + "NAVALS\\" + m_sName + "\\def.xml";
    switch (nCommand) {
    case kCmdSave:
        SaveDescription(sDefPath, EDAX_MODE_FILES);
        return;
    case kCmdSaveShallow:
        SaveDescription(sDefPath, EDAX_MODE_CLASS_ONLY);
        return;
    case kCmdSaveAs: {
        IEdaxEditor* pEditor = EdaxEditor::Get();
        StringA sPath("def.xml");
        if (pEditor && pEditor->ChooseFile("Korvane Naval XML (*.xml)|*xml||", sPath))
            SaveDescription(sPath, EDAX_MODE_INLINE);
        return;
    }
    default:
        CAbstractInteractiveObject::OnContextCommand(dwItem, nCommand, pTree);
    }
}

// The hull is by convention actor 0 of the model. The result is null without a physics model, so
// callers have to test it.
CPhysActor* CNavalObject::GetHullActor() const
{
    return m_physModel ? m_physModel->GetActor(0) : nullptr;
}

// Gives the reason as text for a message, or null when the hull is solid. A missing model counts
// as one without a body.
const char* CNavalObject::WhyNoHull() const
{
    // The camera's body is added in code and never stands for the hull.
    switch (m_physModel ? m_physModel->GetSolidity() : CPhysModel::Solidity::NoBody) {
    case CPhysModel::Solidity::NoBody:
        return "its physics model gave no body";
    case CPhysModel::Solidity::BodyWithoutShapeRecords:
        return "a body of its physics model has no shapes";
    case CPhysModel::Solidity::NoShapeBuilt:
        return "no shape of a body of its physics model could be built";
    case CPhysModel::Solidity::Solid:
        break;
    }
    return nullptr;
}

void CNavalObject::OnAttached(CAbstract3DObject* pParent)
{
    CAbstractInteractiveObject::OnAttached(pParent);
    // World space is shifted by the frame's origin, so the vessel is updated under a parent moved
    // by its negative: an origin of x = 1000 gives a shift of -1000. This must come before the
    // hull is posed, which uses the world matrix.
    float4x3 mOrigin = float4x3::Identity();
    mOrigin.SetTranslation(float3{} - CurrentFrame().vcOrigin);
    Update(mOrigin);
    GetLocalBounds(m_attachBox);
    if (CPhysActor* pHull = GetHullActor()) {
        // Each connection is cut before it is made again, so attaching twice does not run a
        // handler twice per event.
        m_connStep.disconnect();
        m_connStep = pHull->m_sigPreStep.connect(sigc::mem_fun(*this, &CNavalObject::OnHullStep));
        m_connContact.disconnect();
        m_connContact = pHull->m_sigContact.connect(sigc::mem_fun(*this, &CNavalObject::OnHullContact));
        m_connBulletHit.disconnect();
        m_connBulletHit = pHull->m_sigBulletHit.connect(sigc::mem_fun(*this, &CNavalObject::OnHullBulletHit));
        // The pose is set before collision and waking. The other way round, the body could collide
        // at the place where it was last left.
        pHull->SetGlobalPose(GetWorldMatrix());
        pHull->SetCollision(true);
        pHull->WakeUp();
    }
    // The components are told only now, when the hull is connected, posed and awake, so they can
    // rely on it.
    for (CNavalComponent* pComponent : m_vecComponent)
        if (pComponent)
            pComponent->OnOwnerAttached();
    UpdatePhysicsBounds();
    m_bAttached = true;
}

// Undoes OnAttached: the callbacks are cut first, then the hull is put to sleep without collision.
// The body itself is kept for the next attachment.
void CNavalObject::OnDetached(CAbstract3DObject* pParent)
{
    CAbstractInteractiveObject::OnDetached(pParent);
    StopSounds();
    m_connContact.disconnect();
    m_connBulletHit.disconnect();
    m_connSecondContact.disconnect();
    m_connStep.disconnect();
    if (CPhysActor* pHull = GetHullActor()) {
        pHull->PutToSleep();
        pHull->SetCollision(false);
    }
    m_bAttached = false;
}

// Level 0 is the nearest one, and only there do the hull meshes show their detail. Parts that are
// not game objects are passed over.
void CNavalObject::OnLodChanged(uint32_t dwOld, uint32_t dwNew)
{
    (void)dwOld;
    for (HullPart& part : hull_part)
        if (auto* pMesh = dynamic_cast<CGameObject*>(part.m_pObject))
            pMesh->SetDetailFlag(dwNew == 0);
}

// Without a scene root nothing is shown, not even a wreck. After that one reason is enough: dead,
// show-all, forced, sighted, a free camera, or a visibility of at least 1 for side 0.
bool CNavalObject::IsShown() const
{
    const FrameValues& frame = CurrentFrame();
    if (!frame.pRoot)
        return false;
    if (IsDead() || NavalServices::Get().IsShowAll() || m_bShow || m_bSighted)
        return true;
    if (NavalServices::Get().IsFreeLookCamera())
        return true;
    return GetSideVisibility(0) >= 1;
}

// The components hear of the jump before it happens. The hull body is then moved to match;
// otherwise the physics would still hold the vessel at its old place.
void CNavalObject::SetPosition(const float3& p)
{
    MovedByForce();
    CAbstractInteractiveObject::SetPosition(p);
    if (CPhysActor* pHull = GetHullActor())
        pHull->SetGlobalPose(GetWorldMatrix());
}

void CNavalObject::SetDirection(const float3& d)
{
    MovedByForce();
    CAbstractInteractiveObject::SetDirection(d);
    if (CPhysActor* pHull = GetHullActor())
        pHull->SetGlobalPose(GetWorldMatrix());
}

void CNavalObject::MovedByForce()
{
    for (CNavalComponent* pComponent : m_vecComponent)
        if (pComponent)
            pComponent->OnOwnerMovedByForce();
}

void CNavalObject::SetFocus(bool bOn)
{
    if (m_pSyncObject)
        m_pSyncObject->SendFocus(bOn);
    CAbstractInteractiveObject::SetFocus(bOn);
}

// Focus on the cockpit counts as no subfocus, since it is the vessel's own view. Every component
// gets the same message, the chosen one included.
void CNavalObject::SetSubfocusedObject(CAbstractInteractiveObject* pObject)
{
    CAbstractInteractiveObject::SetSubfocusedObject(pObject);
    const bool bCleared = !pObject || pObject->GetTypeId() == NavalKind::kCockpitTypeId;
    for (CNavalComponent* pComponent : m_vecComponent) {
        if (!pComponent)
            continue;
        if (bCleared)
            pComponent->OnOwnerSubfocusCleared();
        else
            pComponent->OnOwnerSubfocused();
    }
}

void CNavalObject::WakeAI()
{
    if (m_pNavalAI)
        m_pNavalAI->Wake();
}

NavalType CNavalObject::GetNavalType() const
{
    return NavalTypeFromObjectType(m_objectType);
}

// Ignores the call while damage is locked and rejects NaN and infinity, which would spoil later
// comparisons. The value is stored as given, without a clamp, and OnDamageChanged runs even if it
// is the same as before.
void CNavalObject::SetHP(float fValue)
{
    if (IsDamageLocked() || !std::isfinite(fValue))
        return;
    m_fHP = fValue;
    OnDamageChanged();
}

// Starts every hatch and returns the longest of their answers, so the caller waits for the
// slowest: 2, 5 and 3 give 5. A vessel without hatches returns 0.
float CNavalObject::PrepareToAlarm(bool bOpen)
{
    float fLongest = 0.0f;
    for (CNavalComponent* pComponent : m_vecComponent)
        if (auto* pHatch = dynamic_cast<INavalHatch*>(pComponent))
            fLongest = std::max(fLongest, pHatch->StartToward(bOpen));
    return fLongest;
}

// Puts the hatches straight into the wanted state, where PrepareToAlarm only sets them moving.
void CNavalObject::ForceToAlarm(bool bOpen)
{
    for (CNavalComponent* pComponent : m_vecComponent)
        if (auto* pHatch = dynamic_cast<INavalHatch*>(pComponent))
            pHatch->ForceState(bOpen);
}

// The cast gives null both for a missing crew and for one that keeps no counts; either way the
// answer is 0.
int CNavalObject::GetCrewCount() const
{
    const auto* pCrew = dynamic_cast<const INavalCrewCounts*>(m_pCrewManager);
    return pCrew ? static_cast<int>(pCrew->GetMemberCount()) : 0;
}

int CNavalObject::GetCrewSurvivors() const
{
    // The crew the mission counted at the start, less those who died: a man
    // who leaves his post, or the crew's list, is no loss. Without a record,
    // the crew as it stands.
    if (!m_pMissionStats)
        return GetCrewCount();
    // Deaths are recorded in two groups and added up: an initial crew of 50 with 3 and 4 killed
    // leaves 43. The floor of 0 covers a record with more deaths than crew.
    const int nKilled = static_cast<int>(m_pMissionStats->killedByPost[0] + m_pMissionStats->killedByPost[1]);
    return std::max(0, m_pMissionStats->initialCrew - nKilled);
}

void CNavalObject::QueueChangedComponent(int32_t nIndex)
{
    // Each component stands once until the state that tells of it has gone
    // out: a fire that goes out again and again adds nothing more.
    if (nIndex < 0)
        return;
    // A linear search keeps the indices unique and in the order they were first queued: 3, 5, 3 is
    // stored as 3, 5.
    for (int32_t nQueued : m_changedComponents)
        if (nQueued == nIndex)
            return;
    m_changedComponents.Add(nIndex);
}

// Flags and queue are cleared together once the state has gone out; from then on the same
// component can be queued again.
void CNavalObject::ClearNetworkDirty() noexcept
{
    m_dwNetDirtyFlags = 0;
    m_changedComponents.SetSize(0);
}

CNavalComponent* CNavalObject::GetComponentAt(int32_t nIndex) const
{
    if (nIndex < 0)
        return nullptr;
    // Counts down along the list, so index 2 returns the third entry. Empty slots are counted too,
    // so the result may be null even for an index within the list.
    for (CNavalComponent* pComponent : m_vecComponent)
        if (nIndex-- == 0)
            return pComponent;
    return nullptr;
}

// Only the first call has an effect; the flag is set before the work, so a later skin is ignored.
void CNavalObject::setSkin(const StringA& sSkin)
{
    if (m_bSkinApplied)
        return;
    m_bSkinApplied = true;
    for (HullPart& part : hull_part)
        if (auto* pGame = dynamic_cast<CGameObject*>(part.m_pObject))
            pGame->ApplyTextureFolder(m_sSkinFolder, sSkin);
    // The interactive components' own meshes (screws, rudders, sockets).
    for (CNavalComponent* pComponent : m_vecComponent) {
        if (!pComponent || pComponent->IsFormal())
            continue;
        // Looks at direct children only; meshes deeper in a component's tree are not reached from
        // here.
        for (uint32_t i = 0; i < pComponent->GetChildCount(); ++i)
            if (auto* pGame = dynamic_cast<CGameObject*>(pComponent->GetChild(i)))
                pGame->ApplyTextureFolder(m_sSkinFolder, sSkin);
    }
}

bool CNavalObject::ReplaceHullTexture(const StringA& sFrom, const StringA& sTo)
{
    bool bAny = false;
    // The replacement is called before bAny is tested. In the opposite order, the first success
    // would stop the remaining parts from being changed.
    for (HullPart& part : hull_part)
        if (auto* pGame = dynamic_cast<CGameObject*>(part.m_pObject))
            bAny = pGame->ReplaceTexture(sFrom, sTo) || bAny;
    return bAny;
}

void CNavalObject::toggleInfoBar(bool bOn)
{
    m_bInfoBarShown = bOn;
    NavalServices::Get().ShowInfoBar(*this, bOn);
}

// Works in two steps: find the closest enemy submarine, then use the ready launcher closest to it.
// At most one charge is dropped per call, and none without a working crew.
void CNavalObject::dropCharge()
{
    if (!HasWorkingCrew())
        return;
    const float3 vcPos = GetPosition();
    const float3 vcRange{1000.0f, 1000.0f, 1000.0f};
    WorldObjectRegistry::ObjectArray subs;
    CollectObjectsInBox(WorldTypeIds::kSubmarine, vcPos - vcRange, vcPos + vcRange, subs, 50);
    float3 vcTarget{};
    float fBest = 3.402823466e38f;
    for (CAbstractInteractiveObject* pSub : subs) {
        // A target must be an enemy with a visibility of exactly 2 for side 0; the 1 that is
        // enough for IsShown does not count here.
        if (!pSub || pSub->GetRelation() != RELATION_ENEMY || pSub->GetSideVisibility(0) != 2)
            continue;
        // Squared distances sort the same way as real ones and save the square root.
        const float fDist = LengthSq(pSub->GetPosition() - vcPos);
        if (fDist < fBest) {
            fBest = fDist;
            vcTarget = pSub->GetPosition();
        }
    }
    // The zero vector stands for "no target found". The vessel's own position then takes its
    // place, so the launcher nearest to it is used.
    if (vcTarget.x == 0.0f && vcTarget.y == 0.0f && vcTarget.z == 0.0f)
        vcTarget = vcPos;
    INavalChargeLauncher* pChosen = nullptr;
    fBest = 3.402823466e38f;
    for (CNavalComponent* pComponent : m_vecComponent) {
        if (!pComponent || pComponent->GetTypeId() != NavalKind::kDepthChargeLauncherTypeId)
            continue;
        auto* pLauncher = dynamic_cast<INavalChargeLauncher*>(pComponent);
        // Launchers that cannot drop now are left out before distances are compared, so a ready
        // one farther away wins over a closer one that is not ready.
        if (!pLauncher || !pLauncher->CanDropCharge())
            continue;
        const float fDist = LengthSq(pLauncher->GetLauncherPosition() - vcTarget);
        if (fDist < fBest) {
            fBest = fDist;
            pChosen = pLauncher;
        }
    }
    if (pChosen)
        pChosen->DropCharge();
}

void CNavalObject::Explode()
{
    if (!IsDamageLocked())
        Divide(true, false);
}

void CNavalObject::DivideAtRandomWeld()
{
    const uint32_t dwWelds = weld.GetSize();
    // The draw is reduced to a weld index: with 5 welds, 17 gives 2. Without welds 0xFFFFFFFF
    // stands for none, which also avoids a division by zero. The choice is stored even if the
    // vessel is locked or dead and does not divide.
    m_dwShouldDivide = dwWelds > 0 ? static_cast<uint32_t>(os::Random::Next()) % dwWelds : 0xFFFFFFFFu;
    if (IsDamageLocked() || IsDead())
        return;
    m_vcDividePoint = float3{};
    Divide(false, true);
}

// The counterpart of PrepareToAlarm(true): it turns true when the last hatch has opened. A vessel
// without hatches is ready at once.
bool CNavalObject::IsReadyToAlarm() const
{
    for (CNavalComponent* pComponent : m_vecComponent)
        if (const auto* pHatch = dynamic_cast<const INavalHatch*>(pComponent); pHatch && !pHatch->IsOpened())
            return false;
    return true;
}

// Switches the body between level keeping and the per-shape solving that PrepareHullBody sets. A
// hull solved as a whole is left alone.
void CNavalObject::FakeBuoyancy(bool bOn)
{
    CPhysActor* pHull = GetHullActor();
    if (!pHull || (pHull->GetBuoyancySolveFlags() & CPhysActor::Hull))
        return;
    pHull->SetBuoyancySolveFlags(bOn ? CPhysActor::LevelKeeping : CPhysActor::PerShape);
}

uint32_t CNavalObject::GetAmmoCount(const StringA& sType) const
{
    // A negative stock counts as empty; without the floor, -1 would turn into 4,294,967,295 in the
    // unsigned result.
    return static_cast<uint32_t>(std::max(m_ammoSources.GetCount(sType), 0));
}

uint32_t CNavalObject::GetTotalAmmoCount() const
{
    return static_cast<uint32_t>(std::max(m_ammoSources.GetTotal(), 0));
}

// Marks an existing stock only. A type the vessel does not carry is not added, and the stored
// count stays as it is.
void CNavalObject::SetAmmoInfinite(const StringA& sType, bool bInfinite)
{
    if (AmmoStock* pStock = m_ammoSources.Find(sType))
        pStock->bUnlimited = bInfinite;
}

// The description has the first word: any value other than 0xFFFFFFFF, which means not given, is
// returned before depth or kind is looked at.
int CNavalObject::GetNavalBinocularType() const
{
    if (navalcabin_binoculartype != 0xFFFFFFFFu)
        return static_cast<int>(navalcabin_binoculartype);
    // The cabin's view by kind: All, Cruiser, Destroyer, Trawler, Cutter,
    // Transport, Submarine.
    static constexpr int kByNavalType[] = {0, 3, 3, 3, 0, 3, 2};
    // An out-of-range type, a negative one included, becomes an index past the end of the table
    // and gets 0 from the bounds check below. With a periscope depth of 10, a submarine must be
    // more than 3 under: at 2 it gets 0, at 4 the table's 2.
    const auto nType = static_cast<size_t>(GetNavalType());
    // A submarine looks through its periscope only once the sea covers a
    // good part of the periscope's depth; on the surface it has no sight.
    if (const auto* pSubmarine = dynamic_cast<const CSubmarine*>(this))
        if (!(-GetPosition().y > navalobject::kPeriscopeShare * pSubmarine->GetParams().periscope_depth))
            return 0;
    return nType < std::size(kByNavalType) ? kByNavalType[nType] : 0;
}
