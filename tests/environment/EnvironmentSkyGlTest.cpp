// The sky on a real device: built over the generated sky sphere with its
// material, texture and size, the compressed sky's coefficients, the stars
// of a catalogue of one star shining on the night sky, and the planet
// direction an editor leaves.
#include "BoundSceneGl.h"

#include "edax/MemberKey.h"
#include "environment/SkyObject.h"
#include "environment/StarsTable.h"
#include "platform/os/Random.h"
#include "platform/window/Dxut.h"
#include "scene/LevelKinds.h"
#include "view/CCamera.h"
#include "world/CRootObject.h"

#include "../view/CameraFixture.h"

#include <cstring>
#include <fstream>
#include <iterator>

namespace {

using environmenttest::BoundSceneGl;
using environmenttest::LevelLog;

// An environment of the sky alone; extra fields go into its sky record.
std::string SkyEnvironment(uint32_t dwBehaviour, const std::string& sSky)
{
    // The same record goes under both the dx9c and the dx10 node, so the sky is the same whichever
    // of the two is read.
    return "<?xml version=\"1.0\"?>\n<root><dx9c><behaviour val=\"" + std::to_string(dwBehaviour) +
           "\" /><sky>" + sSky + "</sky></dx9c><dx10><behaviour val=\"" + std::to_string(dwBehaviour) +
           "\" /><sky>" + sSky + "</sky></dx10></root>\n";
}

// Tests load a sky into m_pEnvironment, then bind the scene, aim the camera and draw. The loading
// helper only returns the environment, and Draw works on the member, so a test has to store it
// first.
class SkyGl : public BoundSceneGl {
protected:
    void SetUp() override
    {
        // A fatal failure in the base only returns from the base's own function. The macro ends
        // this one too, instead of going on without a device.
        ASSERT_NO_FATAL_FAILURE(BoundSceneGl::SetUp());
        // The sphere's one level is drawn by main cameras.
        ClearLevelKinds();
        // The kinds are kept outside the fixture, so they are cleared before this entry is made
        // and again in TearDown. Otherwise a kind left by another test could take part here.
        RegisterLevelKind("MAIN", 0x0F);
    }
    void TearDown() override
    {
        ClearLevelKinds();
        BoundSceneGl::TearDown();
    }

    // Each call overwrites the same file, so a test can load several skies in turn. The default
    // flags hold no Sea bit, which puts the water surface at height 0.
    std::unique_ptr<CEnvironmentObject> LoadSky(const std::string& sSky, uint32_t dwBehaviour = CEnvironmentObject::Sky)
    {
        WriteEnvironment("Sky.xml", SkyEnvironment(dwBehaviour, sSky));
        return Load("Sky.xml");
    }

    void Aim(const float3& vcEye, const float3& vcTarget)
    {
        // The far plane at 500 is much nearer than the 15000 units a sky's size is scaled to, so a
        // picture that shows the sky also shows that this plane does not cut it off.
        m_pCamera->SetProjection(0.8f, Aspect(), 1.0f, 500.0f);
        m_pCamera->SetLookAt(vcEye, vcTarget, {0, 1, 0});
        m_pCamera->SetOrigin({0, 0, 0});
    }

    dxut::BmpImage Draw()
    {
        // The environment has to queue its draws for the camera before the camera is shown; the
        // other way round the picture would lack them.
        m_pEnvironment->AddToRenderCycle(*m_pCamera, 0, -1);
        return testsupport::ShowCamera(*m_pCamera, *m_pApi);
    }

    // The sky drawn through a main camera at the origin looking at the point.
    dxut::BmpImage DrawLookingAt(const float3& vcTarget)
    {
        BindScene();
        // The eye stands 2 above the origin to keep the camera out of the water at height 0, where
        // no sky is drawn. The argument is a point and not a direction, so a caller who wants an
        // exact direction adds the same 2 to its height.
        Aim({0, 2, 0}, vcTarget);
        return Draw();
    }

