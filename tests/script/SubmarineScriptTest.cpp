// Submarines as scripts see them: "_submarine.create" on the shipped boat
// and on a bad name, the orders of "Submarine" and its part classes.
#include "../naval/NavalFixture.h"

#include "naval/CNavalBubbleEmitter.h"
#include "naval/CSubmarine.h"
#include "script/PythonWrapperMap.h"

#include "PythonTestSupport.h"

#include <boost/python.hpp>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace bp = boost::python;

// Drives submarines through script text and checks the outcome on the C++ boat. A test runs Python
// code in one shared namespace, fetches the boat it made with Made, then alternates script orders
// with reads of the boat's state. Made also hands the boat to the fixture, which releases it in
// TearDown, so a boat created by a script has to pass through Made exactly once.
class SubmarineScriptTest : public navaltest::NavalFixture {
protected:
    void SetUp() override
    {
        NavalFixture::SetUp();
        // Registered before a boat is created, since the first test looks for this emitter among
        // the boats' components.
        CNavalBubbleEmitter::RegisterKind();
        scripttest::StartPython();
        m_pFolder = std::make_unique<scripttest::ScopedProgramFolder>(m_data.GameData().parent_path().string() + "/");
        m_ns = scripttest::ScriptNamespace();
        Run("import _common, _interactive, _naval, _submarine\n");
    }
    void TearDown() override
    {
        // The script objects go before the boats they refer to, and the boats go while the program
        // folder and the base fixture are still in place.
        m_ns.attr("clear")();
        for (CSubmarine* p : m_boats)
            p->Release();
        m_pFolder.reset();
        NavalFixture::TearDown();
    }
    void Run(const std::string& code) { scripttest::RunIn(m_ns, code); }
    // Gives null for None, otherwise notes the boat for release. Asking twice for one name would
    // note it twice and so release it twice.
    CSubmarine* Made(const char* pszName)
    {
        bp::object o = m_ns[pszName];
        if (o.is_none())
            return nullptr;
        CSubmarine* p = bp::extract<CSubmarine*>(o);
        m_boats.push_back(p);
        return p;
    }

    scripttest::LevelLog m_levels;
    std::unique_ptr<scripttest::ScopedProgramFolder> m_pFolder;
    bp::object m_ns;
    std::vector<CSubmarine*> m_boats;
};

} // namespace

TEST_F(SubmarineScriptTest, CreateLoadsTheBoatOrFallsBackToTheShippedOne)
{
    // Four backslashes here are two in the Python text and one in the name passed, as the log
    // lines below quote it. The stray path still yields a boat, but one named U995.
    Run("sub = _submarine.create('submarine\\\\def.xml')\n"
        "stray = _submarine.create('..\\\\nowhere\\\\def.xml')\n"
        "assert type(sub).__name__ == 'Submarine' and isinstance(sub, _naval.NavalObject)\n"
        "assert sub.getName() == 'Submarine' and stray.getName() == 'U995'\n"
        "assert sub.isControlledByTeam() and stray.isControlledByTeam()\n");
    CSubmarine* pSub = Made("sub");
    ASSERT_NE(pSub, nullptr);
    CSubmarine* pStray = Made("stray");
    ASSERT_NE(pStray, nullptr);
    EXPECT_EQ(m_levels.LevelOf("Submarine created in script - 'submarine\\def.xml'"), 2);
    EXPECT_EQ(m_levels.LevelOf("Trying to create bad naval '..\\nowhere\\def.xml'. U995 will spawned"), 4);
    EXPECT_NE(pStray->GetComponent(CNavalBubbleEmitter::TYPEID, 0), nullptr) << "the U995 is built whole";
    EXPECT_EQ(pStray->WhyNoHull(), nullptr);
    EXPECT_EQ(pSub->GetComponent(CNavalBubbleEmitter::TYPEID, 0) != nullptr, true) << "its bubble row is built";
    // Collecting the absent names first lets a failing assert print which classes are missing.
    Run("import _submarine\n"
        "names = [n for n in ('DepthRudder', 'Cistern', 'CisternSystem', 'SubmarineStabilizator',\n"
        "         'SubmarineDepthStabilizator', 'SubmarineAccumulator', 'SubmarineMachineSection')\n"
        "         if not hasattr(_submarine, n)]\n"
        "assert names == [], names\n"
        "assert issubclass(_submarine.SubmarineMachineSection, _naval.MachineSection)\n");

    // Without the U995 to stand in, nothing is made and the script gets None.
    scripttest::ScopedProgramFolder empty(m_data.GameData().string() + "/nothing/");
    // Opened after the two boats were made, so it concerns the failing call alone. It ends with
    // the test body, as does the empty folder, before TearDown resets m_pFolder.
    scripttest::LevelLog log;
    Run("none = _submarine.create('gone\\\\def.xml')\n"
        "assert none is None\n");
    EXPECT_EQ(log.LevelOf("Trying to create bad naval 'gone\\def.xml'. U995 will spawned"), 4);
    EXPECT_EQ(log.LevelOf("No naval 'gone\\def.xml' and no 'u995\\def.xml' to stand in for it"), 4);
    EXPECT_EQ(log.Count("Submarine created in script - 'gone"), 0);
}

