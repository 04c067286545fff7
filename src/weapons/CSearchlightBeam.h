#pragma once
#include "world/CGameObject.h"

// A searchlight's beam mesh: every subset hands its effect the light's
// colour ("SPOTLIGHT_COLOR") and the cone's widening ("SPOTLIGHT_SCALE").
class CSearchlightBeam : public CGameObject {
public:
    // The beam on the mesh of the file; null when the file gives none.
    static CSearchlightBeam* Create(const StringA& sMeshFile);

    using CGameObject::CGameObject;

    void SetBeam(const float4& vcColor, float fScale);
    // The values subset n hands under the semantic; null when it has none.
    const NamedFloatArray* FindParam(const char* pszSemantic, uint32_t dwSubset = 0) const;

private:
    void SetParam(const char* pszSemantic, const float* pValues, uint32_t nCount);
};
