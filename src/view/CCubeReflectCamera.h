#pragma once
#include "view/CCamera.h"

#include <sigc++/connection.h>

// One face of a reflection cube, seen from the mirrored eye of another
// camera: the face is the first target's cube face. The mirrored projection
// turns every triangle's winding, so on the lower shader level the cull
// mode follows it while the camera draws.
class CCubeReflectCamera : public CCamera {
public:
    CCubeReflectCamera(uint32_t dwId, const RenderTargetSet& targets, CCamera* pSource);
    ~CCubeReflectCamera() override;

    void FollowSource();
    bool Update() override;
    void Render() override;
    void EndFrame() override;
    CCamera* GetSource() const { return m_pSource; }

private:
    CCamera* m_pSource;
    sigc::connection m_sourceGone;
};
