// The rigid layer's spherical joint with its limits and springs and its
// sprung distance joint, stepped for real.
#include "platform/rigid/Actor.h"
#include "platform/rigid/Joint.h"
#include "platform/rigid/Scene.h"
#include "platform/rigid/Sdk.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

float Distance(const rigid::Vec3& a, const rigid::Vec3& b)
{
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
}

class RigidJointTest : public testing::Test {
protected:
    // A fatal assertion in here makes gtest skip the test body, so the tests use m_pScene without
    // checking it again.
    void SetUp() override
    {
        m_pSdk = rigid::Sdk::Create(nullptr);
        ASSERT_TRUE(m_pSdk);
        m_pScene = m_pSdk->createScene(rigid::SceneDesc{});
        ASSERT_NE(m_pScene, nullptr);
    }
    // A unit box at the point; static without mass.
    rigid::Actor* Box(const rigid::Vec3& at, float fMass)
    {
        rigid::ActorDesc desc;
        desc.globalPose.t = at;
        rigid::BodyDesc body;
        body.mass = fMass;
        // A solid cube of side 1 has the inertia m * (1 + 1) / 12 = m / 6 about each axis, so a
        // box of 2 kg gets 0.333.
        body.massSpaceInertia = {fMass / 6.0f, fMass / 6.0f, fMass / 6.0f};
        // Without mass the body pointer stays unset, which is what makes the actor static. With
        // mass the descriptor only points at the local body, which has to live until createActor
        // returns.
        if (fMass > 0.0f)
            desc.body = &body;
        rigid::ShapeDesc box;
        box.type = rigid::ShapeType::Box;
        // These are half extents: 0.5 to either side gives the side of 1.
        box.dimensions = {0.5f, 0.5f, 0.5f};
        desc.shapes.push_back(box);
        return m_pScene->createActor(desc);
    }
    void Run(float fSeconds)
    {
        // Only whole steps are taken, so the run ends with the first step that reaches fSeconds
        // and can last a little longer than asked.
        for (float t = 0.0f; t < fSeconds; t += m_pScene->getTimestep())
            m_pScene->simulate(m_pScene->getTimestep());
    }

    std::unique_ptr<rigid::Sdk> m_pSdk;
    rigid::Scene* m_pScene = nullptr;
};

TEST_F(RigidJointTest, ADistanceJointHoldsOnlyTheBoundsItSwitchesOn)
{
    // A box hung 2 m below a fixed one falls until the joint holds it at 3.
    const struct {
        uint32_t flags;
        float spring;
        bool held;
    } cases[] = {
        {rigid::DistanceMaxEnabled, 0.0f, true},
        {rigid::DistanceMaxEnabled | rigid::DistanceSpringEnabled, 50000.0f, true},
        {rigid::DistanceMinEnabled, 0.0f, false}, // no maximum: it falls away
    };
    // The cases share one scene and each starts from a gap of 2 m. That lies between the bounds of
    // 1 and 3, so no joint starts out violated.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.flags);
        rigid::Actor* pTop = Box({0.0f, 10.0f, 0.0f}, 0.0f);
        rigid::Actor* pBottom = Box({0.0f, 8.0f, 0.0f}, 2.0f);
        rigid::JointDesc desc;
        desc.type = rigid::JointType::Distance;
        desc.actors[0] = pTop;
        desc.actors[1] = pBottom;
        desc.distanceFlags = c.flags;
        desc.minDistance = 1.0f;
        desc.maxDistance = 3.0f;
        desc.spring = c.spring;
        // The damping is a tenth of the spring, 5000 for 50000, and stays zero in the cases
        // without one.
        desc.damping = c.spring * 0.1f;
        rigid::Joint* pJoint = m_pScene->createJoint(desc);
        ASSERT_NE(pJoint, nullptr);
        float fLongest = 0.0f;
        for (int i = 0; i < 120; ++i) {
            m_pScene->simulate(m_pScene->getTimestep());
            // The longest gap of all steps is kept, because an overshoot that is pulled back would
            // not show in the final distance. The bound allows 3.06 m.
            fLongest = std::max(fLongest, Distance(pTop->getGlobalPosition(), pBottom->getGlobalPosition()));
        }
        const float fNow = Distance(pTop->getGlobalPosition(), pBottom->getGlobalPosition());
        if (c.held) {
            EXPECT_LE(fLongest, 3.0f * 1.02f);
            EXPECT_NEAR(fNow, 3.0f, 0.03f);
        } else {
            // From a start of 2 m, more than 10 m means that the box fell over 8 m with nothing
            // holding it.
            EXPECT_GT(fNow, 10.0f);
        }
        // The joint goes while both its actors still exist, and the boxes go before the next case
        // puts new ones at the same points.
        rigid::Scene::releaseJoint(pJoint);
        rigid::Scene::releaseActor(pTop);
        rigid::Scene::releaseActor(pBottom);
    }
}

