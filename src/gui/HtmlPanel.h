#pragma once
// A page of HTML turned into ordinary widgets. The layout engine only lays
// the page out, at a pixel width derived from the panel's; the panel then
// walks the element tree and makes an image, a label or a framed container
// for every element marked for it, at the element's rectangle scaled into
// the panel's units. The engine lives only while a page loads.

#include "core/Array.h"
#include "core/StringA.h"
#include "core/Vector.h"
#include "gui/GenericContainer.h"
#include "platform/html/HtmlDocument.h"

#include <cstdint>

namespace Gui {

class HtmlPanel : public GenericContainer {
public:
    // The largest page laid out, in page pixels.
    static constexpr int kMaxPixelWidth = 2048;
    static constexpr int kMaxPixelHeight = 10048;
    // Marked points are indexed below this; a page cannot make the panel
    // keep more.
    static constexpr uint32_t kMaxMarkedPoints = 1024;
    // Room added below a page that grows the panel, in page pixels.
    static constexpr int kGrowthMargin = 20;
    static constexpr float kImageDepth = 1.0f;
    static constexpr float kLabelDepth = 2.0f;
    static constexpr float kFrameDepth = 4.0f;

    ~HtmlPanel() override;
    static RefPtr<HtmlPanel> create();

    // Builds the widgets of a page: HTML text, or the path of a file holding
    // it. The size goes in as the panel's size (GUI units) and comes back with
    // the height the page needs; with grow a page taller than the panel makes
    // it taller. A text shorter than 3 characters leaves the panel empty and
    // the size as given.
    void loadHtml(float2& size, bool grow, const StringA& page);
    // Removes every child and forgets the page's rectangle; marked points stay.
    void clear() override;
    void init() override;

    const ARRAY<float2>& getMarkedPoints() const noexcept { return markedPoints; }
    const html::ElementRect& getDocumentRect() const noexcept { return documentRect; }
    float2 getPanelSize() const noexcept { return panelSize; }

    // Page pixels per GUI unit on each axis: (10 x aspect, 10), with the
    // aspect of the current camera, else of the back buffer, taken at the
    // first call of the run and kept.
    static float2 pageScale();

protected:
    HtmlPanel() = default;

private:
    struct Page;

    // Lays the page out and makes its widgets; false when nothing loads.
    void build(const StringA& text, bool grow);
    void walk(Page& page, html::Element root);
    void visit(Page& page, html::Element element);
    void addImage(Page& page, html::Element element);
    void addLabel(Page& page, html::Element element);
    void addFrame(Page& page, html::Element element);
    void markPoint(Page& page, html::Element element);

    float2 panelSize{0.0f, 0.0f};
    ARRAY<float2> markedPoints;
    html::ElementRect documentRect;
};

} // namespace Gui
