// The companions' share of a person's frame: the hands, the head with its
// eyes, and the face. Each acts only when the person has it; until they are
// built a person has none of them, and these do nothing.
#include "crew/CHumanObject.h"

void CHumanObject::StepCompanions(bool bVisible)
{
    (void)bVisible;
}

void CHumanObject::EnableCompanions(bool bExpresser, bool bHead)
{
    (void)bExpresser;
    (void)bHead;
}

bool CHumanObject::IsHeadEnabled() const
{
    return m_pHeadController != nullptr;
}

bool CHumanObject::GetEyePosition(float3& vcOut) const
{
    return GetEyePoint(vcOut);
}

void CHumanObject::OnCompanionsDeath() {}
