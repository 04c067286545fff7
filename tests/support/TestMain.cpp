// Every test program's main: publishes its data folder and the build's program
// folder, then runs the tests.
#include "platform/os/SanitizerDefaults.h"

#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv) {
    setenv("KORVANE_TEST_DATA", KORVANE_TEST_DATA_DIR, 0);
    setenv("KORVANE_BIN", KORVANE_BIN_DIR, 0);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
