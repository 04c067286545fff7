/*
 * Hands out camera ids by looking at the cameras that are alive instead of keeping a table of used
 * ids. Enrol and Leave maintain one process-wide list of pointers, and the finders return their
 * first candidate that no listed camera carries. Finding an id does not reserve it: it counts as
 * taken only once an enrolled camera holds it.
 */
#include "view/CameraIds.h"

#include "view/CCamera.h"

#include <algorithm>
#include <initializer_list>
#include <vector>

namespace {

std::vector<const CCamera*>& LiveCameras()
{
    static std::vector<const CCamera*> s_cameras;
    return s_cameras;
}

uint32_t FirstFreeCameraId(std::initializer_list<uint32_t> ids)
{
    for (const uint32_t dwId : ids)
        if (!CameraIds::IsTaken(dwId))
            return dwId;
    return CameraIds::kNone;
}

} // namespace

void CameraIds::Enrol(const CCamera& camera) { LiveCameras().push_back(&camera); }

void CameraIds::Leave(const CCamera& camera)
{
    auto& cameras = LiveCameras();
    // Does nothing for a camera that is not listed.
    cameras.erase(std::remove(cameras.begin(), cameras.end(), &camera), cameras.end());
}

bool CameraIds::IsTaken(uint32_t dwId)
{
    const auto& cameras = LiveCameras();
    return std::any_of(cameras.begin(), cameras.end(), [dwId](const CCamera* p) { return p->m_dwId == dwId; });
}

uint32_t FindFreeMainCameraId() { return FirstFreeCameraId({1, 2, 4, 8}); }

uint32_t FindFreeReflectCameraId(uint32_t dwGroup)
{
    if (dwGroup == CameraIds::kReflectGroup)
        return FirstFreeCameraId({0x10, 0x20, 0x40, 0x80});
    if (dwGroup == CameraIds::kFlareGroup)
        return FirstFreeCameraId({0x100, 0x200, 0x400, 0x800});
    return CameraIds::kNone;
}

uint32_t FindFreeCubeReflectCameraId() { return FirstFreeCameraId({0x10, 0x20, 0x40, 0x80, 0x1010, 0x2010}); }
