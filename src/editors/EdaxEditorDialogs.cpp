/*
 * Creates the editor dialog that suits a value's type and flags, and moves values into and out of
 * an existing dialog given as an untyped pointer. The create functions go through Make, which
 * hands the caller ownership of a dialog already showing its value, or null when its window could
 * not be made. The set and get functions go through As, which checks the dialog's real class. On a
 * mismatch a set does nothing and a get leaves the caller's variable as it was, so that variable
 * needs a sensible value beforehand.
 */
#include "editors/EdaxEditorDialogs.h"

#include "editors/CEdaxBoolDlg.h"
#include "editors/CEdaxColor3Dlg.h"
#include "editors/CEdaxColor4Dlg.h"
#include "editors/CEdaxColor4ModifierDlg.h"
#include "editors/CEdaxDwordFlagsDlg.h"
#include "editors/CEdaxEnumIntDlg.h"
#include "editors/CEdaxFilenameDlg.h"
#include "editors/CEdaxFloatDlg.h"
#include "editors/CEdaxIntDlg.h"
#include "editors/CEdaxMatrix44Dlg.h"
#include "editors/CEdaxModifier2Dlg.h"
#include "editors/CEdaxModifier4Dlg.h"
#include "editors/CEdaxModifierDlg.h"
#include "editors/CEdaxStringDlg.h"
#include "editors/CEdaxStringEnumDlg.h"
#include "editors/CEdaxVector2Dlg.h"
#include "editors/CEdaxVector3Dlg.h"
#include "editors/CEdaxVector4Dlg.h"

#include "edax/EdaxArchive.h"

#include <string>

namespace {

// Casts in two steps: FromTarget turns the untyped pointer into a CEdaxDialog, and dynamic_cast
// then checks the class. The pointer must be of the kind FromTarget expects, since a void pointer
// carries no type that could be checked first. Null or a dialog of another class gives null, which
// is what lets the functions below try one class after another.
template <class D>
D* As(void* pDialog) noexcept {
    return pDialog ? dynamic_cast<D*>(CEdaxDialog::FromTarget(pDialog)) : nullptr;
}

// Constructs the dialog, makes its window in the pop-up and shows the value.
template <class D, class... Args>
std::unique_ptr<CEdaxDialog> Make(const EdaxDialogPlace& place, auto&& fnShow, Args&&... args) {
    // Owner and item lead each dialog's constructor arguments; extras such as the list of names
    // follow them.
    auto pDialog = std::make_unique<D>(place.pOwner, place.dwItem, std::forward<Args>(args)...);
    // The value is shown only once the window exists. On failure the unique_ptr destroys the
    // dialog object on return, so the caller has nothing to clean up.
    if (!pDialog->Create(place.pParent))
        return nullptr;
    fnShow(*pDialog);
    return pDialog;
}

} // namespace

std::unique_ptr<CEdaxDialog> EdaxEditorCreateBoolDlg(const EdaxDialogPlace& place, bool bValue) {
    return Make<CEdaxBoolDlg>(place, [&](CEdaxBoolDlg& d) { d.SetValue(bValue); });
}

void EdaxEditorSetBool(void* pDialog, bool bValue) {
    if (auto* p = As<CEdaxBoolDlg>(pDialog))
        p->SetValue(bValue);
}

void EdaxEditorGetBool(void* pDialog, bool& bValue) {
    if (auto* p = As<CEdaxBoolDlg>(pDialog))
        bValue = p->GetValue();
}

std::unique_ptr<CEdaxDialog> EdaxEditorCreateSignedIntDlg(const EdaxDialogPlace& place, int nValue) {
    return Make<CEdaxIntDlg>(place, [&](CEdaxIntDlg& d) { d.SetValue(nValue); });
}

// Also works on a dialog from EdaxEditorCreateIntDlg when neither flag was set there, because both
// functions then make a CEdaxIntDlg.
void EdaxEditorSetSignedInt(void* pDialog, int nValue) {
    if (auto* p = As<CEdaxIntDlg>(pDialog))
        p->SetValue(nValue);
}

