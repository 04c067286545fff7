/*
 * Lends a recording function as the sound hook and checks that samples 0 and 12 reach it once each
 * and a negative one never.
 */
#include "gui/InterfaceSound.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<int> g_played;

void Record(int nSample)
{
    g_played.push_back(nSample);
}

TEST(InterfaceSound, SamplesReachTheLentHookOnceAndNoSoundNever)
{
    Gui::InterfaceSoundHook saved = Gui::interfaceSoundHook();
    g_played.clear();
    Gui::playInterfaceSound(3); // nothing lent yet: nothing played, no crash
    Gui::setInterfaceSoundHook(&Record);
    Gui::playInterfaceSound(-1);
    Gui::playInterfaceSound(0);
    Gui::playInterfaceSound(12);
    // The hook outlives the test, so the saved one returns.
    Gui::setInterfaceSoundHook(saved);
    EXPECT_EQ(g_played, (std::vector<int>{0, 12}));
}

} // namespace
