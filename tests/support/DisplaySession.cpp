// Keeps the display open for the whole test program, so that the OpenGL
// driver stays loaded until exit: what the driver keeps for itself is then
// attributed to it at the leak check (and covered by the suppressions)
// instead of to an unloaded module.
#include <SDL.h>
#include <gtest/gtest.h>

namespace {

class DisplaySession : public ::testing::Environment {
public:
    void SetUp() override { SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS); }
};

const ::testing::Environment* const kSession = ::testing::AddGlobalTestEnvironment(new DisplaySession);

} // namespace
