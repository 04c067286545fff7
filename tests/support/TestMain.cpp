// Every test program's main: publishes its data folder and the build's program
// folder, then runs the tests.
#include "platform/os/SanitizerDefaults.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include <dlfcn.h>

namespace {

// The software GL driver is unloaded with the last display connection; a
// block it keeps for the process would then be reported from a module the
// leak suppressions can no longer name. Held for the program's life, it
// keeps its name.
void KeepTheGlDriverLoaded() {
    for (const char* pszDriver : {"/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so", "/usr/lib/dri/swrast_dri.so"})
        if (dlopen(pszDriver, RTLD_LAZY | RTLD_LOCAL | RTLD_NODELETE))
            return;
}

} // namespace

int main(int argc, char** argv) {
    setenv("KORVANE_TEST_DATA", KORVANE_TEST_DATA_DIR, 0);
    setenv("KORVANE_BIN", KORVANE_BIN_DIR, 0);
    KeepTheGlDriverLoaded();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
