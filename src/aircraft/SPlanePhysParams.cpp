/*
 * Hands each flight-model constant to an archive under its member name, after the base class has
 * transferred its own share.
 */
#include "aircraft/SPlanePhysParams.h"

#include "edax/MemberKey.h"

void SPlanePhysParams::Transfer(EdaxArchive& ar)
{
    EdaxStruct::Transfer(ar);
    // What a description leaves out keeps its default.
    MemberField(ar, m_vcLinearDrugConstant, "m_vcLinearDrugConstant", EDAX_F_KEEP);
    MemberField(ar, m_vcAngularDrugConstant, "m_vcAngularDrugConstant", EDAX_F_KEEP);
    MemberField(ar, m_vcAngularDissipationCoefficient, "m_vcAngularDissipationCoefficient", EDAX_F_KEEP);
    MemberField(ar, m_fLiftConstant, "m_fLiftConstant", EDAX_F_KEEP);
    MemberField(ar, m_fTurnCoefficient, "m_fTurnCoefficient", EDAX_F_KEEP);
    MemberField(ar, m_fDeltaPropulsion, "m_fDeltaPropulsion", EDAX_F_KEEP);
    MemberField(ar, m_fMaxPropulsion, "m_fMaxPropulsion", EDAX_F_KEEP);
    MemberField(ar, m_fMinPropulsion, "m_fMinPropulsion", EDAX_F_KEEP);
    // From here on the fields start at 0 in the struct, so there is no tuned default to protect
    // and they go without the keep flag.
    MemberField(ar, m_fCriticalHight, "m_fCriticalHight");
    MemberField(ar, m_fWaterHeight, "m_fWaterHeight");
    MemberField(ar, m_fParallelStabilityLever, "m_fParallelStabilityLever");
    MemberField(ar, m_fPerpendicularStabilityLever, "m_fPerpendicularStabilityLever");
    MemberField(ar, m_fFloatingSlope, "m_fFloatingSlope");
}
