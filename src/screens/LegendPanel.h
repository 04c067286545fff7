#pragma once
#include "core/List.h"
#include "core/StringA.h"
#include "edax/EdaxStruct.h"
#include "gui/GenericContainer.h"
#include "gui/Window.h"

namespace Gui {

class Window;

// The tactical map's legend: a scrolling column of rows, each an icon and a
// text wrapped to the panel's width, read once from the locale's
// "MapLegend.xml". The window fills the panel's area and scrolls what does
// not fit. Without the file the panel stays empty.
class LegendPanel : public GenericContainer {
public:
    struct LegendIcon : EdaxStruct {
        // "MissionSelect.LegendWindow.Icons." + bitmap, or the plain name
        // when the skin has no such sprite.
        StringA bitmap;
        StringA desc;
        void Transfer(EdaxArchive& ar) override;
    };

    static constexpr const char* kFileName = "MapLegend.xml";
    static constexpr const char* kIconPrefix = "MissionSelect.LegendWindow.Icons.";
    static constexpr float kRowStep = 2.7f;

    static constexpr float2 kPanelSize{20.0f, 100.0f};

    // From the locale folder, in an area of the given size (GUI units).
    static RefPtr<LegendPanel> create(float2 size = kPanelSize);
    // From a file of the caller's choice.
    static RefPtr<LegendPanel> create(const StringA& sPath, float2 size = kPanelSize);

    void init() override;
    void Transfer(EdaxArchive& ar) override;

    // The sprite a row of that icon name shows.
    static StringA iconSprite(const StringA& bitmap);

    // Null while the panel is empty.
    Window* window() const noexcept { return m_pWindow.Get(); }
    GenericContainer* content() const noexcept { return m_pContent.Get(); }
    const LIST<LegendIcon>& pendingIcons() const noexcept { return legend_icon; }

protected:
    LegendPanel(StringA sPath, float2 size) : m_sPath(std::move(sPath)), m_size(size) {}

private:
    void buildRows();

    StringA m_sPath;
    float2 m_size;
    // Held only while the rows are built.
    LIST<LegendIcon> legend_icon;
    RefPtr<Window> m_pWindow;
    RefPtr<GenericContainer> m_pContent;
};

} // namespace Gui
