#pragma once
class ICamera;
class RenderTargetSet;

// The cameras that draw the faces of a reflection cube belong to the game
// client; the application offers the way to make them. Main thread only.
using CubeReflectCameraMaker = ICamera* (*)(const RenderTargetSet& targets, ICamera* pSource);

// Null takes the offer back.
void SetCubeReflectCameraMaker(CubeReflectCameraMaker pfnMaker) noexcept;
// A camera of the client drawing the targets' cube face from the source's
// mirrored eye; null without a client or with every cube camera in use.
// WorldServices::DestroyCamera destroys it.
ICamera* CreateCubeReflectCamera(const RenderTargetSet& targets, ICamera* pSource);
