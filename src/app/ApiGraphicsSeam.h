#pragma once
#include "app/seams/GraphicsSeam.h"

#include <string>

class CAPID3D;

// The client's graphics seam over the graphics API. Until a scene draws,
// every frame starts from the back buffer cleared to the sea colour.
//
// A screenshot path (the KORVANE_SCREENSHOT hook of unattended runs) saves
// the frame about to be presented: the last one when the run quits after a
// number of frames, else the first.
class ApiGraphicsSeam final : public GraphicsSeam {
public:
    static constexpr uint32_t kSeaColour = 0x1E508C;

    ApiGraphicsSeam(CAPID3D& api, std::string sScreenshotPath);

    void BeginFrame() override;
    void Present() override;
    bool SaveBackBuffer(const StringA& sPath) override;
    // Into the shared effect, whose pool hands them to every effect.
    void SetFrameConstants(const FrameConstants& constants) override;
    // The camera's scene picture (its first scene target) over the back buffer.
    void CopyCameraToBackBuffer(ICamera& camera) override;
    // Binds the back buffer and its depth buffer again after drawing into
    // other targets (the camera's picture is already copied).
    void RestoreDefaultTargets(bool bCopy) override;
    void ReleaseUnusedTextures() override;

private:
    void SaveRequestedScreenshot();

    CAPID3D& m_api;
    std::string m_sScreenshotPath;
};
