/*
 * Tests the components a vessel carries: where they attach, how fire grows and ends on them, how
 * damage is shared with the hull, what a save brings back, when they are skipped in drawing, and
 * which welds the hull unions can split. Most tests build a HullVessel in code, add components to
 * its list, and call AttachComponents before anything that depends on their place in the tree. Two
 * tests load vessel definitions through the fixture instead. Vessels are made with new or Load, so
 * each test gives them back with Release.
 */
#include "NavalFixture.h"

#include "config/ICamera.h"
#include "core/State.h"
#include "naval/CNavalFormalComponent.h"
#include "naval/CNavalFuelTank.h"
#include "naval/CNavalInteractiveComponent.h"
#include "naval/CNavalMachineSection.h"
#include "platform/os/Random.h"

#include <cmath>
#include <string>

using navaltest::NavalFixture;

namespace {

// A vessel with hull parts standing in for their meshes, each with a child
// named after a locator.
class HullVessel : public CNavalObject {
public:
    // Every part gets a locator of the same name, so a component finds the right one only if the
    // search starts at its own hull part. The vessel has 1000 hit points, which makes fractions of
    // damage easy to read.
    explicit HullVessel(uint32_t dwParts)
    {
        SetName("Hull");
        m_fInitialHP = 1000.0f;
        m_fHP = 1000.0f;
        for (uint32_t i = 0; i < dwParts; ++i) {
            auto* pPart = new CAbstract3DObject();
            pPart->SetName(FormatString("part%u", i));
            auto* pLocator = new CAbstract3DObject();
            pLocator->SetName("lb_engine");
            pPart->AttachChild(pLocator);
            AttachChild(pPart);
            // The object is set on the entry already stored in the list. Parts are appended in
            // order, so hull part index i is the part named with i.
            hull_part.AddTail(HullPart{})->value.m_pObject = pPart;
        }
    }
    // Registers a component without placing it in the tree; AttachComponents does that later. The
    // index and the locator are passed on unchecked, so a test can hand in a part or node that
    // does not exist.
    template <class T>
    T* Add(const char* pszName, uint32_t dwHullPart, const char* pszLocator)
    {
        auto* p = new T(this);
        p->SetComponentName(pszName);
        p->SetHullPartIndex(dwHullPart);
        p->SetLocator(pszLocator);
        p->SetHP(100.0f, 100.0f);
        // The place in this list is the component's index, so the order of the Add calls matters
        // to tests that check indices.
        m_vecComponent.AddTail(p);
        return p;
    }
};

class TestInteractive : public CNavalInteractiveComponent {
public:
    using CNavalInteractiveComponent::CNavalInteractiveComponent;
};

class TestFormal : public CNavalFormalComponent {
public:
    using CNavalFormalComponent::CNavalFormalComponent;
    // Counts each report that the fire has ended and then runs the base handler, so the component
    // still does its normal work on the vessel.
    void OnFireOut() override
    {
        ++m_nOut;
        CNavalFormalComponent::OnFireOut();
    }
    int m_nOut = 0;
};

class NavalComponentTest : public NavalFixture {
protected:
    // Frames of the vessel's subtree at the fixture's step.
    static void Frames(CNavalObject& vessel, int nFrames)
    {
        // One frame is a tenth of a second here, so 20 frames make 2 s.
        for (int i = 0; i < nFrames; ++i)
            vessel.Update(float4x3::Identity());
    }
};

} // namespace

