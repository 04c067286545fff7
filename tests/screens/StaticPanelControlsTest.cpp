/*
 * Checks how stepThrottle turns a start value and a step of one into a requested throttle. The
 * levels are -1, -0.66, -0.33, 0, 0.25, 0.5, 0.75 and 1, and a value between two levels is first
 * assigned to one of them. Panels are created with null arguments and read through their public
 * fields, so no screen or device is set up.
 */
#include "screens/StaticPanel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

float Mid(float a, float b)
{
    return (a + b) * 0.5f;
}

struct ThrottleCase {
    float start;
    int step;
    float expected;
};

// Every band edge both ways: a value on a midpoint is the lower level going
// up and the upper level going down.
TEST(StaticPanelThrottle, StepsToTheNeighbouringLevel)
{
    // For example 0.125, midway between 0 and 0.25, counts as 0 going up and gives 0.25, and
    // counts as 0.25 going down and gives 0. One float further on it belongs to the next level and
    // the result moves by one.
    const ThrottleCase cases[] = {
        {0.0f, 1, 0.25f},
        {0.0f, -1, -0.33f},
        {1.0f, 1, 1.0f},
        {-1.0f, -1, -1.0f},
        {-1.0f, 1, -0.66f},
        {Mid(-1.0f, -0.66f), 1, -0.66f},
        {std::nextafter(Mid(-1.0f, -0.66f), 1.0f), 1, -0.33f},
        {Mid(-0.66f, -0.33f), 1, -0.33f},
        {std::nextafter(Mid(-0.66f, -0.33f), 1.0f), 1, 0.0f},
        {Mid(-0.33f, 0.0f), 1, 0.0f},
        {std::nextafter(Mid(-0.33f, 0.0f), 1.0f), 1, 0.25f},
        {0.125f, 1, 0.25f},
        {std::nextafter(0.125f, 1.0f), 1, 0.5f},
        {0.375f, 1, 0.5f},
        {std::nextafter(0.375f, 1.0f), 1, 0.75f},
        {0.625f, 1, 0.75f},
        {std::nextafter(0.625f, 1.0f), 1, 1.0f},
        {0.875f, -1, 0.75f},
        {std::nextafter(0.875f, -1.0f), -1, 0.5f},
        {0.625f, -1, 0.5f},
        {std::nextafter(0.625f, -1.0f), -1, 0.25f},
        {0.375f, -1, 0.25f},
        {std::nextafter(0.375f, -1.0f), -1, 0.0f},
        {0.125f, -1, 0.0f},
        {std::nextafter(0.125f, -1.0f), -1, -0.33f},
        {Mid(-0.33f, 0.0f), -1, -0.33f},
        {std::nextafter(Mid(-0.33f, 0.0f), -1.0f), -1, -0.66f},
        {Mid(-0.66f, -0.33f), -1, -0.66f},
        {std::nextafter(Mid(-0.66f, -0.33f), -1.0f), -1, -1.0f},
        {Mid(-1.0f, -0.66f), -1, -1.0f},
    };
    for (const ThrottleCase& c : cases) {
        RefPtr<Gui::StaticPanel> pPanel = Gui::StaticPanel::create(nullptr, nullptr);
        pPanel->stepThrottle(&c.start, c.step);
        EXPECT_EQ(pPanel->m_fRequestedThrottle, c.expected) << c.start << " step " << c.step;
        // The flag is set even at the ends, where the value stays at 1 or -1.
        EXPECT_TRUE(pPanel->m_bThrottleChanged) << c.start << " step " << c.step;
    }
}

// Without a start value the panel steps from its own request; another step
// or a value out of range only copies the start.
TEST(StaticPanelThrottle, KeepsItsOwnValueAndRefusesOtherSteps)
{
    RefPtr<Gui::StaticPanel> pPanel = Gui::StaticPanel::create(nullptr, nullptr);
    // From an initial request of 0 the two steps go through 0.25 to 0.5.
    pPanel->stepThrottle(nullptr, 1);
    pPanel->stepThrottle(nullptr, 1);
    EXPECT_EQ(pPanel->m_fRequestedThrottle, 0.5f);

    const float refused[][2] = {{0.3f, 2}, {0.3f, 0}, {1.5f, 1}, {-1.5f, -1},
                                {std::numeric_limits<float>::quiet_NaN(), 1}};
    for (const auto& r : refused) {
        RefPtr<Gui::StaticPanel> pFresh = Gui::StaticPanel::create(nullptr, nullptr);
        pFresh->stepThrottle(&r[0], int(r[1]));
        EXPECT_FALSE(pFresh->m_bThrottleChanged) << r[0] << " step " << r[1];
        // NaN does not equal itself, so its copy cannot be compared this way.
        if (!std::isnan(r[0]))
            EXPECT_EQ(pFresh->m_fRequestedThrottle, r[0]);
    }
}

} // namespace
