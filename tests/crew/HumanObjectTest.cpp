// People built from their type files: bodies, part slots, texture swaps,
// chance, the mission cache, the controllers, release and the operations
// the crews and scripts use.
#include "HumanCrewFixture.h"

#include "crew/CHandsController.h"
#include "crew/CHeadController.h"
#include "crew/CStuffList.h"
#include "crew/HUMAN_MOVER.h"
#include "crew/HumanTypeRecords.h"
#include "crew/IHumanStation.h"
#include "naval/NavalServices.h"
#include "world/ObjectPtr.h"

#include <algorithm>
#include <set>

namespace {

// The closing tag comes last and is seven characters long; the texture swap test cuts it off to
// add swaps inside the same skin record, so nothing may follow it here.
const std::string kSkin = "<skin><skin_level>SKIN_01</skin_level><corpse_level>CORPSE_01</corpse_level>"
                          "<palms_level>PALMS_01</palms_level></skin>";

class HumanObjectTest : public crewtest::HumanCrewFixture {};

TEST_F(HumanObjectTest, TheShippedOfficerHasEveryBodyHisSlotsHisCapAndHisCorpseParts)
{
    CHumanObject& officer = Build("HUMANS/officer");
    ASSERT_NE(officer.GetMainMesh(), nullptr);
    ASSERT_NE(officer.GetLowMesh(), nullptr);
    ASSERT_NE(officer.GetFpMesh(), nullptr);
    const CHumanMesh& main = *officer.GetMainMesh();
    // Three bodies are loaded but only the active one hangs on the person. The other two are kept
    // with no parent, so a walk over his children meets one body at a time.
    EXPECT_EQ(officer.GetActiveMesh(), &main);
    EXPECT_EQ(main.GetParent(), &officer);
    EXPECT_EQ(officer.GetLowMesh()->GetParent(), nullptr);
    EXPECT_EQ(officer.GetFpMesh()->GetParent(), nullptr);
    // Level numbers are looked up by name in the mesh itself, so the expected strings hold
    // whatever index the mesh file gives a level. Each string reads slot, level, then on or off.
    const auto lvl = [&](const char* p) { return std::to_string(Level(main, p)); };
    EXPECT_EQ(Slots(main), (std::vector<std::string>{"Head:" + lvl("HEAD_01") + ":on", "Skin:" + lvl("SKIN_01") + ":on",
                                                    "Palms:" + lvl("PALMS_01") + ":on", "LowSkin:" + lvl("SKIN_LOWPOLY") + ":off"}));
    EXPECT_EQ(Slots(*officer.GetLowMesh()),
              (std::vector<std::string>{"LowSkin:" + std::to_string(Level(*officer.GetLowMesh(), "SKIN_LOWPOLY")) +
                                        ":off"}));
    EXPECT_EQ(Slots(*officer.GetFpMesh()), (std::vector<std::string>{"Main:0:on"}));
    EXPECT_EQ(officer.GetFpMesh()->m_nPassMask, 10);
    EXPECT_FLOAT_EQ(officer.GetFpMesh()->GetOwnBox().m_vcMax.x, 20000.0f);
    EXPECT_FLOAT_EQ(main.GetOwnBox().m_vcMax.y, 1.8f);
    EXPECT_EQ(officer.GetHead(), Level(main, "HEAD_01"));
    EXPECT_EQ(officer.GetHipsNode(), officer.GetLowMesh()->FindNode(StringA("Hips")));
    EXPECT_FALSE(main.GetBodyParts().empty());
    // The uniform reaches both the main body and the first-person view, because the skin record of
    // the type swaps textures on both. The type without a skin further down shows the opposite.
    EXPECT_TRUE(Draws(main, "uniform_officer"));
    EXPECT_TRUE(Draws(*officer.GetFpMesh(), "uniform_officer"));
    EXPECT_FALSE(officer.IsPrivate());
    // After building a person stands below deck until a duty shows him.
    EXPECT_TRUE(officer.IsHidden());
    EXPECT_EQ(officer.GetMeshLod(), -1);
    EXPECT_TRUE(officer.IsRenderEnabled());
    EXPECT_EQ(officer.GetDetailLevel(), 0);
    // The cap rides on the head.
    CGameObject* pCap = officer.Stuff().FindObjectByName("cap");
    ASSERT_NE(pCap, nullptr);
    EXPECT_EQ(pCap->GetParent(), &main);
    ASSERT_NE(officer.GetMover(), nullptr);
    // The mover knows its person through the owner interface, so the pointer is compared as that
    // base class and not as the address of the whole object.
    EXPECT_EQ(officer.GetMover()->m_pHuman, static_cast<IHumanMoverOwner*>(&officer));
    EXPECT_EQ(officer.GetMover()->m_bFree, 0);
    EXPECT_STREQ(officer.GetTypeId(), "CHumanObject::TYPEID");
    // His head turns on his main body, his eyes at its head node.
    const CHeadController* pHead = officer.GetHeadController();
    ASSERT_NE(pHead, nullptr);
    EXPECT_EQ(pHead->GetHeadBone(), main.FindNode(StringA("Head")));
    EXPECT_GE(pHead->GetHeadBone(), 0);
    EXPECT_TRUE(pHead->IsEnabled());
    ASSERT_NE(officer.GetHandsController(), nullptr);
    // An identity matrix adds nothing of a parent's, so the eye height is read in his own frame:
    // between 1.2 and 2.0, around the 1.8 that tops his bounding box.
    officer.Update(float4x3::Identity());
    float3 vcEyes;
    ASSERT_TRUE(officer.GetEyePosition(vcEyes));
    EXPECT_GT(vcEyes.y, 1.2f);
    EXPECT_LT(vcEyes.y, 2.0f);
}

TEST_F(HumanObjectTest, EveryShippedTypeBuildsWithTheLevelsItNames)
{
    for (const char* pszType : {"officer", "private", "pilot", "parachutist"}) {
        SCOPED_TRACE(pszType);
        // The log keeps growing over the four builds. Remembering its length lets the last loop
        // look only at the lines this type added, so that a complaint is reported under the right
        // type name.
        const size_t nBefore = m_log.Lines().size();
        CHumanObject& human = Build(std::string("HUMANS/") + pszType);
        ASSERT_NE(human.GetMainMesh(), nullptr);
        // The level names in a type file are plain text, and a wrong one shows up only as a
        // negative index. LowSkin is left out, since it is present even when no type file is
        // found.
        for (const HumanPartSlot& slot : human.GetMainMesh()->GetPartSlots()) {
            if (slot.sName == "Head" || slot.sName == "Skin" || slot.sName == "Palms") {
                EXPECT_GE(slot.nLevel, 0) << slot.sName.c_str();
            }
        }
        // An item whose mesh fails to load keeps its entry with a null object, so counting the
        // entries would prove nothing. Each object has to be looked at.
        for (uint32_t i = 0; i < human.Stuff().GetCount(); ++i)
            EXPECT_NE(human.Stuff().GetObject(i), nullptr) << human.Stuff().GetItem(i).name.c_str();
        for (size_t i = nBefore; i < m_log.Lines().size(); ++i)
            EXPECT_EQ(m_log.Lines()[i].find("Could not"), std::string::npos) << m_log.Lines()[i];
    }
    // The canopy hangs on both bodies, never in the first-person view; it
    // stays packed until it opens.
    CHumanObject& jumper = Build("HUMANS/parachutist");
    EXPECT_EQ(jumper.Stuff().GetItem(0).flags, HUMAN_STUFF::kBothBodies);
    EXPECT_EQ(jumper.Stuff().FindObjectByName("parashute")->GetParent(), nullptr);
    // Reattach hangs an item on the active body if its flags hold that body. The canopy's flags
    // hold both, so it lands on the main mesh here.
    jumper.Stuff().Reattach(0);
    EXPECT_EQ(jumper.Stuff().FindObjectByName("parashute")->GetParent(), jumper.GetMainMesh());
}

TEST_F(HumanObjectTest, ALowDetailHumanShowsTheLowPolyBodyAndHasNoMainMesh)
{
    NavalQuality::Set(0, 2);
    CNavalObject vessel;
    vessel.SetRelation(RELATION_ENEMY);
    XmlDocument description;
    description.ParseText("<root><water_displacement val=\"37\"/></root>");
    vessel.LoadXml(description);
    NavalQuality::Set(2, 2);
    // Everything below depends on the vessel really counting as low detail, so the test stops here
    // if it does not.
    ASSERT_TRUE(vessel.IsLowDetail());
    // This has to come before Build: the person picks his bodies while he is constructed and takes
    // the detail from the vessel of his crew. Linked later, he would already have his main mesh.
    m_pCrew->m_pVessel = &vessel;
    CHumanObject& human = Build("HUMANS/officer");
    EXPECT_TRUE(human.IsLowDetail());
    EXPECT_EQ(human.GetMainMesh(), nullptr);
    ASSERT_NE(human.GetLowMesh(), nullptr);
    EXPECT_NE(human.GetFpMesh(), nullptr);
    // The roles are turned round compared with an ordinary officer: the low-poly body is active
    // and hangs on the person. Whatever needs the main mesh is then absent: the head level is -1,
    // there are no head and hands controllers, and the eye position reports failure.
    EXPECT_EQ(human.GetActiveMesh(), human.GetLowMesh());
    EXPECT_EQ(human.GetLowMesh()->GetParent(), &human);
    EXPECT_EQ(human.GetDetailLevel(), 2);
    EXPECT_EQ(human.GetHead(), -1);
    EXPECT_EQ(human.GetHeadController(), nullptr);
    EXPECT_EQ(human.GetHandsController(), nullptr);
    float3 vcEyes;
    EXPECT_FALSE(human.GetEyePosition(vcEyes));
    EXPECT_EQ(human.GetHipsNode(), human.GetLowMesh()->FindNode(StringA("Hips")));
    // The cap's flags hold the low-poly body.
    EXPECT_EQ(human.Stuff().FindObjectByName("cap")->GetParent(), human.GetLowMesh());
    // A vessel crew's people displace what the vessel does.
    EXPECT_FLOAT_EQ(human.GetWaterDisplacement(), 37.0f);
    EXPECT_EQ(human.ActivateRagDoll(), nullptr);
    // The vessel is local to this test while the crew belongs to the fixture, so the link is cut
    // before the vessel goes. It also shows the fallback: the displacement was 37 from the
    // vessel's description and is 20 without a vessel.
    m_pCrew->m_pVessel = nullptr;
    EXPECT_FLOAT_EQ(human.GetWaterDisplacement(), 20.0f);
}

TEST_F(HumanObjectTest, ATypeWithoutSkinsHasNoSkinPalmsOrBodyParts)
{
    // The head level is written in lower case and must still give the slot of HEAD_01, so level
    // names match whatever their case. The cap here is a level of the body mesh and therefore
    // fills a slot; it is not an item in the stuff list.
    CHumanObject& human = Build(WriteType("bare", "<officer val=\"1\"/><parts>HumanParts</parts>"
                                                  "<head><head_level>head_01</head_level></head>"
                                                  "<cap><level>CAP_01</level></cap>"));
    const CHumanMesh& main = *human.GetMainMesh();
    EXPECT_EQ(Slots(main), (std::vector<std::string>{"Head:" + std::to_string(Level(main, "HEAD_01")) + ":on",
                                                     "Cap:" + std::to_string(Level(main, "CAP_01")) + ":on",
                                                     "LowSkin:" + std::to_string(Level(main, "SKIN_LOWPOLY")) + ":off"}));
    // A body-part file is named in the type, yet no parts are built from it: they need a skin
    // record as well.
    EXPECT_TRUE(main.GetBodyParts().empty());
    EXPECT_FALSE(Draws(*human.GetFpMesh(), "uniform_officer"));
}

TEST_F(HumanObjectTest, ASwapNamingAnotherExtensionLoadsTheDdsOfThatName)
{
    // Cutting the last seven characters of kSkin removes its closing tag, so both swaps land
    // inside the skin record and the tag is put back at the end. The main swap uses backslashes
    // and .tga, the hands swap forward slashes, .bmp and a target with no extension. Both must
    // find the mesh's uniform and put leather in its place, the first on the main body and the
    // second on the first-person view.
    CHumanObject& human = Build(WriteType(
        "tga", kSkin.substr(0, kSkin.size() - 7) +
                   "<main_tex><from>HUMANS\\Meshes\\uniform.tga</from><to>HUMANS\\Meshes\\leather.tga</to></main_tex>"
                   "<hands_tex><from>HUMANS/Meshes/uniform.bmp</from><to>HUMANS/Meshes/leather</to></hands_tex>"
                   "</skin>"));
    EXPECT_TRUE(Draws(*human.GetMainMesh(), "leather"));
    EXPECT_FALSE(Draws(*human.GetMainMesh(), "uniform"));
    EXPECT_TRUE(Draws(*human.GetFpMesh(), "leather"));
}

// Three heads told apart by their swaps, three skins and three caps told
// apart by their levels.
std::string ThreeOfEach()
{
    std::string s;
    // All three heads use the same level, so the slot list cannot tell them apart. Only the
    // texture that replaces skin.dds does.
    for (const char* pszTo : {"skin_weathered", "leather", "uniform_officer"})
        s += std::string("<head><head_level>HEAD_01</head_level><head_tex><from>HUMANS\\Meshes\\skin.dds</from><to>"
                         "HUMANS\\Meshes\\") + pszTo + ".dds</to></head_tex></head>";
    // A skin may name any level of the mesh, so a cap level serves as the second choice, and a
    // name the mesh does not have as the third. The slot list then differs for each choice.
    for (const char* pszLevel : {"SKIN_01", "CAP_01", "NO_SUCH"})
        s += std::string("<skin><skin_level>") + pszLevel + "</skin_level></skin>";
    for (const char* pszLevel : {"CAP_01", "PALMS_01", ""})
        s += std::string("<cap><level>") + pszLevel + "</level></cap>";
    return s;
}

TEST_F(HumanObjectTest, AFixedSeedRepeatsHeadSkinAndCap)
{
    const std::string sType = WriteType("chance", ThreeOfEach());
    // Seeding must come directly before Build, because the choices are drawn from the shared
    // generator during construction and any draw in between would shift them. The result joins
    // slots and textures: skins and caps show in the first, heads only in the second.
    const auto look = [&](uint32_t seed) {
        os::Random::Seed(seed);
        CHumanObject& human = Build(sType);
        std::vector<std::string> out = Slots(*human.GetMainMesh());
        for (const std::string& s : Textures(*human.GetMainMesh()))
            out.push_back(s);
        return out;
    };
    std::set<std::vector<std::string>> seen;
    // Each seed is used twice and both people must look the same. Three heads, three skins and
    // three caps allow 27 looks; twelve seeds must give at least four of them, which a generator
    // that ignored its seed and always made the same choice would fail.
    for (uint32_t seed = 1; seed <= 12; ++seed) {
        const std::vector<std::string> first = look(seed);
        EXPECT_EQ(look(seed), first) << "seed " << seed;
        seen.insert(first);
    }
    EXPECT_GE(seen.size(), 4u);
}

TEST_F(HumanObjectTest, AMissingTypeFileKeepsTheDefaults)
{
    // The file does not exist, but construction still goes through. The failure is logged with the
    // name, the bodies are loaded, and only the parts a type would have chosen are missing.
    CHumanObject& human = Build((m_dir.path() / "nobody").string());
    EXPECT_TRUE(m_log.Contains("nobody"));
    ASSERT_NE(human.GetMainMesh(), nullptr);
    EXPECT_EQ(Slots(*human.GetMainMesh()),
              (std::vector<std::string>{"LowSkin:" + std::to_string(Level(*human.GetMainMesh(), "SKIN_LOWPOLY")) + ":off"}));
    EXPECT_EQ(human.Stuff().GetCount(), 0u);
    // A file that names no officer flag makes a private.
    EXPECT_TRUE(human.IsPrivate());
    EXPECT_EQ(human.GetControlMode(), CHumanObject::kNoControl);
    EXPECT_EQ(human.GetGroundController(), nullptr);
    EXPECT_TRUE(human.IsHidden());
    EXPECT_EQ(human.GetMeshLod(), -1);
}

TEST_F(HumanObjectTest, OneTypeAndItsControllerFilesAreParsedOncePerMission)
{
    crewtest::CountingCache cache;
    XmlDocument::SetDocumentCache(&cache);
    // Controllers are made while the person is built, so the makers must be registered before
    // Build. A type that names a controller for which no maker is registered simply gets none, as
    // the air controller shows at the end.
    CHumanObject::SetControllerMaker(CHumanObject::kGroundController, &crewtest::ProbeController::Make);
    CHumanObject::SetControllerMaker(CHumanObject::kDriftController, &crewtest::ProbeController::Make);
    // Controller files are named in the humans folder; any document does
    // for a controller that only counts its loads.
    const std::string sType = WriteType("crewman", kSkin + "<parts>HumanParts</parts><ground_controller>RagDoll"
                                                       "</ground_controller><drift_controller>HumanParts"
                                                       "</drift_controller><air_controller>Air</air_controller>");
    CHumanObject& first = Build(sType);
    CHumanObject& second = Build(sType);
    // A type is named without its extension, while the cache knows the document under the full
    // file name.
    const std::string sTypeFile = sType + ".xml";
    // A request is counted each time a document is asked for, a parse only when its text is really
    // read. Two people of one type make two requests and one parse.
    EXPECT_EQ(cache.m_requests[sTypeFile], 2);
    EXPECT_EQ(cache.m_parses[sTypeFile], 1);
    int nPartsParses = 0, nGroundParses = 0, nHeadParses = 0, nHandsParses = 0;
    // The cache keys hold whole paths, so files are found by the end of their name and their
    // counts added up. A file reached under two spellings of its path would have two keys and show
    // up here as 2.
    for (const auto& [key, n] : cache.m_parses) {
        if (key.find("HumanParts.xml") != std::string::npos)
            nPartsParses += n;
        if (key.find("RagDoll.xml") != std::string::npos)
            nGroundParses += n;
        if (key.find("HeadController.xml") != std::string::npos)
            nHeadParses += n;
        if (key.find("HandsController.xml") != std::string::npos)
            nHandsParses += n;
    }
    // The body-part file serves as the drift controller's too: still one parse.
    EXPECT_EQ(nPartsParses, 1);
    EXPECT_EQ(nGroundParses, 1);
    EXPECT_EQ(nHeadParses, 1);
    EXPECT_EQ(nHandsParses, 1);
    for (CHumanObject* pHuman : {&first, &second}) {
        auto* pGround = dynamic_cast<crewtest::ProbeController*>(pHuman->GetGroundController());
        ASSERT_NE(pGround, nullptr);
        // The parsed document is shared, the controller is not: each person has his own, loaded
        // once and owned by him.
        EXPECT_EQ(pGround->m_nLoads, 1);
        EXPECT_EQ(pGround->GetOwner(), pHuman);
        // A type with a ground controller starts its person in ground mode with that controller
        // active. The drift controller is made and loaded as well but waits, inactive, for its
        // mode.
        EXPECT_TRUE(pGround->IsActive());
        EXPECT_EQ(pHuman->GetControlMode(), CHumanObject::kGround);
        EXPECT_EQ(pHuman->GetActiveController(), pGround);
        auto* pDrift = dynamic_cast<crewtest::ProbeController*>(pHuman->GetDriftController());
        ASSERT_NE(pDrift, nullptr);
        EXPECT_EQ(pDrift->m_nLoads, 1);
        EXPECT_FALSE(pDrift->IsActive());
        // No maker for the air controller yet: none.
        EXPECT_EQ(pHuman->GetAirController(), nullptr);
    }
}

TEST_F(HumanObjectTest, ReleaseFreesItemsBodiesMoverAndControllersOnceInThatOrder)
{
    std::vector<std::string> log;
    // The probe writes to this log through a static pointer. The log is local, so the pointer is
    // cleared right after the release and no later probe can write to a vector that is gone.
    crewtest::ProbeController::s_pLog = &log;
    CHumanObject::SetControllerMaker(CHumanObject::kGroundController, &crewtest::ProbeController::Make);
    // Made with new and not with Build, since the fixture releases the people it built and this
    // one is released by the test itself.
    auto* pHuman = new CHumanObject(WriteType("gone", "<stuff><name>cap</name><mesh>HUMANS/Meshes/cap.vq</mesh>"
                                                      "<locator>Head</locator></stuff><ground_controller>G"
                                                      "</ground_controller>" + kSkin).c_str(),
                                    m_pCrew.get());
    // An ObjectPtr does not keep its object alive and turns null when the object goes, so these
    // can be asked after the release.
    ObjectPtr cap(pHuman->Stuff().FindObjectByName("cap"));
    ObjectPtr main(pHuman->GetMainMesh()), low(pHuman->GetLowMesh()), fp(pHuman->GetFpMesh());
    ObjectPtr self(pHuman);
    // All of them must be alive at this point, or finding them null later would prove nothing.
    ASSERT_TRUE(cap.Get() && main.Get() && low.Get() && fp.Get());
    // The loaded body is shared with the crew and counted. The person holds one use of it, so his
    // release must lower the count by exactly one: less would leak it, more would take it from
    // others.
    const int nUses = GetSceneObjectUseCount(m_pCrew->m_pBody);
    pHuman->Release();
    crewtest::ProbeController::s_pLog = nullptr;
    EXPECT_FALSE(cap.Get() || main.Get() || low.Get() || fp.Get() || self.Get());
    // The probe reports what is already gone when it is destroyed. One line means it was destroyed
    // once, and its text that the mover and the main mesh went before it.
    EXPECT_EQ(log, (std::vector<std::string>{"controller: mover gone, main mesh gone"}));
    EXPECT_EQ(GetSceneObjectUseCount(m_pCrew->m_pBody), nUses - 1);
}

// Items of every kind the table names: a known and an unknown locator, one
// left off, one for the first-person view only and one without a mesh.
const char kItems[] =
    "<stuff><name>cap</name><mesh>HUMANS/Meshes/cap.vq</mesh><locator>Head</locator></stuff>"
    "<stuff><name>flag</name><mesh>HUMANS/Meshes/cap.vq</mesh><locator>NoSuchNode</locator></stuff>"
    "<stuff><name>wrench</name><mesh>HUMANS/Meshes/cap.vq</mesh><visible val=\"0\"/><flags val=\"4\"/></stuff>"
    "<stuff><name>binoculars</name><mesh>HUMANS/Meshes/cap.vq</mesh><flags val=\"8\"/></stuff>"
    "<stuff><name>ghost</name><mesh>HUMANS/Meshes/none.vq</mesh></stuff>";

TEST_F(HumanObjectTest, ItemsHangWhereTheirLocatorAndKindsSay)
{
    CHumanObject& human = Build(WriteType("items", kSkin + kItems));
    CStuffList& stuff = human.Stuff();
    CHumanMesh& main = *human.GetMainMesh();
    // The item without a mesh still counts, so an index in the list is the position in the type
    // file.
    ASSERT_EQ(stuff.GetCount(), 5u);
    const int nHead = main.FindNode(StringA("Head"));
    const struct {
        const char* pszName;
        int nNode;
        CAbstract3DObject* pParent;
        int32_t visible;
    } kAdded[] = {
        {"cap", nHead, &main, 1},
        {"flag", -1, &main, 1},         // an unknown node: on the mesh itself
        {"wrench", -1, nullptr, 0},     // left off
        {"binoculars", -1, nullptr, 1}, // not a main-body item
    };
    // The table covers the first four items, which all have an object. The fifth is checked after
    // the loop, because its object is null.
    for (uint32_t i = 0; i < std::size(kAdded); ++i) {
        SCOPED_TRACE(kAdded[i].pszName);
        EXPECT_EQ(stuff.FindIndexByName(kAdded[i].pszName), int32_t(i));
        EXPECT_EQ(stuff.GetItem(i).nLocatorNode, kAdded[i].nNode);
        ASSERT_NE(stuff.GetObject(i), nullptr);
        EXPECT_EQ(stuff.GetObject(i)->GetParent(), kAdded[i].pParent);
        EXPECT_EQ(stuff.IsVisible(i), kAdded[i].visible);
    }
    EXPECT_EQ(stuff.GetObject(4), nullptr);
    EXPECT_TRUE(m_log.Contains("ghost"));
    // A name differing in case is another name.
    EXPECT_EQ(stuff.FindIndexByName("CAP"), -1);
    EXPECT_EQ(stuff.FindObjectByName("Cap"), nullptr);
    EXPECT_EQ(stuff.FindObjectByName("nobody"), nullptr);

    // A switch to the low-poly body takes what hangs on it, left off or not,
    // at the node found when the item was added.
    CHumanMesh& low = *human.GetLowMesh();
    // The kind passed in is matched against each item's flags. Cap and flag hold both bodies by
    // default and the wrench's 4 covers the low-poly one, so these three move over, while the
    // binoculars' 8 does not match and they stay unattached.
    stuff.AttachAll(CHumanMesh::kLowPoly, low);
    EXPECT_EQ(stuff.FindObjectByName("cap")->GetParent(), &low);
    EXPECT_EQ(stuff.FindObjectByName("flag")->GetParent(), &low);
    EXPECT_EQ(stuff.FindObjectByName("wrench")->GetParent(), &low);
    EXPECT_EQ(stuff.FindObjectByName("binoculars")->GetParent(), nullptr);
    // The first-person view never shows the bodies' items.
    CHumanMesh& fp = *human.GetFpMesh();
    stuff.AttachAll(CHumanMesh::kFirstPerson, fp);
    EXPECT_EQ(stuff.FindObjectByName("binoculars")->GetParent(), &fp);
    EXPECT_EQ(stuff.FindObjectByName("cap")->GetParent(), &low);
    // Shown again, an item goes to the active body when its kinds hold it.
    stuff.Reattach(uint32_t(stuff.FindIndexByName("wrench")));
    EXPECT_EQ(stuff.IsVisible(2), 1);
    EXPECT_EQ(stuff.FindObjectByName("wrench")->GetParent(), &low);
    stuff.Reattach(uint32_t(stuff.FindIndexByName("cap")));
    EXPECT_EQ(stuff.FindObjectByName("cap")->GetParent(), &main);
}

TEST_F(HumanObjectTest, AnErasedItemOutlivesTheListAndIsTheCallersToRelease)
{
    CHumanObject& human = Build(WriteType("canopy", kSkin + "<stuff><name>parashute</name><mesh>HUMANS/Meshes/"
                                                            "parashute.vq</mesh><locator>Spine</locator></stuff>" +
                                                    kItems));
    CStuffList& stuff = human.Stuff();
    const int32_t nCanopy = stuff.FindIndexByName("parashute");
    // The canopy is written before the other items, so it has index 0 and the cap index 1.
    ASSERT_EQ(nCanopy, 0);
    CGameObject* pCanopy = stuff.GetObject(0);
    ObjectPtr canopy(pCanopy), cap(stuff.FindObjectByName("cap"));
    // Erasing only takes the entry out of the list: the object is neither released nor detached.
    // Later entries move down by one, so the cap goes from 1 to 0 and indexes fetched earlier are
    // no longer valid.
    stuff.EraseAt(uint32_t(nCanopy));
    EXPECT_EQ(stuff.FindIndexByName("parashute"), -1);
    EXPECT_EQ(stuff.FindIndexByName("cap"), 0);
    // The cap is still listed and dies with the list. The canopy no longer belongs to it and
    // survives, still hanging on the main body, so from here on the caller has to detach and
    // release it.
    stuff.ReleaseAll();
    EXPECT_EQ(stuff.GetCount(), 0u);
    EXPECT_EQ(cap.Get(), nullptr);
    ASSERT_EQ(canopy.Get(), pCanopy);
    EXPECT_EQ(pCanopy->GetParent(), human.GetMainMesh());
    // The drift controller leaves it floating: here it goes at once.
    pCanopy->DetachFromParent();
    pCanopy->Release();
    EXPECT_EQ(canopy.Get(), nullptr);
}

TEST_F(HumanObjectTest, TheActiveControllerFollowsTheModeAndAnswersScriptsOnlyWhenThere)
{
    CHumanObject& idle = Build(WriteType("idle", kSkin));
    for (int32_t nMode : {0, 1, 2, 3, 4, 7}) {
        idle.SetControlMode(nMode);
        EXPECT_EQ(idle.GetActiveController(), nullptr) << nMode;
        EXPECT_EQ(idle.PlayScript("wave", 3), 0) << nMode;
        EXPECT_EQ(idle.PushScript("wave", 3), 0) << nMode;
    }
    EXPECT_EQ(idle.PointOut(&idle, 2.0f), 0);
    EXPECT_EQ(idle.PointOut(float3{1.0f, 2.0f, 3.0f}, 2.0f), 0);
    CHumanObject::SetControllerMaker(CHumanObject::kGroundController, &crewtest::ProbeController::Make);
    CHumanObject& walker = Build(WriteType("walker", "<ground_controller>G</ground_controller>"));
    // The 5 comes from the probe. A person without an active controller answers 0, so any other
    // value shows that the call got through.
    EXPECT_EQ(walker.PlayScript("salute", 4), 5);
    EXPECT_EQ(static_cast<crewtest::ProbeController*>(walker.GetGroundController())->m_sScript, "salute");
    // Scripts go to the controller of the current mode only. The ground controller still exists,
    // but air mode has none, so the answer is 0.
    walker.SetControlMode(CHumanObject::kAir);
    EXPECT_EQ(walker.PushScript("salute", 4), 0);

    // Stepping aside is for people on deck, both of them shown.
    walker.SetControlMode(CHumanObject::kGround);
    auto& avoided = static_cast<crewtest::ProbeController*>(walker.GetGroundController())->m_avoided;
    // Three calls with one change between them: both hidden, then only the other shown, then both
    // shown. Only the third may reach the controller, hence a single entry in the list.
    walker.AvoidOther(idle);
    idle.SetHidden(false);
    walker.AvoidOther(idle);
    walker.SetHidden(false);
    walker.AvoidOther(idle);
    EXPECT_EQ(avoided, (std::vector<CHumanObject*>{&idle}));
    // The other way round there is no ground controller to tell, so the call only has to return.
    idle.AvoidOther(walker);
}

// A station and its duty that tell what was asked of them.
struct TestDuty : IHumanDuty {
    // The person is passed in when he takes the duty and null when he loses it, so this field
    // shows who holds it now.
    void SetHuman(CHumanObject* p) override { pHuman = p; }
    void RestartCommands() override { ++nRestarts; }
    CHumanObject* pHuman = nullptr;
    int nRestarts = 0;
};

struct TestStation : IHumanStation {
    CHumanObject* GetOccupant() const override { return pOccupant; }
    void ReleaseOccupant() override { pOccupant = nullptr; ++nReleases; }
    // Only the occupant is noted and the person's mover is left alone, so a position set before he
    // took the station still holds afterwards.
    void PlaceReady(CHumanObject& human) override { pOccupant = &human; }
    const StringA& GetStationName() const override { return sName; }
    IHumanDuty* GetStationDuty() const override { return pDuty; }
    bool IsImmune() const override { return bImmune; }
    bool HasMovementParameters() const override { return false; }
    CHumanAIController& GetStationController() override { return controller; }
    bool GetLocatorWorld(float4x3& mxOut) const override
    {
        // The matrix is filled in even when the answer is false. A caller that ignored the answer
        // would use a place it must not, which the test of the hidden body would show.
        mxOut = mxLocator;
        return bLocator;
    }
    CHumanObject* pOccupant = nullptr;
    StringA sName;
    IHumanDuty* pDuty = nullptr;
    bool bImmune = false;
    int nReleases = 0;
    CHumanAIController controller;
    bool bLocator = false;
    float4x3 mxLocator = float4x3::Identity();
};

TEST_F(HumanObjectTest, AStationTakesThePersonInShowsHimAndHandsHimItsDuty)
{
    CHumanObject& gunner = Build(WriteType("gunner", kSkin));
    TestDuty gunDuty, helmDuty;
    TestStation gun, helm;
    gun.sName = "gunner_left";
    gun.pDuty = &gunDuty;
    helm.sName = "helmsman";
    helm.pDuty = &helmDuty;
    helm.bImmune = true;
    // One call does it all: the station gets its occupant, the person takes the station's name and
    // comes into sight, his mesh detail goes to 1, and the duty gets him and starts its commands
    // once.
    gunner.AssignToStation(&gun);
    EXPECT_EQ(gun.pOccupant, &gunner);
    EXPECT_EQ(gunner.GetName(), "gunner_left");
    EXPECT_FALSE(gunner.IsHidden());
    EXPECT_EQ(gunner.GetMeshLod(), 1);
    EXPECT_EQ(gunDuty.pHuman, &gunner);
    EXPECT_EQ(gunDuty.nRestarts, 1);
    EXPECT_FALSE(gunner.IsImmune());
    gunner.SetControlMode(CHumanObject::kStation);
    // In station mode the controller belongs to the station, not to the person, so it changes when
    // he changes posts.
    EXPECT_EQ(gunner.GetActiveController(), &gun.controller);
    // A second station: the first lets him go, its duty loses him.
    gunner.AssignToStation(&helm);
    EXPECT_EQ(gun.nReleases, 1);
    EXPECT_EQ(gun.pOccupant, nullptr);
    EXPECT_EQ(gunDuty.pHuman, nullptr);
    EXPECT_EQ(helmDuty.pHuman, &gunner);
    EXPECT_TRUE(gunner.IsImmune());
    // The duty loses him, his order is gone and the crew gets him back as free. The second call
    // finds no order left and must not enter him twice.
    gunner.ClearOrder(true);
    EXPECT_EQ(helmDuty.pHuman, nullptr);
    EXPECT_EQ(gunner.GetOrder(), nullptr);
    EXPECT_EQ(m_pCrew->m_free, (std::vector<CHumanObject*>{&gunner}));
    gunner.ClearOrder(true);
    EXPECT_EQ(m_pCrew->m_free.size(), 1u);
    gunner.SetImmortal(true);
    EXPECT_TRUE(gunner.IsImmune());
    // The stations of this test go before him: he leaves the last first.
    gunner.AssignToStation(nullptr);
    EXPECT_EQ(helm.pOccupant, nullptr);
}

TEST_F(HumanObjectTest, SeenThroughHisEyesHisHiddenBodyHangsAtHisPostsLocator)
{
    CHumanObject& gunner = Build(WriteType("gunner", kSkin));
    TestStation gun;
    gun.mxLocator.SetTranslation(float3{4.0f, 2.0f, -3.0f});
    // Mover and locator are far apart, so the body's place tells which of the two was used: 10, 0,
    // 0 for the mover, 4, 2, -3 for the locator.
    gunner.GetMover()->SetPosition(float3{10.0f, 0.0f, 0.0f});
    gunner.AssignToStation(&gun);
    gunner.SetMeshKind(CHumanMesh::kFirstPerson);
    ASSERT_EQ(gunner.GetActiveMesh(), gunner.GetFpMesh());
    // A post without a device to stand on: the body follows the man.
    struct Case {
        bool bLocator;
        float3 vcBody;
    };
    for (const Case& c : {Case{false, {10.0f, 0.0f, 0.0f}}, Case{true, {4.0f, 2.0f, -3.0f}}}) {
        gun.bLocator = c.bLocator;
        gunner.Update(float4x3::Identity());
        EXPECT_EQ(gunner.GetMainMesh()->GetWorldMatrixRelative().Translation(), c.vcBody) << c.bLocator;
    }
    gunner.AssignToStation(nullptr);
}

TEST_F(HumanObjectTest, APersonReleasedAtHisStationLeavesItAndHisDuty)
{
    CHumanObject& gunner = Build(WriteType("gunner", kSkin));
    TestDuty duty;
    TestStation gun;
    gun.pDuty = &duty;
    gunner.AssignToStation(&gun);
    ASSERT_EQ(duty.pHuman, &gunner);
    // The fixture releases everyone still in this list. Since the test releases him itself, he
    // must be taken out first, or he would be released twice.
    m_humans.erase(std::find(m_humans.begin(), m_humans.end(), &gunner));
    gunner.Release();
    EXPECT_EQ(gun.pOccupant, nullptr);
    EXPECT_EQ(gun.nReleases, 1);
    EXPECT_EQ(duty.pHuman, nullptr);
}

TEST_F(HumanObjectTest, ACrewAdoptsOnSetCrewAndTheOldOneKeepsADetachedPerson)
{
    CHumanObject& human = Build(WriteType("sailor", kSkin));
    crewtest::TestCrew other;
    human.SetCrew(&other);
    EXPECT_EQ(human.GetCrew(), &other);
    EXPECT_EQ(other.m_adopted, (std::vector<CHumanObject*>{&human}));
    // Passing null tells the current crew that he is detached but does not clear his pointer to
    // it, so that crew must outlive him or he must be given another.
    human.SetCrew(nullptr);
    EXPECT_EQ(human.GetCrew(), &other);
    EXPECT_EQ(other.m_detached, (std::vector<CHumanObject*>{&human}));
    // Rebinding changes the pointer and nothing else: the new crew is not asked to adopt him. It
    // also takes him off the local crew before that one goes out of scope.
    human.RebindCrew(m_pCrew.get());
    EXPECT_EQ(human.GetCrew(), m_pCrew.get());
    EXPECT_TRUE(m_pCrew->m_adopted.empty());
}

TEST_F(HumanObjectTest, MeshOperationsReachTheBodiesOfTheKindsAsked)
{
    CHumanObject& human = Build("HUMANS/officer");
    CHumanMesh& main = *human.GetMainMesh();
    CHumanMesh& low = *human.GetLowMesh();
    CHumanMesh& fp = *human.GetFpMesh();
    // Kinds are bits and may be combined. The main body is not named here and must stay without a
    // channel, although it is the active one.
    human.PlayMeshAnimation("walk", CHumanMesh::kLowPoly | CHumanMesh::kFirstPerson, -1.0f, 1.0f, 0.0f);
    EXPECT_EQ(main.GetActiveChannelCount(), 0);
    EXPECT_EQ(low.GetActiveChannelCount(), 1);
    EXPECT_EQ(fp.GetActiveChannelCount(), 1);
    // No kind is given here: the channel starts on the active body, which is the main one.
    human.StartMeshChannel("walk", 0, -1.0f, 1.0f, 0.0f);
    EXPECT_EQ(main.GetChannel(0).sName, "walk");
    EXPECT_FLOAT_EQ(main.GetChannel(0).fStart, 10.0f);
    human.StopAllChannels();
    // Stopping sets a flag on each channel of all three bodies, including channels that never
    // played, and does not empty them on the spot.
    for (CHumanMesh* pMesh : {&main, &low, &fp})
        for (int n = 0; n < CHumanMesh::kChannels; ++n)
            EXPECT_TRUE(pMesh->GetChannel(n).dwFlags & HumanAnimChannel::kStop);
    SCALED_ANI ani;
    ani.ani = "walk";
    ani.loop = 1;
    ani.duration = 2.0f;
    // A second officer, because the channels of the first already carry clips and stop flags.
    CHumanObject& other = Build("HUMANS/officer");
    other.PlayMeshScaledAni(ani, CHumanMesh::kMainBody, 0, -1.0f, 0.0f);
    EXPECT_TRUE(other.GetMainMesh()->GetChannel(0).dwFlags & HumanAnimChannel::kLoop);
    EXPECT_FLOAT_EQ(other.GetMainMesh()->GetChannel(0).fLength, 2.0f);
    EXPECT_EQ(other.GetLowMesh()->GetActiveChannelCount(), 0);
}

TEST_F(HumanObjectTest, TheHipsInTheWorldAddTheOriginOffset)
{
    CHumanObject& human = Build("HUMANS/officer");
    human.SetWorldMatrixRelative(float4x3(float3x3::Identity(), float3{5.0f, 1.0f, 0.0f}));
    // World matrices are kept relative to the frame's origin, so the hips' x of 5 becomes 105 once
    // the origin's 100 is added, while y has nothing to add and stays 1.
    CurrentFrame().vcOrigin = float3{100.0f, 0.0f, 0.0f};
    float4x3 mx;
    human.GetHipsWorldMatrix(mx);
    EXPECT_FLOAT_EQ(mx.Translation().x, 105.0f);
    EXPECT_FLOAT_EQ(mx.Translation().y, 1.0f);
}

TEST_F(HumanObjectTest, TheVisibilityRuleAndTheCorpseLifetime)
{
    CHumanObject& human = Build("HUMANS/officer");
    EXPECT_FALSE(human.IsVisible());
    human.SetHidden(false);
    EXPECT_TRUE(human.IsVisible());
    EXPECT_EQ(human.GetMeshLod(), 1);
    // Hidden again, so that it is the force flag alone that makes him visible: it outranks hiding.
    human.SetHidden(true);
    human.SetForceVisible(true);
    EXPECT_TRUE(human.IsVisible());
    EXPECT_FLOAT_EQ(human.GetCorpseLifetime(), 10.0f);
    EXPECT_FLOAT_EQ(human.GetRemoveTime(), -1.0f);
    // The casualty record the vessel's count keeps.
    EXPECT_EQ(human.CasualtyRecord().dwCasualtyState, NavalCrewMember::kUnhurt);
}

} // namespace

