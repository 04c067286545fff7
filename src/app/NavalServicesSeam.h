#pragma once
#include "naval/NavalServices.h"

// What the vessels ask of the program: their AI and the hull-mark decals.
class NavalServicesSeam final : public INavalServices {
public:
    // Every vessel, the player's boat too, owns a naval AI.
    INavalAI* CreateAI(CNavalObject& vessel) override;
    bool MakeHullMark(CAbstract3DObject& part, const StringA& sKind, const StringA& sMaterial, const float3& vcPoint,
                      const float3& vcNormal, float fScale, float fRotation) override;
};
