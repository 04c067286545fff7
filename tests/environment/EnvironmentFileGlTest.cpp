// Environment files on a real device: the renderer's child chosen by the
// shader model, the root read with a warning when the child is missing,
// saving into one child only, and the parts each behaviour bit builds.
#include "EnvironmentFixture.h"

#include "core/SystemUtils.h"
#include "environment/LandGadgets.h"
#include "physics/PhysActor.h"
#include "physics/PhysicsAPI.h"
#include "platform/rigid/Descs.h"

#include <pugixml.hpp>

#include <fstream>
#include <sstream>

namespace {

using environmenttest::EnvironmentGl;
using environmenttest::LevelLog;

// The two children hold different fog and scattering values, 111 and 1 against 222 and 2, so a
// loaded number tells which child was read. The parts listed under dx10 alone give the save test
// elements to keep, rewrite or drop.
constexpr const char* kTwoRenderers = R"(<?xml version="1.0"?>
<root>
	<dx9c><fog_size><x val="111" /></fog_size><scattering_power val="1" /></dx9c>
	<dx10><fog_size><x val="222" /></fog_size><scattering_power val="2" />
		<lens><flare><tex_num val="2" /></flare><lens_fade val="3" /></lens>
		<behaviour val="64" />
		<sound><count val="3" /><sea_volume val="-700" /></sound>
		<harbour><count val="3" /></harbour>
		<clouds><num_clouds val="3" /></clouds>
		<land_gadgets><behaviour val="8" /></land_gadgets>
	</dx10>
</root>
)";

// Parses the file from disk and prints one child of its root back to text. Two results can be
// compared as strings because both pass through the same printer, so a difference means changed
// content rather than changed layout. A child that is not there gives an empty string.
std::string ChildText(const std::filesystem::path& file, const char* pszChild)
{
    pugi::xml_document doc;
    EXPECT_TRUE(doc.load_file(file.c_str())) << file;
    std::ostringstream out;
    doc.document_element().child(pszChild).print(out);
    return out.str();
}

TEST_F(EnvironmentGl, TheRenderersChildIsReadByTheShaderModel)
{
    WriteEnvironment("Two.xml", kTwoRenderers);
    struct Case {
        int32_t nLevel;
        float fFog;
        float fScattering;
    };
    // Levels 8 and 9 stand on either side of the switch: 8 still takes dx9c and 9 is the first to
    // take dx10.
    for (const Case c : {Case{3, 111.0f, 1.0f}, Case{8, 111.0f, 1.0f}, Case{9, 222.0f, 2.0f}}) {
        // The level has to be set before Load, since the child is chosen while the file is read.
        m_pApi->m_nShaderLevel = c.nLevel;
        LevelLog log;
        auto pEnvironment = Load("Two.xml");
        EXPECT_EQ(pEnvironment->GetFogSize(), c.fFog) << c.nLevel;
        EXPECT_EQ(pEnvironment->m_scatteringPower, c.fScattering) << c.nLevel;
        EXPECT_EQ(pEnvironment->GetAboveWaterFog().fEnd, c.fFog) << c.nLevel;
        EXPECT_NE(std::string(pEnvironment->GetName().c_str()).find("Two.xml"), std::string::npos);
        // Both children exist, so neither choice may fall back to the root and warn.
        EXPECT_EQ(log.Count("doesn't adapted for double renderers"), 0);
    }
}

TEST_F(EnvironmentGl, AFileForOneRendererIsReadFromItsRootWithAWarning)
{
    CopyTestEnvironment("Dx9cOnly.xml");
    // Level 9 asks for dx10, which this file lacks, so the values must come from the root itself.
    m_pApi->m_nShaderLevel = 9;
    {
        LevelLog log;
        auto pEnvironment = Load("Dx9cOnly.xml");
        EXPECT_EQ(log.LevelOf("doesn't adapted for double renderers"), 2);
        // The root's fog size and floor, 5000 and -100, differ from the 7000 and -40 of the dx9c
        // child checked below, so reading the wrong place would show.
        EXPECT_EQ(pEnvironment->GetFogSize(), 5000.0f);
        EXPECT_EQ(pEnvironment->GetAboveWaterFog().fStart, 1000.0f);
        EXPECT_FLOAT_EQ(pEnvironment->GetAboveWaterFog().vcColor.z, 0.75f);
        EXPECT_EQ(pEnvironment->m_scatteringPower, 0.0f);
        EXPECT_EQ(pEnvironment->GetFloorHeight(), -100.0f);
    }
    m_pApi->m_nShaderLevel = 3;
    LevelLog log;
    auto pEnvironment = Load("Dx9cOnly.xml");
    // A level of -1 stands for a message that was not logged: at level 3 the wanted child is
    // present.
    EXPECT_EQ(log.LevelOf("doesn't adapted"), -1);
    EXPECT_EQ(pEnvironment->GetFogSize(), 7000.0f);
    EXPECT_EQ(pEnvironment->m_scatteringPower, 0.5f);
    EXPECT_EQ(pEnvironment->GetFloorHeight(), -40.0f);
}

