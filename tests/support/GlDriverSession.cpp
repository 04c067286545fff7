// Keeps Mesa's software GL driver and its EGL front loaded for the whole test
// program. A program whose tests open and close the display in turn loads and
// unloads them each time, and what the driver keeps for itself is then reported at the leak
// check as leaked from an unknown module, which no suppression can name.
// Programs that need the display closed between tests link this instead of the
// display session.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

class GlDriverSession : public ::testing::Environment {
public:
    void SetUp() override
    {
        const char* folder = std::getenv("LIBGL_DRIVERS_PATH");
        const std::string path = std::string(folder ? folder : "/usr/lib/x86_64-linux-gnu/dri") + "/swrast_dri.so";
        // A driver that is missing is simply not kept: the tests say the rest.
        for (const std::string& library : {path, std::string("libEGL_mesa.so.0"), std::string("libEGL.so.1")})
            dlopen(library.c_str(), RTLD_NOW | RTLD_GLOBAL | RTLD_NODELETE);
    }
};

const ::testing::Environment* const kSession = ::testing::AddGlobalTestEnvironment(new GlDriverSession);

} // namespace
