#pragma once
#include "aircraft/CAirPlaneComponent.h"

class CGameObject;

// The simplest component: an extra mesh on its part, optionally playing an
// animation in a loop; a breakable one vanishes once its part has left the
// aircraft.
class CAirPlaneGadget : public CAirPlaneComponent {
public:
    // One "breakable" element sets both the component's and the gadget's
    // value.
    void Transfer(EdaxArchive& ar) override;
    // Mounts the mesh at the locator node of the part's mesh, or as a plain
    // child of that mesh without a locator, and starts the loop.
    void AttachToPart(CAirPlane::CPart& part) override;
    // Lets the mesh go once a breakable gadget's part is no longer attached.
    bool Update(const float4x3& mxPartWorld) override;

    CGameObject* GetMesh() const noexcept { return m_pMesh; }
    bool IsGadgetBreakable() const noexcept { return m_bGadgetBreakable != 0; }

    StringA m_sMesh;
    StringA m_sAni;
    float m_fAnimTime = 0.0f;

private:
    int32_t m_bGadgetBreakable = 0;
    // A scene child of the part's mesh (or of the part without one).
    CGameObject* m_pMesh = nullptr;
};
