/*
 * Tests how point and spot lights enter and leave the light list of the root above them, how their
 * world records are derived from the scene hierarchy, and how the enabled flag is saved. The
 * fixture publishes a fresh root as the current frame's root and hangs one carrier object under
 * it. A light attached to the carrier is enrolled when m_pRoot->Update walks down to it, so the
 * list is checked only after an Update or a removal.
 */
#include "config/FrameValues.h"
#include "core/State.h"
#include "view/CPointLight.h"
#include "view/CSpotLight.h"
#include "world/CRootObject.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

// A bound root with lights under a carrier object.
class LightTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CurrentFrame().Unbind();
        CurrentFrame().bInLogic = true;
        m_pRoot = new CRootObject();
        CurrentFrame().pRoot = m_pRoot;
        m_pCarrier = new CAbstract3DObject();
        m_pRoot->AttachChild(m_pCarrier);
    }
    // The frame stops naming the root before the root is released, so nothing run during the
    // release can reach it through CurrentFrame.
    void TearDown() override
    {
        CurrentFrame().pRoot = nullptr;
        if (m_pRoot)
            m_pRoot->Release();
        CurrentFrame().Unbind();
    }
    uint32_t ListedLights(CRootObject& root) const { return root.GetLights().GetSize(); }

    CRootObject* m_pRoot = nullptr;
    CAbstract3DObject* m_pCarrier = nullptr;
};

} // namespace

TEST_F(LightTest, OnlyEnabledAttachedLightsEnrolEachFrame)
{
    auto* pOn = new CPointLight();
    auto* pOff = new CPointLight();
    m_pCarrier->AttachChild(pOn);
    m_pCarrier->AttachChild(pOff);
    pOn->Enable();
    // This light is enabled and updated but has no parent, so it must not show up in the list:
    // enabling alone is not enough.
    CPointLight loose;
    loose.Enable();
    loose.Update(float4x3::Identity());
    m_pRoot->Update(float4x3::Identity());
    ASSERT_EQ(ListedLights(*m_pRoot), 1u);
    EXPECT_EQ(m_pRoot->GetLights().GetHead()->value, pOn);
    // A second frame lists it once again, not twice.
    m_pRoot->Update(float4x3::Identity());
    EXPECT_EQ(ListedLights(*m_pRoot), 1u);
    // Removal takes effect at once, without waiting for the next Update. A second call must do no
    // harm, and a later Update must not enrol the light again.
    pOn->RemoveFromScene();
    EXPECT_EQ(ListedLights(*m_pRoot), 0u);
    EXPECT_FALSE(pOn->IsEnabled());
    pOn->RemoveFromScene();
    m_pRoot->Update(float4x3::Identity());
    EXPECT_EQ(ListedLights(*m_pRoot), 0u);
}

// Half the diagonal of the unit box is 0.5 * sqrt(3) = 0.866, so with a range of 10 the limit is
// 10.866: a box at 10.86 touches, one at 10.9 does not.
TEST_F(LightTest, PointLightsTouchBoxesWithinEndPlusHalfTheDiagonal)
{
    CPointLight light;
    light.m_world.Range = 10.0f;
    const AABB unit{float3{-0.5f, -0.5f, -0.5f}, float3{0.5f, 0.5f, 0.5f}};
    struct Case {
        float distance;
        bool touches;
    } cases[] = {{0.0f, true}, {10.8f, true}, {10.86f, true}, {10.9f, false}, {50.0f, false}};
    for (const Case& c : cases) {
        float4x3 m = float4x3::Identity();
        m.SetTranslation(float3{0.0f, 0.0f, c.distance});
        EXPECT_EQ(light.TouchesBox(unit, m), c.touches) << c.distance;
    }
    // The spot light answers true even for a box 10000 units away.
    CSpotLight spot;
    float4x3 far = float4x3::Identity();
    far.SetTranslation(float3{0.0f, 0.0f, 1e4f});
    EXPECT_TRUE(spot.TouchesBox(unit, far));
}

TEST_F(LightTest, WorldRecordsFollowTheHierarchy)
{
    auto* pPoint = new CPointLight();
    auto* pSpot = new CSpotLight();
    m_pCarrier->AttachChild(pPoint);
    m_pCarrier->AttachChild(pSpot);
    pPoint->m_local.Position[0] = 1.0f;
    pPoint->Enable();
    pSpot->Enable();
    // The carrier turns +z down and doubles the scale.
    m_pCarrier->SetLocalMatrix(float4x3{float3{2, 0, 0}, float3{0, 0, 2}, float3{0, -2, 0}, float3{5, 6, 7}});
    m_pRoot->Update(float4x3::Identity());
    // Positions are stored relative to the root's world origin. Local (1, 0, 0) becomes (2, 0, 0)
    // + (5, 6, 7) = (7, 6, 7) before the origin is subtracted. The direction takes the carrier's
    // third row, (0, -2, 0), with its scale left in.
    const float3 origin = m_pRoot->GetWorldOrigin();
    EXPECT_NEAR(pPoint->m_world.Position[0], 7.0f - origin.x, 1e-5f);
    EXPECT_NEAR(pPoint->m_world.Position[1], 6.0f - origin.y, 1e-5f);
    EXPECT_NEAR(pSpot->m_world.Direction[0], 0.0f, 1e-6f);
    EXPECT_NEAR(pSpot->m_world.Direction[1], -2.0f, 1e-6f);
    EXPECT_NEAR(pSpot->m_world.Direction[2], 0.0f, 1e-6f);
    // A disabled light keeps its record as it was.
    pSpot->RemoveFromScene();
    m_pCarrier->SetLocalMatrix(float4x3::Identity());
    m_pRoot->Update(float4x3::Identity());
    EXPECT_NEAR(pSpot->m_world.Direction[1], -2.0f, 1e-6f);
    EXPECT_EQ(&pSpot->GetLightRecord(), static_cast<const API3DPOINTLIGHT*>(&pSpot->m_world));
    EXPECT_STREQ(pSpot->GetTypeId(), "CSpotLight::TYPEID");
    EXPECT_STREQ(pPoint->GetTypeId(), "CPointLight::TYPEID");
}

// Two roots live across a mission switch: a light destroyed while the other
// root is current leaves the list it enrolled in.
TEST_F(LightTest, DestroyingAnEnabledLightUnlinksItFromItsOwnRoot)
{
    auto* pLight = new CPointLight();
    m_pCarrier->AttachChild(pLight);
    pLight->Enable();
    m_pRoot->Update(float4x3::Identity());
    ASSERT_EQ(ListedLights(*m_pRoot), 1u);
    CRootObject* pOther = new CRootObject();
    CurrentFrame().pRoot = pOther;
    m_pCarrier->DetachChild(pLight);
    pLight->Release();
    EXPECT_EQ(ListedLights(*m_pRoot), 0u);
    // The first root is current again before the other one goes, and ApplyLights then runs on a
    // list that must no longer hold the released light.
    CurrentFrame().pRoot = m_pRoot;
    pOther->Release();
    m_pRoot->ApplyLights();
}

TEST_F(LightTest, TheEnabledFlagIsSavedState)
{
    CPointLight light;
    light.Enable();
    SaveLoadSystem::State state(SaveLoadSystem::State::Save);
    ASSERT_TRUE(light.TransferState(&state));
    // The flag saved by a point light is read by a spot light, so both kinds must store it alike.
    CSpotLight restored;
    state.SetDirection(SaveLoadSystem::State::Load);
    restored.TransferState(&state);
    EXPECT_TRUE(restored.IsEnabled());
    restored.RemoveFromScene();
}
