/*
 * Carries out the client's frame steps on the graphics API. BeginFrame binds and clears the
 * default targets, a camera's picture can then be copied over them, and Present saves a requested
 * screenshot before it hands the frame on. SetFrameConstants writes by name into the shared
 * effect. The screenshot path doubles as the request: an empty one means there is nothing to save.
 */
#include "app/ApiGraphicsSeam.h"

#include "core/Logger.h"
#include "environment/EnvironmentObject.h"
#include "platform/gpu/Device.h"
#include "platform/gpu/Image.h"
#include "platform/window/Dxut.h"
#include "render/API3DEffect.h"
#include "render/CAPID3D.h"
#include "render/ScreenshotFile.h"
#include "view/CCamera.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr const char* kApiGraphicsSeamLog = "GAMERELEASE\\GameClient";

// Splits 0xRRGGBB into channels from 0 to 1 with full alpha: 0x1E508C gives about 0.118, 0.314 and
// 0.549.
float4 ColourOf(uint32_t rgb) {
    float4 colour;
    colour.x = float((rgb >> 16) & 0xFF) / 255.0f;
    colour.y = float((rgb >> 8) & 0xFF) / 255.0f;
    colour.z = float(rgb & 0xFF) / 255.0f;
    colour.w = 1.0f;
    return colour;
}

// The back buffer (top row first) as an opaque picture (bottom row first).
bool ReadBackBuffer(gpu::Device& device, dxut::BmpImage& picture) {
    gpu::Image bgra;
    if (!ReadBackBufferBgra(device, bgra))
        return false;
    const uint32_t width = bgra.info.width, height = bgra.info.height;
    picture.width = int(width);
    picture.height = int(height);
    picture.bgr.resize(size_t(width) * height * 3);
    for (uint32_t y = 0; y < height; ++y) {
        // Rows are flipped: in a picture 1080 rows high, target row 0 takes source row 1079.
        const uint8_t* pSource = &bgra.data[size_t(height - 1 - y) * width * 4];
        uint8_t* pTarget = &picture.bgr[size_t(y) * width * 3];
        // Copies blue, green and red and drops the fourth byte, alpha.
        for (uint32_t x = 0; x < width; ++x)
            std::memcpy(pTarget + x * 3, pSource + x * 4, 3);
    }
    return true;
}

} // namespace

ApiGraphicsSeam::ApiGraphicsSeam(CAPID3D& api, std::string sScreenshotPath)
    : m_api(api), m_sScreenshotPath(std::move(sScreenshotPath)) {}

// Both back ends draw over the same device layer.
static gpu::Device* DeviceOf(CAPID3D& api) {
    void* pDevice = api.GetD3D9Device();
    return static_cast<gpu::Device*>(pDevice ? pDevice : api.GetD3D10Device());
}

void ApiGraphicsSeam::BeginFrame() {
    m_api.m_sigBeginFrame.Emit();
    m_api.GetEffectCache().NoteFrameBegun();
    // Clear works on the bound targets, so the default ones are bound first.
    m_api.SetRenderTarget(m_api.m_DefaultTargets, true);
    const float4 colour = ColourOf(kSeaColour);
    m_api.Clear(CAPID3D::CLEAR_TARGET | CAPID3D::CLEAR_ZBUFFER | CAPID3D::CLEAR_STENCIL, &colour, 1.0f, 0, 0,
                nullptr);
}

void ApiGraphicsSeam::Present() {
    // The save comes first, while the back buffer still holds the finished frame.
    SaveRequestedScreenshot();
    m_api.Present();
}

bool ApiGraphicsSeam::SaveBackBuffer(const StringA& sPath) {
    auto* pDevice = DeviceOf(m_api);
    // Success is read from the returned text, which must not be empty.
    return pDevice && !SaveBackBufferScreenshot(*pDevice, sPath).IsEmpty();
}

void ApiGraphicsSeam::SetFrameConstants(const FrameConstants& constants) {
    const RefPtr<API3DEffect> pShared = m_api.GetSharedEffect();
    if (!pShared)
        return;
    pShared->SetValueByName("fTime", &constants.fTime, 1);
    pShared->SetValueByName("fSysTime", &constants.fSysTime, 1);
    pShared->SetValueByName("fSysTimeDiff", &constants.fSysTimeDiff, 1);
    pShared->SetValueByName("vcPivot", &constants.vcPivot, 3);
    // The caustics beside the environment's own shared values.
    if (const auto* pEnvironment = dynamic_cast<const CEnvironmentObject*>(constants.pEnvironment))
        pEnvironment->WriteCausticsConstants(*pShared);
}

void ApiGraphicsSeam::CopyCameraToBackBuffer(ICamera& camera) {
    auto* pCamera = dynamic_cast<CCamera*>(&camera);
    if (!pCamera)
        return;
    const RenderTargetSet& targets = pCamera->GetSceneTargets();
    // A camera without targets of its own has drawn into the back buffer.
    if (targets.GetTargetCount() == 0 || !targets.GetTarget(0))
        return;
    // The camera's target is resolved into a texture before the back buffer is bound, because the
    // full-screen draw reads the one and writes the other.
    const RefPtr<API3DBaseTexture> pPicture = m_api.ResolveTarget(targets.GetTarget(0));
    m_api.SetRenderTarget(m_api.m_DefaultTargets, true);
    m_api.DrawTextureFullScreen(pPicture.Get());
}

void ApiGraphicsSeam::RestoreDefaultTargets(bool bCopy) {
    (void)bCopy;
    m_api.RestoreDefaultTargets(false, RefPtr<API3DBaseTexture>());
}

void ApiGraphicsSeam::ReleaseUnusedTextures() { m_api.PurgeUnusedTextures(); }

void ApiGraphicsSeam::SaveRequestedScreenshot() {
    if (m_sScreenshotPath.empty())
        return;
    const int nQuitAfter = dxut::GetCommandLine().quitAfterFrame;
    // With a quit after 100 frames, a frame count of 99 marks the last frame; earlier ones return
    // without saving.
    const bool bLastFrame = nQuitAfter > 0 && dxut::GetFrameCount() + 1 >= uint64_t(nQuitAfter);
    if (nQuitAfter > 0 && !bLastFrame)
        return;
    auto* pDevice = DeviceOf(m_api);
    dxut::BmpImage picture;
    if (pDevice && ReadBackBuffer(*pDevice, picture) && dxut::SaveBmp(m_sScreenshotPath, picture))
        std::printf("korvane: screenshot saved to %s\n", m_sScreenshotPath.c_str());
    else
        Logger::Instance().Log(Logger::Error, kApiGraphicsSeamLog, __LINE__, "Could not save the screenshot to %s",
                               m_sScreenshotPath.c_str());
    // Without a quit frame one attempt is made, whether it succeeds or not, and clearing the path
    // ends the request.
    if (nQuitAfter == 0)
        m_sScreenshotPath.clear();
}
