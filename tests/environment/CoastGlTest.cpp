// The shipped coast on a real device, from the built game data: the land
// binds the generated colour map and detail textures and shows their grain,
// the houses the coast places stand on the hill in their colour, and the
// surf climbs and leaves the shore with the sea's waves.
#include "BoundSceneGl.h"

#include "environment/LandItem.h"
#include "environment/LandMesh.h"
#include "environment/LandObject.h"
#include "platform/window/Dxut.h"
#include "view/CCamera.h"
#include "world/CRootObject.h"

#include <cstdlib>
#include <filesystem>
#include <set>
#include <utility>

namespace {

using environmenttest::BoundSceneGl;

class CoastGl : public BoundSceneGl {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(BoundSceneGl::SetUp());
        const std::filesystem::path built = std::filesystem::path(std::getenv("KORVANE_BIN")) / "gamedata";
        std::filesystem::copy(built / "LAND", GameData() / "LAND", std::filesystem::copy_options::recursive);
        BindScene(Load("Coast.xml"));
        m_pCamera->SetProjection(0.9f, Aspect(), 1.0f, 3000.0f);
    }
    // The land alone, seen straight down from above a point.
    dxut::BmpImage ShowLandFrom(const float3& vcEye)
    {
        m_pCamera->SetLookAt(vcEye, {vcEye.x, 0.0f, vcEye.z}, {0, 0, 1});
        m_pCamera->SetOrigin({0, 0, 0});
        CLandObject* pLand = m_pEnvironment->GetLand();
        pLand->Update(float4x3::Identity());
        pLand->AddToRenderCycle(*m_pCamera, 0, -1);
        return testsupport::ShowCamera(*m_pCamera, *m_pApi);
    }

};

// The surf's own colour: a lit near-white, where sand, grass and rock are
// tinted.
bool IsSurf(uint32_t rgb)
{
    const int r = int(rgb >> 16) & 0xFF, g = int(rgb >> 8) & 0xFF, b = int(rgb) & 0xFF;
    return r > 200 && g > 200 && b > 200;
}

int CountSurf(const dxut::BmpImage& image)
{
    int n = 0;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            n += IsSurf(image.PixelRgb(x, y));
    return n;
}

// The surf's height over its rest at a point and a game time: the point's
// grid terms against the cycle's.
float SurfRise(const LandSurfState& surf, float x, float z, float t)
{
    const LandSurfHarmonics at = surf.GetVertexHarmonics(x, z);
    const LandSurfHarmonics now = surf.GetTimeHarmonics(t);
    float h = 0.0f;
    for (int k = 0; k < 12; ++k)
        h += at.v[k] * now.v[k];
    return h;
}

} // namespace

// The top layer binds the colour map and the three details the coast names,
// the shore its sand; seen from above, the hill top shows the details'
// grain where, without the map, it is one lit colour.
TEST_F(CoastGl, TheLandDrawsItsGeneratedColourMapAndDetails)
{
    CLandObject* pLand = m_pEnvironment->GetLand();
    ASSERT_TRUE(pLand && pLand->GetLandMesh());
    EXPECT_EQ(pLand->m_LandTexDefaults.sTextureName0, "LAND/Test/Textures/Grass.dds");
    EXPECT_EQ(pLand->m_LandTexDefaults.sShoreTextureName, "LAND/Test/Textures/Sand.dds");
    EXPECT_FLOAT_EQ(pLand->m_LandTexDefaults.fTextureScale0, 120.0f);
    const CLandMesh::LandLayer& top = pLand->GetLandMesh()->GetLayer(CLandMesh::Top);
    ASSERT_GE(top.aTextures.GetSize(), 6u);
    for (uint32_t i = 0; i < top.aTextures.GetSize(); ++i)
        EXPECT_TRUE(top.aTextures[i]) << "texture " << i;
    const CLandMesh::LandLayer& shore = pLand->GetLandMesh()->GetLayer(CLandMesh::Shore);
    ASSERT_GE(shore.aTextures.GetSize(), 2u);
    EXPECT_TRUE(shore.aTextures[1]);

    auto colours = [](const dxut::BmpImage& image) {
        std::set<uint32_t> seen;
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x)
                seen.insert(image.PixelRgb(x, y));
        return seen.size();
    };
    const float3 vcEye(0.0f, 120.0f, 0.0f);
    const dxut::BmpImage textured = ShowLandFrom(vcEye);
    pLand->m_sTextureColorMap = "";
    pLand->SetPendingKey(CLandObject::kRefreshAll);
    const dxut::BmpImage plain = ShowLandFrom(vcEye);
    int nDifferent = 0;
    for (int y = 0; y < textured.height; ++y)
        for (int x = 0; x < textured.width; ++x)
            nDifferent += textured.PixelRgb(x, y) != plain.PixelRgb(x, y);
    EXPECT_GT(nDifferent, textured.width * textured.height / 2) << "the details weigh over the whole top";
    EXPECT_GT(colours(textured), 2 * colours(plain)) << "the details' grain shows";
}

