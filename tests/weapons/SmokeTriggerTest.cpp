// The smoke screen's trigger: one sphere per emitter but the first, sized
// to the emitter's bounds, shrunk while the emitter is stopped, and the
// trigger's end once its generator let it go and the smoke died out.
#include "config/FrameValues.h"
#include "physics/PhysActor.h"
#include "physics/PhysModel.h"
#include "physics/PhysShape.h"
#include "physics/PhysicsAPI.h"
#include "platform/rigid/Shape.h"
#include "view/CParticleEmitter.h"
#include "weapons/CSmokeTrigger.h"
#include "world/CRootObject.h"
#include "world/ObjectPtr.h"

#include <gtest/gtest.h>

namespace {

class SmokeTriggerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        PhysicsAPI::DestroyInstance();
        PhysicsAPI::Instance().Init();
        m_pRoot = new CRootObject();
        FrameValues& v = CurrentFrame();
        v.Unbind();
        v.bInLogic = true;
        v.Bind(*m_pRoot);
    }
    void TearDown() override
    {
        m_pRoot->Release();
        CurrentFrame().Unbind();
        CurrentFrame().bInLogic = false;
        PhysicsAPI::DestroyInstance();
    }

    // An effect of emitters whose boxes span 6 m times their number along x.
    CAbstract3DObject* MakeEffect(int nEmitters)
    {
        auto* pEffect = new CAbstract3DObject();
        for (int i = 0; i < nEmitters; ++i)
            AddEmitter(*pEffect, float(i + 1));
        return pEffect;
    }
    CParticleEmitter* AddEmitter(CAbstract3DObject& effect, float fSize)
    {
        auto* pEmitter = new CParticleEmitter(nullptr);
        AABB box;
        box.m_vcMin = float3{0.0f, 0.0f, 0.0f};
        box.m_vcMax = float3{6.0f * fSize, 0.0f, 0.0f};
        pEmitter->SetOwnBox(box);
        pEmitter->Start(0.0f, CParticleEmitter::kEndless, false);
        effect.AttachChild(pEmitter);
        return pEmitter;
    }
    static CPhysActor& Actor(const CSmokeTrigger& trigger) { return *trigger.GetPhysModel()->GetActor(0); }
    static rigid::Shape& Shape(const CSmokeTrigger& trigger, uint32_t i)
    {
        return *Actor(trigger).GetShape(i)->GetSDKShape();
    }

    CRootObject* m_pRoot = nullptr;
};

TEST_F(SmokeTriggerTest, OneSphereForEveryEmitterButTheFirst)
{
    struct Case {
        int nEmitters;
        uint32_t dwShapes;
    };
    for (const Case& c : {Case{0, 0}, Case{1, 0}, Case{3, 2}}) {
        SCOPED_TRACE(c.nEmitters);
        auto* pTrigger = new CSmokeTrigger(MakeEffect(c.nEmitters));
        m_pRoot->AttachChild(pTrigger);
        EXPECT_EQ(Actor(*pTrigger).GetShapeCount(), 0u);
        pTrigger->UpdateShapes(pTrigger->GetEffect());
        ASSERT_EQ(Actor(*pTrigger).GetShapeCount(), c.dwShapes);
        for (uint32_t i = 0; i < c.dwShapes; ++i) {
            // Emitter i + 1 spans 6 (i + 2) m: half of it over three.
            const rigid::Shape& shape = Shape(*pTrigger, i);
            EXPECT_TRUE(shape.isTrigger());
            EXPECT_EQ(shape.getFlags() & rigid::ShapeTriggerAll, uint32_t(rigid::ShapeTriggerAll));
            EXPECT_FLOAT_EQ(shape.getRadius(), float(i + 2));
            EXPECT_FLOAT_EQ(shape.getLocalPose().t.x, 3.0f * float(i + 2));
        }
        pTrigger->Release();
    }
}

TEST_F(SmokeTriggerTest, SpheresFollowTheEmittersComingAndGoing)
{
    auto* pTrigger = new CSmokeTrigger(MakeEffect(2));
    m_pRoot->AttachChild(pTrigger);
    pTrigger->UpdateShapes(pTrigger->GetEffect());
    ASSERT_EQ(Actor(*pTrigger).GetShapeCount(), 1u);
    // A stopped emitter keeps its sphere, shrunk to almost nothing.
    auto* pSecond = dynamic_cast<CParticleEmitter*>(pTrigger->GetEffect()->GetChild(1));
    ASSERT_NE(pSecond, nullptr);
    pSecond->Stop();
    pTrigger->UpdateShapes(pTrigger->GetEffect());
    ASSERT_EQ(Actor(*pTrigger).GetShapeCount(), 1u);
    EXPECT_FLOAT_EQ(Shape(*pTrigger, 0).getRadius(), CSmokeTrigger::kMinRadius);
    // New emitters get spheres at the end, sized in the same update.
    AddEmitter(*pTrigger->GetEffect(), 10.0f);
    AddEmitter(*pTrigger->GetEffect(), 20.0f);
    pTrigger->UpdateShapes(pTrigger->GetEffect());
    ASSERT_EQ(Actor(*pTrigger).GetShapeCount(), 3u);
    EXPECT_FLOAT_EQ(Shape(*pTrigger, 1).getRadius(), 10.0f);
    EXPECT_FLOAT_EQ(Shape(*pTrigger, 2).getRadius(), 20.0f);
    // Emitters that go take their spheres from the end.
    pTrigger->GetEffect()->GetChild(3)->Release();
    pTrigger->UpdateShapes(pTrigger->GetEffect());
    ASSERT_EQ(Actor(*pTrigger).GetShapeCount(), 2u);
    EXPECT_FLOAT_EQ(Shape(*pTrigger, 1).getRadius(), 10.0f);
    pTrigger->Release();
}

TEST_F(SmokeTriggerTest, EndsOnlyUnderTheRootOnceTheSmokeDiedOut)
{
    auto* pGenerator = new CAbstract3DObject();
    m_pRoot->AttachChild(pGenerator);
    auto* pTrigger = new CSmokeTrigger(MakeEffect(3));
    pGenerator->AttachChild(pTrigger);
    ObjectPtr trigger(pTrigger);
    for (uint32_t i = 0; i < 3; ++i)
        dynamic_cast<CParticleEmitter*>(pTrigger->GetEffect()->GetChild(i))->Stop();
    // Still carried by its generator: it stays, whatever the smoke does.
    EXPECT_TRUE(pTrigger->Update(float4x3::Identity()));
    // Given up with one emitter still going, it stays.
    m_pRoot->AttachChild(pTrigger);
    dynamic_cast<CParticleEmitter*>(pTrigger->GetEffect()->GetChild(2))->Start(0.0f, 1, false);
    EXPECT_TRUE(pTrigger->Update(float4x3::Identity()));
    // Then the last one stops: the scene removes it, its smoke with it.
    dynamic_cast<CParticleEmitter*>(pTrigger->GetEffect()->GetChild(2))->Stop();
    m_pRoot->Update(float4x3::Identity());
    EXPECT_EQ(trigger.Get(), nullptr);
}

} // namespace
