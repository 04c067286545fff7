/*
 * Turns row descriptions into a column of labels and controls and carries edits back into the
 * caller's variables. Create copies each description into m_rows, and BuildRow measures, places
 * and makes its windows. A control's message later comes through OnMessage to OnControlChanged,
 * which finds the row by its control pointer, writes the value and notifies the parent. The
 * variables behind the rows belong to the caller and must outlive the panel's use of them.
 */
#include "editors/CControlDlg.h"

#include "editors/CBehaviourCtrl.h"
#include "editors/CColorCtrl.h"
#include "editors/CEditEx.h"
#include "editors/CIntEdit.h"
#include "editors/CSpinEditEx.h"
#include "editors/CTransformationCtrl.h"
#include "editors/CVector2Ctrl.h"
#include "editors/CVector3Ctrl.h"
#include "editors/CVector4Ctrl.h"
#include "editors/EditorColors.h"
#include "editors/modifierCtrl.h"

#include "core/Matrix.h"
#include "core/Vector.h"

#include <algorithm>
#include <cstdlib>

namespace {
constexpr int kTop = 10;
constexpr int kGap = 10;
constexpr int kLabelStep = 40;
// The dialogs' font: about 6 pixels a character, 14 high.
constexpr int kCharWidth = 6;
} // namespace

// Registered message numbers are known only at run time, so they cannot be case labels.
// CControlDialog uses this test too; a control whose message is not listed here has its changes
// ignored by both panels.
bool IsControlChangeMessage(unsigned uMsg) {
    return uMsg == CEditEx::s_msgEnter || uMsg == CIntEdit::s_uMsgValueChanged ||
           uMsg == CSpinEditEx::s_uMsgValueChanged || uMsg == modifierCtrl::s_msgDataChanged ||
           uMsg == CVector2Ctrl::s_msgDataChanged || uMsg == CVector3Ctrl::s_msgDataChanged ||
           uMsg == CVector4Ctrl::s_msgDataChanged || uMsg == CTransformationCtrl::s_msgDataChanged ||
           uMsg == CColorCtrl::s_msgDataChanged || uMsg == CBehaviourCtrl::s_msgDataChanged;
}

// The window must go while this class is still whole: in the base destructor, virtual calls no
// longer reach this OnDestroy and the row lists are already gone.
CControlDlg::~CControlDlg() {
    if (IsCreated())
        DestroyWindow();
}

// On the same line, a label 30 wide puts the control at (31 / 40 + 1) * 40 = 40, and one 39 wide
// puts it at 80. With heights 14 and 20, d is 3 and the label moves down 3 to be centred; a
// control lower than its label is moved instead. On separate lines the same heights put the
// control from 15 to 35.
CControlDlg::RowLayout CControlDlg::LayoutRow(int textWidth, int textHeight, int controlHeight, int width,
                                              uint32_t flags) {
    RowLayout layout{{0, 0, textWidth, textHeight}, {0, 0, width - 1, 0}};
    if (flags & PROPERTY_ROW::kSameLine) {
        // The smallest multiple of 40 past the label and one pixel.
        layout.control.left = ((textWidth + 1) / kLabelStep + 1) * kLabelStep;
        layout.control.bottom = controlHeight;
        const int d = (controlHeight - textHeight) / 2;
        if (d >= 0)
            layout.label = layout.label.Offset(0, d);
        else
            layout.control = layout.control.Offset(0, -d);
    } else {
        layout.control.top = layout.label.bottom + 1;
        layout.control.bottom = layout.control.top + controlHeight;
    }
    return layout;
}

// Vector kinds take 22 pixels a component and behaviour rows 18 an entry, so three entries make
// 54. A behaviour row with null items gives -1, which makes Create skip its windows.
int CControlDlg::ControlHeight(const PROPERTY_ROW& row) {
    switch (row.type) {
    case PROPERTY_ROW::kSeparator: return 10;
    case PROPERTY_ROW::kText:
    case PROPERTY_ROW::kText2:
    case PROPERTY_ROW::kFloat:
    case PROPERTY_ROW::kInt: return 20;
    case PROPERTY_ROW::kVector2: return 44;
    case PROPERTY_ROW::kVector3: return 66;
    case PROPERTY_ROW::kVector4: return 88;
    case PROPERTY_ROW::kTransformation: return 100;
    case PROPERTY_ROW::kColorScaled:
    case PROPERTY_ROW::kColorWord:
    case PROPERTY_ROW::kCurve: return 200;
    case PROPERTY_ROW::kBehaviour: return row.items ? 18 * CBehaviourCtrl::CountEntries(row.items) : -1;
    default: return -1;
    }
}

