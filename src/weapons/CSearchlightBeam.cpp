/*
 * Stores the light's colour and widening as named float channels in the mesh's subsets. SetBeam
 * writes both through SetParam, which updates a subset's channel or adds a missing one, and
 * FindParam reads them back.
 */
#include "weapons/CSearchlightBeam.h"

#include "scene/SceneObjectRegistry.h"

CSearchlightBeam* CSearchlightBeam::Create(const StringA& sMeshFile)
{
    CSceneObject* pMesh = GetSceneObject(sMeshFile.c_str());
    return pMesh ? new CSearchlightBeam(pMesh) : nullptr;
}

void CSearchlightBeam::SetBeam(const float4& vcColor, float fScale)
{
    const float afColor[4] = {vcColor.x, vcColor.y, vcColor.z, vcColor.w};
    SetParam("SPOTLIGHT_COLOR", afColor, 4);
    SetParam("SPOTLIGHT_SCALE", &fScale, 1);
}

void CSearchlightBeam::SetParam(const char* pszSemantic, const float* pValues, uint32_t nCount)
{
    for (GameObjectSubset& subset : m_aSubsets) {
        NamedFloatArray* pChannel = nullptr;
        for (NamedFloatArray& channel : subset.m_aChannels)
            if (channel.m_sName == pszSemantic)
                pChannel = &channel;
        if (!pChannel) {
            pChannel = subset.m_aChannels.AddNew();
            pChannel->m_sName = pszSemantic;
        }
        // Emptied before it is filled, so a repeated call replaces the values: the colour stays at
        // 4 floats instead of growing to 8.
        pChannel->m_Values.SetSize(0);
        for (uint32_t i = 0; i < nCount; ++i)
            pChannel->m_Values.Add(pValues[i]);
    }
}

const NamedFloatArray* CSearchlightBeam::FindParam(const char* pszSemantic, uint32_t dwSubset) const
{
    // An index past the last subset yields null, as does an unknown semantic.
    if (dwSubset >= m_aSubsets.GetSize())
        return nullptr;
    for (const NamedFloatArray& channel : m_aSubsets[dwSubset].m_aChannels)
        if (channel.m_sName == pszSemantic)
            return &channel;
    return nullptr;
}
