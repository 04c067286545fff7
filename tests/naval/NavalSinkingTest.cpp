/*
 * Strikes a floating transport with one deadly explosion and follows it down, once breaking in two
 * at its weld and once sinking whole because its hull unions were cleared. Each test spawns the
 * vessel over a bottom at -60, lets it settle, calls OnExplosion and then steps frames until the
 * tracked objects are gone. ObjectPtr tells when an object has left, since its Get() then returns
 * null.
 */
#include "FixedExplosion.h"
#include "SeaSceneFixture.h"

#include "config/IEnvironment.h"
#include "world/ObjectPtr.h"

using navaltest::FixedExplosion;
using navaltest::SeaSceneFixture;

namespace {

struct SeaFloor : IEnvironment {
    float GetBottomLevel() const override { return -60.0f; }
};

class NavalSinkingTest : public SeaSceneFixture {
protected:
    void SetUp() override
    {
        SeaSceneFixture::SetUp();
        m_pRoot->SetEnvironment(&m_floor);
        CurrentFrame().pEnvironment = &m_floor;
    }
    void TearDown() override
    {
        // The base fixture clears the environment only when it is its own m_seaFloor, so m_floor
        // has to be detached here.
        CurrentFrame().pEnvironment = nullptr;
        m_pRoot->SetEnvironment(nullptr);
        SeaSceneFixture::TearDown();
    }
    // Frames until every tracked object is gone; false when time runs out.
    bool FramesUntilGone(std::initializer_list<const ObjectPtr*> objects, float fSeconds)
    {
        // The check comes before each step, so objects already gone return true without a frame
        // being run. A limit of 240 seconds is 7200 frames.
        for (int i = 0; i < FramesFor(fSeconds); ++i) {
            bool bAny = false;
            for (const ObjectPtr* p : objects)
                bAny = bAny || p->Get();
            if (!bAny)
                return true;
            Frames(1);
        }
        return false;
    }
    SeaFloor m_floor;
};

TEST_F(NavalSinkingTest, TorpedoedTransportBreaksAtItsWeldAndBothHalvesSinkToTheBottomAndLeave)
{
    CNavalObject* pTransport = Spawn("Transport", float3{0.0f, 0.0f, 0.0f});
    Frames(FramesFor(5.0f));
    const float fFloating = pTransport->GetPosition().y;
    EXPECT_GT(fFloating, -6.0f);
    ObjectPtr transport(pTransport);
    // An earlier vessel may have had this same address, and its old entry would make DividedHalves
    // return the wrong halves.
    CNavalObject::DividedVessels().erase(pTransport);
    ASSERT_EQ(pTransport->weld.GetSize(), 1u);
    ASSERT_EQ(pTransport->weld.At(0).gag.GetSize(), 1u);
    // Fetched before the strike, because the transport is gone two frames after it while the
    // plates live on.
    CAbstract3DObject* pGag = pTransport->weld.At(0).gag.At(0).m_pObject;
    ASSERT_NE(pGag, nullptr);
    FixedExplosion blast;
    blast.fDamage = 20000.0f;
    const float3 vcHit = pTransport->PointToWorld(float3{7.0f, -3.0f, 8.0f});
    blast.vcCentre = vcHit + float3{2.0f, 0.0f, 0.0f};
    pTransport->OnExplosion(&blast, vcHit);
    EXPECT_EQ(pTransport->GetHP(), 0.0f);
    EXPECT_TRUE(pTransport->IsDead());
    EXPECT_EQ(pTransport->GetKilledByAttack(), 5);

    Frames(2);
    EXPECT_EQ(transport.Get(), nullptr);
    ObjectPtr halves[2];
    // From here pTransport serves only as a key for the table and must not be dereferenced.
    DividedHalves(pTransport, halves);
    ASSERT_NE(halves[0].Get(), nullptr);
    ASSERT_NE(halves[1].Get(), nullptr);
    for (const ObjectPtr& half : halves) {
        auto* pHalf = dynamic_cast<CNavalObject*>(half.Get());
        ASSERT_NE(pHalf, nullptr);
        EXPECT_TRUE(pHalf->IsDead());
        EXPECT_NE(pHalf->GetHullActor(), nullptr);
    }
    const StringA sFore = halves[0]->GetName();
    EXPECT_EQ(sFore, StringA("Transport-L"));
    // The torn plates stand over the stern half's break.
    EXPECT_EQ(pGag->GetParent(), dynamic_cast<CNavalObject*>(halves[1].Get())->GetHullPartObject(0));

    // Flooding pulls both halves under; each leaves 15 above the bottom.
    Frames(FramesFor(20.0f));
    for (const ObjectPtr& half : halves)
        if (half.Get())
            EXPECT_LT(half->GetPosition().y, fFloating - 2.0f);
    EXPECT_TRUE(FramesUntilGone({&halves[0], &halves[1]}, 240.0f));
}

TEST_F(NavalSinkingTest, TransportWithoutItsUnionsSinksWholeAndIsRemovedBelowTheBottomCut)
{
    CNavalObject* pTransport = Spawn("Transport", float3{0.0f, 0.0f, 0.0f});
    pTransport->hull_union.Clear();
    Frames(FramesFor(3.0f));
    ObjectPtr transport(pTransport);
    FixedExplosion blast;
    blast.fDamage = 20000.0f;
    const float3 vcHit = pTransport->PointToWorld(float3{7.0f, -3.0f, -20.0f});
    blast.vcCentre = vcHit;
    // A faster flood than the description's keeps the test short.
    pTransport->hull_damage_flood_mass_speed_factor = 0.1f;
    pTransport->OnExplosion(&blast, vcHit);
    Frames(2);
    // Unlike the welded vessel, the same object is still there after two frames.
    ASSERT_EQ(transport.Get(), pTransport);
    EXPECT_FALSE(pTransport->IsDividePending());
    EXPECT_GT(pTransport->GetMassOffsetSpeed(), 0.0f);
    Frames(FramesFor(10.0f));
    EXPECT_GT(pTransport->GetMassOffset(), 0.0f);
    EXPECT_TRUE(FramesUntilGone({&transport}, 300.0f));
}

} // namespace