    // Adds the three colour bytes into a brightness from 0 to 765; 0x102030 gives 16 + 32 + 48 =
    // 96. The thresholds in the tests below are on this scale.
    static uint32_t Sum(uint32_t rgb) { return ((rgb >> 16) & 0xFF) + ((rgb >> 8) & 0xFF) + (rgb & 0xFF); }

};

TEST_F(SkyGl, TheShippedSeaHasASkyOfTheSphereWithItsMaterialTextureAndSize)
{
    m_pEnvironment = Load("Ocean.xml");
    const CEnvironmentObject::SKY& sky = m_pEnvironment->m_sky;
    ASSERT_NE(sky.GetObject(), nullptr);
    EXPECT_EQ(sky.m_sMesh, "SKY/SKYSPHERE.vq");
    ASSERT_TRUE(sky.GetMaterial());
    EXPECT_EQ(sky.GetMaterial()->m_sTechnique, "simpleSky");
    const ARRAY<GameObjectSubset>& subsets = sky.GetObject()->GetRenderSubsets();
    ASSERT_FALSE(subsets.IsEmpty());
    for (const GameObjectSubset& subset : subsets) {
        // The pointers are compared, not the contents: each subset has to use the sky's own
        // material object.
        EXPECT_EQ(subset.m_pMaterial.Get(), sky.GetMaterial().Get());
        ASSERT_EQ(subset.m_aTextures.GetSize(), 1u);
        ASSERT_TRUE(subset.m_aTextures[0]);
        // Only a part of the name is looked for, so the test does not depend on the folder or
        // extension around it.
        EXPECT_NE(std::string(subset.m_aTextures[0]->m_sName.c_str()).find("sunday1"), std::string::npos);
    }
    // Releasing gives the sphere back to the registry.
    m_pEnvironment->ReleaseResources();
    EXPECT_EQ(m_pEnvironment->m_sky.GetObject(), nullptr);
}

TEST_F(SkyGl, TheSizeIsScaledToItsLargerSideOfFifteenThousandAndPlacesTheSphere)
{
    struct Case {
        float2 vcSize;
        float2 vcScaled;
    };
    // The factor is 15000 divided by the larger side: 15 for 1000 by 500, 25 for 300 by 600, and
    // below 1 for 18000, which shrinks. A size of zero has no such factor and stays zero.
    for (const Case& c : {Case{{1000, 500}, {15000, 7500}}, Case{{0, 0}, {0, 0}}, Case{{300, 600}, {7500, 15000}},
                          Case{{18000, 18000}, {15000, 15000}}}) {
        const float2 vcScaled = CEnvironmentObject::SKY::RescaledSize(c.vcSize);
        EXPECT_FLOAT_EQ(vcScaled.x, c.vcScaled.x) << c.vcSize.x << "," << c.vcSize.y;
        EXPECT_FLOAT_EQ(vcScaled.y, c.vcScaled.y) << c.vcSize.x << "," << c.vcSize.y;
    }
    m_pEnvironment = LoadSky("<size><x val=\"1000\" /><y val=\"500\" /></size><y_rotate val=\"90\" />");
    const CEnvironmentObject::SKY& sky = m_pEnvironment->m_sky;
    EXPECT_FLOAT_EQ(sky.m_vcSize.x, 15000.0f) << "the field keeps the scaled size";
    EXPECT_FLOAT_EQ(sky.m_vcSize.y, 7500.0f);
    ASSERT_NE(sky.GetObject(), nullptr);
    // A quarter turn: x goes to -z, z to x, each times the horizontal size.
    const float4x3& m = sky.GetObject()->GetLocalMatrix();
    EXPECT_NEAR(m.m[0][2], -15000.0f, 0.01f);
    EXPECT_NEAR(m.m[2][0], 15000.0f, 0.01f);
    // The cosine of a quarter turn in float is not quite zero; about 4e-8 times 15000 leaves some
    // 0.0007, hence a tolerance instead of an exact match.
    EXPECT_NEAR(m.m[0][0], 0.0f, 0.01f);
    // A turn about the vertical axis leaves this element alone, so it holds the vertical size by
    // itself.
    EXPECT_FLOAT_EQ(m.m[1][1], 7500.0f);
}

TEST_F(SkyGl, TheCompressedSkyTakesItsDescriptionsCoefficientsOrKeepsTheDefaults)
{
    m_pApi->m_nShaderLevel = 9;
    // The compressed sky needs both of these flags and its texture. The last two rows each take
    // one of them away, and then the description's 2.5 and -3 are not used either, although the
    // file is there.
    const uint32_t dwCompressed = CEnvironmentObject::Sky | CEnvironmentObject::PostProcessing;
    struct Case {
        const char* what;
        uint32_t dwBehaviour;
        bool bTexture;
        bool bDescription;
        const char* pszTechnique;
        float2 vcCoeffs;
    };
    const Case cases[] = {
        {"no description", dwCompressed, true, false, "compressedHDRSky", {1.028f, -20.0f}},
        {"a description", dwCompressed, true, true, "compressedHDRSky", {2.5f, -3.0f}},
        {"no post processing: the simple sky", CEnvironmentObject::Sky, true, true, "simpleSky", {1.028f, -20.0f}},
        {"no compressed texture: the simple sky", dwCompressed, false, true, "simpleSky", {1.028f, -20.0f}},
    };
    const std::filesystem::path folder = GameData() / "ENVIRONMENTS" / "SKY" / "Compressed";
    for (const Case& c : cases) {
        // The files of the row before have to go first, or a row without a texture or description
        // would still find them; copy_file would also fail on an existing target. Removing a file
        // that is not there is no error.
        std::filesystem::remove(folder / "sunday1.xml");
        std::filesystem::remove(folder / "sunday1.dds");
        if (c.bTexture) {
            std::filesystem::create_directories(folder);
            // The simple sky's texture stands in under the compressed name. Nothing is drawn in
            // this test, so the file's presence counts and not its picture.
            std::filesystem::copy_file(GameData() / "ENVIRONMENTS" / "SKY" / "Simple" / "sunday1.dds",
                                       folder / "sunday1.dds");
        }
        if (c.bDescription)
            m_dir.write("prog/gamedata/ENVIRONMENTS/SKY/Compressed/sunday1.xml",
                        "<root><hdr_coeffs><x val=\"2.5\" /><y val=\"-3\" /></hdr_coeffs></root>\n");
        // The new environment is loaded before the assignment releases the previous row's, so both
        // exist for a moment. References into the old sky end here, which is why the next line
        // takes a new one.
        m_pEnvironment = LoadSky("", c.dwBehaviour);
        const CEnvironmentObject::SKY& sky = m_pEnvironment->m_sky;
        ASSERT_NE(sky.GetObject(), nullptr) << c.what;
        EXPECT_EQ(sky.GetMaterial()->m_sTechnique, c.pszTechnique) << c.what;
        EXPECT_FLOAT_EQ(sky.GetObject()->vcHDRCoeffs.x, c.vcCoeffs.x) << c.what;
        EXPECT_FLOAT_EQ(sky.GetObject()->vcHDRCoeffs.y, c.vcCoeffs.y) << c.what;
    }
}

TEST_F(SkyGl, AMissingSphereLeavesNoSkyNorStars)
{
    // This removes the sphere from the test's own copy of the data; the built data stays whole.
    std::filesystem::remove(GameData() / "ENVIRONMENTS" / "SKY" / "SKYSPHERE.vq");
    LevelLog log;
    // Stars and planet are both asked for, to show that loading gets through without a sphere to
    // add them to.
    m_pEnvironment = LoadSky("<show_stars val=\"1\" /><show_planet val=\"1\" />");
    EXPECT_EQ(m_pEnvironment->m_sky.GetObject(), nullptr);
    EXPECT_GE(log.Count("Sky mesh"), 1);
    // This message appears even though the sphere is missing, so it is no proof that there is a
    // sky; only GetObject tells.
    EXPECT_EQ(log.Count("Environment : sky initialized"), 1) << "the environment goes on";
}

TEST_F(SkyGl, AStarOfAOneStarCatalogueIsOneLitPointOnTheNightSky)
{
    // The shipped catalogue's fourth record: class B, magnitude -5, at
    // azimuth 2.5 and elevation 0.9.
    const std::filesystem::path shipped = GameData() / "ENVIRONMENTS" / "StarsInfo.dat";
    std::vector<uint8_t> bytes;
    {
        std::ifstream in(shipped, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // The slice below reads up to the end of the fourth record, so a shorter file must stop the
    // test here.
    ASSERT_GT(bytes.size(), 4 + 4 * stars::kRecordSize);
    // A catalogue is a four-byte count, lowest byte first, followed by records of equal size. The
    // new file holds a count of 1 and the bytes from 4 + 3 records up to 4 + 4 records.
    std::vector<uint8_t> one = {1, 0, 0, 0};
    one.insert(one.end(), bytes.begin() + 4 + 3 * stars::kRecordSize, bytes.begin() + 4 + 4 * stars::kRecordSize);
    {
        // The scope closes the stream, so the bytes are on file before the sky is loaded from it.
        std::ofstream out(shipped, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(one.data()), std::streamsize(one.size()));
    }
    uint32_t seed = 1;
    for (;; ++seed) {
        os::Random::Seed(seed);
        if (os::Random::Next() % 7 == 2)
            break;
    }
    // The search used up the number it was looking for. Seeding again makes the load begin with
    // that number, the one that leaves 2 when divided by 7, and not with the one after it.
    os::Random::Seed(seed);
    m_pEnvironment = LoadSky("<texture_name>night1.dds</texture_name><show_stars val=\"1\" />");
    const auto* pSky = m_pEnvironment->m_sky.GetObject();
    ASSERT_NE(pSky, nullptr);
    // No planet was asked for, so the single added subset is that of the stars.
    ASSERT_EQ(pSky->GetAddedSubsets().GetSize(), 1u);
    const auto& starSubset = pSky->GetAddedSubsets()[0];
    EXPECT_EQ(starSubset.dwPrimitive, 1u) << "a point list";
    EXPECT_EQ(starSubset.nVertices, 1u);
    EXPECT_EQ(starSubset.nLevel, 0);
    ASSERT_TRUE(starSubset.pMaterial);

    const float a = 2.5f, b = 0.9f;
    // Azimuth and elevation become a unit vector with y up, here about (-0.50, 0.78, 0.37).
    const float3 vcStar{std::cos(a) * std::cos(b), std::sin(b), std::sin(a) * std::cos(b)};
    // The added 2 cancels the eye's height, so the view runs exactly along the star's direction.
    const dxut::BmpImage image = DrawLookingAt(vcStar * 100.0f + float3(0, 2, 0));
    const auto [sx, sy] = viewtest::PixelOf(*m_pCamera, vcStar * 15000.0f, m_pApi->m_nBackBufferWidth,
                                            m_pApi->m_nBackBufferHeight);
    uint32_t nStar = 0;
    int nLit = 0;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            const uint32_t nSum = Sum(image.PixelRgb(x, y));
            // The star may land up to two pixels off in either axis, a window of five by five.
            const bool bNear = std::abs(x - int(sx)) <= 2 && std::abs(y - int(sy)) <= 2;
            if (bNear)
                nStar = std::max(nStar, nSum);
            // Lit pixels are counted over the whole picture and not just near the star, so a
            // second star or a large blot would exceed the limit of 16.
            nLit += nSum > 150;
        }
    EXPECT_GT(nStar, 300u) << "the star shines where it stands";
    EXPECT_LE(nLit, 16) << "as a point";
    // The night sky itself: dark, deep blue, not the cleared black.
    const uint32_t rgbSky = image.PixelRgb(2, 2);
    EXPECT_LT(Sum(rgbSky), 60u);
    EXPECT_GT(rgbSky & 0xFF, 0u);
    EXPECT_GE(rgbSky & 0xFF, (rgbSky >> 16) & 0xFF) << "blue over red";
}

TEST_F(SkyGl, TheDaySkyFillsTheViewAboveTheHorizon)
{
    m_pEnvironment = LoadSky("");
    // From the eye at height 2 the view rises 28 over a distance of 100, about 16 degrees above
    // the horizontal.
    const dxut::BmpImage image = DrawLookingAt({0, 30, 100});
    for (const auto& [x, y] : {std::pair{2, 2}, {32, 10}, {60, 30}}) {
        const uint32_t rgb = image.PixelRgb(x, y);
        EXPECT_GT(Sum(rgb), 200u) << x << "," << y;
        EXPECT_GT(rgb & 0xFF, (rgb >> 16) & 0xFF) << "blue over red at " << x << "," << y;
    }
}

// Under water a main camera sees no sky: the same view up toward it shows
// the day sky from above the surface and only the cleared black from below.
TEST_F(SkyGl, AMainCameraUnderWaterDrawsNoSky)
{
    m_pEnvironment = LoadSky(""); // no sea: the surface lies at 0 everywhere
    BindScene();
    m_pCamera->SetObserved(m_pRoot); // a camera of the bound scene asks its environment
    const struct {
        const char* what;
        // The third row repeats the first to show that the sky comes back once the camera has
        // surfaced.
        float fEyeHeight;
        bool bUnder;
    } cases[] = {{"above the surface", 2.0f, false}, {"under the surface", -5.0f, true}, {"above again", 2.0f, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The target moves with the eye, so all three views have the same direction and differ
        // only in height. With the near plane 1 ahead, its centre is at about -4.7 in the second
        // row, still well below the surface.
        Aim({0, c.fEyeHeight, 0}, {0, c.fEyeHeight + 30.0f, 100});
        m_pCamera->Update(); // the camera learns its medium from the environment
        // The medium is checked before the picture, so a black picture below belongs to a camera
        // known to be under water.
        ASSERT_EQ(m_pCamera->IsUnderWater(), c.bUnder);
        const dxut::BmpImage image = Draw();
        int nSky = 0;
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x)
                nSky += Sum(image.PixelRgb(x, y)) > 60;
        if (c.bUnder)
            EXPECT_EQ(nSky, 0) << "nothing of the sky is drawn";
        else
            EXPECT_GT(nSky, image.width * image.height / 2) << "the sky fills the view";
    }
    // The camera lets go of the root here, before the fixture takes the scene down.
    m_pCamera->SetObserved(nullptr);
}

TEST_F(SkyGl, AnEditedPlanetDirectionIsAUnitVectorAndZeroBecomesUp)
{
    m_pEnvironment = LoadSky("");
    CEnvironmentObject::SKY& sky = m_pEnvironment->m_sky;
    struct Case {
        float3 vcEdited;
        float3 vcKept;
    };
    // A vector is divided by its length: (3, 4, 0) has length 5 and becomes (0.6, 0.8, 0). Zero
    // has no length to divide by, so it is replaced by straight up.
    for (const Case& c : {Case{{0, 0, 0}, {0, 1, 0}}, Case{{0, 0, 2}, {0, 0, 1}}, Case{{3, 4, 0}, {0.6f, 0.8f, 0}}}) {
        sky.m_vcPlanetDirection = c.vcEdited;
        // The field is changed first and its key is passed afterwards; the call corrects the value
        // already in the member.
        sky.ReadFromEditor(MemberKey("m_vcPlanetDirection").Id(), nullptr);
        EXPECT_NEAR(sky.m_vcPlanetDirection.x, c.vcKept.x, 1e-6f);
        EXPECT_NEAR(sky.m_vcPlanetDirection.y, c.vcKept.y, 1e-6f);
        EXPECT_NEAR(sky.m_vcPlanetDirection.z, c.vcKept.z, 1e-6f);
    }
    // A size edited in place moves the sphere at once.
    sky.m_vcSize = float2(100.0f, 50.0f);
    // A size edited this way is not scaled up to 15000 as a loaded one is: 100 by 50 puts 50 into
    // the matrix, where loading 1000 by 500 put 7500.
    sky.ReadFromEditor(MemberKey("m_vcSize").Id(), nullptr);
    ASSERT_NE(sky.GetObject(), nullptr);
    EXPECT_FLOAT_EQ(sky.GetObject()->GetLocalMatrix().m[1][1], 50.0f);
}

} // namespace

namespace {

TEST_F(SkyGl, ThePlanetStandsAlongItsDirectionWithItsTextureFromTheLowRangeFolder)
{
    m_pEnvironment = LoadSky("<texture_name>night1.dds</texture_name><show_planet val=\"1\" />"
                             "<planet_texture_name>moon.dds</planet_texture_name>"
                             "<planet_size><x val=\"20\" /><y val=\"20\" /></planet_size>"
                             "<planet_direction><x val=\"0.6\" /><y val=\"0.8\" /></planet_direction>");
    const auto* pSky = m_pEnvironment->m_sky.GetObject();
    ASSERT_NE(pSky, nullptr);
    ASSERT_EQ(pSky->GetAddedSubsets().GetSize(), 1u) << "the sphere's first level is its last";
    const auto& planet = pSky->GetAddedSubsets()[0];
    // Four vertices and two triangles make one flat rectangle.
    EXPECT_EQ(planet.nVertices, 4u);
    EXPECT_EQ(planet.nPrimitives, 2u);
    ASSERT_EQ(planet.aTextures.GetSize(), 1u);
    ASSERT_TRUE(planet.aTextures[0]);
    // A texture that is merely set proves little, as it could be the default one; it has to be a
    // different object.
    EXPECT_NE(planet.aTextures[0].Get(), m_pApi->GetDefaultTexture().Get()) << "found in the planet folder";
    // The channels are read by position below, direction first and size second, so their number is
    // checked before indexing.
    ASSERT_EQ(planet.aChannels.GetSize(), 2u);
    EXPECT_EQ(planet.aChannels[0].m_sName, "SS_PLANET_DIRECTION");
    EXPECT_FLOAT_EQ(planet.aChannels[0].m_Values[1], 0.8f);
    EXPECT_EQ(planet.aChannels[1].m_sName, "SS_PLANET_SIZE");
    EXPECT_FLOAT_EQ(planet.aChannels[1].m_Values[0], 20.0f);

    const float3 vcPlanet{0.6f, 0.8f, 0.0f};
    // The planet's direction already has length 1, and the added 2 again cancels the eye's height,
    // so the planet falls on the middle of the picture.
    const dxut::BmpImage image = DrawLookingAt(vcPlanet * 100.0f + float3(0, 2, 0));
    const uint32_t rgbCentre = image.PixelRgb(image.width / 2, image.height / 2);
    EXPECT_GT(Sum(rgbCentre), 450u) << "the moon's face";
    // The corner has to stay dark as well, which fails if the planet is drawn so large that it
    // covers the view.
    EXPECT_LT(Sum(image.PixelRgb(1, 1)), 60u) << "the night around it";
}

} // namespace