TEST_F(EnvironmentGl, SavingWritesOnlyTheRenderersChild)
{
    CopyTestEnvironment("Dx9cOnly.xml");
    const std::filesystem::path file = EnvironmentFile("Dx9cOnly.xml");
    // Taken before the save, as the reference for the child that must stay untouched.
    const std::string dx9c = ChildText(file, "dx9c");
    m_pApi->m_nShaderLevel = 9;
    auto pEnvironment = Load("Dx9cOnly.xml");
    pEnvironment->m_vcFogSize.x = 9000.0f;
    pEnvironment->SaveDefault();
    EXPECT_EQ(ChildText(file, "dx9c"), dx9c) << "the other renderer's child changed";
    auto pReread = Load("Dx9cOnly.xml");
    EXPECT_EQ(pReread->GetFogSize(), 9000.0f);
    // The fog start was read from the root and not edited, so finding 1000 again shows that the
    // save carried over the unedited values too.
    EXPECT_EQ(pReread->GetAboveWaterFog().fStart, 1000.0f);

    // Elements of parts not built here stay; a field whose value is no longer
    // written loses its old element.
    WriteEnvironment("Two.xml", kTwoRenderers);
    auto pTwo = Load("Two.xml");
    EXPECT_EQ(pTwo->m_eBehaviour, 64u);
    // Zero is the value that is not written out, so the old element of 64 has to vanish; left in
    // place, it would bring the bit back on the next load.
    pTwo->m_eBehaviour = 0;
    ASSERT_EQ(pTwo->GetLandGadgets().m_eBehaviour, 8u);
    pTwo->GetLandGadgets().m_eBehaviour = 16;
    pTwo->SaveToFile("/ENVIRONMENTS/Two.xml");
    // The file is parsed directly here, since loading it as an environment would not show which
    // elements were kept or dropped.
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_file(EnvironmentFile("Two.xml").c_str()));
    const pugi::xml_node dx10 = doc.document_element().child("dx10");
    EXPECT_EQ(dx10.child("harbour").child("count").attribute("val").as_int(), 3);
    // The flare and the sound are the environment's own: written anew, with
    // what they read and without what they do not know.
    EXPECT_EQ(dx10.child("lens").child("lens_fade").attribute("val").as_float(), 3.0f);
    EXPECT_EQ(dx10.child("lens").child("flare").child("tex_num").attribute("val").as_uint(), 2u);
    EXPECT_EQ(dx10.child("sound").child("sea_volume").attribute("val").as_float(), -700.0f);
    // The harbour's count above survives because that part is not built here, while the sound's
    // count goes because the sound rewrites its whole record.
    EXPECT_TRUE(dx10.child("sound").child("count").empty());
    // The clouds are the environment's own: their record is written anew.
    EXPECT_EQ(dx10.child("clouds").child("num_clouds").attribute("val").as_int(), 3);
    // The source text names no technique, so its presence shows that the record was written from
    // the object's fields.
    EXPECT_EQ(dx10.child("clouds").child("technique").text().as_string(), std::string("Cloud"));
    // So are the grass and stones: a changed kind is saved, not the old one.
    EXPECT_EQ(dx10.child("land_gadgets").child("behaviour").attribute("val").as_uint(), 16u);
    EXPECT_TRUE(dx10.child("behaviour").empty());
    EXPECT_EQ(dx10.child("fog_size").child("x").attribute("val").as_float(), 222.0f);
    // The saved element must replace the old one; a second fog_size appended beside it would leave
    // two.
    EXPECT_EQ(std::distance(dx10.children("fog_size").begin(), dx10.children("fog_size").end()), 1);
    EXPECT_EQ(Load("Two.xml")->m_eBehaviour, 0u);
}

TEST_F(EnvironmentGl, ASaveIntoAFileThatCannotBeReadIsLoggedAndWritesNothing)
{
    CEnvironmentObject environment;
    LevelLog log;
    environment.SaveToFile("/ENVIRONMENTS/Missing.xml");
    EXPECT_EQ(log.LevelOf("Unable to open environment file"), 4);
    EXPECT_FALSE(std::filesystem::exists(EnvironmentFile("Missing.xml")));
    WriteEnvironment("Broken.xml", "<root><dx9c><fog_size>");
    environment.SaveToFile("/ENVIRONMENTS/Broken.xml");
    // The log spans both saves, so the count of 2 is the missing file's message plus the broken
    // one's.
    EXPECT_EQ(log.Count("Unable to open environment file"), 2);
    std::ifstream in(EnvironmentFile("Broken.xml"));
    // The unclosed text must come back byte for byte: a failed parse may not end in a truncated or
    // half-written file.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "<root><dx9c><fog_size>");
}

