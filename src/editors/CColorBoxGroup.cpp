/*
 * Tracks the selected box under a lock, which Select holds while switching boxes; SetSelected must
 * therefore not call back into the group, as the mutex is not recursive.
 */
#include "editors/CColorBoxGroup.h"

#include "editors/CColorBox.h"

void CColorBoxGroup::Select(CColorBox* pBox) {
    std::lock_guard guard(m_lock);
    if (m_pSelected && m_pSelected != pBox)
        m_pSelected->SetSelected(false);
    m_pSelected = pBox;
    if (pBox)
        pBox->SetSelected(true);
}

CColorBox* CColorBoxGroup::GetSelected() const {
    std::lock_guard guard(m_lock);
    return m_pSelected;
}

void CColorBoxGroup::Forget(const CColorBox* pBox) {
    std::lock_guard guard(m_lock);
    if (m_pSelected == pBox)
        m_pSelected = nullptr;
}