TEST_F(SubmarineScriptTest, OrdersReachTheBoat)
{
    Run("sub = _submarine.create('submarine\\\\def.xml')\n");
    CSubmarine* pSub = Made("sub");
    ASSERT_NE(pSub, nullptr);
    Run("sub.setDesiredDepth(30.0)\n");
    EXPECT_FALSE(pSub->IsHoldingDepth()) << "only a dived boat takes a depth";
    Run("sub.diving(25.0)\n");
    EXPECT_TRUE(pSub->IsDiveRequested());
    EXPECT_FLOAT_EQ(pSub->GetDiveDepth(), 25.0f);
    // An omitted depth means 0 and replaces the 25 ordered before.
    Run("sub.diving()\n");
    EXPECT_FLOAT_EQ(pSub->GetDiveDepth(), 0.0f);
    // Until an update the dive is a request; the depth orders below need a boat that has dived.
    pSub->Update(float4x3::Identity());
    ASSERT_TRUE(pSub->IsDived());
    // Below a millimetre the boat holds periscope depth; beyond it the depth is taken as asked.
    const std::pair<const char*, bool> depths[] = {
        {"0.0", true}, {"0.0005", true}, {"0.002", false}, {"-0.0005", true}, {"30.0", false}};
    // The order of the rows matters: 0.002 ends the holding, so -0.0005 has to start it again and
    // cannot pass on state left by an earlier row.
    for (const auto& [pszDepth, bPeriscope] : depths) {
        Run(std::string("sub.setDesiredDepth(") + pszDepth + ")\n");
        EXPECT_EQ(pSub->IsHoldingDepth(), bPeriscope) << pszDepth;
    }
    Run("for i in range(10): sub.deptchRudderUp()\n");
    EXPECT_FLOAT_EQ(pSub->GetDepthRudder(), 1.0f);
    // From 1.0 to -1.0 is a span of 2, so twenty orders get there only if they average at least
    // 0.1 each.
    Run("for i in range(20): sub.deptchRudderDown()\n");
    EXPECT_FLOAT_EQ(pSub->GetDepthRudder(), -1.0f);
    Run("sub.switchDivingEmersion()\n");
    EXPECT_TRUE(pSub->IsSurfacing());
    // No update runs between the two switches, so the second one already reacts to the surfacing
    // ordered by the first.
    Run("sub.switchDivingEmersion()\n");
    EXPECT_TRUE(pSub->IsDiveRequested());
    Run("sub.emersion()\n");
    EXPECT_FALSE(pSub->IsDived());
    for (const char* pszCall : {"sub.diving(float('nan'))", "sub.setDesiredDepth(float('inf'))"}) {
        Run(std::string("try:\n    ") + pszCall + "\n    refused = False\nexcept ValueError:\n    refused = True\n"
                                                  "assert refused\n");
    }
    // The last accepted dive order gave 0, so a NaN stored before the refusal would show here.
    EXPECT_FLOAT_EQ(pSub->GetDiveDepth(), 0.0f);
}