TEST_F(EnvironmentGl, OnlyTheEnabledPartsAreBuilt)
{
    struct Case {
        const char* name;
        uint32_t dwBehaviour;
        bool bSea;
        bool bGi;
    };
    // Each row pairs behaviour bits with the parts expected from them. The under water bit builds
    // no sea by itself and does not hinder one when both bits are set.
    const Case cases[] = {
        {"nothing", 0, false, false},
        {"under water without sea", CEnvironmentObject::UnderWater, false, false},
        {"sea", CEnvironmentObject::Sea, true, false},
        {"sea and under water", CEnvironmentObject::Sea | CEnvironmentObject::UnderWater, true, false},
        {"illumination", CEnvironmentObject::GlobalIllumination, false, true},
        // No fog mesh ships yet: the fog part stays absent.
        {"fog clouds", CEnvironmentObject::FogClouds, false, false},
    };
    m_pApi->m_nShaderLevel = 3;
    for (const Case& c : cases) {
        LevelLog log;
        CEnvironmentObject environment;
        environment.m_eBehaviour = c.dwBehaviour;
        // No file is loaded, so the bits set by hand are all that decides what is built.
        environment.Initialize();
        EXPECT_EQ(environment.GetSea()->IsInitializedFlag(), c.bSea) << c.name;
        EXPECT_EQ(log.Count("Environment : sea initialized"), c.bSea ? 1 : 0) << c.name;
        EXPECT_EQ(environment.m_gi.m_bProjected, c.bGi) << c.name;
        EXPECT_EQ(environment.m_fogMesh.GetObject(), nullptr) << c.name;
        EXPECT_EQ(environment.GetLastListenerState(), -1) << c.name;
        // Every initialisation starts by releasing what the last one built.
        environment.m_eBehaviour = 0;
        // The same object is initialised again with no bits, so a sea left over from the first
        // pass would be caught here.
        environment.Initialize();
        EXPECT_FALSE(environment.GetSea()->IsInitializedFlag()) << c.name;
    }
}

TEST_F(EnvironmentGl, TheGroundPlaneLiesAtTheFloorAndTheSunIsNormalised)
{
    // The direction (3, 0, 4) has length 5, so normalising it gives (0.6, 0, 0.8).
    WriteEnvironment("Floor.xml", R"(<root><dx9c>
        <under_water><floor><height val="-37.5" /></floor></under_water>
        <dir_light_direction><x val="3" /><y val="0" /><z val="4" /></dir_light_direction>
    </dx9c></root>)");
    // A zero direction has no length to divide by; it must stay zero rather than turn into NaN.
    WriteEnvironment("Dark.xml", R"(<root><dx9c>
        <dir_light_direction><x val="0" /><y val="0" /><z val="0" /></dir_light_direction>
    </dx9c></root>)");
    // A fresh physics instance has to be running before the environment loads, because loading is
    // what puts the ground plane at the floor's height.
    PhysicsAPI::DestroyInstance();
    PhysicsAPI::Instance().Init();
    ASSERT_TRUE(PhysicsAPI::Instance().IsInitialized());
    auto pEnvironment = Load("Floor.xml");
    CPhysActor* pPlane = PhysicsAPI::Instance().GetGroundPlane();
    ASSERT_NE(pPlane, nullptr);
    rigid::RaycastHit hit;
    EXPECT_EQ(PhysicsAPI::Instance().RaycastClosest({0, 0, 0}, {0, -1, 0}, 100.0f, 1u << 16, hit), pPlane);
    // The ray starts at height 0 and points straight down, so its length to the floor at -37.5 is
    // 37.5, well within the limit of 100.
    EXPECT_NEAR(hit.distance, 37.5f, 1e-3f);
    EXPECT_FLOAT_EQ(pEnvironment->GetSunDirection().x, 0.6f);
    EXPECT_FLOAT_EQ(pEnvironment->GetSunDirection().z, 0.8f);
    const float3 dark = Load("Dark.xml")->GetSunDirection();
    EXPECT_EQ(dark.x, 0.0f);
    EXPECT_EQ(dark.y, 0.0f);
    EXPECT_EQ(dark.z, 0.0f);
    // The instance is shared by the whole process, so it is taken down here rather than left for
    // the next test.
    PhysicsAPI::DestroyInstance();
}

} // namespace
