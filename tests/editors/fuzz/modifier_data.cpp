// Curve data from outside: clipboard blocks pasted into the curve control
// (then painted) and curve XML read into scalar and vector curves. Whatever
// the input, a curve keeps at most 64 keys in time order (repeats that were
// not neighbours before sorting may stay), and nothing crashes.
#include "editors/ModifierClipboard.h"
#include "editors/modifierCtrl.h"

#include "core/VectorModifier.h"
#include "core/XmlDocument.h"

#include "platform/dialogs/DrawList.h"
#include "platform/os/Clipboard.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

void Check(bool ok) {
    if (!ok)
        std::abort();
}

void CheckCurve(const typedModifier<float>& curve) {
    Check(curve.m_nCount >= 0 && curve.m_nCount <= typedModifier<float>::kMaxKeys);
    for (int i = 1; i < curve.GetCount(); ++i)
        Check(curve.m_keys[i - 1].time <= curve.m_keys[i].time);
}

void PasteBlock(const uint8_t* data, size_t size) {
    dialogs::Wnd parent;
    parent.CreateWnd(nullptr, {0, 0, 300, 300}, 0);
    modifierCtrl ctrl;
    ctrl.CreateWnd(&parent, {0, 0, 220, 160}, 1);
    os::Clipboard& clipboard = os::Clipboard::Instance();
    const int owner = 0;
    clipboard.Open(&owner);
    clipboard.Empty(&owner);
    clipboard.SetData(&owner, ModifierClipboardFormat(), std::vector<uint8_t>(data, data + size));
    clipboard.Close(&owner);
    ctrl.OnCommand(modifierCtrl::kCommandPaste);
    CheckCurve(ctrl.GetModifier());
    dialogs::DrawList list;
    ctrl.OnMouseMove({110, 80}, 0);
    ctrl.PaintTree(list);
    typedModifier<float> direct;
    if (ReadModifierBlock(data, size, direct))
        Check(size == 16 + 24 * static_cast<size_t>(direct.GetCount()) || direct.GetCount() < 64);
    CheckCurve(direct);
}

void ReadXml(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    XmlDocument doc;
    if (!doc.ParseText(text.c_str()))
        return;
    typedModifier<float> scalar;
    scalar.LoadXml(doc, "curve");
    CheckCurve(scalar);
    modifier3 three;
    three.LoadXml(doc, "curve3");
    CheckCurve(three.x);
    CheckCurve(three.y);
    CheckCurve(three.z);
    modifier4 four;
    four.LoadXml(doc, "curve4");
    CheckCurve(four.w);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    if (data[0] & 1)
        PasteBlock(data + 1, size - 1);
    else
        ReadXml(data + 1, size - 1);
    return 0;
}
