// The program's entry.
#include "app/RunGame.h"
#include "core/Logger.h"
#include "platform/os/CountingAllocator.h"
#include "platform/os/SanitizerDefaults.h"

int main(int argc, char** argv) {
    const int nExitCode = RunGame(argc, argv);
    // The closing banner goes last, after every service has logged its end.
    Logger::DestroyInstance();
    return nExitCode;
}