TEST_F(NavalComponentTest, InteractiveKindsHangAtTheirLocatorOnTheirHullPart)
{
    auto* pVessel = new HullVessel(2);
    auto* pAtLocator = pVessel->Add<TestInteractive>("a", 1, "lb_engine");
    auto* pPlain = pVessel->Add<TestInteractive>("b", 0, "");
    // A locator that is not found falls back to the hull part itself, as an empty locator does.
    auto* pMissingNode = pVessel->Add<TestInteractive>("c", 0, "no_such_node");
    // With two parts the last index is 1, so 2 is the first one out of range. The next index would
    // turn negative if it were ever read as a signed 32-bit number. Both must leave the component
    // without a parent.
    auto* pPastEnd = pVessel->Add<TestInteractive>("d", 2, "");
    auto* pHuge = pVessel->Add<TestInteractive>("e", 4000000000u, "");
    auto* pFormal = pVessel->Add<TestFormal>("f", 1, "lb_engine");
    pVessel->AttachComponents();
    EXPECT_EQ(pAtLocator->GetParent(), pVessel->GetHullPartObject(1)->FindChild("lb_engine"));
    EXPECT_EQ(pPlain->GetParent(), pVessel->GetHullPartObject(0));
    EXPECT_EQ(pMissingNode->GetParent(), pVessel->GetHullPartObject(0));
    EXPECT_EQ(pPastEnd->GetParent(), nullptr);
    EXPECT_EQ(pHuge->GetParent(), nullptr);
    // A formal component hangs on the vessel itself, even with a valid part and locator.
    EXPECT_EQ(pFormal->GetParent(), pVessel);
    // Attaching again (after a division) moves nothing twice.
    pVessel->AttachComponents();
    // The three children are the locator, the plain component and the one whose locator was not
    // found. A second attach that added them again would raise the count.
    EXPECT_EQ(pVessel->GetHullPartObject(0)->GetChildCount(), 3u);
    // The component was added as "a", so the search by name ignores case.
    EXPECT_EQ(pVessel->FindComponentByName("A"), pAtLocator);
    EXPECT_EQ(pVessel->GetComponentIndex(pFormal), 5);
    EXPECT_EQ(pVessel->GetComponentIndex(nullptr), -1);
    pVessel->Release();
}

TEST_F(NavalComponentTest, FireBindsOnlyWithALocatorAndAHullPartThenGrowsAndReportsItsEndOnce)
{
    auto* pVessel = new HullVessel(1);
    auto* pBound = pVessel->Add<TestFormal>("bound", 0, "lb_engine");
    auto* pNoLocator = pVessel->Add<TestFormal>("nolocator", 0, "");
    // The vessel has only part 0, so part 3 leaves this fire without a place although its locator
    // name exists.
    auto* pNoPart = pVessel->Add<TestFormal>("nopart", 3, "lb_engine");
    for (TestFormal* p : {pBound, pNoLocator, pNoPart})
        p->SetFireAble();
    pVessel->AttachComponents();
    Frames(*pVessel, 1);
    EXPECT_TRUE(pBound->IsFireBound());
    EXPECT_FALSE(pNoLocator->IsFireBound());
    EXPECT_FALSE(pNoPart->IsFireBound());

    for (TestFormal* p : {pBound, pNoLocator, pNoPart})
        p->StartBurn(10.0f);
    Frames(*pVessel, 20);  // 2 s
    // The bound fire climbs from 10 to 11 in 2 s, while the two unbound ones keep exactly the
    // intensity they were lit with.
    EXPECT_NEAR(pBound->GetFireIntensity(), 11.0f, 1e-3f);
    EXPECT_FLOAT_EQ(pNoLocator->GetFireIntensity(), 10.0f);
    EXPECT_FLOAT_EQ(pNoPart->GetFireIntensity(), 10.0f);
    EXPECT_LT(pVessel->GetHP(), 1000.0f);
    EXPECT_TRUE(pVessel->IsComponentBurning(pBound->GetTypeId()));

    // Starting just under the limit, one second at the rate seen above would pass 100, so this
    // checks that the intensity stops there.
    pBound->StartBurn(99.99f);
    Frames(*pVessel, 10);
    EXPECT_FLOAT_EQ(pBound->GetFireIntensity(), 100.0f);

    // A burn of zero puts the fire out. Five frames follow, yet the end may be reported only once.
    pBound->StartBurn(0.0f);
    Frames(*pVessel, 5);
    EXPECT_EQ(pBound->m_nOut, 1);
    EXPECT_EQ(pVessel->GetNetworkDirty() & CNavalObject::kDirtyFireOut, CNavalObject::kDirtyFireOut);
    ASSERT_GE(pVessel->GetChangedComponents().GetSize(), 1u);
    // The list holds component indices, and pBound was added first.
    EXPECT_EQ(pVessel->GetChangedComponents()[0], 0);
    // A fire lit and put out again and again on a server that sends nothing
    // meanwhile leaves the component listed once, not once per fire.
    for (int i = 0; i < 50; ++i) {
        pBound->StartBurn(10.0f);
        Frames(*pVessel, 2);
        pBound->StartBurn(0.0f);
        Frames(*pVessel, 5);
    }
    EXPECT_GT(pBound->m_nOut, 40);
    EXPECT_EQ(pVessel->GetChangedComponents().GetSize(), 1u);
    pVessel->Release();
}

