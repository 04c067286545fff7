// The companions' share of a person's frame: the hands, the head with its
// eyes, and the face. Each acts only when the person has it; until they are
// built a person has none of them, and these do nothing.
#include "crew/CHumanObject.h"

#include "crew/CExpresser.h"

void CHumanObject::StepCompanions(bool bVisible)
{
    (void)bVisible;
    if (m_pExpresser && m_pExpresser->IsEnabled())
        m_pExpresser->Update();
}

void CHumanObject::EnableCompanions(bool bExpresser, bool bHead)
{
    if (m_pExpresser)
        m_pExpresser->SetEnabled(bExpresser);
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

void CHumanObject::OnCompanionsDeath()
{
    if (m_pExpresser)
        m_pExpresser->OnDeath();
}
