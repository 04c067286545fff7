// The rigid layer's trigger shapes: which shapes of another actor a trigger
// reports, and that the steady test of a trigger over a many-shaped actor
// costs no heap allocation a step.
#include "platform/os/AllocationCount.h"
#include "platform/rigid/Actor.h"
#include "platform/rigid/Callbacks.h"
#include "platform/rigid/Scene.h"
#include "platform/rigid/Sdk.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

struct Heard final : rigid::TriggerReport {
    void onTrigger(rigid::Shape& trigger, rigid::Shape& other, uint32_t status) override
    {
        (void)trigger;
        events.push_back({other.getLocalPose().t.x, status});
    }
    struct Event {
        float x; // the other shape's place on its actor, which names it
        uint32_t status;
    };
    std::vector<Event> events;
};

class RigidTriggerTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_pSdk = rigid::Sdk::Create(nullptr);
        ASSERT_TRUE(m_pSdk);
        rigid::SceneDesc desc;
        desc.gravity = {0, 0, 0};
        m_pScene = m_pSdk->createScene(desc);
        ASSERT_NE(m_pScene, nullptr);
        m_pScene->setTriggerReport(&m_heard);
    }
    void TearDown() override
    {
        for (rigid::Actor* pActor : m_actors)
            rigid::Scene::releaseActor(pActor);
    }
    // A static trigger sphere of radius 1 at the origin.
    rigid::Actor* Trigger(int group = 0)
    {
        rigid::ActorDesc desc;
        rigid::ShapeDesc sphere;
        sphere.type = rigid::ShapeType::Sphere;
        sphere.radius = 1.0f;
        sphere.group = group;
        sphere.flags = rigid::ShapeTriggerAll;
        desc.shapes.push_back(sphere);
        return Made(m_pScene->createActor(desc));
    }
    // A moving actor of unit boxes at the given x on its body, the body at
    // the origin; each box with its own flags and group.
    rigid::Actor* Boxes(const std::vector<std::pair<float, uint32_t>>& boxes, int group = 0)
    {
        rigid::ActorDesc desc;
        rigid::BodyDesc body;
        body.mass = 1.0f;
        body.massSpaceInertia = {1, 1, 1};
        desc.body = &body;
        for (const auto& [x, flags] : boxes) {
            rigid::ShapeDesc box;
            box.type = rigid::ShapeType::Box;
            box.dimensions = {0.25f, 0.25f, 0.25f};
            box.localPose.t = {x, 0, 0};
            box.flags = flags;
            box.group = group;
            desc.shapes.push_back(box);
        }
        return Made(m_pScene->createActor(desc));
    }
    rigid::Actor* Made(rigid::Actor* pActor)
    {
        m_actors.push_back(pActor);
        return pActor;
    }
    void Step(int n = 1)
    {
        for (int i = 0; i < n; ++i)
            m_pScene->simulate(m_pScene->getTimestep());
    }
    std::vector<float> Entered() const
    {
        std::vector<float> xs;
        for (const auto& e : m_heard.events)
            if (e.status == rigid::TriggerEnter)
                xs.push_back(e.x);
        return xs;
    }

    Heard m_heard;
    std::vector<rigid::Actor*> m_actors;
    std::unique_ptr<rigid::Sdk> m_pSdk;
    rigid::Scene* m_pScene = nullptr;
};

// Inside the sphere: the box at 0 and the one at 0.9 (its near face at
// 0.65); the one at 3 stays out. A box that takes no part in collisions or
// queries, or a trigger itself, is never reported.
TEST_F(RigidTriggerTest, ATriggerReportsTheShapesOfAnActorThatReachIntoIt)
{
    Trigger();
    Boxes({{0.0f, 0u},
           {0.9f, 0u},
           {3.0f, 0u},
           {0.1f, rigid::ShapeDisableCollision},
           {0.2f, rigid::ShapeDisableSceneQueries},
           {0.3f, rigid::ShapeTriggerOnEnter}});
    Step();
    EXPECT_EQ(Entered(), (std::vector<float>{0.0f, 0.9f}));
    m_heard.events.clear();
    Step();
    for (const auto& e : m_heard.events)
        EXPECT_EQ(e.status, uint32_t(rigid::TriggerStay)) << e.x;
    EXPECT_EQ(m_heard.events.size(), 2u);
}

// The group table and an ignored pair of actors hold for triggers too.
TEST_F(RigidTriggerTest, GroupsAndIgnoredPairsKeepAShapeOutOfATrigger)
{
    rigid::Actor* pTrigger = Trigger(1);
    Boxes({{0.0f, 0u}}, 2);
    rigid::Actor* pIgnored = Boxes({{0.5f, 0u}}, 0);
    m_pScene->setGroupCollisionFlag(1, 2, false);
    m_pScene->setActorPairIgnored(*pTrigger, *pIgnored, true);
    Step(2);
    EXPECT_TRUE(m_heard.events.empty());
    m_pScene->setGroupCollisionFlag(1, 2, true);
    Step();
    EXPECT_EQ(Entered(), (std::vector<float>{0.0f}));
}

// Once the step has run, stepping a trigger over an actor of many shapes
// takes nothing from the heap: every malloc of the process counts.
TEST_F(RigidTriggerTest, SteadyTriggerStepsAllocateNothing)
{
    if (!os::CountMallocs())
        GTEST_SKIP() << "this build cannot watch malloc";
    Trigger();
    Boxes({{0.0f, 0u}, {0.5f, 0u}, {0.9f, 0u}, {3.0f, 0u}});
    Boxes({{-0.5f, 0u}, {-0.9f, 0u}});
    Step(5);
    m_heard.events.reserve(256);
    m_heard.events.clear();
    os::StartCountingAllocations();
    Step(20);
    os::StopCountingAllocations();
    EXPECT_EQ(os::CountedMallocs(), 0);
    EXPECT_FALSE(m_heard.events.empty());
}

} // namespace
