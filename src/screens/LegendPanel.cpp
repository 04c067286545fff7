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

namespace Gui {

namespace {

constexpr float2 kPanelSize{20.0f, 100.0f};
constexpr float kIconColumn = 2.0f;
constexpr float kTextColumn = 5.0f;
// The row box stands this share of its height above the text line.
constexpr float kIconRise = 0.2f;
constexpr float kRowLayer = 2.0f;
// Room for the vertical scroll bar, and the window a little shorter than
// the panel.
constexpr float2 kWindowGrowth{3.0f, -0.2f};
constexpr float2 kWindowNudge{0.1f, 0.7f};

} // namespace

void LegendPanel::LegendIcon::Transfer(EdaxArchive& ar)
{
    EdaxStruct::Transfer(ar);
    RecordField(ar, bitmap, "bitmap");
    RecordField(ar, desc, "desc");
}

RefPtr<LegendPanel> LegendPanel::create()
{
    return create(GetLocalePath() + kFileName);
}

RefPtr<LegendPanel> LegendPanel::create(const StringA& sPath)
{
    return adoptNew(new LegendPanel(sPath));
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
    m_pWindow->setSizeRequest(kPanelSize);
    m_pWindow->setScrollPolicy(Window::Never, Window::Always);
    m_pWindow->layoutClient();
    setSizeRequest(kPanelSize);
    addChildAnchored(m_pWindow.Get(), _PIVOT::Center, 1.0f, false);

    m_pContent = GenericContainer::create();
    m_pContent->setSizeRequest(100.0f, 100.0f);

    const float f = HudAspectScale();
    float2 cell{0.0f, 0.0f};
    int32_t i = 0;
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

        const float y = 1.0f + kRowStep * f * float(i);
        m_pContent->addChild(row.Get(), {kIconColumn, y - kIconRise * row->size().y}, kRowLayer, false);
        m_pContent->addChild(label.Get(), {kTextColumn, y}, kRowLayer, false);
        ++i;
    }

    const float2 request = m_pWindow->getSizeRequest();
    m_pWindow->setSizeRequest(request.x + kWindowGrowth.x, request.y + kWindowGrowth.y);
    m_pWindow->setChild(m_pContent.Get());
    const float2 at = m_pWindow->position();
    moveChild(m_pWindow.Get(), {at.x + kWindowNudge.x - leftBorderWidth(), at.y + kWindowNudge.y - topBorderWidth()});
}

} // namespace Gui
