/*
 * Hands the dialog and its item id to the owning record; without an owner nothing happens.
 */
#include "editors/CEdaxDialog.h"

#include "edax/EdaxStruct.h"

void CEdaxDialog::ReadBack() {
    if (m_pOwner)
        m_pOwner->ReadFromEditor(m_dwItem, AsTarget());
}
