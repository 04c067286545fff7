/*
 * Builds the check boxes from the choice list and converts between them and a word of bits. The
 * constructor keeps the normalised list, OnInitDialog makes the boxes with each mask as user data,
 * and SetValue and GetValue work from those masks, so both need the boxes to exist first.
 */
#include "editors/CEdaxDwordFlagsDlg.h"

#include "editors/EdaxChoiceList.h"

CEdaxDwordFlagsDlg::CEdaxDwordFlagsDlg(EdaxStruct* pOwner, uint32_t dwItem, const std::string& choices)
    : CEdaxDialog(pOwner, dwItem, kTemplateId, 146, 28), m_choices(EdaxNormaliseChoiceList(choices)) {}

CEdaxDwordFlagsDlg::~CEdaxDwordFlagsDlg() {
    // The windows go while their Button objects still exist; the vector frees the objects
    // afterwards.
    for (auto& pCheck : m_checks)
        pCheck->DestroyWindow();
}

bool CEdaxDwordFlagsDlg::OnInitDialog() {
    const dialogs::Rect client = GetClientRect();
    dialogs::Rect row{8, 8, client.right - 8, 28};
    for (const auto& [label, mask] : EdaxChoiceEntries(m_choices)) {
        auto pCheck = std::make_unique<dialogs::Button>(dialogs::Button::Style::CheckBox);
        // The boxes share one id, so a single test in OnMessage takes a click on any of them; the
        // user data tells them apart.
        pCheck->Create(label, dialogs::Button::Style::CheckBox, row, this, kCheckId);
        pCheck->SetUserData(mask);
        m_checks.push_back(std::move(pCheck));
        row = row.Offset(0, 20);
    }
    const dialogs::Rect rect = GetWindowRect();
    // The row already stands one step past the last box: with two boxes its bottom is 68, which
    // makes the height 76.
    MoveWindow({rect.left, rect.top, rect.left + client.Width(), rect.top + row.bottom + 8});
    return true;
}

void CEdaxDwordFlagsDlg::SetValue(uint32_t dwValue) noexcept {
    for (auto& pCheck : m_checks) {
        const uint32_t mask = static_cast<uint32_t>(pCheck->GetUserData());
        // Every bit of the mask has to be there: for a mask of 6, a value of 2 leaves the box
        // clear and 7 checks it.
        pCheck->SetCheck((dwValue & mask) == mask);
    }
}

uint32_t CEdaxDwordFlagsDlg::GetValue() const noexcept {
    uint32_t value = 0;
    for (const auto& pCheck : m_checks)
        if (pCheck->GetCheck())
            value |= static_cast<uint32_t>(pCheck->GetUserData());
    return value;
}

intptr_t CEdaxDwordFlagsDlg::OnMessage(unsigned uMsg, dialogs::Wnd* pSender, intptr_t lParam) {
    if (uMsg == dialogs::kWmCommand && pSender && pSender->GetDlgCtrlID() == kCheckId && lParam == dialogs::kBnClicked)
        ReadBack();
    return 0;
}
