#include "physics/PhysShape.h"

#include "platform/rigid/Shape.h"

CPhysShape::CPhysShape(CPhysActor* pActor, rigid::Shape* pShape) : m_pActor(pActor), m_pShape(pShape)
{
    if (m_pShape)
        m_pShape->userData = this;
}

CPhysShape::~CPhysShape()
{
    if (m_pShape && m_pShape->userData == this)
        m_pShape->userData = nullptr;
}
