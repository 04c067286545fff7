// The ambient groups drawn on the real graphics API (Xvfb) with the
// generated gull mesh: every awake member of a mesh entry is drawn in the
// entry's queued draws, a gull's wings follow its wing phase, and the
// picture is read back after presenting.
#include "AmbientDrawFixture.h"
#include "GroupFixture.h"

#include "ambient/CGR_Gull.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Looks along -z at the origin from 10 m: screen x is world x / 0.8, screen y
// world y / 0.8.
class GroupDrawGlTest : public ambienttest::AmbientDrawFixture {
protected:
    GroupDrawGlTest()
        : AmbientDrawFixture(5, ambienttest::AxisViewProjection(0, 1.25f, 1, 1.25f, 2, -20.0f), {0.0f, 0.0f, 10.0f})
    {
    }

    // Gulls at the origin facing the camera's way, wings at the phase.
    CGR_AbstractGeneral::Group& Gulls(int nCount)
    {
        CGR_GeneralManager::SpawnGroup({}, nCount, 0.0f, 0.0f, {}, "GULLS", "G", "gull.vq");
        CGR_AbstractGeneral::Group& group = *CGR_GeneralManager::Instance().FindGroup("G");
        for (CGR_Ancestor* pMember : group.members)
            pMember->m_mxDraw = float4x3::Identity();
        return group;
    }
    // Lit pixels above and below a band around the middle row.
    static std::pair<int, int> LitAboveAndBelow(const dxut::BmpImage& image)
    {
        int nAbove = 0, nBelow = 0;
        const int nBand = image.height / 10;
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; x += 2) {
                if (image.PixelRgb(x, y) == 0u)
                    continue;
                if (y < image.height / 2 - nBand)
                    ++nAbove;
                else if (y > image.height / 2 + nBand)
                    ++nBelow;
            }
        return {nAbove, nBelow};
    }
};

TEST_F(GroupDrawGlTest, GullsAreDrawnWithTheirWingsWhereTheWingPhasePutsThem)
{
    CGR_AbstractGeneral::Group& group = Gulls(1);
    CGR_Gull& gull = dynamic_cast<CGR_Gull&>(*group.members[0]);
    // Phase 0: wings raised; half way: lowered.
    gull.Animate(1, 0.0f);
    const auto [nUpAbove, nUpBelow] = LitAboveAndBelow(DrawFrame());
    EXPECT_EQ(m_pRecorder->primitives.size(), 3u);
    gull.Animate(1, 0.5f);
    const auto [nDownAbove, nDownBelow] = LitAboveAndBelow(DrawFrame());
    EXPECT_GT(nUpAbove, 0);
    EXPECT_GT(nDownBelow, 0);
    EXPECT_GT(nUpAbove, nUpBelow);
    EXPECT_GT(nDownBelow, nDownAbove);
}

TEST_F(GroupDrawGlTest, EveryAwakeMemberOfAnEntryIsDrawnAndSleepersAreNot)
{
    CGR_AbstractGeneral::Group& group = Gulls(4);
    DrawFrame();
    EXPECT_EQ(m_pRecorder->primitives.size(), 3u * 4u);
    group.members[1]->m_bAsleep = true;
    group.members[2]->m_bAsleep = true;
    DrawFrame();
    EXPECT_EQ(m_pRecorder->primitives.size(), 3u * 2u);
}

} // namespace
