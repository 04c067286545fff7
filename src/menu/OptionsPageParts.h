#pragma once
// The widgets the options screen's pages share: row labels, drop boxes of
// fixed entries, sliders and check boxes in the pages' looks.
#include "core/RefPtr.h"
#include "core/StringA.h"

#include <vector>

namespace Gui {

class Checkbox;
class DropBox;
class HSliderBar;
class Label;

namespace OptionsPageParts {

constexpr const char* kRowLabelStyle = "TileGui.ListBox1.LabelMidWhite";
constexpr const char* kSliderFamily = "NewMenu.SliderBar1";
constexpr const char* kCheckboxFamily = "NewMenu.Checkbox1";
constexpr float kSliderStep = 0.1f;
constexpr float kBoxWidth = 16.2f;
constexpr float kBoxHeight = 2.3f;

// The dictionary's text for a key.
StringA Text(const char* pszKey);
// A label of the rows' style that lets clicks through.
RefPtr<Label> RowLabel(const StringA& sText, const char* pszStyle = kRowLabelStyle);
// A drop box of the pages' size whose list shows every entry without
// scrolling; listMargin is the list's inner margin.
RefPtr<DropBox> ChoiceBox(const std::vector<StringA>& entries, float listMargin);
// Replaces a box's entries: each as high as the box, a label with a leading
// blank at its middle-left.
void FillChoiceBox(DropBox& box, const std::vector<StringA>& entries);
// Selects an entry when the box has it.
void SelectEntry(DropBox* pBox, int32_t entry);
RefPtr<HSliderBar> Slider(const char* pszFamily = kSliderFamily);
RefPtr<Checkbox> CheckBox();

} // namespace OptionsPageParts

} // namespace Gui
