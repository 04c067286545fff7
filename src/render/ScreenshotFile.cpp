/*
 * Reads the back buffer, converts it to opaque BGRA and writes it as a BMP under a name not yet in
 * use. SaveBackBufferScreenshot drives the steps: it picks the name first, then reads and saves,
 * and an empty result tells the caller that one of them failed.
 */
#include "render/ScreenshotFile.h"

#include "core/Logger.h"
#include "platform/gpu/Device.h"
#include "platform/gpu/ImageFile.h"
#include "platform/gpu/Surface.h"

#include <algorithm>
#include <string_view>
#include <sys/stat.h>

namespace {

constexpr const char* kScreenshotFileLog = "API\\API3D";
// Beyond this many pictures in one second the last name is reused.
constexpr int kMaxCounter = 9999;

// A directory of that name counts as taken too, since stat succeeds for it. A stat that fails for
// whatever reason counts as free.
bool PathTaken(const StringA& sPath)
{
    struct stat info;
    return ::stat(sPath.c_str(), &info) == 0;
}

} // namespace

StringA FreeScreenshotPath(const StringA& sPath)
{
    if (!PathTaken(sPath))
        return sPath;
    const std::string_view path = sPath.View();
    const size_t dot = path.rfind('.');
    const size_t slash = path.find_last_of("/\\");
    // A dot before the last separator belongs to a folder: "shots.d/pic" has no extension, so its
    // counter goes at the end.
    const bool bHasExtension = dot != std::string_view::npos && (slash == std::string_view::npos || dot > slash);
    // For "a/shot.bmp" the dot is at 6, giving "a/shot" and ".bmp", hence "a/shot (2).bmp".
    const StringA sStem = bHasExtension ? sPath.Left(uint32_t(dot)) : sPath;
    const StringA sExtension = bHasExtension ? sPath.Substr(uint32_t(dot)) : StringA();
    StringA sCandidate;
    for (int n = 2; n <= kMaxCounter; ++n) {
        sCandidate = sStem;
        sCandidate.AppendFormat(" (%d)", n);
        sCandidate += sExtension;
        if (!PathTaken(sCandidate))
            break;
    }
    return sCandidate;
}

bool ReadBackBufferBgra(gpu::Device& device, gpu::Image& bgra)
{
    gpu::Image image;
    if (!device.ReadBackBuffer(image) || !gpu::ConvertToBgra8(image, bgra))
        return false;
    // The back buffer's alpha is no part of the picture.
    for (size_t i = 3; i < bgra.data.size(); i += 4)
        bgra.data[i] = 0xFF;
    return true;
}

StringA SaveBackBufferScreenshot(gpu::Device& device, const StringA& sPath)
{
    const StringA sFree = FreeScreenshotPath(sPath);
    gpu::Image image;
    if (ReadBackBufferBgra(device, image) && gpu::SaveImageFile(sFree.c_str(), image, gpu::IFF_BMP))
        return sFree;
    Logger& logger = Logger::Instance();
    if (logger.IsEnabled(Logger::Warning))
        logger.Log(Logger::Warning, kScreenshotFileLog, __LINE__, "Screenshot \"%s\" could not be saved", sFree.c_str());
    return StringA();
}