// The coast places its houses on a ring round the hill's top; seen from
// above they stand out in their texture's red, lit by the colour map.
TEST_F(CoastGl, HousesStandOnTheHillInTheirColour)
{
    CLandObject* pLand = m_pEnvironment->GetLand();
    ASSERT_TRUE(pLand && pLand->GetLandMesh());
    const CLandItem& items = pLand->GetItems();
    ASSERT_TRUE(items.IsBuilt());
    ASSERT_GT(items.GetItemCount(), 0u);
    const dxut::BmpImage image = ShowLandFrom({0.0f, 500.0f, 0.0f});
    int nHouse = 0;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            const uint32_t c = image.PixelRgb(x, y);
            const int r = int(c >> 16) & 0xFF, g = int(c >> 8) & 0xFF, b = int(c) & 0xFF;
            nHouse += r > 120 && r > g + 60 && r > b + 60;
        }
    EXPECT_GT(nHouse, 0) << "the houses show";
}

// The coast's waterline crosses the x axis between the piece's corners at
// x = 300 (ground 0.75 above the sea) and 337.5 (5.25 below). Seen from
// above, the surf sheet spread over the shore meets the sloping sand there;
// at the moment the sea's waves lift the surf at the upper corner most it
// climbs the slope and covers more sand than at the moment they lower it
// most. With the foam's amplitude at 0 (what a coast naming none gets) the
// two moments look the same.
TEST_F(CoastGl, TheSurfClimbsAndLeavesTheShoreWithTheWaves)
{
    CLandObject* pLand = m_pEnvironment->GetLand();
    ASSERT_TRUE(pLand && pLand->GetLandMesh());
    const CLandMesh& mesh = *pLand->GetLandMesh();
    ASSERT_GT(mesh.GetLayer(CLandMesh::Foam).nTriangles, 0u);
    const LandSurfState& surf = mesh.GetSurf();
    ASSERT_FALSE(surf.IsEmpty()) << "the surf read the sea's waves";
    const float fPeriod = m_pEnvironment->GetSea()->m_fHeightPeriod;
    auto rise = [&](float t) { return SurfRise(surf, 300.0f, 0.0f, t); };
    std::pair<float, float> high{0.0f, -1e9f}, low{0.0f, 1e9f};
    for (int i = 0; i < 96; ++i) {
        const float t = 100.0f * fPeriod + fPeriod * float(i) / 96.0f;
        const float h = rise(t);
        if (h > high.second)
            high = {t, h};
        if (h < low.second)
            low = {t, h};
    }
    ASSERT_GT(high.second - low.second, 0.6f) << "the waves there rise and fall";
    // The camera publishes its root's clock when it draws.
    auto showAt = [&](float t) {
        m_pRoot->SetGameTime(t);
        CurrentFrame().Bind(*m_pRoot);
        return ShowLandFrom({303.0f, 25.0f, 0.0f});
    };
    const dxut::BmpImage atHigh = showAt(high.first);
    const dxut::BmpImage atLow = showAt(low.first);
    const int nHigh = CountSurf(atHigh), nLow = CountSurf(atLow);
    EXPECT_GT(nLow, 0) << "the surf shows at its lowest";
    EXPECT_GT(nHigh, nLow + atHigh.width * atHigh.height / 50) << "risen, it covers more of the shore";

    pLand->m_FoamCfg.fAmplitude = 0.0f;
    pLand->SetPendingKey(CLandObject::kRefreshAll);
    const dxut::BmpImage stillHigh = showAt(high.first);
    const dxut::BmpImage stillLow = showAt(low.first);
    EXPECT_EQ(CountSurf(stillHigh), CountSurf(stillLow)) << "without amplitude the surf stands still";
    EXPECT_GT(CountSurf(stillHigh), 0);
}
