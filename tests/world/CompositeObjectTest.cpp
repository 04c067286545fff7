// Composite objects: parts created from the description by class, found by
// kind, hung on the owner's host, burning, and dropped from the list when
// their host's tree releases them.
#include "ArmedKinds.h"
#include "WorldFixture.h"

#include "core/State.h"
#include "world/BurningEffect.h"
#include "world/CCompositeInteractiveObject.h"
#include "world/CGameObject.h"
#include "world/CInteractiveObjectComponent.h"
#include "world/CInteractiveObjectSocket.h"

#include <gtest/gtest.h>

namespace {

using namespace worldtest;

// The parts and the lookups use the same named arrays, so both sides pass the same pointer.
const char kPartKind[] = "TestPart::TYPEID";
const char kOtherKind[] = "TestOther::TYPEID";

// A part that notes the fire damage it takes and its fire changes.
class TestPart : public CInteractiveObjectComponent {
public:
    TestPart(CCompositeInteractiveObject* pOwner, TypeId pKind) : CInteractiveObjectComponent(pOwner), m_pKind(pKind) {}
    TypeId GetTypeId() const override { return m_pKind; }
    // Adds up the fractions instead of losing hit points, so a test can read the exact damage of
    // its steps.
    void TakeDamageFraction(float fFraction) override { fDamage += fFraction; }
    void MarkFireChanged() override { ++nFireChanges; }

    TypeId m_pKind;
    float fDamage = 0.0f;
    int nFireChanges = 0;
};

// A composite whose parts ride on one mesh-less game object.
class TestComposite : public CCompositeInteractiveObject {
public:
    // Chooses the part by the class name of the description. The two kinds share one C++ class and
    // differ only in the kind they report; an unknown name gives null, which the composite has to
    // leave out of its list.
    EdaxStruct* CreateItem(const StringA& sClassId) override
    {
        if (sClassId == "part")
            return new TestPart(this, kPartKind);
        if (sClassId == "other")
            return new TestPart(this, kOtherKind);
        if (sClassId == "socket")
            return new CInteractiveObjectSocket(this);
        return nullptr;
    }
    CAbstract3DObject* GetComponentHost(int32_t nHostIndex) override { return nHostIndex == 0 ? pHost : nullptr; }
    CGameObject* pHost = nullptr;
};

// The host hangs under the root beside the composite, not below it, so the parts have one object
// as owner and another as parent.
class CompositeObjectTest : public WorldFixture {
protected:
    void SetUp() override
    {
        WorldFixture::SetUp();
        m_pHost = new CGameObject();
        m_root->AttachChild(m_pHost);
        m_pComposite = new TestComposite();
        m_pComposite->pHost = m_pHost;
        m_root->AttachChild(m_pComposite);
    }
    // The parts are created first and hung on the host in a second step, which needs pHost to be
    // set already.
    void Load(const char* pszXml)
    {
        armedtest::LoadDescription(*m_pComposite, pszXml);
        m_pComposite->AttachComponents();
    }
    // The index counts parts of this kind only, so "second" is number 1 although it stands third
    // in the file. Past the last one the result is null, and the cast keeps it null.
    TestPart* Part(uint32_t n) const
    {
        return static_cast<TestPart*>(m_pComposite->GetComponentOfType(kPartKind, n));
    }

