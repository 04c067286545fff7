#pragma once
#include <cstdint>

class CCamera;

// The ids of the live cameras: every camera enrols at its construction and
// leaves at its destruction, so a new camera can take a free id of its kind.
namespace CameraIds {

constexpr uint32_t kNone = 0xFFFFFFFFu;
constexpr uint32_t kMainGroup = 0xF;
constexpr uint32_t kReflectGroup = 0xF0;
constexpr uint32_t kFlareGroup = 0xF00;

void Enrol(const CCamera& camera);
void Leave(const CCamera& camera);
bool IsTaken(uint32_t dwId);

} // namespace CameraIds

// The first of 1, 2, 4, 8 that no live camera carries; kNone when all are.
uint32_t FindFreeMainCameraId();
// The first free id of the reflection (0xF0) or flare (0xF00) group; kNone
// when none is free or for any other group.
uint32_t FindFreeReflectCameraId(uint32_t dwGroup);
// The first free of the four reflection ids, then 0x1010 and 0x2010.
uint32_t FindFreeCubeReflectCameraId();
