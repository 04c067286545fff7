#pragma once
#include <memory>

class CCamera;
class RenderTargetSet;

// A camera's post-effect queue as the camera drives it: made by the first
// EnablePostEffects, stepped by Update, rendered by EndFrame. The queue
// registers its maker; until one is registered cameras run no post effects.
class CameraPostEffects {
public:
    using Maker = std::unique_ptr<CameraPostEffects> (*)(CCamera& camera);

    virtual ~CameraPostEffects() = default;

    virtual void SetEnabled(bool bEnabled) = 0;
    virtual bool IsEnabled() const = 0;
    virtual void Step() = 0;
    virtual void Render() = 0;
    // The queue's own targets while it runs at least one effect, else null.
    virtual const RenderTargetSet* GetRunningTargets() const = 0;

    static void SetMaker(Maker pfnMaker);
    static std::unique_ptr<CameraPostEffects> Create(CCamera& camera);
};
