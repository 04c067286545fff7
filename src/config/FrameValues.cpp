/*
 * Copies a scene root's clock, origin, camera and environment into one shared record; the copied
 * times and origin do not follow later changes of the root, so Bind must run again to refresh
 * them.
 */
#include "config/FrameValues.h"

#include "config/ISceneRoot.h"

void FrameValues::Bind(ISceneRoot& root) {
    const SceneClock& clock = root.Clock();
    fGameTime = clock.fTime;
    fPrevGameTime = clock.fPrevTime;
    fStep = clock.fStep;
    vcOrigin = root.GetWorldOrigin();
    pRoot = &root;
    pCamera = root.GetCamera();
    pEnvironment = root.GetEnvironment();
}

void FrameValues::Unbind() {
    fGameTime = kUnboundTime;
    fPrevGameTime = kUnboundTime;
    fStep = 0.0f;
    vcOrigin = kUnboundOrigin;
    pRoot = nullptr;
    pCamera = nullptr;
    pEnvironment = nullptr;
}

FrameValues& CurrentFrame() {
    static FrameValues s_values;
    return s_values;
}
