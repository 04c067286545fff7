/*
 * Passes a key binding's command, behaviour and keys as names; the held state is run-time only.
 */
#include "config/InputKey.h"

#include "config/InputNameTransport.h"

void INPUT_KEY::Transfer(EdaxArchive& ar) {
    EdaxStruct::Transfer(ar);
    TransferCommandName(ar, m_dwCommand, "id");
    TransferBehaviourName(ar, m_dwBehaviour, "behaviour");
    TransferKeyName(ar, m_nKey1, "key_1");
    TransferKeyName(ar, m_nKey2, "key_2");
    TransferKeyName(ar, m_nShortcut, "shortcut");
}