void EdaxEditorGetSignedInt(void* pDialog, int& nValue) {
    if (auto* p = As<CEdaxIntDlg>(pDialog))
        nValue = p->GetValue();
}

// The flags pick one of three classes. EDAX_F_FLAGS is tested first and so wins when EDAX_F_ENUM
// is set as well; with neither bit the names are not used.
std::unique_ptr<CEdaxDialog> EdaxEditorCreateIntDlg(const EdaxDialogPlace& place, uint32_t dwValue, uint32_t dwFlags,
                                                    const StringA& sNames) {
    const std::string names(sNames.c_str());
    if (dwFlags & EDAX_F_FLAGS)
        return Make<CEdaxDwordFlagsDlg>(place, [&](CEdaxDwordFlagsDlg& d) { d.SetValue(dwValue); }, names);
    if (dwFlags & EDAX_F_ENUM)
        return Make<CEdaxEnumIntDlg>(place, [&](CEdaxEnumIntDlg& d) { d.SetValue(dwValue); }, names);
    // The plain dialog works on signed numbers, so 0xFFFFFFFF is passed as -1. EdaxEditorGetInt
    // casts it back to the same 32 bits.
    return Make<CEdaxIntDlg>(place, [&](CEdaxIntDlg& d) { d.SetValue(static_cast<int>(dwValue)); });
}

// Takes no flags: the class found at run time tells which of the three dialogs was created. A new
// class added to EdaxEditorCreateIntDlg needs a branch here and in EdaxEditorGetInt, or its value
// is silently passed over.
void EdaxEditorSetInt(void* pDialog, uint32_t dwValue) {
    if (auto* p = As<CEdaxIntDlg>(pDialog))
        p->SetValue(static_cast<int>(dwValue));
    else if (auto* pFlags = As<CEdaxDwordFlagsDlg>(pDialog))
        pFlags->SetValue(dwValue);
    else if (auto* pEnum = As<CEdaxEnumIntDlg>(pDialog))
        pEnum->SetValue(dwValue);
}

// Tries the same three classes as EdaxEditorSetInt; with none of them dwValue keeps what the
// caller put there.
void EdaxEditorGetInt(void* pDialog, uint32_t& dwValue) {
    if (auto* p = As<CEdaxIntDlg>(pDialog))
        dwValue = static_cast<uint32_t>(p->GetValue());
    else if (auto* pFlags = As<CEdaxDwordFlagsDlg>(pDialog))
        dwValue = pFlags->GetValue();
    else if (auto* pEnum = As<CEdaxEnumIntDlg>(pDialog))
        dwValue = pEnum->GetValue();
}

std::unique_ptr<CEdaxDialog> EdaxEditorCreateFloatDlg(const EdaxDialogPlace& place, float fValue) {
    return Make<CEdaxFloatDlg>(place, [&](CEdaxFloatDlg& d) { d.SetValue(fValue); });
}

void EdaxEditorSetFloat(void* pDialog, float fValue) {
    if (auto* p = As<CEdaxFloatDlg>(pDialog))
        p->SetValue(fValue);
}

void EdaxEditorGetFloat(void* pDialog, float& fValue) {
    if (auto* p = As<CEdaxFloatDlg>(pDialog))
        fValue = p->GetValue();
}

// EDAX_F_FILENAME is tested before EDAX_F_ENUM, so a value with both bits gets the file name
// dialog. Without either bit it is a plain string dialog.
std::unique_ptr<CEdaxDialog> EdaxEditorCreateStringDlg(const EdaxDialogPlace& place, const StringA& sValue,
                                                       uint32_t dwFlags) {
    // The copy goes through a C string, so it ends at the first NUL character. The lambdas below
    // capture it by reference, which works because Make calls them before this function returns.
    const std::string value(sValue.c_str());
    if (dwFlags & EDAX_F_FILENAME)
        return Make<CEdaxFilenameDlg>(place, [&](CEdaxFilenameDlg& d) { d.SetValue(value); }, std::string());
    if (dwFlags & EDAX_F_ENUM)
        return Make<CEdaxStringEnumDlg>(place, [&](CEdaxStringEnumDlg& d) { d.SetValue(value); }, std::string());
    return Make<CEdaxStringDlg>(place, [&](CEdaxStringDlg& d) { d.SetValue(value); });
}

