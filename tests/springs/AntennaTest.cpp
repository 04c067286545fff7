// Antennas and wires without a graphics device: the rod their description
// builds, the strip around it, the two force laws, the refused descriptions,
// the visibility box and the passes they answer.
#include "springs/CAntenna.h"
#include "springs/CWire.h"
#include "springs/SpringFactory.h"

#include "LogCapture.h"

#include "config/FrameValues.h"
#include "config/ICamera.h"
#include "core/XmlDocument.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

namespace {

std::string Description(uint32_t nLengthwise, uint32_t nRadial, const char* pszLength = "4", float fMass = 0.0f)
{
    return "<?xml version=\"1.0\"?>\n<root><relax_passes val=\"2\"/><verlet_fade val=\"1\"/>"
           "<time_quantum val=\"0.01\"/><lengthwise_segments val=\"" +
           std::to_string(nLengthwise) + "\"/><radial_segments val=\"" + std::to_string(nRadial) +
           "\"/><length val=\"" + pszLength + "\"/><wind_coefficient val=\"1\"/><acceleration_coefficient val=\"1\"/>"
           "<particle_mass val=\"" + std::to_string(fMass) + "\"/><stiffness val=\"0.5\"/></root>";
}

void Load(CAntenna& rod, const std::string& text)
{
    XmlDocument doc;
    doc.ParseText(text.c_str());
    rod.LoadXml(doc);
}

// Answers box questions by whether the box reaches the height y >= 3 (the
// upper part of a 4-unit rod); records the pass flags it reports.
class HeightCamera : public ICamera {
public:
    explicit HeightCamera(uint32_t dwFlags) : m_dwFlags(dwFlags) {}
    int32_t GetType() const override { return 0; }
    void SetOrigin(const float3&) override {}
    uint32_t GetPassFlags() const override { return m_dwFlags; }
    int32_t IsBoxVisibleRelative(const AABB& box, const float4x3&) const override
    {
        return box.m_vcMax.y >= 3.0f ? 0 : -1;
    }

private:
    uint32_t m_dwFlags;
};

class AntennaTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_saved = CurrentFrame();
        CurrentFrame().pRoot = nullptr;
        CurrentFrame().pEnvironment = nullptr;
        CurrentFrame().vcOrigin = float3{};
    }
    void TearDown() override { CurrentFrame() = m_saved; }

    static void Step(CSpringObject& spring, float dt, int nFrames)
    {
        CurrentFrame().fStep = dt;
        for (int i = 0; i < nFrames; ++i) {
            spring.m_bVisible = true;
            spring.Update(float4x3::Identity());
        }
    }

    testsupport::LogCapture m_log;
    FrameValues m_saved;
};

