#pragma once
#include "core/StringA.h"
#include "core/Vector.h"

class ICamera;
class IEnvironment;

// The per-frame values handed to the shared effect.
struct FrameConstants {
    float fTime = 0.0f;        // "fTime": game time
    float fSysTime = 0.0f;     // "fSysTime": real time
    float fSysTimeDiff = 0.0f; // "fSysTimeDiff": real frame time
    float3 vcPivot;            // "vcPivot": world-origin offset
    IEnvironment* pEnvironment = nullptr; // source of the caustics values
};

// The graphics API as the client drives it. Unregistered, nothing is drawn.
class GraphicsSeam {
public:
    virtual ~GraphicsSeam() = default;
    // Emits the begin-frame signal.
    virtual void BeginFrame() {}
    virtual void Present() {}
    // Saves the back buffer (format 0); false when nothing was written.
    virtual bool SaveBackBuffer(const StringA& sPath) { (void)sPath; return false; }
    virtual void SetFrameConstants(const FrameConstants& constants) { (void)constants; }
    // Copies the camera's output (or own) target texture onto the back buffer.
    virtual void CopyCameraToBackBuffer(ICamera& camera) { (void)camera; }
    virtual void RestoreDefaultTargets(bool bCopy) { (void)bCopy; }
    // Drops the cached textures that nothing else holds.
    virtual void ReleaseUnusedTextures() {}
};
