/*
 * Shows a share of a width by laying a front image over a back image, both held at the left edge.
 * init and the create with colours both go through build; later a new scaler, a new widget size or
 * loaded data leads to onSizeChange, which sizes both images from the widget's own size.
 */
#include "gui/PBar2.h"

#include "edax/RecordField.h"
#include "gui/Image.h"
#include "gui/WidgetFactory.h"

#include <cmath>

namespace Gui {

namespace {

RefPtr<Image> TintedImage(uint32_t color, float width, float height)
{
    RefPtr<Image> image = Image::createImgColor();
    image->setSizeRequest(width, height);
    image->setColor(color);
    return image;
}

} // namespace

RefPtr<PBar2> PBar2::create(uint32_t backColor, uint32_t frontColor, float width, float height)
{
    RefPtr<PBar2> bar(new PBar2);
    bar->build(backColor, frontColor, width, height);
    return bar;
}

RefPtr<PBar2> PBar2::create()
{
    return adoptNew(new PBar2);
}

void PBar2::init()
{
    build(kDataBackColor, kDataFrontColor, 0.0f, 0.0f);
}

void PBar2::build(uint32_t backColor, uint32_t frontColor, float width, float height)
{
    GenericContainer::init();
    back = TintedImage(backColor, width, height);
    front = TintedImage(frontColor, width, height);
    setSizeRequest(back->size().x, back->size().y);
    addChildAnchored(back.Get(), _PIVOT::MiddleLeft, 0.0f, false);
    addChildAnchored(front.Get(), _PIVOT::MiddleLeft, 1.0f, false);
}

void PBar2::setScaler(float newScaler)
{
    // The comparison is with the last accepted scaler, so many tiny steps are taken up once their
    // sum reaches the epsilon.
    if (std::fabs(newScaler - scaler) < kScalerEpsilon)
        return;
    scaler = newScaler;
    onSizeChange();
}

void PBar2::setColor(uint32_t backColor, uint32_t frontColor)
{
    // Before build the images are null, and a colour given then is not kept.
    if (back)
        back->setColor(backColor);
    if (front)
        front->setColor(frontColor);
}

void PBar2::onSizeChange()
{
    if (back && front) {
        const float2 extent = size();
        back->setSizeRequest(extent.x, extent.y);
        // A scaler of 0.25 on a bar 40 wide gives a front 10 wide.
        front->setSizeRequest(scaler * extent.x, extent.y);
    }
    GenericContainer::onSizeChange();
}

void PBar2::Transfer(EdaxArchive& ar)
{
    // The two images are the bar's own making: only the widget's fields
    // and the scaler travel.
    Widget::Transfer(ar);
    RecordField(ar, scaler, "scaler");
    // RecordField works on scaler directly, not through setScaler, so the images must be sized
    // again here.
    if ((ar.Has(EDAX_READ) && ar.Has(EDAX_DATA)) || (ar.Has(EDAX_ONE_ITEM) && ar.Has(EDAX_WRITE)))
        onSizeChange();
}

} // namespace Gui