TEST_F(AntennaTest, TheRodStandsOnItsFootWithItsStripAndWeights)
{
    CAntenna rod;
    Load(rod, Description(5, 6));
    ASSERT_EQ(rod.m_particles.size(), 5u);
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(rod.m_particles[i].vcPosition, (float3{0.0f, float(i), 0.0f}));
        EXPECT_EQ(rod.m_particles[i].nMovable, i == 0 ? 0 : 1) << "only the foot is pinned";
    }
    ASSERT_EQ(rod.m_constraints.size(), 4u);
    for (const SpringConstraint& c : rod.m_constraints)
        EXPECT_FLOAT_EQ(c.fRestLength, 1.0f);
    EXPECT_EQ(rod.GetRing().size(), 7u);
    EXPECT_EQ(rod.GetVertices().size(), 35u);
    ASSERT_EQ(rod.GetIndices().size(), 59u);
    // Serpentine: forward around the ring, then back, joined by one repeat.
    const std::vector<uint16_t>& idx = rod.GetIndices();
    EXPECT_EQ(idx[0], 0);
    EXPECT_EQ(idx[1], 7);
    EXPECT_EQ(idx[13], 13);
    EXPECT_EQ(idx[14], idx[13]) << "the join repeats the last index";
    EXPECT_EQ(idx[15], 13);
    EXPECT_EQ(idx[16], 20);
    EXPECT_EQ(rod.m_subset.m_sName, "Antenna");

    // Weights 5..1 along the rod: with the carrier's acceleration (1, 0, 0)
    // alone, each particle's force is its weight.
    rod.m_vcAcceleration = float3{1.0f, 0.0f, 0.0f};
    EXPECT_TRUE(rod.ApplyForces());
    for (size_t k = 0; k < 5; ++k)
        EXPECT_FLOAT_EQ(rod.m_particles[k].vcForce.x, float(5 - k)) << k;
    // The air flow pushes against its direction, the up term adds the mass.
    rod.m_vcAcceleration = float3{};
    rod.m_vcLocalAirFlow = float3{0.0f, 0.0f, 2.0f};
    rod.m_vcLocalUp = float3{0.0f, 1.0f, 0.0f};
    rod.particle_mass = 3.0f;
    rod.ApplyForces();
    EXPECT_EQ(rod.m_particles[4].vcForce, (float3{0.0f, 3.0f, -2.0f}));

    // Ring 0 sits at the origin, scaled to the tube's radius; v runs s / N.
    rod.RebuildTube();
    EXPECT_NEAR(Length(rod.GetVertices()[1].vcPosition), 0.01f * Length(rod.GetRing()[1].vcOffset), 1e-6f);
    EXPECT_NEAR(rod.GetVertices()[7 * 4].vcPosition.y, 4.0f, 0.02f);
    EXPECT_FLOAT_EQ(rod.GetVertices()[7 * 4].fV, 0.8f);
}

TEST_F(AntennaTest, WiresHangBetweenTwoPinsAndPullByTheRootOfTheirForce)
{
    CWire wire;
    Load(wire, Description(5, 4, "8", 4.0f));
    ASSERT_EQ(wire.m_particles.size(), 5u);
    EXPECT_EQ(wire.m_particles[2].vcPosition, (float3{0.0f, 0.0f, 4.0f}));
    EXPECT_EQ(wire.m_particles.front().nMovable, 0);
    EXPECT_EQ(wire.m_particles.back().nMovable, 0);
    // At rest with up (0, 1, 0): g = (0, -4, 0), its signed root (0, -2, 0).
    wire.m_vcLocalUp = float3{0.0f, 1.0f, 0.0f};
    EXPECT_TRUE(wire.ApplyForces());
    for (const SpringParticle& p : wire.m_particles)
        EXPECT_EQ(p.vcForce, (float3{0.0f, -2.0f, 0.0f}));
    // The carrier's velocity enters, not the wind.
    wire.m_vcLocalUp = float3{};
    wire.m_vcNegVelocity = float3{-9.0f, 0.0f, 0.0f};
    wire.ApplyForces();
    EXPECT_EQ(wire.m_particles[1].vcForce, (float3{3.0f, 0.0f, 0.0f}));

    // Two particles: both pinned, nothing moves however long it hangs.
    CWire short_;
    Load(short_, Description(2, 4, "3", 10.0f));
    Step(short_, 0.02f, 20);
    EXPECT_EQ(short_.m_particles[0].vcPosition, float3{});
    EXPECT_EQ(short_.m_particles[1].vcPosition, (float3{0.0f, 0.0f, 3.0f}));
    // A longer one sags between its pins.
    Step(wire, 0.02f, 20);
    EXPECT_LT(wire.m_particles[2].vcPosition.y, -0.01f);
    EXPECT_EQ(wire.m_particles[4].vcPosition, (float3{0.0f, 0.0f, 8.0f}));
}