dialogs::Point CControlDlg::MeasureText(const std::string& text) const {
    return {static_cast<int>(text.size()) * kCharWidth, static_cast<int>(editorcolors::kFontSize)};
}

// A row of height -1 is still stored, with an empty Windows entry, so both lists keep the same
// length. One float row on separate lines starts at y 10, its control ends at 45, y becomes 55 and
// the panel is made 57 high.
int CControlDlg::Create(const std::vector<PROPERTY_ROW>& rows, dialogs::Wnd* pParent) {
    if (IsCreated() || !Dialog::Create(pParent))
        return 0;
    int y = kTop;
    for (const PROPERTY_ROW& row : rows) {
        m_rows.push_back(row);
        m_windows.emplace_back();
        if (ControlHeight(row) >= 0)
            BuildRow(m_rows.back(), m_windows.back(), y);
    }
    MoveWindow({0, 0, GetClientRect().Width(), y + 2});
    return 1;
}

void CControlDlg::BuildRow(PROPERTY_ROW& row, Windows& windows, int& y) {
    const int width = GetClientRect().Width();
    // A separator loses the same-line flag, so its line lies below the label whatever the
    // description asks.
    const uint32_t flags = row.type == PROPERTY_ROW::kSeparator ? row.flags & ~PROPERTY_ROW::kSameLine : row.flags;
    const dialogs::Point text = MeasureText(row.name.c_str());
    const RowLayout layout = LayoutRow(text.x, text.y, ControlHeight(row), width, flags);
    const dialogs::Rect label = layout.label.Offset(0, y);
    const dialogs::Rect control = layout.control.Offset(0, y);
    windows.label = std::make_unique<CStaticText>();
    windows.label->Create(row.name.c_str(), label, this, kLabelId);
    windows.control = MakeControl(row, control, this);
    // These are plain pointers into m_windows, which owns the windows. OnControlChanged needs
    // row.control to recognise the sender, since the controls are created with id 0.
    row.label = windows.label.get();
    row.control = windows.control.get();
    if (row.control)
        row.control->Invalidate();
    y = std::max(label.bottom, control.bottom) + kGap;
}

// Kinds with a Create of their own are finished inside their case and return there; the others
// only choose a class and share the CreateWnd call at the end. A new kind also needs a height in
// ControlHeight and a case in OnControlChanged.
std::unique_ptr<dialogs::Wnd> CControlDlg::MakeControl(const PROPERTY_ROW& row, const dialogs::Rect& rect,
                                                       dialogs::Wnd* pParent) {
    std::unique_ptr<dialogs::Wnd> pControl;
    switch (row.type) {
    case PROPERTY_ROW::kSeparator: {
        // The etched line under the label.
        auto pLine = std::make_unique<CStaticText>();
        pLine->Create("", {rect.left, rect.top + rect.Height() / 2, rect.right, rect.top + rect.Height() / 2 + 2},
                      pParent, kLabelId);
        return pLine;
    }
    case PROPERTY_ROW::kText:
    case PROPERTY_ROW::kText2: pControl = std::make_unique<CEditEx>(); break;
    case PROPERTY_ROW::kFloat: {
        auto pSpin = std::make_unique<CSpinEditEx>();
        pSpin->Create(rect, pParent, 0);
        return pSpin;
    }
    case PROPERTY_ROW::kInt: {
        auto pInt = std::make_unique<CIntEdit>();
        pInt->Create(rect, pParent, 0);
        return pInt;
    }
    case PROPERTY_ROW::kVector2: pControl = std::make_unique<CVector2Ctrl>(); break;
    case PROPERTY_ROW::kVector3: pControl = std::make_unique<CVector3Ctrl>(); break;
    case PROPERTY_ROW::kVector4: pControl = std::make_unique<CVector4Ctrl>(); break;
    case PROPERTY_ROW::kTransformation: pControl = std::make_unique<CTransformationCtrl>(); break;
    case PROPERTY_ROW::kColorScaled:
    case PROPERTY_ROW::kColorWord: pControl = std::make_unique<CColorCtrl>(); break;
    case PROPERTY_ROW::kCurve: pControl = std::make_unique<modifierCtrl>(); break;
    case PROPERTY_ROW::kBehaviour: {
        auto pFlags = std::make_unique<CBehaviourCtrl>();
        pFlags->Create(row.items ? row.items : "", rect, pParent, 0);
        return pFlags;
    }
    default: return nullptr;
    }
    pControl->CreateWnd(pParent, rect, 0);
    return pControl;
}

