/*
 * Writes the two controller files, registers functions that load them, and builds people whose
 * controllers come from those functions. The functions are called without a fixture object, so the
 * file paths reach them through static strings that Controllers fills and TearDown clears. SetUp
 * puts a root object into the current frame and registers the default files, which Flyer relies
 * on. A test that wants other files calls Controllers again before it builds its people.
 */
#pragma once
// People who fall and swim: the air and drift controllers read from files
// of the test's making, on people with or without a canopy to carry, run
// frame by frame as the person's update runs them.
#include "GroundFixture.h"

#include "crew/CAirController.h"
#include "crew/CCrewManager.h"
#include "crew/CDriftController.h"

#include "core/XmlDocument.h"
#include "world/CRootObject.h"

#include <string>

namespace crewtest {

class AirDriftFixture : public GroundFixture {
protected:
    // These are fragments without a root element, which Controllers adds. Tests lean on the
    // values: the jump list has a single entry, the canopy opens after 2 to 4 seconds of free
    // fall, and the water takes over at a depth of 2.
    static constexpr const char* kAirFile =
        "<jump_fall_ani><ani>fall</ani><loop val=\"1\"/><duration val=\"1\"/></jump_fall_ani>"
        "<blowup_ani><ani>fall</ani><duration val=\"0.7\"/></blowup_ani>"
        "<parashute_jump_ani><ani>jump</ani><duration val=\"0.8\"/></parashute_jump_ani>"
        "<parashute_freefall_ani><ani>fall</ani><loop val=\"1\"/><duration val=\"1\"/></parashute_freefall_ani>"
        "<parashute_preopen_ani><ani>hang</ani><duration val=\"0.5\"/></parashute_preopen_ani>"
        "<parashute_open_ani><ani>Parashute_Open</ani><duration val=\"1.2\"/></parashute_open_ani>"
        "<parashute_fall_ani><ani>hang</ani><loop val=\"1\"/><duration val=\"1\"/></parashute_fall_ani>"
        "<parashute_death_ani><ani>death</ani><duration val=\"1\"/></parashute_death_ani>"
        "<human_air_resist_coeff val=\"0.05\"/><parashute_air_resist_coeff val=\"1.2\"/>"
        "<parashute_length val=\"4.3\"/><parashute_max_open_time val=\"4\"/>"
        "<parashute_min_open_time val=\"2\"/><max_diving_depth val=\"2\"/>";
    static constexpr const char* kDriftFile =
        "<swim_ani><ani>swim</ani><loop val=\"1\"/><duration val=\"1.2\"/></swim_ani>"
        "<corpse_ani><ani>float</ani><loop val=\"1\"/><duration val=\"1\"/></corpse_ani>"
        "<drifting_time val=\"30\"/><swim_speed val=\"1\"/>";

    void SetUp() override
    {
        // A fatal failure in the base SetUp returns from that function alone; without this wrapper
        // the set-up would carry on regardless.
        ASSERT_NO_FATAL_FAILURE(GroundFixture::SetUp());
        m_pRoot = new CRootObject();
        CurrentFrame().pRoot = m_pRoot;
        Controllers(kAirFile, kDriftFile);
    }
    void TearDown() override
    {
        // The global crew exists only if a test made people through the manager, hence the null
        // check.
        if (CCrewManager* pGlobal = CCrewManager::GetGlobalCrewIfAny())
            pGlobal->Release();
        CCrewManager::ReleaseSharedMeshes();
        GroundFixture::TearDown();
        // The frame lets go of the root before the root is released, so it is not left pointing at
        // a released object.
        CurrentFrame().pRoot = nullptr;
        m_pRoot->Release();
        s_airPath.clear();
        s_driftPath.clear();
    }

    // The controller files every person built from now on reads.
    void Controllers(const std::string& sAir, const std::string& sDrift)
    {
        m_dir.write("air.xml", "<?xml version=\"1.0\"?>\n<root>" + sAir + "</root>\n");
        m_dir.write("drift.xml", "<?xml version=\"1.0\"?>\n<root>" + sDrift + "</root>\n");
        s_airPath = (m_dir.path() / "air.xml").string();
        s_driftPath = (m_dir.path() / "drift.xml").string();
        // The makers read the paths when they run, so a second call changes the people built
        // afterwards.
        CHumanObject::SetControllerMaker(CHumanObject::kAirController, &MakeAir);
        CHumanObject::SetControllerMaker(CHumanObject::kDriftController, &MakeDrift);
    }
    // A man with both controllers, with or without the canopy to carry.
    CHumanObject& Flyer(bool bCanopy)
    {
        const std::string sCanopy = bCanopy ? "<stuff><name>parashute</name><mesh>HUMANS\\Meshes\\parashute.vq</mesh>"
                                              "<locator>Spine</locator><animatable val=\"1\"/><visible val=\"0\"/></stuff>"
                                            : "";
        // The two kinds of man have different type names, so a test can build both without one
        // type file replacing the other.
        CHumanObject& man = Build(WriteType(bCanopy ? "flyer_canopy" : "flyer",
                                            sCanopy + "<air_controller>test_air</air_controller>"
                                                      "<drift_controller>test_drift</drift_controller>"));
        man.SetHidden(false);
        return man;
    }
    // The unchecked cast holds because MakeAir creates exactly this type; the same goes for Drift
    // and MakeDrift.
    static CAirController& Air(CHumanObject& man) { return *static_cast<CAirController*>(man.GetAirController()); }
    static CDriftController& Drift(CHumanObject& man)
    {
        return *static_cast<CDriftController*>(man.GetDriftController());
    }

    CRootObject* m_pRoot = nullptr;

private:
    template <class T>
    static CHumanAIController* MakeFrom(const std::string& sPath)
    {
        auto* p = new T();
        XmlDocument doc(StringA(sPath.c_str()), false);
        // A file that does not open leaves the controller as its constructor made it. The caller
        // receives a raw pointer to a new object.
        if (doc.IsOpen())
            p->LoadXml(doc);
        return p;
    }
    static CHumanAIController* MakeAir() { return MakeFrom<CAirController>(s_airPath); }
    static CHumanAIController* MakeDrift() { return MakeFrom<CDriftController>(s_driftPath); }
    static inline std::string s_airPath;
    static inline std::string s_driftPath;
};

} // namespace crewtest