TEST_F(NavalComponentTest, FractionalDamageSharesByVesselKindAndComponentFactor)
{
    struct Case {
        int32_t nObjectType;
        bool bMachine;
        float fOwnerLoss;
        bool bOwnLoss;
    };
    // A tenth of 1000 hit points is 100. Type 9 passes all of it to the hull and the other types
    // 40, and only the machine section also loses hit points of its own.
    const Case cases[] = {
        {9, false, 100.0f, false}, {3, false, 40.0f, false}, {4, false, 40.0f, false},
        {5, false, 40.0f, false},  {7, false, 40.0f, false}, {7, true, 40.0f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.nObjectType << " machine " << c.bMachine);
        // Seeding again for each case gives every vessel the same random spread, so the cases do
        // not depend on their order.
        os::Random::Seed(7);
        auto* pVessel = new HullVessel(1);
        pVessel->SetObjectType(c.nObjectType);
        CNavalFormalComponent* pComponent = c.bMachine
                                                ? static_cast<CNavalFormalComponent*>(pVessel->Add<CNavalMachineSection>("m", 0, ""))
                                                : pVessel->Add<TestFormal>("t", 0, "");
        pComponent->TakeDamageFraction(0.1f);
        // The margin is a fifth of the expected loss, wide enough for a spread that goes down to
        // 0.8: a loss of 40 may come out as 32.
        EXPECT_NEAR(1000.0f - pVessel->GetHP(), c.fOwnerLoss, c.fOwnerLoss * 0.2f + 1e-3f);
        if (c.bOwnLoss) {
            // 2 x 100 x 0.1 times a spread of 0.8 to 1.0.
            EXPECT_GE(100.0f - pComponent->GetHP(), 16.0f - 1e-3f);
            EXPECT_LE(100.0f - pComponent->GetHP(), 20.0f + 1e-3f);
        } else {
            EXPECT_EQ(pComponent->GetHP(), 100.0f);
        }
        pVessel->Release();
    }
}

TEST_F(NavalComponentTest, SavedFirePowerZeroStaysColdFiftyResumesAndBadValuesAreCold)
{
    struct Case {
        float fSaved;
        float fExpected;
    };
    const Case cases[] = {{0.0f, 0.0f}, {50.0f, 50.0f}, {NAN, 0.0f}, {1e30f, 100.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fSaved);
        auto* pVessel = new HullVessel(1);
        auto* pComponent = pVessel->Add<TestFormal>("t", 0, "lb_engine");
        // The saved state is written by hand under the names the component reads, then turned
        // round to Load. This allows values such as NAN, which must load as 0, and 1e30, which
        // must be cut to 100.
        SaveLoadSystem::State state(SaveLoadSystem::State::Save);
        bool bFireAble = true;
        state.TransferBool("m_bFireAble", &bFireAble);
        float fPower = c.fSaved;
        state.TransferFloat("fFirePower", &fPower);
        state.SetDirection(SaveLoadSystem::State::Load);
        pComponent->TransferState(&state);
        EXPECT_TRUE(pComponent->CanBurn());
        EXPECT_FLOAT_EQ(pComponent->GetFireIntensity(), c.fExpected);
        pVessel->Release();
    }
}

