#pragma once
#include "view/CCamera.h"

#include <sigc++/connection.h>

// Follows another camera mirrored in the water plane y = 0: the reflections
// ("REFLECT", ids 0x10 to 0x80) and the lens flares ("FLARE", ids 0x100 to
// 0x800). Updated after its source and drawn before it, so its texture holds
// the source's view of the same frame.
class CReflectCamera : public CCamera {
public:
    CReflectCamera(uint32_t dwId, const RenderTargetSet& targets, CCamera* pSource);
    ~CReflectCamera() override;

    // The source's view mirrored (under water: the same eye, mirrored left
    // to right); a source that is gone leaves the last view.
    void FollowSource();
    bool Update() override;
    CCamera* GetSource() const { return m_pSource; }

    float m_fFovScale = 1.5f;

private:
    CCamera* m_pSource;
    sigc::connection m_sourceGone;
};
