#pragma once
#include "naval/NavalServices.h"

// What the vessels ask of the program: the hull-mark decals.
class NavalServicesSeam final : public INavalServices {
public:
    bool MakeHullMark(CAbstract3DObject& part, const StringA& sKind, const StringA& sMaterial, const float3& vcPoint,
                      const float3& vcNormal, float fScale, float fRotation) override;
};
