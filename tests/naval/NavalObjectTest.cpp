/*
 * Takes a vessel through loading, writing, registration and use, and checks what each step leaves
 * behind. Most tests load an XML description from the fixture's data folder, look at the vessel's
 * fields and components, and release the vessel by hand; the rest build bare vessels to test the
 * item factory, the sea list and the rule for being shown. Item makers are registered by static
 * calls that reach beyond the vessel under test, so a test that registers one puts null back
 * before it ends.
 */
#include "NavalFixture.h"

#include "FilePermissions.h"
#include "naval/CNavalFuelTank.h"
#include "naval/CNavalInteractiveComponent.h"
#include "naval/CNavalMachineSection.h"
#include "naval/CNavalRoolSection.h"
#include "naval/NavalKinds.h"
#include "springs/CAntenna.h"
#include "springs/CFlagVQ.h"
#include "springs/CWire.h"
#include "world/WorldObjectRegistry.h"

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using navaltest::NavalFixture;

namespace {

// Binary mode keeps the bytes as they stand, so two reads can show that a file is unchanged. A
// file that cannot be opened gives an empty string, not an error.
std::string ReadWhole(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

class NavalObjectTest : public NavalFixture {};

} // namespace

TEST_F(NavalObjectTest, ShippedDescriptionsLoadWithTheirComponents)
{
    struct Case {
        const char* pszPath;
        int32_t nObjectType;
        NavalType eNaval;
        uint32_t dwHullParts;
        uint32_t dwWelds;
        uint32_t dwUnions;
    };
    const Case cases[] = {
        {"NAVALS/Elco/def.xml", 9, NAVAL_TYPE_CUTTER, 1, 0, 0},
        {"NAVALS/Transport/def.xml", 7, NAVAL_TYPE_TRANSPORT, 2, 1, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszPath);
        CNavalObject* pVessel = Load(c.pszPath);
        EXPECT_EQ(pVessel->GetObjectType(), c.nObjectType);
        EXPECT_EQ(pVessel->GetNavalType(), c.eNaval);
        EXPECT_EQ(pVessel->hull_part.GetSize(), c.dwHullParts);
        EXPECT_EQ(pVessel->weld.GetSize(), c.dwWelds);
        EXPECT_EQ(pVessel->hull_union.GetSize(), c.dwUnions);
        EXPECT_TRUE(pVessel->control_without_team);
        EXPECT_GT(pVessel->maximum_speed, 0.0f);
        EXPECT_EQ(pVessel->GetMaxPhysicalSpeed(), pVessel->maximum_speed);
        EXPECT_EQ(pVessel->CountComponents(NavalKind::FromCode(NavalKind::kMachineSection)), 1u);
        EXPECT_EQ(pVessel->CountComponents(NavalKind::FromCode(NavalKind::kFuelTank)), 1u);
        EXPECT_EQ(pVessel->CountComponents(NavalKind::FromCode(NavalKind::kRoolSection)), 1u);
        // Fuel tanks and machine sections are the vessel's damageable parts.
        EXPECT_EQ(pVessel->GetSubObjects().GetSize(), 2u);
        pVessel->AttachComponents();
        auto* pEngine = dynamic_cast<CNavalMachineSection*>(pVessel->GetComponent(NavalKind::FromCode(NavalKind::kMachineSection), 0));
        ASSERT_NE(pEngine, nullptr);
        EXPECT_NE(pEngine->GetFuelTank(), nullptr);
        pVessel->Release();
    }
}

TEST_F(NavalObjectTest, DescriptionsReadBackEqualAfterEveryWriteMode)
{
    for (const char* pszName : {"Elco", "Transport"}) {
        SCOPED_TRACE(pszName);
        CNavalObject* pVessel = Load(std::string("NAVALS/") + pszName + "/def.xml");
        // The inline text is taken before the save and serves as the yardstick for the reload: if
        // the save lost or changed a field that this text holds, the reloaded vessel would write a
        // different one.
        const StringA sInline = pVessel->SaveToString(EDAX_MODE_INLINE);

        // Mode 1 writes the description with references to the component files.
        pVessel->OnContextCommand(CAbstract3DObject::kOwnItem, CNavalObject::kCmdSave, nullptr);
        const std::string sWritten = ReadWhole(m_data.GameData() / "NAVALS" / pszName / "def.xml");
        EXPECT_NE(sWritten.find("<ref>machine_section.xml</ref>"), std::string::npos);
        CNavalObject* pReloaded = Load(std::string("NAVALS/") + pszName + "/def.xml");
        // Both sides become std::string so that characters are compared; bare c_str() results
        // would be compared as pointers.
        EXPECT_EQ(std::string(pReloaded->SaveToString(EDAX_MODE_INLINE).c_str()), std::string(sInline.c_str()));

        // Mode 0 names the classes only; mode 2 puts every component in place.
        const std::string sShallow = pVessel->SaveToString(EDAX_MODE_CLASS_ONLY).c_str();
        EXPECT_NE(sShallow.find("<clsid>fuel_tank</clsid>"), std::string::npos);
        EXPECT_EQ(sShallow.find("<ref>"), std::string::npos);
        EXPECT_EQ(sShallow.find("<capacity"), std::string::npos);
        EXPECT_EQ(std::string(sInline.c_str()).find("<ref>"), std::string::npos);
        EXPECT_NE(std::string(sInline.c_str()).find("<capacity"), std::string::npos);
        pVessel->Release();
        pReloaded->Release();
    }
}

TEST_F(NavalObjectTest, EditorSavesWriteTheVesselFolderAndAFailedSaveKeepsTheOldFile)
{
    CNavalObject* pVessel = Load("NAVALS/Elco/def.xml");
    pVessel->SetName("Elco");
    const std::filesystem::path def = m_data.GameData() / "NAVALS" / "Elco" / "def.xml";
    // This first save has to succeed, so that the later failure can be put down to the folder and
    // not to the command.
    pVessel->maximum_speed = 21.0f;
    pVessel->OnContextCommand(CAbstract3DObject::kOwnItem, CNavalObject::kCmdSave, nullptr);
    EXPECT_NE(ReadWhole(def).find("<maximum_speed val=\"21\" />"), std::string::npos);

    const std::string sBefore = ReadWhole(def);
    {
        namespace fs = std::filesystem;
        // Without write rights on the folder no file can be created in it or renamed into place,
        // while def.xml stays readable for the comparison. A save that opened def.xml in place
        // could still get through, and its 22 would then differ from the 21 already in the file.
        fs::permissions(def.parent_path(), fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                        fs::perm_options::remove);
        // Root ignores the folder's mode bits, so the test goes on only if this scope reports that
        // it is active.
        testsupport::ScopedFilePermissions asPlayer;
        ASSERT_TRUE(asPlayer.Active());
        pVessel->maximum_speed = 22.0f;
        pVessel->OnContextCommand(CAbstract3DObject::kOwnItem, CNavalObject::kCmdSave, nullptr);
    }
    // The folder is made writable again before "Save as..." is tried. Otherwise an unchanged file
    // would show no more than that the folder was still closed.
    std::filesystem::permissions(def.parent_path(), std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add);
    EXPECT_EQ(ReadWhole(def), sBefore);
    EXPECT_TRUE(m_log.Contains("Could not save naval description"));
    // "Save as..." without a file chooser writes nothing.
    pVessel->OnContextCommand(CAbstract3DObject::kOwnItem, CNavalObject::kCmdSaveAs, nullptr);
    EXPECT_EQ(ReadWhole(def), sBefore);
    pVessel->Release();
}

namespace {

// A component kind registered by a test under a factory key of a later kind.
class TestSocket : public CNavalInteractiveComponent, public INavalChargeLauncher {
public:
    using CNavalInteractiveComponent::CNavalInteractiveComponent;
    // With m_bLauncher off the socket still implements INavalChargeLauncher, but its type id no
    // longer says launcher. That makes it the decoy of the drop test: chosen by interface it could
    // fire, chosen by type id it cannot.
    TypeId GetTypeId() const override { return m_bLauncher ? NavalKind::kDepthChargeLauncherTypeId : kNoTypeId; }
    float3 GetLauncherPosition() const override { return m_vcPos; }
    bool CanDropCharge() const override { return m_bReady; }
    void DropCharge() override { ++m_nShots; }

