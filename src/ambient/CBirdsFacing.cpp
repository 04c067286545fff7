/*
 * Adds flying and hovering animation names to a facing and resolves them to indices after the base
 * class has loaded, because the lookup needs the mesh. Without a mesh or a name the index is -1,
 * which a bird's Animate checks for the flying animation before sampling.
 */
#include "ambient/CBirdsFacing.h"

#include "edax/RecordField.h"
#include "scene/CSceneObject.h"

const char CBirdsFacing::TYPEID[] = "CBirdsFacing::TYPEID";

namespace ambient {

int FindFacingAnimation(const CUnitFacing& facing, const StringA& sName)
{
    const CSceneObject* pMesh = facing.GetMesh();
    return pMesh && !sName.IsEmpty() ? pMesh->FindAnimation(sName) : -1;
}

} // namespace ambient

CBirdsFacing::CBirdsFacing(CLots* pOwner) : CUnitFacing(pOwner)
{
    m_pTypeId = TYPEID;
}

void CBirdsFacing::Transfer(EdaxArchive& ar)
{
    CUnitFacing::Transfer(ar);
    RecordField(ar, m_sFlyAni, "m_sFlyAni");
    RecordField(ar, m_sHoverAni, "m_sHoverAni");
}

void CBirdsFacing::LoadXml(XmlDocument& doc)
{
    CUnitFacing::LoadXml(doc);
    m_nFlyAni = ambient::FindFacingAnimation(*this, m_sFlyAni);
    m_nHoverAni = ambient::FindFacingAnimation(*this, m_sHoverAni);
}
