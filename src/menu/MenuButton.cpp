/*
 * Makes a button whose size follows its translated text, by wrapping a label in a container and
 * the container in the button. label() walks the same nesting back, so the two methods must change
 * together.
 */
#include "menu/MenuButton.h"

#include "config/Dictionary.h"
#include "gui/GenericContainer.h"
#include "gui/Label.h"

namespace Gui {

RefPtr<Button> MenuButton::create(const char* pszKey, SoundEngineDetails::SOUND_SAMPLE sound)
{
    RefPtr<Label> text = Label::create();
    text->setStyle(kTextStyle);
    text->setText(Dictionary::Instance().Translate(pszKey).c_str());
    // Measured only after the style and text are set, since both the face and the button take this
    // size.
    const float2 size = text->size();
    RefPtr<GenericContainer> face = GenericContainer::create();
    face->setSizeRequest(size.x, size.y);
    face->addChildAnchored(text.Get(), _PIVOT::Center, 0.0f, false);
    RefPtr<Button> button = Button::create();
    button->setFamily(kFamily);
    button->setSoundSample(sound);
    button->setSizeRequest(size.x, size.y);
    button->setChild(face.Get());
    return button;
}

Label* MenuButton::label(Button& button)
{
    auto* pFace = dynamic_cast<GenericContainer*>(button.getChild());
    // create() puts the label in as the face's only child, hence index 0; an empty face gives
    // null.
    return pFace && pFace->getNumChilds() ? dynamic_cast<Label*>(pFace->getChild(0)) : nullptr;
}

} // namespace Gui
