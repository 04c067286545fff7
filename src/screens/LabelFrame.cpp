/*
 * Builds a stroked frame and a filled, captioned tab from separate widgets and adds both to the
 * parent side by side, not one inside the other.
 */
#include "screens/LabelFrame.h"

#include "gui/GenericContainer.h"
#include "gui/Image.h"
#include "gui/Label.h"

namespace Gui {

namespace {

constexpr const char* kStroke = "NewMenu.LabelFrame.Stroke";
constexpr const char* kCaptionStyle = "NewMenu.FrameHeader";
constexpr uint32_t kCaptionColor = 0xFF324053;
constexpr float kCaptionIndent = 1.5f;

} // namespace

void makeLabelFrame(GenericContainer& parent, float2 point, float2 frameSize, float2 captionSize,
                    const StringA& caption)
{
    // These local references end on return, so the widgets live on only through the containers
    // they are added to.
    RefPtr<GenericContainer> frame = GenericContainer::create();
    RefPtr<GenericContainer> captionBox = GenericContainer::create();
    RefPtr<GenericContainer> captionStroke = GenericContainer::create();
    RefPtr<Label> text = Label::create();
    // A plain-colour image of its own sprite.
    RefPtr<Image> background = Image::createImgColor();
    frame->setSizeRequest(frameSize);
    captionBox->setSizeRequest(captionSize);
    captionStroke->setSizeRequest(captionSize);
    background->setSizeRequest(captionSize);

    frame->setStrokeFamily(kStroke);
    captionStroke->setStrokeFamily(kStroke);
    text->setStyle(kCaptionStyle);
    background->setColor(kCaptionColor);
    text->setText(caption.c_str());

    captionBox->addChildAnchored(background.Get(), _PIVOT::TopLeft, 0.0f, false);
    captionBox->addChildAnchored(text.Get(), _PIVOT::Center, 0.0f, false);
    captionBox->addChildAnchored(captionStroke.Get(), _PIVOT::TopLeft, 0.0f, false);

    parent.addChild(frame.Get(), point, 0.0f, false);
    // Half the tab's height is taken off so that the frame's top edge runs through its middle.
    // With the point (10, 20) and a tab of 12 x 4, the tab starts at (11.5, 18) and spans 18 to
    // 22.
    parent.addChild(captionBox.Get(), {point.x + kCaptionIndent, point.y - 0.5f * captionSize.y}, 0.0f, false);
}

} // namespace Gui