    bool m_bLauncher = true;
    bool m_bReady = true;
    float3 m_vcPos{};
    int m_nShots = 0;
};

EdaxStruct* CreateTestSocket(CNavalObject& owner)
{
    return new TestSocket(&owner);
}

} // namespace

TEST_F(NavalObjectTest, FactoryKeysIgnoreCaseAndUnknownKeysCreateNothing)
{
    CNavalObject vessel;
    struct Case {
        const char* pszKey;
        CAbstract3DObject::TypeId expected;
    };
    const Case cases[] = {
        {"Fuel_Tank", NavalKind::FromCode(NavalKind::kFuelTank)},
        {"MACHINE_SECTION", NavalKind::FromCode(NavalKind::kMachineSection)},
        {"rool_section", NavalKind::FromCode(NavalKind::kRoolSection)},
        {"Depth_Rool_Section", NavalKind::FromCode(NavalKind::kDepthRoolSection)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszKey);
        EdaxStruct* pItem = vessel.CreateItem(c.pszKey);
        auto* pComponent = dynamic_cast<CNavalComponent*>(pItem);
        ASSERT_NE(pComponent, nullptr);
        EXPECT_EQ(pComponent->GetTypeId(), c.expected);
        EXPECT_TRUE(pComponent->IsFormal());
        EXPECT_EQ(pComponent->GetOwner(), &vessel);
        pComponent->Release();
    }
    EXPECT_EQ(vessel.CreateItem("steam_catapult"), nullptr);
    // A kind of a later library creates nothing until it registers.
    EXPECT_EQ(vessel.CreateItem("weapon_socket"), nullptr);
    // Registered as Weapon_Socket, created as WEAPON_SOCKET and withdrawn as weapon_socket: the
    // three spellings must reach one entry, or the maker would stay behind for later tests.
    CNavalObject::RegisterItem("Weapon_Socket", &CreateTestSocket);
    EdaxStruct* pSocket = vessel.CreateItem("WEAPON_SOCKET");
    EXPECT_NE(dynamic_cast<TestSocket*>(pSocket), nullptr);
    static_cast<CAbstract3DObject*>(pSocket)->Release();
    CNavalObject::RegisterItem("weapon_socket", nullptr);
    EXPECT_FALSE(CNavalObject::IsFactoryKey("steam_catapult"));
    EXPECT_TRUE(CNavalObject::IsFactoryKey("bubble_emitter"));
}

TEST_F(NavalObjectTest, SpringEntriesMakeTheirKindsRidingOnTheVessel)
{
    std::string sDef = ReadWhole(m_data.GameData() / "NAVALS" / "Elco" / "def.xml");
    // The class ids are in mixed case on purpose of the test: Antenna, WIRE and flag each give a
    // spring, while rope gives no CSpringObject and is skipped by the loop. Five kinds are
    // therefore expected, the boat's own two and three from these four entries.
    const char* pszSprings =
        "<spring><locator></locator><spring><clsid>Antenna</clsid><lengthwise_segments val=\"3\"/>"
        "<radial_segments val=\"4\"/><length val=\"2\"/></spring></spring>"
        "<spring><spring><clsid>WIRE</clsid><lengthwise_segments val=\"2\"/><radial_segments val=\"4\"/>"
        "<length val=\"5\"/></spring></spring>"
        "<spring><spring><clsid>flag</clsid><size_x val=\"4\"/></spring></spring>"
        "<spring><spring><clsid>rope</clsid></spring></spring>";
    // Searching from the end finds the closing tag of the root, so the new entries follow the
    // boat's own springs, and the expected order of kinds rests on that. The file is written
    // beside def.xml so that relative references still resolve.
    sDef.insert(sDef.rfind("</root>"), pszSprings);
    m_data.Write("NAVALS/Elco/def_springs.xml", sDef);
    CNavalObject* pVessel = Load("NAVALS/Elco/def_springs.xml");
    std::vector<CAbstract3DObject::TypeId> kinds;
    for (CNavalObject::Spring& s : pVessel->spring) {
        auto* pSpring = dynamic_cast<CSpringObject*>(s.spring);
        if (!pSpring)
            continue;
        kinds.push_back(pSpring->GetTypeId());
        EXPECT_EQ(pSpring->m_owner.Get(), pVessel) << "the vessel carries its springs";
        EXPECT_NE(pSpring->GetParent(), nullptr) << "hung on a hull part";
    }
    // The boat's own ensign and whip, then the entries added here.
    EXPECT_EQ(kinds, (std::vector<CAbstract3DObject::TypeId>{CFlagVQ::TYPEID, CAntenna::TYPEID, CAntenna::TYPEID,
                                                             CWire::TYPEID, CFlagVQ::TYPEID}));
    pVessel->Release();
}

TEST_F(NavalObjectTest, HundredVesselsKeepRegistryOrderSerialsAndDistinctKeys)
{
    std::vector<CNavalObject*> vessels;
    for (int i = 0; i < 100; ++i) {
        // The vessels share one name, so the two save keys compared below must be told apart by
        // something else.
        vessels.push_back(new CNavalObject());
        vessels.back()->SetName("Twin");
    }
    const auto& sea = WorldObjectRegistry::GetList(WorldObjectRegistry::kSea);
    ASSERT_EQ(sea.GetSize(), 100u);
    StringA sFirst;
    StringA sSecond;
    ASSERT_TRUE(vessels[0]->GetSaveKey(sFirst));
    ASSERT_TRUE(vessels[1]->GetSaveKey(sSecond));
    EXPECT_NE(std::string(sFirst.c_str()), std::string(sSecond.c_str()));
    for (int i = 1; i < 100; ++i)
        EXPECT_EQ(vessels[i]->m_dwTag, vessels[i - 1]->m_dwTag + 1);
    // Releasing every other one keeps the others in their order.
    for (int i = 0; i < 100; i += 2)
        vessels[i]->Release();
    ASSERT_EQ(sea.GetSize(), 50u);
    // With the even indexes gone, place i must hold vessel 2i + 1: place 0 holds vessel 1 and
    // place 49 holds vessel 99. A removal that moved the last entry into the gap would fail here.
    for (uint32_t i = 0; i < 50; ++i)
        EXPECT_EQ(sea[i], vessels[2 * i + 1]);
    for (int i = 1; i < 100; i += 2)
        vessels[i]->Release();
    EXPECT_EQ(sea.GetSize(), 0u);
}

namespace {

struct ShowServices : INavalServices {
    bool IsShowAll() const override { return bShowAll; }
    bool IsFreeLookCamera() const override { return bFreeLook; }
    bool bShowAll = false;
    bool bFreeLook = false;
};

class VisibleVessel : public CNavalObject {
public:
    void SetVisibility(int32_t nLevel) { m_eSideVisibility[0] = nLevel; }
    void SetShow(bool b) { m_bShow = b; }
};

} // namespace

TEST_F(NavalObjectTest, ShownByDeathOptionsFlagsFreeLookOrSidesSight)
{
    ShowServices services;
    NavalServices::Register(&services);
    struct Case {
        bool bScene, bDead, bShowAll, bShowFlag, bFreeLook;
        int32_t nVisibility;
        bool bShown;
    };
    // The first row turns on every reason for showing and still expects the vessel hidden, because
    // no scene is bound. The second turns every reason off. Each later row has one reason alone,
    // so a failing row points at its own condition. Visibility levels 1 and 2 both show the
    // vessel; level 0 does not.
    const Case cases[] = {
        {false, true, true, true, true, 2, false},
        {true, false, false, false, false, 0, false},
        {true, false, false, false, false, 1, true},
        {true, false, false, false, false, 2, true},
        {true, true, false, false, false, 0, true},
        {true, false, true, false, false, 0, true},
        {true, false, false, true, false, 0, true},
        {true, false, false, false, true, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "scene " << c.bScene << " dead " << c.bDead << " visibility "
                                        << c.nVisibility);
        auto* pVessel = new VisibleVessel();
        pVessel->SetVisibility(c.nVisibility);
        pVessel->SetShow(c.bShowFlag);
        if (c.bDead)
            pVessel->SetDead(true);
        services.bShowAll = c.bShowAll;
        services.bFreeLook = c.bFreeLook;
        // The frame is unbound just around the IsShown call and bound again before Release, so the
        // vessel is built and released with a scene in place and the next row starts from the same
        // state.
        if (!c.bScene)
            CurrentFrame().Unbind();
        EXPECT_EQ(pVessel->IsShown(), c.bShown);
        if (!c.bScene)
            CurrentFrame().Bind(*m_pRoot);
        pVessel->Release();
    }
}

TEST_F(NavalObjectTest, DropChargeFiresTheReadyLauncherNearestTheTarget)
{
    // The boat's own sockets stay unbuilt: the kind registers after loading.
    CNavalObject* pVessel = Load("NAVALS/Elco/def.xml");
    CNavalObject::RegisterItem("weapon_socket", &CreateTestSocket);
    auto* pNear = static_cast<TestSocket*>(pVessel->CreateItem("weapon_socket"));
    auto* pFar = static_cast<TestSocket*>(pVessel->CreateItem("weapon_socket"));
    auto* pGun = static_cast<TestSocket*>(pVessel->CreateItem("weapon_socket"));
    pNear->m_vcPos = float3{0.0f, 0.0f, 5.0f};
    pFar->m_vcPos = float3{0.0f, 0.0f, -5.0f};
    pGun->m_vcPos = float3{0.0f, 0.0f, 100.0f};
    // This socket is as ready as the others, and once pNear is not ready it is one of two that
    // are. It must still drop nothing, as its type id is not a launcher's.
    pGun->m_bLauncher = false;
    // The list is handed out const, so the cast is needed to add to it. Adding at the tail lets
    // the clean-up below take the same three off as the last entries.
    for (TestSocket* p : {pNear, pFar, pGun})
        const_cast<LIST<CNavalComponent*>&>(pVessel->GetComponentList()).AddTail(p);
    m_pRoot->AttachChild(pVessel);

    // No submarine in sight: the launcher nearest the vessel itself.
    pVessel->dropCharge();
    EXPECT_EQ(pNear->m_nShots, 1);
    EXPECT_EQ(pFar->m_nShots, 0);
    // The nearest one not ready: the next.
    pNear->m_bReady = false;
    pVessel->dropCharge();
    EXPECT_EQ(pFar->m_nShots, 1);
    EXPECT_EQ(pGun->m_nShots, 0);
    pVessel->DetachFromParent();
    // The sockets leave the list before they are released, and the vessel goes last. Released in
    // another order, the vessel could still hold pointers to sockets that are gone.
    auto& components = const_cast<LIST<CNavalComponent*>&>(pVessel->GetComponentList());
    for (int i = 0; i < 3; ++i)
        components.Erase(components.GetTail());
    for (TestSocket* p : {pNear, pFar, pGun})
        p->Release();
    pVessel->Release();
    CNavalObject::RegisterItem("weapon_socket", nullptr);
}

TEST_F(NavalObjectTest, BadReferencesAndNumbersAreLoggedAndTheRestLoads)
{
    // Three of the four components must drop out, each for its own reason: a file that does not
    // exist, a reference that climbs out of the game data folder, and a class id that no maker
    // knows. The tank stands among them and stop_distance after them, so both show that reading
    // went on past a bad entry.
    m_data.Write("NAVALS/Broken/def.xml", R"(<?xml version="1.0"?>
<root>
	<name>Broken</name>
	<explosion_modifier val="0"/>
	<maximum_speed val="nan"/>
	<component><clsid>machine_section</clsid><ref>missing.xml</ref></component>
	<component><clsid>rool_section</clsid><ref>../../../outside.xml</ref></component>
	<component><clsid>fuel_tank</clsid><ref>tank.xml</ref></component>
	<component><clsid>steam_catapult</clsid></component>
	<stop_distance val="50"/>
</root>
)");
    m_data.Write("NAVALS/Broken/tank.xml", R"(<root><name>tank</name><capacity val="inf"/><fuel_level val="5"/></root>)");
    CNavalObject* pVessel = Load("NAVALS/Broken/def.xml");
    // A modifier of 0 is not kept: it reads back as 1.
    EXPECT_FLOAT_EQ(pVessel->GetExplosionModifier(), 1.0f);
    EXPECT_FLOAT_EQ(pVessel->stop_distance, 50.0f);
    EXPECT_TRUE(std::isfinite(pVessel->maximum_speed));
    ASSERT_EQ(pVessel->GetComponentList().GetSize(), 1u);
    auto* pTank = dynamic_cast<CNavalFuelTank*>(pVessel->GetComponentList().At(0));
    ASSERT_NE(pTank, nullptr);
    // The infinite capacity is refused and leaves 0, yet the level of 5 stays as read: loading
    // does not cut the level down to the capacity.
    EXPECT_EQ(pTank->GetCapacity(), 0.0f);
    EXPECT_EQ(pTank->GetFuelLevel(), 5.0f);
    EXPECT_FALSE(m_log.Lines().empty());
    pVessel->Release();
}
