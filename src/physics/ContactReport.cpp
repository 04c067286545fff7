/*
 * Turns a contact pair of the rigid layer into one signal on each registered actor. Listeners run
 * between EnterCallback and LeaveCallback, which must stay paired on every path.
 */
#include "physics/ContactReport.h"

#include "physics/PhysActor.h"
#include "physics/PhysContactInfo.h"
#include "physics/PhysConvert.h"
#include "physics/PhysicsAPI.h"

void CContactReport::onContactNotify(rigid::ContactPair& pair, uint32_t events)
{
    PhysicsAPI& api = PhysicsAPI::Instance();
    api.EnterCallback();
    if (!pair.isDeleted[0] && !pair.isDeleted[1] && pair.actors[0] && pair.actors[1]) {
        PhysContactInfo info;
        info.pActor = api.GetRegisteredActor(pair.actors[0]);
        info.pOther = api.GetRegisteredActor(pair.actors[1]);
        info.pStream = &pair;
        info.vSumNormalForce = FromNxVec3(pair.sumNormalForce);
        info.vSumFrictionForce = FromNxVec3(pair.sumFrictionForce);
        info.dwEvents = events;
        CPhysActor* pFirst = info.pActor;
        CPhysActor* pSecond = info.pOther;
        if (pFirst)
            pFirst->m_sigContact.Emit(info);
        // The same record is sent again with the actors swapped, so each listener finds its own
        // actor in pActor; forces and stream stay as the pair gave them.
        if (pSecond) {
            info.pActor = pSecond;
            info.pOther = pFirst;
            pSecond->m_sigContact.Emit(info);
        }
    }
    api.LeaveCallback();
}