TEST_F(NavalComponentTest, SavedMachineSectionComesBackWithItsDescribedHitPoints)
{
    CNavalObject* pVessel = Load("NAVALS/Elco/def.xml");
    auto* pEngine = pVessel->FindMachineSection("engine");
    ASSERT_NE(pEngine, nullptr);
    const float fDescribed = pEngine->GetHP();
    // The engine is saved with 1 hit point, so a load that restored the saved number would show
    // up. The reloaded section must have the number from its definition instead.
    pEngine->SetHP(1.0f, pEngine->GetInitialHP());
    SaveLoadSystem::State state(SaveLoadSystem::State::Save);
    pEngine->TransferState(&state);
    CNavalObject* pReloaded = Load("NAVALS/Elco/def.xml");
    state.SetDirection(SaveLoadSystem::State::Load);
    pReloaded->FindMachineSection("engine")->TransferState(&state);
    EXPECT_EQ(pReloaded->FindMachineSection("engine")->GetHP(), fDescribed);
    pVessel->Release();
    pReloaded->Release();
}

namespace {

class SizeCamera : public ICamera {
public:
    int32_t GetType() const override { return 0; }
    void SetOrigin(const float3&) override {}
    // Gives the same size for any point and radius, so the test alone decides how large a
    // component appears.
    float GetProjectedSize(const float3&, float) const override { return fSize; }
    float fSize = 12.0f;
};

class Counted : public CAbstract3DObject {
public:
    void GetLocalBounds(AABB& out) const override { out = GetOwnBox(); }
    // Counts how often the object is reached, which shows whether its parent passed the collection
    // on.
    int32_t AddToRenderCycle(ICamera&, int32_t, int32_t) override
    {
        ++nCollected;
        return 1;
    }
    int nCollected = 0;
};

} // namespace

TEST_F(NavalComponentTest, ComponentsSmallerThanTwelvePixelsAreNotCollected)
{
    auto* pVessel = new HullVessel(1);
    auto* pSocket = pVessel->Add<TestInteractive>("s", 0, "");
    auto* pBox = new Counted();
    pBox->SetOwnBox(AABB{float3{-1.0f, -1.0f, -1.0f}, float3{1.0f, 1.0f, 1.0f}});
    pSocket->AttachChild(pBox);
    auto* pFormal = pVessel->Add<TestFormal>("f", 0, "");
    auto* pFormalChild = new Counted();
    pFormal->AttachChild(pFormalChild);
    pVessel->AttachComponents();
    SizeCamera camera;
    // The limit itself still counts as large enough: 12.0 is collected, 11.99 is not.
    for (float fSize : {12.0f, 11.99f, 0.0f}) {
        camera.fSize = fSize;
        pBox->nCollected = 0;
        pFormalChild->nCollected = 0;
        pSocket->AddToRenderCycle(camera, 0, 0);
        pFormal->AddToRenderCycle(camera, 0, 0);
        EXPECT_EQ(pBox->nCollected, fSize >= 12.0f ? 1 : 0) << fSize;
        // The formal component's child is collected at every size tried, even 0, so the size limit
        // must not be applied to it.
        EXPECT_EQ(pFormalChild->nCollected, 1) << fSize;
    }
    pVessel->Release();
}

