#pragma once
// A panel of property rows, each a label and the control of its kind, built
// once from PROPERTY_ROW descriptions: rows from y 10, 10 pixels apart, the
// panel as tall as its rows plus 2. Every change a control reports is written
// straight into its row's variable and announced to the parent with
// MSG_PROPERTYCHANGED (second value: the row). Rows start empty.
#include "editors/CStaticText.h"
#include "editors/PROPERTY_ROW.h"

#include "platform/dialogs/Dialog.h"
#include "platform/dialogs/WindowMessages.h"

#include <list>
#include <memory>
#include <string>
#include <vector>

class CControlDlg : public dialogs::Dialog {
public:
    static inline const unsigned MSG_PROPERTYCHANGED = dialogs::RegisterWindowMessage("CControlDlg::MSG_PROPERTYCHANGED");
    static constexpr intptr_t kFail = static_cast<intptr_t>(0x80004005u);
    static constexpr int kLabelId = 0xFFFF;

    struct RowLayout {
        dialogs::Rect label;
        dialogs::Rect control;
    };
    // A row's label and control rectangles at y 0 for a text of the given
    // size, a control height and the panel's width.
    static RowLayout LayoutRow(int textWidth, int textHeight, int controlHeight, int width, uint32_t flags);
    // The control's height for a kind; -1 when the kind builds no row.
    static int ControlHeight(const PROPERTY_ROW& row);

    CControlDlg(int nTemplateId, int widthDlu, int heightDlu) : Dialog(nTemplateId, widthDlu, heightDlu) {}
    ~CControlDlg() override;

    // 0 when the panel cannot be made (it exists already); else builds the rows.
    int Create(const std::vector<PROPERTY_ROW>& rows, dialogs::Wnd* pParent);
    const std::list<PROPERTY_ROW>& Rows() const noexcept { return m_rows; }
    // Stores the control's value into its row's variable and tells the parent.
    intptr_t OnControlChanged(dialogs::Wnd* pControl);

    void OnDestroy() override;
    intptr_t OnMessage(unsigned uMsg, dialogs::Wnd* pSender, intptr_t lParam) override;

protected:
    // The label's size with the panel's font.
    virtual dialogs::Point MeasureText(const std::string& text) const;

private:
    struct Windows {
        std::unique_ptr<CStaticText> label;
        std::unique_ptr<dialogs::Wnd> control;
    };
    void BuildRow(PROPERTY_ROW& row, Windows& windows, int& y);
    static std::unique_ptr<dialogs::Wnd> MakeControl(const PROPERTY_ROW& row, const dialogs::Rect& rect,
                                                     dialogs::Wnd* pParent);

    std::list<PROPERTY_ROW> m_rows;
    std::list<Windows> m_windows;
};

// Whether a message is one of the ten by which the row controls report.
bool IsControlChangeMessage(unsigned uMsg);
