/*
 * Treats the single scalar curve as curve 0 of the base.
 */
#include "editors/CEdaxModifierDlg.h"

void CEdaxModifierDlg::SetValue(const typedModifier<float>& value) { SetCurve(0, value); }

void CEdaxModifierDlg::GetValue(typedModifier<float>& value) const { value = GetCurve(0); }
