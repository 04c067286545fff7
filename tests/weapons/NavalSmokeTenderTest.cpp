// The transport's smoke generator: the stock burning down while it smokes,
// the vessel's switch and remaining share, running dry, a tender without a
// mesh, and the smoke left in the world when the tender goes.
#include "../naval/SeaSceneFixture.h"

#include "physics/PhysModel.h"
#include "physics/PhysShape.h"
#include "platform/rigid/Shape.h"
#include "view/CParticleEmitter.h"
#include "weapons/CNavalSmokeTender.h"
#include "weapons/CSmokeTrigger.h"
#include "world/CGameObject.h"

#include <algorithm>
#include <string>
#include <vector>

using navaltest::SeaSceneFixture;

namespace {

// Tenders are tested in two ways: as part of a spawned transport, where passing frames drive them,
// and alone through Make, where the test calls Smoke with the elapsed time itself.
class NavalSmokeTenderTest : public SeaSceneFixture {
protected:
    void SetUp() override
    {
        SeaSceneFixture::SetUp();
        UseParticles();
        // Has to come before a transport is spawned, since the vessel can build its tender only
        // from a registered kind.
        CNavalSmokeTender::RegisterKind();
    }
    void TearDown() override
    {
        // The scene goes first, while the kind is still known; then the entry is cleared so that
        // it does not carry over into other tests.
        SeaSceneFixture::TearDown();
        CNavalObject::RegisterItem("smoke_tender", nullptr);
    }
    // Builds a tender without a vessel from the given description fields and hangs it on the root,
    // where it stays unless the test releases it.
    CNavalSmokeTender* Make(const std::string& sFields)
    {
        auto* pTender = new CNavalSmokeTender(nullptr);
        XmlDocument doc;
        doc.ParseText(("<root><name>smoke</name>" + sFields + "</root>").c_str());
        pTender->LoadXml(doc);
        m_pRoot->AttachChild(pTender);
        return pTender;
    }
    static CNavalSmokeTender* TenderOf(CNavalObject& vessel)
    {
        // The cast gives null for a missing component as well as for one of another class, so
        // callers check the result before using it.
        return dynamic_cast<CNavalSmokeTender*>(vessel.GetComponent(CNavalSmokeTender::TYPEID, 0));
    }
    // Whether every trigger sphere sits in a piece of the cloud its emitter
    // has laid (centres in game coordinates).
    static ::testing::AssertionResult SpheresInTheCloud(const CSmokeTrigger& trigger)
    {
        const auto* pEmitter = dynamic_cast<const CParticleEmitter*>(trigger.GetEffect());
        CPhysActor* pActor = trigger.GetPhysModel()->GetActor(0);
        // Both are needed below, so a missing one is reported as a failure instead of being
        // followed.
        if (!pEmitter || !pActor)
            return ::testing::AssertionFailure() << "no emitter or no actor";
        std::vector<AABB> cloud;
        pEmitter->VisitCloudBoxes([&cloud](const AABB& box) { cloud.push_back(box); });
        // With no shapes the loop does nothing and the result is success. Callers therefore check
        // the shape count separately.
        for (uint32_t i = 0; i < pActor->GetShapeCount(); ++i) {
            // The shape's pose is relative to its actor, while the cloud boxes are in game
            // coordinates, so the centre is taken through the actor's global pose before the two
            // are compared.
            const auto t = pActor->GetShape(i)->GetSDKShape()->getLocalPose().t;
            const float3 vcCentre = TransformPoint(float3{t.x, t.y, t.z}, pActor->GetGlobalPose());
            // One box containing the centre is enough. The radius has to exceed 0.5 too, so a
            // sphere of no useful size fails even in the right place.
            const bool bInside = std::any_of(cloud.begin(), cloud.end(), [&](const AABB& box) {
                return box.Contains(vcCentre) && pActor->GetShape(i)->GetSDKShape()->getRadius() > 0.5f;
            });
            if (!bInside)
                return ::testing::AssertionFailure()
                       << "sphere " << i << " at " << vcCentre.x << " " << vcCentre.y << " " << vcCentre.z;
        }
        return ::testing::AssertionSuccess();
    }
};

TEST_F(NavalSmokeTenderTest, TheTransportLaysSmokeFromItsStockUntilSwitchedOff)
{
    UseSeaFloor();
    CNavalObject* pVessel = Spawn("Transport", {0.0f, 0.0f, 0.0f});
    CNavalSmokeTender* pTender = TenderOf(*pVessel);
    ASSERT_NE(pTender, nullptr);
    ASSERT_NE(pTender->GetMeshObject(), nullptr);
    ASSERT_NE(pTender->GetEmitter(), nullptr);
    ASSERT_NE(pTender->GetSmokeTrigger(), nullptr);
    EXPECT_FALSE(pTender->GetEmitter()->IsActive()) << "nothing smokes before the switch";
    EXPECT_FLOAT_EQ(pVessel->GetRemainSmokeTender(), 1.0f);

    ASSERT_TRUE(pVessel->SwitchSmokeTender());
    EXPECT_TRUE(pVessel->IsSmoking());
    EXPECT_TRUE(pTender->IsSmoking());
    // One unit of stock burns per second: after 20 s, 40 of 60 are left, and the vessel's share is
    // 40 / 60. The tolerance of 0.2 allows for whole frames.
    Frames(FramesFor(20.0f));
    EXPECT_NEAR(pTender->GetFuelLevel(), 40.0f, 0.2f);
    EXPECT_NEAR(pVessel->GetRemainSmokeTender(), 40.0f / 60.0f, 0.01f);
    EXPECT_TRUE(pTender->GetEmitter()->IsActive());
    EXPECT_TRUE(pTender->GetSound().IsPlaying());

    // The same call switches off again. The vessel's answer changes at once, but emitter and sound
    // follow only with the next frame.
    ASSERT_TRUE(pVessel->SwitchSmokeTender());
    EXPECT_FALSE(pVessel->IsSmoking());
    Frames(1);
    EXPECT_FALSE(pTender->GetEmitter()->IsActive());
    EXPECT_FALSE(pTender->GetSound().IsPlaying());
    const float fLeft = pTender->GetFuelLevel();
    // Compared exactly, because a tender that is off must not burn even a rounding error's worth
    // of stock.
    Frames(30);
    EXPECT_EQ(pTender->GetFuelLevel(), fLeft) << "the stock keeps while off";
}

TEST_F(NavalSmokeTenderTest, RunningDryStopsTheSmokeAndSaysSoOnceAtTheNextUpdate)
{
    CNavalSmokeTender* pTender = Make("<mesh>NAVALS/Transport/smoke_generator.vq</mesh><ani>work</ani>"
                                      "<particle_emitter>smoke</particle_emitter><sprayer_locator>sprayer"
                                      "</sprayer_locator><capacity val=\"60\"/><fuel_level val=\"1\"/>");
    int nEmpty = 0;
    pTender->signalEmpty.connect([&] { ++nEmpty; });
    pTender->SetSmoking(true);
    // The stock starts at 1, so half a second leaves 0.5 and the smoke goes on.
    pTender->Smoke(0.5f);
    EXPECT_FLOAT_EQ(pTender->GetFuelLevel(), 0.5f);
    EXPECT_TRUE(pTender->GetEmitter()->IsActive());
    // Ten seconds against a stock of 0.5 empties it. This update only burns; the next one finds
    // the stock at 0, signals and switches off.
    pTender->Smoke(10.0f);
    EXPECT_EQ(pTender->GetFuelLevel(), 0.0f) << "never below 0, even with a long frame";
    EXPECT_EQ(nEmpty, 0) << "not in the update in which it ran out";
    pTender->Smoke(0.1f);
    EXPECT_EQ(nEmpty, 1);
    EXPECT_FALSE(pTender->IsSmoking());
    EXPECT_FALSE(pTender->GetEmitter()->IsActive());
    // The tender is already off, so a further update with an empty stock must not signal again.
    pTender->Smoke(0.1f);
    EXPECT_EQ(nEmpty, 1) << "once";

    // Switched on without stock: told at the next update, and off.
    pTender->SetSmoking(true);
    pTender->Smoke(0.1f);
    EXPECT_EQ(nEmpty, 2);
    EXPECT_FALSE(pTender->IsSmoking());
}

TEST_F(NavalSmokeTenderTest, ReleasingASmokingTenderLeavesItsSmokeInTheWorld)
{
    CNavalSmokeTender* pTender = Make("<mesh>NAVALS/Transport/smoke_generator.vq</mesh>"
                                      "<particle_emitter>smoke</particle_emitter><sprayer_locator>sprayer"
                                      "</sprayer_locator><capacity val=\"60\"/><fuel_level val=\"60\"/>");
    // Smoking for a moment first gives the tender a cloud to leave behind; its stock is still
    // nearly full, so only the release can end it.
    pTender->SetSmoking(true);
    pTender->Smoke(0.1f);
    // The pointer watches the trigger and reads null once it is gone, so it can be asked after the
    // tender's release, when pTender itself is no longer usable.
    ObjectPtr smoke(pTender->GetSmokeTrigger());
    ASSERT_NE(smoke.Get(), nullptr);
    pTender->Release();
    ASSERT_NE(smoke.Get(), nullptr) << "the smoke outlives its tender";
    // The trigger has changed its parent to the root and still has its effect; without the move it
    // would go down with the tender.
    EXPECT_EQ(smoke.Get()->GetParent(), m_pRoot);
    EXPECT_FALSE(static_cast<CSmokeTrigger*>(smoke.Get())->GetEffect() == nullptr);
}

// The smoke laid by a turned transport away from the origin gets trigger
// spheres where the cloud is; they stay with the cloud after the transport
// is gone and end only once it has faded.
TEST_F(NavalSmokeTenderTest, TheTriggerSpheresSitInTheCloudAndLastUntilItFades)
{
    UseSeaFloor();
    // Off the origin and turned by 2 so that spheres placed in the vessel's or the emitter's own
    // coordinates would miss the cloud. At the origin without a turn such a mistake would not
    // show.
    CNavalObject* pVessel = Spawn("Transport", {400.0f, 0.0f, -250.0f}, 2.0f);
    CNavalSmokeTender* pTender = TenderOf(*pVessel);
    ASSERT_NE(pTender, nullptr);
    ASSERT_TRUE(pVessel->SwitchSmokeTender());
    Frames(FramesFor(10.0f));
    ObjectPtr smoke(pTender->GetSmokeTrigger());
    // This reference is good only while the watching pointer is not null, which is why the loop
    // below asks the pointer first.
    auto& trigger = static_cast<CSmokeTrigger&>(*smoke.Get());
    ASSERT_TRUE(pTender->GetEmitter()->HasLiveParticles());
    // The check that follows would also succeed with no spheres at all, so their presence is
    // asserted first.
    EXPECT_GT(trigger.GetPhysModel()->GetActor(0)->GetShapeCount(), 0u);
    EXPECT_TRUE(SpheresInTheCloud(trigger));

    pVessel->Release();
    Frames(1);
    ASSERT_NE(smoke.Get(), nullptr) << "the cloud outlives its transport";
    EXPECT_EQ(smoke.Get()->GetParent(), m_pRoot);
    const auto* pEmitter = dynamic_cast<const CParticleEmitter*>(trigger.GetEffect());
    ASSERT_NE(pEmitter, nullptr);
    // The emitter lives on with the trigger but lays nothing new, so from here the cloud can only
    // fade.
    EXPECT_FALSE(pEmitter->IsActive());
    // Waited for: the cloud to fade and the trigger to go with it.
    const int nLimit = FramesFor(600.0f);
    int nFrames = 0;
    bool bSpheresWhileItLasts = true;
    // The pointer is asked before every pass because the frame at the end of a pass may be the one
    // that ends the trigger, and its emitter with it.
    for (; nFrames < nLimit && smoke.Get(); ++nFrames) {
        // Spheres are demanded only while particles live; between the fading of the cloud and the
        // end of the trigger they may already be gone.
        if (pEmitter->HasLiveParticles())
            bSpheresWhileItLasts &= trigger.GetPhysModel()->GetActor(0)->GetShapeCount() > 0 &&
                                    static_cast<bool>(SpheresInTheCloud(trigger));
        Frames(1);
    }
    EXPECT_EQ(smoke.Get(), nullptr) << "gone once the cloud faded";
    // A trigger that vanished right after the release would also end the loop, so a minimum of 2 s
    // is required.
    EXPECT_GT(nFrames, FramesFor(2.0f)) << "kept while the cloud lasted";
    EXPECT_TRUE(bSpheresWhileItLasts);
}

// Without a mesh it builds nothing, yet counts in the vessel's stock and
// switches and updates without an emitter.
TEST_F(NavalSmokeTenderTest, ATenderWithoutAMeshSmokesWithoutAnEmitter)
{
    // The level of 25 is cut to the capacity of 10, and 4 s of smoke then leave 6. The stock burns
    // although there is no emitter to show it.
    CNavalSmokeTender* pTender = Make("<capacity val=\"10\"/><fuel_level val=\"25\"/>");
    EXPECT_EQ(pTender->GetMeshObject(), nullptr);
    EXPECT_EQ(pTender->GetEmitter(), nullptr);
    EXPECT_EQ(pTender->GetFuelLevel(), 10.0f) << "no more than the capacity";
    pTender->SetSmoking(true);
    pTender->Smoke(4.0f);
    EXPECT_EQ(pTender->GetFuelLevel(), 6.0f);
    pTender->Release();

    // Negative figures are raised to 0, so the tender counts as empty and the first update
    // switches it off.
    CNavalSmokeTender* pBroken = Make("<capacity val=\"-3\"/><fuel_level val=\"-5\"/>");
    EXPECT_EQ(pBroken->GetCapacity(), 0.0f);
    EXPECT_EQ(pBroken->GetFuelLevel(), 0.0f);
    pBroken->SetSmoking(true);
    pBroken->Smoke(0.1f);
    EXPECT_FALSE(pBroken->IsSmoking()) << "no stock: off at once";
}

} // namespace
