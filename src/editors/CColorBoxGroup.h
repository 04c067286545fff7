#pragma once
// Colour boxes of which at most one is selected.
#include <mutex>

class CColorBox;

class CColorBoxGroup {
public:
    // Clears the previous selection (another box), then selects this one.
    void Select(CColorBox* pBox);
    CColorBox* GetSelected() const;
    // A box that goes away is no longer the selection.
    void Forget(const CColorBox* pBox);

private:
    mutable std::mutex m_lock;
    CColorBox* m_pSelected = nullptr;
};
