/*
 * Reads three animation names and resolves them to indices once at load, so units can sample by
 * number in each frame.
 */
#include "ambient/CDolphinFacing.h"

#include "ambient/CBirdsFacing.h"
#include "edax/RecordField.h"

const char CDolphinFacing::TYPEID[] = "CDolphinFacing::TYPEID";

CDolphinFacing::CDolphinFacing(CLots* pOwner) : CUnitFacing(pOwner)
{
    m_pTypeId = TYPEID;
}

void CDolphinFacing::Transfer(EdaxArchive& ar)
{
    CUnitFacing::Transfer(ar);
    RecordField(ar, m_sSwimmingAni, "swimming_ani");
    RecordField(ar, m_sJumpAni, "jump_ani");
    RecordField(ar, m_sAcceleratingAni, "accelerating_ani");
}

void CDolphinFacing::LoadXml(XmlDocument& doc)
{
    CUnitFacing::LoadXml(doc);
    // The lookups follow the base load, as they need the names and the facing's animations in
    // place.
    m_nSwimmingAni = ambient::FindFacingAnimation(*this, m_sSwimmingAni);
    m_nJumpAni = ambient::FindFacingAnimation(*this, m_sJumpAni);
    m_nAcceleratingAni = ambient::FindFacingAnimation(*this, m_sAcceleratingAni);
}
