#pragma once
#include "view/PolicyVesselSeam.h"

// Vessels as the camera policies ask about them: the component a vessel's
// focus rests on and its naval kind. The program registers the one instance.
class NavalPolicySeam final : public PolicyVesselSeam {
public:
    static NavalPolicySeam& Instance();

    CAbstract3DObject* GetFocusComponent(CAbstractInteractiveObject& vessel) const override;
    int32_t GetNavalType(const CAbstractInteractiveObject& vessel) const override;
};
