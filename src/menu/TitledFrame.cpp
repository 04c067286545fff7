#include "menu/TitledFrame.h"

#include "gui/Bin.h"
#include "gui/GenericContainer.h"
#include "gui/Label.h"

namespace Gui {

namespace {

constexpr const char* kFrameStroke = "NewMenu.LabelFrame.Stroke";
constexpr const char* kHeaderStyle = "NewMenu.FrameHeader";
constexpr float kFrameBorder = 0.27f;
// The header sits this far right of the frame's corner.
constexpr float kHeaderIndent = 1.0f;

} // namespace

void CreateTitledFrame(GenericContainer& parent, float2 point, float2 size, float2 headerSize, const StringA& title)
{
    RefPtr<Bin> frame = Bin::create();
    frame->setStrokeFamily(kFrameStroke, false);
    frame->setBorderWidth(kFrameBorder);
    frame->setSizeRequest(size.x, size.y);
    frame->switchPickable(false);
    parent.addChild(frame.Get(), point, 0.0f, false);

    // The header covers the frame's top edge, its title in the middle.
    RefPtr<GenericContainer> header = GenericContainer::create();
    header->setSizeRequest(headerSize.x, headerSize.y);
    header->switchPickable(false);
    RefPtr<Label> label = Label::create();
    label->setStyle(kHeaderStyle);
    label->setText(title.c_str());
    header->addChildAnchored(label.Get(), _PIVOT::Center, 0.0f, false);
    parent.addChild(header.Get(), {point.x + kHeaderIndent, point.y - 0.5f * headerSize.y}, 1.0f, false);
}

} // namespace Gui