    // Declared before the root so that it is destroyed after it.
    armedtest::TestParticles m_particles;
    RootHolder m_root;
    CGameObject* m_pHost = nullptr;
    TestComposite* m_pComposite = nullptr;
};

// Four components, of which three become parts. Only "first" names a locator, which decides
// whether a part can burn.
const char kThreeKinds[] = "<root>"
                           "<component><clsid>part</clsid><name>first</name><locator>deck</locator></component>"
                           "<component><clsid>other</clsid><name>odd</name></component>"
                           "<component><clsid>part</clsid><name>second</name></component>"
                           "<component><clsid>nothing</clsid></component>"
                           "</root>";

TEST_F(CompositeObjectTest, PartsAreFoundByKindInFileOrderAndUnknownClassesMakeNothing)
{
    Load(kThreeKinds);
    EXPECT_EQ(m_pComposite->CountComponentsOfType(kPartKind), 2u);
    EXPECT_EQ(m_pComposite->CountComponentsOfType(kOtherKind), 1u);
    ASSERT_NE(Part(0), nullptr);
    EXPECT_EQ(Part(0)->GetComponentName(), "first");
    EXPECT_EQ(Part(1)->GetComponentName(), "second");
    // With two parts of this kind, index 2 is one past the end.
    EXPECT_EQ(Part(2), nullptr);
    EXPECT_EQ(Part(0)->GetOwner(), m_pComposite);
    EXPECT_EQ(Part(0)->GetBurningEffectName(), "Burning");
}

TEST_F(CompositeObjectTest, PartsRideOnTheHostAndOneWithoutLocatorIsAPlainChild)
{
    Load(kThreeKinds);
    TestPart* pSecond = Part(1);
    ASSERT_EQ(pSecond->GetParent(), m_pHost);
    // The host has no mesh, so "deck" is no node either: both ride as plain children.
    for (uint32_t i = 0; i < m_pHost->GetChildCount(); ++i)
        EXPECT_EQ(m_pHost->GetChildLocators()[i], -1);
    EXPECT_EQ(Part(0)->GetParent(), m_pHost);

    // Without a host the part stays out of every tree, and ends with its owner.
    auto* pLonely = new TestComposite();
    armedtest::LoadDescription(*pLonely, kThreeKinds);
    pLonely->AttachComponents();
    EXPECT_EQ(pLonely->GetComponentOfType(kPartKind, 0)->GetParent(), nullptr);
    pLonely->Release();
}

TEST_F(CompositeObjectTest, APartReleasedByItsHostLeavesTheList)
{
    Load(kThreeKinds);
    TestPart* pFirst = Part(0);
    // pFirst is not to be used after this; the next lookup finds "second" at index 0.
    pFirst->Release();
    EXPECT_EQ(m_pComposite->CountComponentsOfType(kPartKind), 1u);
    EXPECT_EQ(Part(0)->GetComponentName(), "second");
    // Three parts were made, so two remain: "odd" and "second".
    EXPECT_EQ(m_pComposite->GetComponents().GetSize(), 2u);
}

TEST_F(CompositeObjectTest, AnEmptySocketHasNoKindAndSavesNoHeldState)
{
    Load("<root><component><clsid>socket</clsid><name>mount</name></component></root>");
    ASSERT_EQ(m_pComposite->GetComponents().GetSize(), 1u);
    // The assertion before this line guarantees a head, and the description makes a socket the
    // only component.
    auto* pSocket = static_cast<CInteractiveObjectSocket*>(m_pComposite->GetComponents().GetHead()->value);
    EXPECT_EQ(pSocket->GetTypeId(), nullptr);
    EXPECT_EQ(pSocket->GetObject(), nullptr);
    EXPECT_EQ(pSocket->GetCameraObject(), nullptr);
    SaveLoadSystem::State state(SaveLoadSystem::State::Save);
    ASSERT_TRUE(pSocket->TransferState(&state));
    // A missing child state is how a save shows that the socket was empty.
    EXPECT_EQ(state.GetChild("m_pObject"), nullptr);
}

// Walks one fire through its life in steps of half a second. Each part of the test starts from the
// intensity the one before left or set.
TEST_F(CompositeObjectTest, AFireGrowsEatsHitPointsAndGoesOutBelowTheThreshold)
{
    Load(kThreeKinds);
    TestPart* pPart = Part(0);
    CurrentFrame().fStep = 0.5f;
    // One update runs before the fire's host and emitter are looked at. The emitter exists from
    // then on but stays off until the part is ignited.
    pPart->Update(float4x3::Identity());
    BurningEffect* pFire = pPart->GetBurning();
    ASSERT_EQ(pFire->GetHost(), m_pHost);
    CAbstract3DObject* pEmitter = pFire->GetEmitter();
    ASSERT_NE(pEmitter, nullptr);
    EXPECT_EQ(pEmitter->GetParent(), m_pHost);
    EXPECT_FLOAT_EQ(m_particles.offsets[pEmitter], -3.0f);
    EXPECT_FALSE(m_particles.IsEmitterActive(pEmitter));

    pPart->Ignite();
    EXPECT_TRUE(m_particles.IsEmitterActive(pEmitter));
    EXPECT_EQ(pPart->nFireChanges, 1);
    pPart->Update(float4x3::Identity());
    // At its maximum the fire stops growing and takes 100 x 0.0001 per second.
    EXPECT_FLOAT_EQ(pFire->GetIntensity(), 100.0f);
    // For this half second that is 100 x 0.0001 x 0.5 = 0.005 of damage.
    EXPECT_NEAR(pPart->fDamage, 100.0f * 0.0001f * 0.5f, 1e-7f);

    pFire->SetIntensity(10.0f);
    pPart->Update(float4x3::Identity());
    // Below the maximum the fire grows: one step takes it from 10 to 10.25.
    EXPECT_FLOAT_EQ(pFire->GetIntensity(), 10.25f);

    pFire->SetIntensity(0.0005f);
    // Ignite and the two SetIntensity calls make three; the growth during updates is not reported
    // as a change.
    EXPECT_EQ(pPart->nFireChanges, 3);
    // SetIntensity alone does not put the fire out, even at 0.0005. The next update applies the
    // threshold, stops the emitter and sets the intensity to exactly 0.
    EXPECT_TRUE(m_particles.IsEmitterActive(pEmitter));
    pPart->Update(float4x3::Identity());
    EXPECT_FALSE(m_particles.IsEmitterActive(pEmitter));
    EXPECT_EQ(pFire->GetIntensity(), 0.0f);

    pFire->SetIntensity(5.0f);
    // 5 - 4.9995 leaves 0.0005, and Reduce applies the threshold at once, without waiting for an
    // update.
    pFire->Reduce(4.9995f);
    EXPECT_EQ(pFire->GetIntensity(), 0.0f);
    EXPECT_FALSE(m_particles.IsEmitterActive(pEmitter));
}

// Ignites a part and updates it as in the test above, but the missing locator leaves its fire
// without a host, and so it does no damage.
TEST_F(CompositeObjectTest, APartWithoutLocatorNeverCarriesAFire)
{
    Load(kThreeKinds);
    // "first" names a locator that its host cannot find and still burns; "second" names none at
    // all.
    TestPart* pSecond = Part(1);
    CurrentFrame().fStep = 0.5f;
    pSecond->Ignite();
    pSecond->Update(float4x3::Identity());
    EXPECT_EQ(pSecond->GetBurning()->GetHost(), nullptr);
    EXPECT_EQ(pSecond->fDamage, 0.0f);
}

} // namespace
