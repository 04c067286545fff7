/*
 * Loads binding blocks, looks up their axis values and takes them out of the input system on
 * destruction.
 */
#include "config/InputBlock.h"

#include "config/InputSystem.h"
#include "edax/RecordField.h"
#include "core/ObjectIdCounter.h"

INPUT_BLOCK::~INPUT_BLOCK() {
    // The input system may be absent when a block dies. Copies run this as well, whether or not
    // they were registered.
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

void INPUT_BLOCK::Transfer(EdaxArchive& ar) {
    EdaxStruct::Transfer(ar);
    RecordField(ar, m_sName, "name");
    RecordField(ar, m_aKey, "key");
    RecordField(ar, m_aDeflection, "deflection");
}

void INPUT_BLOCK::LoadXml(XmlDocument& doc) {
    EdaxStruct::LoadXml(doc);
    // Transfer does not carry the channel, so it is assigned here.
    m_dwChannel = ObjectIdCounter::Next();
    m_dwDeviceMask = kLoadedDeviceMask;
    if (InputSystem* pInput = InputSystem::Instance())
        pInput->AddLoadedBlockName(m_sName);
}
