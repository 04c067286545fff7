#include "ai/CAttackControl.h"

namespace NAI {

CAttackControl::CAttackControl(CAbstractInteractiveObject* pOwner) : m_pOwner(pOwner) {}

} // namespace NAI