namespace {

int PartDepth(const HUMAN_PART& part)
{
    // A part without children counts as 1 and a parent as one more than its deepest child, so Hips
    // over Spine over a head gives 3. The recursion goes as deep as the tree, which is fine only
    // because loading limits that depth.
    int nDeepest = 0;
    for (const HUMAN_PART& child : part.part)
        nDeepest = std::max(nDeepest, PartDepth(child));
    return nDeepest + 1;
}

TEST(HumanTypeRecordsTest, MissingFieldsKeepTheirDefaults)
{
    HUMAN_STUFF stuff;
    stuff.LoadFromString("<root><name>rope</name><mesh>HUMANS/Meshes/cap.vq</mesh></root>");
    EXPECT_EQ(stuff.name, "rope");
    EXPECT_EQ(stuff.visible, 1);
    EXPECT_EQ(stuff.flags, HUMAN_STUFF::kBothBodies);
    EXPECT_EQ(stuff.animatable, 0);
    HUMAN_TYPE type;
    // Repeated elements fill an array even when they are empty, so two bare head elements give two
    // entries.
    type.LoadFromString("<root><type_name>stoker</type_name><head/><head/><lod_treshold val=\"64\"/></root>");
    EXPECT_EQ(type.officer, 0);
    EXPECT_EQ(type.head.GetSize(), 2u);
    ASSERT_EQ(type.lod_treshold.GetSize(), 1u);
    EXPECT_FLOAT_EQ(type.lod_treshold[0], 64.0f);
}

TEST(HumanTypeRecordsTest, ABodyPartTreeReadsBackAsWrittenAndAHostileOneIsCut)
{
    const HUMAN_PART tree{"", "Hips", {HUMAN_PART{"corpse_torso", "Spine", {HUMAN_PART{"corpse_head", "", {}}}},
                                       HUMAN_PART{"corpse_pelvis", "", {}}}};
    HUMAN_PART copy;
    // SaveToString is not const, hence the cast. The tree has a branch two levels deep beside a
    // single leaf, so the checks below would catch lost nesting as well as swapped siblings.
    copy.LoadFromString(const_cast<HUMAN_PART&>(tree).SaveToString().c_str());
    EXPECT_EQ(copy.locator, "Hips");
    ASSERT_EQ(copy.part.size(), 2u);
    EXPECT_EQ(copy.part[0].name, "corpse_torso");
    EXPECT_EQ(copy.part[0].locator, "Spine");
    ASSERT_EQ(copy.part[0].part.size(), 1u);
    EXPECT_EQ(copy.part[0].part[0].name, "corpse_head");
    EXPECT_EQ(copy.part[1].name, "corpse_pelvis");

    testsupport::LogCapture log;
    std::string deep = "<root>";
    // All opening tags come before the first closing one, which puts each part inside the one
    // before: 5000 levels deep, not 5000 siblings.
    for (int n = 0; n < 5000; ++n)
        deep += "<part><name>p</name>";
    for (int n = 0; n < 5000; ++n)
        deep += "</part>";
    deep += "</root>";
    HUMAN_PART cut;
    cut.LoadFromString(deep.c_str());
    // The loaded root is itself a part and counts as 1, with kMaxDepth levels allowed below it.
    // Deeper parts are dropped with a line in the log, and what was read above them is kept.
    EXPECT_EQ(PartDepth(cut), HUMAN_PART::kMaxDepth + 1);
    EXPECT_TRUE(log.Contains("deeper than"));
}

} // namespace
