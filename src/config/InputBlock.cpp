#include "config/InputBlock.h"

#include "config/InputSystem.h"

INPUT_BLOCK::~INPUT_BLOCK() {
    if (InputSystem* pInput = InputSystem::Instance())
        pInput->RemoveBlock(this);
}

float INPUT_BLOCK::GetDeflectionValue(uint32_t dwCommand) const {
    for (const INPUT_DEFLECTION& deflection : m_aDeflection) {
        if (deflection.m_dwCommand == dwCommand)
            return deflection.m_fValue;
    }
    return 0.0f;
}
