/*
 * Forwards the scene's update to the manager's think and answers the drawing calls with nothing,
 * so the object takes part in the update only.
 */
#include "screens/ThinkingObject.h"

#include "screens/GroupManager.h"

namespace Gui {

const char ThinkingObject::TYPEID[] = "ThinkingObject::TYPEID";

ThinkingObject::ThinkingObject(GroupManager* pManager) : m_pManager(pManager)
{
    m_pTypeId = TYPEID;
}

bool ThinkingObject::Update(const float4x3& mParentWorld)
{
    (void)mParentWorld;
    // The pointer is null once forgetManager has been called; the object then stays under its
    // parent and its updates do nothing.
    if (m_pManager)
        m_pManager->think();
    return true;
}

int32_t ThinkingObject::AddToRenderCycle(ICamera& camera, int32_t nVisibility, int32_t nLod)
{
    (void)camera;
    (void)nVisibility;
    (void)nLod;
    return 0;
}

void ThinkingObject::Render(ICamera& camera, int32_t nVisibility, int32_t nLod, bool bCollect)
{
    (void)camera;
    (void)nVisibility;
    (void)nLod;
    (void)bCollect;
}

void ThinkingObject::DrawQueuedItem(ICamera& camera, API3DEffect* pEffect, uint32_t dwWord, uint32_t dwSubset)
{
    (void)camera;
    (void)pEffect;
    (void)dwWord;
    (void)dwSubset;
}

} // namespace Gui
