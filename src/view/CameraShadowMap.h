#pragma once
#include "core/Matrix.h"

#include <cstdint>
#include <memory>

class API3DBaseTexture;
class CCamera;
struct ShadowPassRecord;

// A camera's shadow-map object as the camera drives it: made by
// EnableShadows, its pass run by Render, its values read by the shader
// constants, its casters reset by EndFrame. The shadow-map kind registers
// its maker; until one is registered cameras draw without shadows.
class CameraShadowMap {
public:
    using Maker = std::unique_ptr<CameraShadowMap> (*)(CCamera& camera);

    virtual ~CameraShadowMap() = default;

    // Creates the shadow textures of size x size; false when that fails.
    virtual bool CreateBuffers(uint32_t nSize) = 0;
    // The fit mode; a Direct3D 10 device sets it to 0.
    virtual void SetMode(uint32_t dwMode) = 0;
    // Copies the camera's view and projection and renders the shadow maps.
    virtual void RenderShadowPass(CCamera& camera) = 0;
    // Empties the caster bounds and counts of the frame.
    virtual void ResetCasters() = 0;
    virtual float4x4 GetShadowMapTransform() const = 0;
    virtual API3DBaseTexture* GetCurrentTexture() const = 0;
    virtual float GetFadeStart() const = 0;
    virtual float GetFadeEnd() const = 0;
    // What the casters and the list sweep share with the shadow pass.
    virtual ShadowPassRecord* GetPassRecord() { return nullptr; }

    static void SetMaker(Maker pfnMaker);
    // Null while no maker is registered.
    static std::unique_ptr<CameraShadowMap> Create(CCamera& camera);
};
