/*
 * Converts a world anchor or axis into each actor's frame; a null actor's frame is the world.
 */
#include "platform/rigid/Descs.h"

#include "platform/rigid/Actor.h"
#include "platform/rigid/BulletConvert.h"

namespace rigid {

void JointDesc::setGlobalAnchor(const Vec3& anchor)
{
    for (int i = 0; i < 2; ++i)
        localAnchor[i] = actors[i] ? FromBt(ToBt(actors[i]->getGlobalPose()).inverse() * ToBt(anchor)) : anchor;
}

void JointDesc::setGlobalAxis(const Vec3& axis)
{
    btVector3 a = ToBt(axis);
    // An axis near zero length leaves both frames as they were.
    if (a.length2() < 1e-12f)
        return;
    a.normalize();
    btVector3 n, unused;
    btPlaneSpace1(a, n, unused);
    for (int i = 0; i < 2; ++i) {
        // For a rotation, the transpose is the inverse.
        const btMatrix3x3 toLocal =
            actors[i] ? ToBt(actors[i]->getGlobalPose()).getBasis().transpose() : btMatrix3x3::getIdentity();
        localAxis[i] = FromBt(toLocal * a);
        localNormal[i] = FromBt(toLocal * n);
    }
}

} // namespace rigid
