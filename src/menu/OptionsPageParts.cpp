/*
 * Builds the labels, drop boxes, sliders and check boxes and hands each back for the caller to
 * place. ChoiceBox fills its rows through FillChoiceBox, which can later replace them; SelectEntry
 * then picks one by index.
 */
#include "menu/OptionsPageParts.h"

#include "config/Dictionary.h"
#include "gui/Checkbox.h"
#include "gui/DropBox.h"
#include "gui/GenericContainer.h"
#include "gui/Label.h"
#include "gui/SliderBar.h"

namespace Gui::OptionsPageParts {

StringA Text(const char* pszKey)
{
    return Dictionary::Instance().Translate(pszKey);
}

RefPtr<Label> RowLabel(const StringA& sText, const char* pszStyle)
{
    RefPtr<Label> label = Label::create();
    label->setStyle(pszStyle);
    label->setText(sText.c_str());
    label->switchPickable(false);
    return label;
}

RefPtr<DropBox> ChoiceBox(const std::vector<StringA>& entries, float listMargin)
{
    RefPtr<DropBox> box = DropBox::create();
    box->setSizeRequest(kBoxWidth, kBoxHeight);
    box->setStrokeWidth(listMargin);
    box->setLBMinHeight(1.0f);
    // At 2.3 a row, 43 rows take 98.9 and stay under this limit, margins aside.
    box->setLBMaxHeight(100.0f);
    box->disableScroll();
    FillChoiceBox(*box, entries);
    return box;
}

void FillChoiceBox(DropBox& box, const std::vector<StringA>& entries)
{
    box.clearEntries();
    for (const StringA& sEntry : entries) {
        const int32_t index = box.pushEntries(1, kBoxHeight);
        // A negative index gets no label; it is tested before the cast, which would turn -1 into
        // 4294967295.
        if (GenericContainer* pEntry = index >= 0 ? box.getEntryCont(uint32_t(index)) : nullptr)
            pEntry->addChildAnchored(RowLabel(StringA(" ") + sEntry).Get(), _PIVOT::MiddleLeft, 0.0f, false);
    }
}

void SelectEntry(DropBox* pBox, int32_t entry)
{
    // With three entries, -1 and 3 are ignored, and so is the entry already selected, so selEntry
    // runs only for a change.
    if (pBox && entry >= 0 && uint32_t(entry) < pBox->getEntriesCount() && pBox->getCurentEntryIdx() != entry)
        pBox->selEntry(uint32_t(entry));
}

RefPtr<HSliderBar> Slider(const char* pszFamily)
{
    RefPtr<HSliderBar> slider = HSliderBar::create();
    slider->setFamily(pszFamily);
    slider->setStep(kSliderStep);
    return slider;
}

RefPtr<Checkbox> CheckBox()
{
    RefPtr<Checkbox> box = Checkbox::create();
    box->setFamily(kCheckboxFamily);
    return box;
}

} // namespace Gui::OptionsPageParts