void EdaxEditorSetString(void* pDialog, const StringA& sValue) {
    if (auto* p = As<CEdaxStringDlg>(pDialog))
        p->SetValue(sValue.c_str());
    else if (auto* pFile = As<CEdaxFilenameDlg>(pDialog))
        pFile->SetValue(sValue.c_str());
    else if (auto* pEnum = As<CEdaxStringEnumDlg>(pDialog))
        pEnum->SetValue(sValue.c_str());
}

void EdaxEditorGetString(void* pDialog, StringA& sValue) {
    // Needed only for the enum dialog, whose GetValue fills it and reports success. When that
    // returns false, sValue keeps its old text instead of becoming empty.
    std::string text;
    if (auto* p = As<CEdaxStringDlg>(pDialog))
        sValue = StringA(p->GetValue().c_str());
    else if (auto* pFile = As<CEdaxFilenameDlg>(pDialog))
        sValue = StringA(pFile->GetValue().c_str());
    else if (auto* pEnum = As<CEdaxStringEnumDlg>(pDialog); pEnum && pEnum->GetValue(text))
        sValue = StringA(text.c_str());
}

std::unique_ptr<CEdaxDialog> EdaxEditorCreateVector2Dlg(const EdaxDialogPlace& place, const float2& vValue) {
    return Make<CEdaxVector2Dlg>(place, [&](CEdaxVector2Dlg& d) { d.SetValue(vValue); });
}

void EdaxEditorSetVector2(void* pDialog, const float2& vValue) {
    if (auto* p = As<CEdaxVector2Dlg>(pDialog))
        p->SetValue(vValue);
}

void EdaxEditorGetVector2(void* pDialog, float2& vValue) {
    if (auto* p = As<CEdaxVector2Dlg>(pDialog))
        vValue = p->GetValue();
}

// EDAX_F_COLOR changes only the class of the dialog; the same three floats are passed on unscaled
// either way.
std::unique_ptr<CEdaxDialog> EdaxEditorCreateVector3Dlg(const EdaxDialogPlace& place, const float3& vValue,
                                                        uint32_t dwFlags) {
    if (dwFlags & EDAX_F_COLOR)
        return Make<CEdaxColor3Dlg>(place, [&](CEdaxColor3Dlg& d) { d.SetValue(vValue); });
    return Make<CEdaxVector3Dlg>(place, [&](CEdaxVector3Dlg& d) { d.SetValue(vValue); });
}

// Finds out from the dialog's class whether it is the colour or the plain variant, so the caller
// need not remember the flags used at creation.
void EdaxEditorSetVector3(void* pDialog, const float3& vValue) {
    if (auto* p = As<CEdaxVector3Dlg>(pDialog))
        p->SetValue(vValue);
    else if (auto* pColor = As<CEdaxColor3Dlg>(pDialog))
        pColor->SetValue(vValue);
}

void EdaxEditorGetVector3(void* pDialog, float3& vValue) {
    if (auto* p = As<CEdaxVector3Dlg>(pDialog))
        vValue = p->GetValue();
    else if (auto* pColor = As<CEdaxColor3Dlg>(pDialog))
        vValue = pColor->GetValue();
}

// Chooses as the three-component version does: a colour dialog with EDAX_F_COLOR, otherwise four
// plain numbers.
std::unique_ptr<CEdaxDialog> EdaxEditorCreateVector4Dlg(const EdaxDialogPlace& place, const float4& vValue,
                                                        uint32_t dwFlags) {
    if (dwFlags & EDAX_F_COLOR)
        return Make<CEdaxColor4Dlg>(place, [&](CEdaxColor4Dlg& d) { d.SetValue(vValue); });
    return Make<CEdaxVector4Dlg>(place, [&](CEdaxVector4Dlg& d) { d.SetValue(vValue); });
}

