#pragma once
#include "core/Vector.h"

class ICamera;
class IEnvironment;
class ISceneRoot;

// The current values of a frame: published when a scene root is bound and
// read by every update instead of being passed down. Main thread only,
// except that the scheduler's worker tasks read them while the main thread
// does not write them.
struct FrameValues {
    static constexpr float kUnboundTime = -1.0f;
    static constexpr float3 kUnboundOrigin{0.0f, 200000.0f, 0.0f};

    float fGameTime = kUnboundTime;
    float fPrevGameTime = kUnboundTime;
    float fStep = 0.0f;
    float3 vcOrigin = kUnboundOrigin;
    ISceneRoot* pRoot = nullptr;
    ICamera* pCamera = nullptr;
    IEnvironment* pEnvironment = nullptr;
    // Real time of the client's clock, seconds.
    float fRealTime = kUnboundTime;
    float fPrevRealTime = kUnboundTime;
    float fRealStep = 0.0f;
    // The client's immediate-change window: raised from after the GUI step
    // to the end of the scheduler's tick (and while a mission switches).
    // Scene roots change their children at once only while it is raised.
    bool bInLogic = false;
    // Set while a mission loads (and during the first frame's set-up).
    bool bMissionLoading = false;

    // Publishes the root's clock, origin, camera and environment and the
    // root itself.
    void Bind(ISceneRoot& root);
    // The root-bound part back to its unbound values; the real time and the
    // client's flags stay.
    void Unbind();
};

FrameValues& CurrentFrame();
