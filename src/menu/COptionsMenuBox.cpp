// The options screen's modal message box, shared by its pages: a text and
// the OK, YES and NO buttons. Each showing connects its own handlers, and
// the box drops them when it hides, so that a question answered NO never
// runs on a later YES.
#include "menu/COptionsMenu.h"

#include "gui/Button.h"
#include "gui/GenericContainer.h"
#include "gui/Label.h"
#include "menu/MenuButton.h"
#include "menu/MessageBox.h"

namespace Gui {

void COptionsMenu::buildMessageBox()
{
    MessageBox parts = MessageBox::build();
    RefPtr<Button> ok = MenuButton::create("OK", MessageBox::kYesSound);
    parts.box->addChild(ok.Get(), MessageBox::buttonPlace(ok->size(), 0.0f), 3.0f, false);
    m_msgBox = parts.box;
    m_msgLabel = parts.text;
    m_msgButtons = {ok, parts.yes, parts.no};
    for (const RefPtr<Button>& button : m_msgButtons)
        button->hide();
    m_msgBox->hide();
}

bool COptionsMenu::isMessageBoxShown() const
{
    return m_msgBox && m_msgBox->visibleFlag();
}

void COptionsMenu::showMessageButton(MessageButton button, sigc::slot<void()> handler)
{
    Button& target = *m_msgButtons[button];
    if (!target.visibleFlag())
        target.show();
    m_msgSlots.push_back(target.signalClick.connect(std::move(handler)));
}

void COptionsMenu::showMessageBox(const StringA& sText)
{
    m_msgLabel->setText(sText.c_str());
    if (!m_msgBox->visibleFlag())
        m_msgBox->show();
    if (!Framework::exists())
        return;
    // Over the screen in a darkened modal layer that goes when the box hides.
    Framework::getInstance().layerDialog(*m_msgBox);
    // However the box goes, this showing's handlers go with it.
    m_msgBox->signalHide.connect([this] { resetMessageButtons(); });
}

void COptionsMenu::hideMessageBox()
{
    if (m_msgBox->visibleFlag())
        m_msgBox->hide();
    resetMessageButtons();
}

void COptionsMenu::resetMessageButtons()
{
    for (const RefPtr<Button>& button : m_msgButtons)
        if (button->visibleFlag())
            button->hide();
    for (sigc::connection& slot : m_msgSlots)
        slot.disconnect();
    m_msgSlots.clear();
}

} // namespace Gui