void EdaxEditorSetVector4(void* pDialog, const float4& vValue) {
    if (auto* p = As<CEdaxVector4Dlg>(pDialog))
        p->SetValue(vValue);
    else if (auto* pColor = As<CEdaxColor4Dlg>(pDialog))
        pColor->SetValue(vValue);
}

// Covers both classes EdaxEditorCreateVector4Dlg can make. A three-component dialog matches
// neither and leaves vValue alone.
void EdaxEditorGetVector4(void* pDialog, float4& vValue) {
    if (auto* p = As<CEdaxVector4Dlg>(pDialog))
        vValue = p->GetValue();
    else if (auto* pColor = As<CEdaxColor4Dlg>(pDialog))
        vValue = pColor->GetValue();
}

// The value is a float4x3 on the way in and out, whatever the dialog's class name suggests.
std::unique_ptr<CEdaxDialog> EdaxEditorCreateMatrixDlg(const EdaxDialogPlace& place, const float4x3& mValue) {
    return Make<CEdaxMatrix44Dlg>(place, [&](CEdaxMatrix44Dlg& d) { d.SetValue(mValue); });
}

void EdaxEditorSetMatrix(void* pDialog, const float4x3& mValue) {
    if (auto* p = As<CEdaxMatrix44Dlg>(pDialog))
        p->SetValue(mValue);
}

void EdaxEditorGetMatrix(void* pDialog, float4x3& mValue) {
    if (auto* p = As<CEdaxMatrix44Dlg>(pDialog))
        mValue = p->GetValue();
}

std::unique_ptr<CEdaxDialog> EdaxEditorCreateModifierDlg(const EdaxDialogPlace& place, const typedModifier<float>& value) {
    return Make<CEdaxModifierDlg>(place, [&](CEdaxModifierDlg& d) { d.SetValue(value); });
}

void EdaxEditorSetModifier(void* pDialog, const typedModifier<float>& value) {
    if (auto* p = As<CEdaxModifierDlg>(pDialog))
        p->SetValue(value);
}

// The dialog writes straight into the caller's curve instead of returning one, as the other
// modifier getters here do too.
void EdaxEditorGetModifier(void* pDialog, typedModifier<float>& value) {
    if (auto* p = As<CEdaxModifierDlg>(pDialog))
        p->GetValue(value);
}

std::unique_ptr<CEdaxDialog> EdaxEditorCreateModifier2Dlg(const EdaxDialogPlace& place, const modifier2& value) {
    return Make<CEdaxModifier2Dlg>(place, [&](CEdaxModifier2Dlg& d) { d.SetValue(value); });
}

void EdaxEditorSetModifier2(void* pDialog, const modifier2& value) {
    if (auto* p = As<CEdaxModifier2Dlg>(pDialog))
        p->SetValue(value);
}

void EdaxEditorGetModifier2(void* pDialog, modifier2& value) {
    if (auto* p = As<CEdaxModifier2Dlg>(pDialog))
        p->GetValue(value);
}

// Makes only the CEdaxModifier4Dlg, although the matching set and get functions also accept a
// CEdaxColor4ModifierDlg.
std::unique_ptr<CEdaxDialog> EdaxEditorCreateModifier4Dlg(const EdaxDialogPlace& place, const modifier4& value) {
    return Make<CEdaxModifier4Dlg>(place, [&](CEdaxModifier4Dlg& d) { d.SetValue(value); });
}

void EdaxEditorSetModifier4(void* pDialog, const modifier4& value) {
    if (auto* p = As<CEdaxModifier4Dlg>(pDialog))
        p->SetValue(value);
    else if (auto* pColor = As<CEdaxColor4ModifierDlg>(pDialog))
        pColor->SetValue(value);
}

// Both classes exchange the same modifier4, so the caller need not know which of them is open.
void EdaxEditorGetModifier4(void* pDialog, modifier4& value) {
    if (auto* p = As<CEdaxModifier4Dlg>(pDialog))
        p->GetValue(value);
    else if (auto* pColor = As<CEdaxColor4ModifierDlg>(pDialog))
        pColor->GetValue(value);
}