TEST_F(NavalComponentTest, TankBlastSetsFireToCompartmentsWithinItsRadius)
{
    auto* pVessel = new HullVessel(2);
    // Moves the second part's locator 40 along z. The update that follows brings the world
    // matrices up to date before distances are measured.
    pVessel->GetHullPartObject(1)->FindChild("lb_engine")->GetLocalMatrix().SetTranslation(float3{0.0f, 0.0f, 40.0f});
    pVessel->Update(float4x3::Identity());
    auto* pNear = pVessel->Add<CNavalMachineSection>("near", 0, "lb_engine");
    auto* pFar = pVessel->Add<CNavalMachineSection>("far", 1, "lb_engine");
    // Shares its locator with the near section but is never made able to burn, so being inside the
    // radius must not be enough to light it.
    auto* pCold = pVessel->Add<TestFormal>("cold", 0, "lb_engine");
    auto* pTank = pVessel->Add<CNavalFuelTank>("tank", 0, "");
    for (CNavalFormalComponent* p : {static_cast<CNavalFormalComponent*>(pNear), static_cast<CNavalFormalComponent*>(pFar),
                                     static_cast<CNavalFormalComponent*>(pTank)})
        p->SetFireAble();
    pVessel->AttachComponents();
    // The blast is at z 5, so the near section is 5 away and the far one 35.
    pTank->Explode(1.0f, float3{0.0f, 0.0f, 5.0f});
    EXPECT_TRUE(pTank->IsExploded());
    EXPECT_FLOAT_EQ(pNear->GetFireIntensity(), 100.0f);
    EXPECT_FLOAT_EQ(pFar->GetFireIntensity(), 0.0f);
    EXPECT_FLOAT_EQ(pCold->GetFireIntensity(), 0.0f);
    // 20 x the blast, with the hit's spread of 0.8 to 1.0.
    EXPECT_GE(pVessel->GetHP(), 980.0f);
    EXPECT_LE(pVessel->GetHP(), 984.0f);
    pVessel->Release();
}

TEST_F(NavalComponentTest, UnionsAreSortedAndWeldsTheyCannotSplitAreLogged)
{
    // The first union lists its parts as 2, 1 to check the sorting. Weld 0 needs {0} and {1, 2},
    // which are both there; weld 1 would need {0, 1} and {2}, which are not.
    m_data.Write("NAVALS/Split/def.xml", R"(<?xml version="1.0"?>
<root>
	<name>Split</name>
	<hull_part><mesh>a.vq</mesh></hull_part>
	<hull_part><mesh>b.vq</mesh></hull_part>
	<hull_part><mesh>c.vq</mesh></hull_part>
	<weld><distance val="10"/></weld>
	<weld><distance val="-10"/></weld>
	<hull_union><part val="2"/><part val="1"/><phys_model>back.pvq</phys_model></hull_union>
	<hull_union><part val="0"/><phys_model>front.pvq</phys_model></hull_union>
</root>
)");
    CNavalObject* pVessel = Load("NAVALS/Split/def.xml");
    ASSERT_EQ(pVessel->hull_union.GetSize(), 2u);
    EXPECT_EQ(pVessel->hull_union.GetHead()->value.part.GetHead()->value, 1u);
    EXPECT_EQ(pVessel->hull_union.GetHead()->value.part.GetTail()->value, 2u);
    EXPECT_TRUE(pVessel->IsWeldBreakable(0));
    EXPECT_FALSE(pVessel->IsWeldBreakable(1));
    // There are only two welds, so an index beyond them must answer false.
    EXPECT_FALSE(pVessel->IsWeldBreakable(7));
    int nLines = 0;
    for (const std::string& line : m_log.Lines())
        nLines += line.find("do not split the hull at weld") != std::string::npos ? 1 : 0;
    // Only weld 1 is reported; the weld that can break adds no line.
    EXPECT_EQ(nLines, 1);
    pVessel->Release();

    CNavalObject* pTransport = Load("NAVALS/Transport/def.xml");
    EXPECT_TRUE(pTransport->IsWeldBreakable(0));
    pTransport->Release();
}
