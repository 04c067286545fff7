// The searchlight's beam on the real drawing path (Xvfb): the torpedo
// boat's lamp seen from the side over the dark clear, switched on and off.
#include "../naval/BroadsideCamera.h"

#include "core/XmlDocument.h"
#include "view/CSpotLight.h"
#include "weapons/CSearchlightBeam.h"
#include "weapons/CSearchlightObject.h"
#include "world/CGameObject.h"

#include <gtest/gtest.h>

namespace {

// 2 pixels a metre on a 64-pixel frame: the lamp at the left edge, its beam
// running to the right along +z.
constexpr float kHalfSize = 16.0f;
constexpr float kDepth = 40.0f;

class SearchlightBeamGlTest : public BroadsideSceneTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(BroadsideSceneTest::SetUp());
        m_pLight = CSearchlightObject::Create();
        XmlDocument doc(StringA("NAVALS/Elco/searchlight.xml"), false);
        m_pLight->LoadXml(doc);
        float4x3 m = float4x3::Identity();
        m.SetTranslation(float3{0.0f, 0.0f, -14.0f});
        m_pLight->SetLocalMatrix(m);
        m_pRoot->AttachChild(m_pLight);
    }

    // The red the beam adds over the blue clear along its first 20 metres,
    // a little above the lens's height.
    int BeamRed()
    {
        m_pRoot->UpdateScene();
        const dxut::BmpImage shown = DrawBroadside(*m_pApi, *m_pRoot, kHalfSize, kDepth);
        int nRed = 0;
        for (int x = 10; x < 44; ++x)
            for (int y = 28; y < 32; ++y)
                nRed = std::max(nRed, int(shown.PixelRgb(x, y) >> 16) & 0xFF);
        return nRed;
    }

    CSearchlightObject* m_pLight = nullptr;
};

TEST_F(SearchlightBeamGlTest, SwitchedOnTheBeamShinesInItsColourAndGoesWithTheSwitch)
{
    ASSERT_NE(m_pLight->GetLight(), nullptr);
    ASSERT_NE(m_pLight->GetBeam(), nullptr);
    ASSERT_NE(m_pLight->GetBeam()->GetMesh(), nullptr);
    const NamedFloatArray* pColor = m_pLight->GetBeam()->FindParam("SPOTLIGHT_COLOR");
    ASSERT_NE(pColor, nullptr);
    ASSERT_EQ(pColor->m_Values.GetSize(), 4u);
    EXPECT_FLOAT_EQ(pColor->m_Values[0], m_pLight->GetLight()->m_world.Color[0]);
    const NamedFloatArray* pScale = m_pLight->GetBeam()->FindParam("SPOTLIGHT_SCALE");
    ASSERT_NE(pScale, nullptr);
    EXPECT_NEAR(pScale->m_Values[0], 0.0874887f, 1e-4f);

    EXPECT_LT(BeamRed(), 8) << "switched off, no beam";
    m_pLight->Enable();
    EXPECT_GT(BeamRed(), 60) << "switched on, the beam adds its colour";
    m_pLight->Disable();
    EXPECT_LT(BeamRed(), 8) << "switched off again, the beam is gone";
}

} // namespace
