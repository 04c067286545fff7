/*
 * Passes an axis binding's fields to and from an archive: command, behaviour, sources and keys as
 * names, the value and held flags as numbers.
 */
#include "config/InputDeflection.h"

#include "config/InputNameTransport.h"
#include "edax/RecordField.h"

void INPUT_DEFLECTION::Transfer(EdaxArchive& ar) {
    EdaxStruct::Transfer(ar);
    TransferCommandName(ar, m_dwCommand, "id");
    TransferBehaviourName(ar, m_dwBehaviour, "behaviour");
    RecordField(ar, m_fValue, "value");
    TransferSourceName(ar, m_nMouse, "mouse");
    TransferSourceName(ar, m_nJoystick, "joystick");
    // The L keys lower the value and the H keys raise it.
    TransferKeyName(ar, m_nKey1L, "key_1_l");
    TransferKeyName(ar, m_nKey1H, "key_1_h");
    TransferKeyName(ar, m_nKey2L, "key_2_l");
    TransferKeyName(ar, m_nKey2H, "key_2_h");
    RecordField(ar, m_nDownL, "down_l");
    RecordField(ar, m_nDownH, "down_h");
}
