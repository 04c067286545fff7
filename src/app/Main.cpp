// The program's entry: opens the main window through the framework, clears
// every frame to the sea colour and presents it.
#include "platform/window/Dxut.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

constexpr float kSeaColour[4] = {30 / 255.0f, 80 / 255.0f, 140 / 255.0f, 1.0f};

struct FrameContext {
    std::string screenshotPath; // KORVANE_SCREENSHOT: saved from the last frame
};

void OnFrameRender(dxut::Device*, double, float, void* userContext) {
    auto* context = static_cast<FrameContext*>(userContext);
    dxut::ClearBackBuffer(kSeaColour[0], kSeaColour[1], kSeaColour[2], kSeaColour[3]);
    const int quitAfter = dxut::GetCommandLine().quitAfterFrame;
    const bool lastFrame = quitAfter > 0 && dxut::GetFrameCount() + 1 >= static_cast<uint64_t>(quitAfter);
    if (!context->screenshotPath.empty() && (lastFrame || quitAfter == 0)) {
        if (dxut::SaveBackBufferBmp(context->screenshotPath))
            std::printf("korvane: screenshot saved to %s\n", context->screenshotPath.c_str());
        else
            std::fprintf(stderr, "korvane: could not save the screenshot to %s\n", context->screenshotPath.c_str());
        if (quitAfter == 0)
            context->screenshotPath.clear();
    }
    dxut::Present();
}

} // namespace

int main(int argc, char** argv) {
    FrameContext context;
    if (const char* shot = std::getenv("KORVANE_SCREENSHOT"))
        context.screenshotPath = shot;
    if (!dxut::Init(argc, argv)) {
        std::fprintf(stderr, "korvane: %s\n", dxut::LastError().c_str());
        return 1;
    }
    for (const dxut::Api api : {dxut::Api::D3D9, dxut::Api::D3D10})
        dxut::SetCallbackFrameRender(api, OnFrameRender, &context);
    dxut::SetD3DVersionSupport(true, false);
    if (!dxut::CreateWindow("Korvane") || !dxut::CreateDevice(true, 1024, 768)) {
        std::fprintf(stderr, "korvane: %s\n", dxut::LastError().c_str());
        return 1;
    }
    return dxut::MainLoop();
}
