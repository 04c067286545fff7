/*
 * Builds a scrolling legend out of an XML list of icon names and texts. create() only stores the
 * path and the size; the work happens in init(), which loads the document into legend_icon through
 * Transfer(), has buildRows() turn each record into an icon box and a label, and then empties the
 * list. If the file is absent or does not open, init() returns before any widget exists, so
 * window() and content() stay null.
 */
#include "screens/LegendPanel.h"

#include "core/FileSystem.h"
#include "core/XmlDocument.h"
#include "edax/RecordField.h"
#include "gui/Image.h"
#include "gui/Label.h"
#include "gui/Skin.h"
#include "gui/Window.h"
#include "gui/WidgetFactory.h"
#include "platform/os/PathResolver.h"
#include "screens/HudUnits.h"

#include <algorithm>

namespace Gui {

namespace {

constexpr float kIconColumn = 2.0f;
constexpr float kTextColumn = 5.0f;
// The row box stands this share of its height above the text line.
constexpr float kIconRise = 0.2f;
constexpr float kRowLayer = 2.0f;
// Room for the vertical scroll bar right of the texts.
constexpr float kScrollBarRoom = 3.0f;
constexpr float kFirstLine = 1.0f;

} // namespace

void LegendPanel::LegendIcon::Transfer(EdaxArchive& ar)
{
    EdaxStruct::Transfer(ar);
    RecordField(ar, bitmap, "bitmap");
    RecordField(ar, desc, "desc");
}

RefPtr<LegendPanel> LegendPanel::create(float2 size)
{
    return create(GetLocalePath() + kFileName, size);
}

RefPtr<LegendPanel> LegendPanel::create(const StringA& sPath, float2 size)
{
    return adoptNew(new LegendPanel(sPath, size));
}

void LegendPanel::Transfer(EdaxArchive& ar)
{
    GenericContainer::Transfer(ar);
    RecordField(ar, legend_icon, "legend_icon");
}

StringA LegendPanel::iconSprite(const StringA& bitmap)
{
    const StringA sPrefixed = kIconPrefix + bitmap;
    return Skin::getInstance().hasSprite(sPrefixed.View()) ? sPrefixed : bitmap;
}

void LegendPanel::init()
{
    // Without its file the panel is left as constructed: empty.
    if (!os::PathExists(m_sPath.View()))
        return;
    {
        // The document lives only inside this block, so it is closed before the widgets are built
        // from the records.
        XmlDocument doc(m_sPath, false);
        if (!doc.IsOpen())
            return;
        LoadXml(doc);
    }
    GenericContainer::init();
    buildRows();
    legend_icon.Clear();
}

void LegendPanel::buildRows()
{
    m_pWindow = Window::create();
    m_pWindow->setFamily("MissionSelect.BriefingWindow");
    m_pWindow->setSizeRequest(m_size);
    m_pWindow->setScrollPolicy(Window::Never, Window::Always);
    m_pWindow->layoutClient();
    setSizeRequest(m_size);
    addChild(m_pWindow.Get(), {0.0f, 0.0f}, 1.0f, false);

    // Each text wraps within the window, left of the scroll bar.
    const float textWidth = std::max(m_size.x - kTextColumn - kScrollBarRoom, 1.0f);
    m_pContent = GenericContainer::create();
    const float f = HudAspectScale();
    // The first icon with a size other than zero sets the box for its own row and those after it.
    // Icons keep their own size and are centred in that box, so differing sprites line up in one
    // column.
    float2 cell{0.0f, 0.0f};
    float y = kFirstLine;
    for (const LegendIcon& icon : legend_icon) {
        RefPtr<Image> image = Image::create();
        image->setBitmap(iconSprite(icon.bitmap), false);
        const float2 natural = SpriteSize(*image);
        image->setSizeRequest(natural.x, natural.y * f);
        if (cell.x == 0.0f && cell.y == 0.0f)
            cell = image->getSizeRequest();

        RefPtr<GenericContainer> row = GenericContainer::create();
        row->setSizeRequest(cell);
        row->addChildAnchored(image.Get(), _PIVOT::Center, 0.0f, false);

        RefPtr<Label> label = Label::create();
        label->setStyle("MissionSelect.SelectLabel");
        label->setText(icon.desc.c_str());
        // Measured before the width is limited, because the row step below needs the height of the
        // unwrapped text. With the default width of 20 the texts get 20 - 5 - 3 = 12 units; a
        // label that wraps and grows from height 1 to 3 moves the next row down by 2 extra units.
        const float2 oneLine = label->getDesiredSize();
        if (oneLine.x > textWidth)
            label->setSizeRequest(textWidth, -1.0f);

        m_pContent->addChild(row.Get(), {kIconColumn, y - kIconRise * row->size().y}, kRowLayer, false);
        m_pContent->addChild(label.Get(), {kTextColumn, y}, kRowLayer, false);
        // A wrapped text pushes the next row down by its further lines.
        y += kRowStep * f + std::max(label->getDesiredSize().y - oneLine.y, 0.0f);
    }
    // After the loop y is where a further row would start, so the scrolled height takes in the
    // last row with its wrapped lines.
    m_pContent->setSizeRequest(m_size.x - kScrollBarRoom, y);
    m_pWindow->setChild(m_pContent.Get());
}

} // namespace Gui
