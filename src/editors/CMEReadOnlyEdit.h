#pragma once
// An edit box of the mesh editor's pages that shows a value it does not let
// the person change.
#include "editors/CEditEx.h"

class CMEReadOnlyEdit : public CEditEx {
public:
    void OnKeyDown(int vk) override { (void)vk; }
    void OnChar(unsigned ch) override { (void)ch; }
    void OnKillFocus() override {}

protected:
    bool Accepts(unsigned ch) const override
    {
        (void)ch;
        return false;
    }
};