TEST_F(RigidJointTest, AMinimumDistanceKeepsTheBodiesApart)
{
    // Pushed together, the boxes stay the minimum apart.
    rigid::Actor* pLeft = Box({0.0f, 10.0f, 0.0f}, 0.0f);
    rigid::Actor* pRight = Box({2.0f, 10.0f, 0.0f}, 1.0f);
    // Gravity along -x pulls the right box towards the fixed one. Closing the gap from 2 m to 1.5
    // m takes about sqrt(2 * 0.5 / 9.8) = 0.32 s, which leaves most of the run for settling.
    m_pScene->setGravity({-9.8f, 0.0f, 0.0f});
    // The boxes would touch at a distance of 1 m; with their contacts off, only the joint can hold
    // them apart.
    m_pScene->setActorPairIgnored(*pLeft, *pRight, true);
    rigid::JointDesc desc;
    desc.type = rigid::JointType::Distance;
    desc.actors[0] = pLeft;
    desc.actors[1] = pRight;
    desc.distanceFlags = rigid::DistanceMinEnabled | rigid::DistanceMaxEnabled;
    desc.minDistance = 1.5f;
    desc.maxDistance = 4.0f;
    rigid::Joint* pJoint = m_pScene->createJoint(desc);
    ASSERT_NE(pJoint, nullptr);
    Run(2.0f);
    EXPECT_NEAR(Distance(pLeft->getGlobalPosition(), pRight->getGlobalPosition()), 1.5f, 0.05f);
    rigid::Scene::releaseJoint(pJoint);
    rigid::Scene::releaseActor(pLeft);
    rigid::Scene::releaseActor(pRight);
}

TEST_F(RigidJointTest, ALimitedSphericalJointStopsTheSwingAtItsCone)
{
    // A box hung sideways from a fixed one swings down; a cone of 30 degrees
    // about the horizontal axis stops it, a free joint lets it hang straight.
    for (bool bLimited : {false, true}) {
        SCOPED_TRACE(bLimited);
        rigid::Actor* pTop = Box({0.0f, 10.0f, 0.0f}, 0.0f);
        rigid::Actor* pArm = Box({2.0f, 10.0f, 0.0f}, 1.0f);
        m_pScene->setActorPairIgnored(*pTop, *pArm, true);
        rigid::JointDesc desc;
        desc.type = rigid::JointType::Spherical;
        desc.actors[0] = pTop;
        desc.actors[1] = pArm;
        // The anchor is the fixed box's centre, so the arm's centre moves at a radius of 2. The
        // axis points from there to the arm, so the swing starts at zero.
        desc.setGlobalAnchor({0.0f, 10.0f, 0.0f});
        desc.setGlobalAxis({1.0f, 0.0f, 0.0f});
        if (bLimited) {
            desc.sphericalFlags = rigid::SphericalSwingLimit | rigid::SphericalTwistLimit | rigid::SphericalSwingSpring;
            desc.swing1Limit.value = 0.5235988f;
            desc.twistLimitLow.value = -0.1f;
            desc.twistLimitHigh.value = 0.1f;
            desc.swingSpring = rigid::JointDrive{5.0f, 0.5f};
        }
        rigid::Joint* pJoint = m_pScene->createJoint(desc);
        ASSERT_NE(pJoint, nullptr);
        // The deepest the arm swings, as an angle below the horizontal.
        float fDrop = 0.0f;
        for (int i = 0; i < 120; ++i) {
            m_pScene->simulate(m_pScene->getTimestep());
            const rigid::Vec3 at = pArm->getGlobalPosition();
            ASSERT_NEAR(Distance(at, {0.0f, 10.0f, 0.0f}), 2.0f, 0.05f) << "the anchor holds";
            // The height gives the angle: at y = 9 the ratio is 0.5 and the drop 0.5236, or 30
            // degrees. The check above allows a radius of 2.05, so the ratio could reach 1.025,
            // for which asin has no result; hence the clamp.
            fDrop = std::max(fDrop, std::asin(std::clamp((10.0f - at.y) / 2.0f, -1.0f, 1.0f)));
        }
        // The limited arm may overshoot to about 0.60 radians, 35 degrees. The free one must pass
        // 1.2, 69 of the 90 degrees of hanging straight.
        if (bLimited)
            EXPECT_LT(fDrop, 0.5235988f + 0.08f);
        else
            EXPECT_GT(fDrop, 1.2f);
        rigid::Scene::releaseJoint(pJoint);
        rigid::Scene::releaseActor(pTop);
        rigid::Scene::releaseActor(pArm);
    }
}

} // namespace
