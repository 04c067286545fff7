#pragma once
// The tactical map alone on the screen fixture's device: it fills a host
// rectangle, shows its map form and answers the cursor position and the
// cursor that the tests set.
#include "ScreenFixture.h"

#include "gui/Cursor.h"
#include "gui/GuiSignals.h"
#include "gui/StretchingContainer.h"
#include "screens/Map.h"
#include "screens/World.h"

namespace screenstest {

// A hosting panel that the tests steer.
class TestPanelLink : public Gui::Map::PanelLink {
public:
    bool isMapMaximised() const override { return maximised; }
    bool frameContains(float2 point) const override { return frame.ptIn(point); }
    void refreshTimeButtons() override { ++timeRefreshes; }

    bool maximised = false;
    Gui::Rect frame{0.0f, 0.0f, 0.0f, 0.0f};
    int timeRefreshes = 0;
};

class MapFixture : public ScreenFixture {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(ScreenFixture::SetUp());
        // The cursor made last answers the position.
        m_pCursor = Gui::Cursor::create();
        if (!Gui::cursorQuery().emit())
            m_connections.push_back(
                Gui::cursorQuery().connect([this] { return RefPtr<Gui::Widget>(m_pCursor.Get()); }));
        m_map = Gui::Map::create();
        m_map->setPanelLink(&m_panel);
        m_host = Gui::StretchingContainer::create();
        Place();
    }
    // The host stands in its place first; the map then fills it.
    void Place()
    {
        m_host->setSizeRequest(kHostRect.width(), kHostRect.height());
        m_host->setRect(kHostRect);
        m_host->addChild(m_map.Get(), 0.0f);
    }
    // A new host on the in-game screen, filling the rectangle, so that the
    // map draws with the screen.
    void PlaceOnScreen(const Gui::Rect& rect)
    {
        m_host.Reset();
        m_host = Gui::StretchingContainer::create();
        m_screen->addChild(m_host.Get(), {rect.left, rect.top}, 50.0f, false);
        m_host->setSizeRequest(rect.width(), rect.height());
        m_host->setRect(rect);
        m_host->addChild(m_map.Get(), 0.0f);
    }
    void TearDown() override
    {
        for (sigc::connection& connection : m_connections)
            connection.disconnect();
        m_host.Reset();
        m_map.Reset();
        m_pCursor.Reset();
        ScreenFixture::TearDown();
    }
    // Shown in a form, with the world's view brought up to date.
    void Show(int32_t kind)
    {
        m_map->setRepresentation(kind);
        Settle();
    }
    void Settle()
    {
        m_map->refresh();
        m_map->refresh();
    }
    void PointAt(float2 point) { m_pCursor->setPosition(point); }
    // The shown picture's pixel where the map puts the map point.
    uint32_t PixelAt(const dxut::BmpImage& shown, float2 mapPoint)
    {
        const float2 g = m_map->getWorld().worldToScreen(mapPoint);
        return shown.PixelRgb(int(g.x * float(shown.width) / 100.0f), int(g.y * float(shown.height) / 100.0f));
    }

    static constexpr Gui::Rect kHostRect{10.0f, 20.0f, 50.0f, 50.0f};
    RefPtr<Gui::Cursor> m_pCursor;
    TestPanelLink m_panel;
    RefPtr<Gui::Map> m_map;
    RefPtr<Gui::StretchingContainer> m_host;
    std::vector<sigc::connection> m_connections;
};

} // namespace screenstest