TEST_F(AntennaTest, DescriptionsThatMakeNoTubeAreRefusedAndLogged)
{
    const struct {
        uint32_t nLengthwise;
        uint32_t nRadial;
        const char* pszLength;
    } cases[] = {{1, 6, "4"}, {0, 6, "4"}, {5, 0, "4"}, {2, 65535, "4"}, {4000, 16, "4"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.nLengthwise << " x " << c.nRadial << " " << c.pszLength);
        for (bool bWire : {false, true}) {
            std::unique_ptr<CAntenna> pRod = bWire ? std::make_unique<CWire>() : std::make_unique<CAntenna>();
            Load(*pRod, Description(5, 6));
            Load(*pRod, Description(c.nLengthwise, c.nRadial, c.pszLength));
            EXPECT_TRUE(pRod->m_particles.empty() && pRod->m_constraints.empty() && pRod->GetIndices().empty() &&
                        pRod->GetVertices().empty());
            Step(*pRod, 0.02f, 2);
            pRod->RebuildTube();
        }
        EXPECT_TRUE(m_log.Contains("refused"));
    }
    // The largest tube 16-bit indices reach still loads.
    CAntenna widest;
    Load(widest, Description(4096, 15));
    EXPECT_EQ(widest.GetVertices().size(), 65536u);
    EXPECT_EQ(widest.GetIndices().back(), 65535u);
}

TEST_F(AntennaTest, TheBoxFollowsTheRodAndOnlyMainPassesTouchVisibility)
{
    CAntenna rod;
    Load(rod, Description(5, 6));
    // The whole rod, not a unit box: a camera seeing only its upper part
    // still sees it.
    EXPECT_GT(rod.m_boxLocal.m_vcMax.y, 4.01f);
    EXPECT_LE(rod.m_boxLocal.m_vcMax.y, 4.0f + 0.01f * std::sqrt(2.0f));
    EXPECT_LT(rod.m_boxLocal.m_vcMin.y, 0.0f);
    HeightCamera main(1);
    EXPECT_EQ(rod.AddToRenderCycle(main, 0, 0), 0);
    EXPECT_TRUE(rod.m_bVisible);
    // Bent over, the rod's tip leaves the upper part: the box follows.
    rod.m_particles[4].vcPosition = float3{3.0f, 1.0f, 0.0f};
    rod.m_particles[3].vcPosition = float3{2.0f, 1.0f, 0.0f};
    rod.m_particles[2].vcPosition = float3{1.0f, 1.0f, 0.0f};
    rod.RebuildTube();
    EXPECT_NEAR(rod.m_boxLocal.m_vcMax.x, 3.0f, 0.02f);
    EXPECT_EQ(rod.AddToRenderCycle(main, 0, 0), -1);
    EXPECT_FALSE(rod.m_bVisible);

    // Reflection and flare passes neither draw nor change visibility.
    for (bool bVisible : {false, true}) {
        rod.m_bVisible = bVisible;
        HeightCamera reflection(0x10);
        rod.AddToRenderCycle(reflection, -1, 0);
        EXPECT_EQ(rod.m_bVisible, bVisible);
    }
    // A parent outside the view hides it without asking the box.
    rod.m_bVisible = true;
    EXPECT_EQ(rod.AddToRenderCycle(main, -1, 0), -1);
    EXPECT_FALSE(rod.m_bVisible);
    EXPECT_EQ(rod.AddToRenderCycle(main, 1, 0), 1);
    EXPECT_TRUE(rod.m_bVisible);
}

TEST_F(AntennaTest, KindsAreMadeByNameAndCaptionThemselves)
{
    const struct {
        const char* pszKind;
        const char* pszTypeId;
    } cases[] = {{"antenna", CAntenna::TYPEID}, {"Wire", CWire::TYPEID}, {"FLAG", "CFlagVQ::TYPEID"},
                 {"flagvq", "CFlagVQ::TYPEID"}, {"rope", nullptr},          {"", nullptr}};
    for (const auto& c : cases) {
        std::unique_ptr<CSpringObject> p(CreateSpringObject(c.pszKind));
        if (!c.pszTypeId) {
            EXPECT_EQ(p, nullptr) << c.pszKind;
            continue;
        }
        ASSERT_NE(p, nullptr) << c.pszKind;
        EXPECT_STREQ(p->GetTypeId(), c.pszTypeId);
    }
    CAntenna rod;
    EXPECT_EQ(rod.GetEditorCaption().Left(19), "$unnamed [Antenna] ");
    rod.SetName("mast");
    EXPECT_EQ(rod.GetEditorCaption().Left(15), "mast [Antenna] ");
    CWire wire;
    wire.SetName("stay");
    EXPECT_EQ(wire.GetEditorCaption(), "stay [Wire]");
}

} // namespace
