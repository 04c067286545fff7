#pragma once
// The editor operations of each field kind: create the value dialog that
// edits a field (a child of the pop-up, showing the value), show a value in
// an open dialog, take the value back from it. A dialog arrives as the
// archive's editor dialog (a CEdaxDialog); set and get try each class the
// kind can use, in order, and leave a dialog of any other class, and the
// field, alone.
#include "editors/CEdaxDialog.h"

#include "core/Matrix.h"
#include "core/StringA.h"
#include "core/TypedModifier.h"
#include "core/Vector.h"
#include "core/VectorModifier.h"

#include <cstdint>
#include <memory>

struct EdaxArchive;

namespace dialogs {
class Wnd;
}

// What every create operation needs: the record the dialog edits, the item
// id it reports changes under, the pop-up it lives in.
struct EdaxDialogPlace {
    EdaxStruct* pOwner;
    uint32_t dwItem;
    dialogs::Wnd* pParent;
};

std::unique_ptr<CEdaxDialog> EdaxEditorCreateBoolDlg(const EdaxDialogPlace& place, bool bValue);
void EdaxEditorSetBool(void* pDialog, bool bValue);
void EdaxEditorGetBool(void* pDialog, bool& bValue);

std::unique_ptr<CEdaxDialog> EdaxEditorCreateSignedIntDlg(const EdaxDialogPlace& place, int nValue);
void EdaxEditorSetSignedInt(void* pDialog, int nValue);
void EdaxEditorGetSignedInt(void* pDialog, int& nValue);

std::unique_ptr<CEdaxDialog> EdaxEditorCreateIntDlg(const EdaxDialogPlace& place, uint32_t dwValue, uint32_t dwFlags,
                                                    const StringA& sNames);
void EdaxEditorSetInt(void* pDialog, uint32_t dwValue);
void EdaxEditorGetInt(void* pDialog, uint32_t& dwValue);

std::unique_ptr<CEdaxDialog> EdaxEditorCreateFloatDlg(const EdaxDialogPlace& place, float fValue);
void EdaxEditorSetFloat(void* pDialog, float fValue);
void EdaxEditorGetFloat(void* pDialog, float& fValue);

std::unique_ptr<CEdaxDialog> EdaxEditorCreateStringDlg(const EdaxDialogPlace& place, const StringA& sValue,
                                                       uint32_t dwFlags);
void EdaxEditorSetString(void* pDialog, const StringA& sValue);
void EdaxEditorGetString(void* pDialog, StringA& sValue);

std::unique_ptr<CEdaxDialog> EdaxEditorCreateVector2Dlg(const EdaxDialogPlace& place, const float2& vValue);
void EdaxEditorSetVector2(void* pDialog, const float2& vValue);
void EdaxEditorGetVector2(void* pDialog, float2& vValue);

std::unique_ptr<CEdaxDialog> EdaxEditorCreateVector3Dlg(const EdaxDialogPlace& place, const float3& vValue,
                                                        uint32_t dwFlags);
void EdaxEditorSetVector3(void* pDialog, const float3& vValue);
void EdaxEditorGetVector3(void* pDialog, float3& vValue);

std::unique_ptr<CEdaxDialog> EdaxEditorCreateVector4Dlg(const EdaxDialogPlace& place, const float4& vValue,
                                                        uint32_t dwFlags);
void EdaxEditorSetVector4(void* pDialog, const float4& vValue);
void EdaxEditorGetVector4(void* pDialog, float4& vValue);

std::unique_ptr<CEdaxDialog> EdaxEditorCreateMatrixDlg(const EdaxDialogPlace& place, const float4x3& mValue);
void EdaxEditorSetMatrix(void* pDialog, const float4x3& mValue);
void EdaxEditorGetMatrix(void* pDialog, float4x3& mValue);

std::unique_ptr<CEdaxDialog> EdaxEditorCreateModifierDlg(const EdaxDialogPlace& place, const typedModifier<float>& value);
void EdaxEditorSetModifier(void* pDialog, const typedModifier<float>& value);
void EdaxEditorGetModifier(void* pDialog, typedModifier<float>& value);

std::unique_ptr<CEdaxDialog> EdaxEditorCreateModifier2Dlg(const EdaxDialogPlace& place, const modifier2& value);
void EdaxEditorSetModifier2(void* pDialog, const modifier2& value);
void EdaxEditorGetModifier2(void* pDialog, modifier2& value);

std::unique_ptr<CEdaxDialog> EdaxEditorCreateModifier4Dlg(const EdaxDialogPlace& place, const modifier4& value);
void EdaxEditorSetModifier4(void* pDialog, const modifier4& value);
void EdaxEditorGetModifier4(void* pDialog, modifier4& value);
