#pragma once
// One property of an editable structure that makes, fills and removes its
// own label and control on a panel.
#include "core/StringA.h"

#include "platform/dialogs/Wnd.h"

#include <memory>

class EditableAbstractProperty {
public:
    explicit EditableAbstractProperty(const StringA& sName) : m_sName(sName) {}
    virtual ~EditableAbstractProperty() { DestroyControls(); }
    EditableAbstractProperty(const EditableAbstractProperty&) = delete;
    EditableAbstractProperty& operator=(const EditableAbstractProperty&) = delete;

    // Builds the label and control on the panel from the cursor y down.
    virtual void CreateControls(dialogs::Wnd& panel, int y) = 0;
    virtual void DestroyControls() {
        if (m_pControl && m_pControl->IsCreated())
            m_pControl->DestroyWindow();
        if (m_pLabel && m_pLabel->IsCreated())
            m_pLabel->DestroyWindow();
        m_pControl.reset();
        m_pLabel.reset();
    }
    // Shows the current value.
    virtual void UpdateControls() = 0;

    const StringA& GetName() const noexcept { return m_sName; }
    dialogs::Wnd* GetControl() const noexcept { return m_pControl.get(); }

protected:
    std::unique_ptr<dialogs::Wnd> m_pLabel;
    std::unique_ptr<dialogs::Wnd> m_pControl;
    StringA m_sName;
};