intptr_t CControlDlg::OnControlChanged(dialogs::Wnd* pControl) {
    // The null test keeps a message without a sender from matching a row that has no control. A
    // row without a variable fails as well, and the parent is not told.
    const auto it = std::find_if(m_rows.rbegin(), m_rows.rend(),
                                 [pControl](const PROPERTY_ROW& row) { return pControl && row.control == pControl; });
    if (it == m_rows.rend() || !it->value)
        return kFail;
    PROPERTY_ROW& row = *it;
    // The variable's real type must be the one its row kind implies, as value is cast without a
    // check: a colour word row needs a uint32_t, a scaled colour row a float3, though both use
    // CColorCtrl.
    switch (row.type) {
    case PROPERTY_ROW::kText:
    case PROPERTY_ROW::kText2: *static_cast<StringA*>(row.value) = StringA(pControl->GetWindowText().c_str()); break;
    case PROPERTY_ROW::kFloat: *static_cast<float*>(row.value) = static_cast<CSpinEditEx*>(pControl)->GetValue(); break;
    // atoi reads leading digits and gives 0 when there are none, so an emptied box stores 0.
    case PROPERTY_ROW::kInt: *static_cast<int32_t*>(row.value) = std::atoi(pControl->GetWindowText().c_str()); break;
    case PROPERTY_ROW::kVector2:
    case PROPERTY_ROW::kVector3:
    case PROPERTY_ROW::kVector4: {
        const auto* pVector = static_cast<CVectorCtrl*>(pControl);
        auto* pOut = static_cast<float*>(row.value);
        // Gives 2, 3 or 4 components, which relies on the three vector kinds being consecutive in
        // that order.
        for (int i = 0; i < row.type - PROPERTY_ROW::kVector2 + 2; ++i)
            pOut[i] = pVector->GetComponent(i);
        break;
    }
    case PROPERTY_ROW::kTransformation:
        static_cast<CTransformationCtrl*>(pControl)->GetMatrix(*static_cast<float4x3*>(row.value));
        break;
    case PROPERTY_ROW::kColorScaled: {
        auto* pOut = static_cast<float3*>(row.value);
        static_cast<CColorCtrl*>(pControl)->GetScaledColor(pOut->x, pOut->y, pOut->z);
        break;
    }
    case PROPERTY_ROW::kColorWord:
        *static_cast<uint32_t*>(row.value) = static_cast<CColorCtrl*>(pControl)->GetColorWord();
        break;
    case PROPERTY_ROW::kCurve:
        *static_cast<typedModifier<float>*>(row.value) = static_cast<modifierCtrl*>(pControl)->GetModifier();
        break;
    case PROPERTY_ROW::kBehaviour:
        *static_cast<uint32_t*>(row.value) = static_cast<CBehaviourCtrl*>(pControl)->GetValue();
        break;
    default: return kFail;
    }
    // The parent receives the address of the stored copy of the row, not of the caller's
    // description. The list keeps that address valid until OnDestroy clears it.
    NotifyParent(MSG_PROPERTYCHANGED, reinterpret_cast<intptr_t>(&row));
    return 0;
}

void CControlDlg::OnDestroy() {
    // From the last row to the first.
    while (!m_windows.empty()) {
        // Each window is destroyed while its object still exists; pop_back then frees the object.
        // The pointers in m_rows dangle from here until the clear below.
        Windows& windows = m_windows.back();
        if (windows.control)
            windows.control->DestroyWindow();
        if (windows.label)
            windows.label->DestroyWindow();
        m_windows.pop_back();
    }
    m_rows.clear();
}

intptr_t CControlDlg::OnMessage(unsigned uMsg, dialogs::Wnd* pSender, intptr_t /*lParam*/) {
    return IsControlChangeMessage(uMsg) ? OnControlChanged(pSender) : 0;
}
