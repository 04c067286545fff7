// A shell's tracer. The tracer manager that draws tracers is not part of
// the game yet: until it is, a shell carries no tracer.
#include "weapons/CBullet.h"

void CBullet::AddTracer(bool bTracerShot, float fStartTime)
{
    (void)bTracerShot;
    (void)fStartTime;
}

void CBullet::MoveTracer() {}

void CBullet::EndTracer(float fTime)
{
    (void)fTime;
    m_hTracer = -1;
}
