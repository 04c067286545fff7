#include "aircraft/CAirPlanePart.h"

#include "config/FrameValues.h"

const char CAirPlane::CPart::TYPEID[] = "CAirPlane::CPart::TYPEID";

CAirPlane::CPart::CPart()
{
    m_pTypeId = TYPEID;
}

void CAirPlane::CPart::SetTreePose(const float4x3& mx)
{
    SetLocalMatrix(mx);
}

void CAirPlane::CPart::SetRelation(int32_t nRelation)
{
    CAbstractInteractiveObject::SetRelation(nRelation);
    for (uint32_t i = 0; i < GetChildCount(); ++i)
        if (auto* pPart = dynamic_cast<CPart*>(GetChild(i)))
            pPart->SetRelation(nRelation);
}

bool CAirPlane::CPart::Update(const float4x3& mParentWorld)
{
    (void)mParentWorld;
    float4x3 mOrigin = float4x3::Identity();
    mOrigin.SetTranslation(-CurrentFrame().vcOrigin);
    return CAbstractInteractiveObject::Update(mOrigin);
}
