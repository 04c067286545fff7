/*
 * Turns a page of HTML into child widgets. loadHtml empties the panel and hands the text to build,
 * which lays it out in page pixels with a document that lives only for that call; walk and visit
 * then choose widgets by an element's renderAs attribute and tag. panelSize and documentRect must
 * both be set before the walk, because placements scale by one over the other. A label may
 * lengthen documentRect during the walk, so loadHtml works out the final height only after build
 * returns.
 */
#include "gui/HtmlPanel.h"

#include "config/FrameValues.h"
#include "config/ICamera.h"
#include "config/StartParameters.h"
#include "core/FileSystem.h"
#include "core/Logger.h"
#include "core/SystemUtils.h"
#include "gui/HtmlPanelPage.h"
#include "gui/Renderer.h"
#include "gui/Skin.h"
#include "gui/WidgetFactory.h"
#include "render/CAPID3D.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace Gui {

namespace {


// A path on this system starts with a separator; one from a drive-lettered
// system has ':' second.
bool IsPagePath(const StringA& page)
{
    // Reads the second character, so the text needs at least two; loadHtml turns away anything
    // under three.
    return page[1] == ':' || page[0] == '/' || page[0] == '\\';
}

// A file that cannot be read gives an empty text, in which build finds no "<html" and makes
// nothing.
StringA ReadPageFile(const StringA& path)
{
    const StringA found = CFileSystem::Instance().FindFile(path, true);
    std::unique_ptr<char[]> text(ReadTextFile(found.c_str()));
    if (!text) {
        Logger::Instance().Log(Logger::Error, kHtmlLog, __LINE__, "Can't read HTML page '%s'", path.c_str());
        return {};
    }
    return StringA(text.get());
}

// The game's font, measured in page pixels, for the engine's line breaking.
html::TextMetrics PageMetrics(float2 scale)
{
    // The width callback keeps this pointer, so the skin's style has to outlive the document that
    // measures with it.
    const ParagraphStyle* pStyle = &Skin::getInstance().getParagraphStyle("");
    html::TextMetrics metrics;
    metrics.width = [pStyle, scale](std::string_view utf8) {
        const StringA text = Utf8ToAnsi(std::string(utf8).c_str());
        const float width = Renderer::measuring().measureText(*pStyle, text.View(), Renderer::kUnlimitedWidth).x;
        // Rounded up, so a fraction of a pixel never makes a text count as narrower than it
        // measures.
        return int(std::ceil(width * scale.x));
    };
    metrics.lineHeight = std::max(1, int(std::ceil(Renderer::measuring().lineHeight(*pStyle) * scale.y)));
    return metrics;
}

// Limits are compared as floats before the cast, so a huge value never reaches the int conversion.
// The negated test also sends NaN to 0.
int ClampPixels(float value, int limit)
{
    if (!(value > 0.0f))
        return 0;
    return value >= float(limit) ? limit : int(value);
}

// PlaceOf divides by the page's width and height, so an empty page rectangle must not reach it.
bool IsEmptyRect(const html::ElementRect& r)
{
    return r.right <= r.left || r.bottom <= r.top;
}

} // namespace

HtmlPanel::~HtmlPanel() = default;

RefPtr<HtmlPanel> HtmlPanel::create()
{
    return adoptNew(new HtmlPanel);
}

void HtmlPanel::init()
{
    GenericContainer::init();
    clear();
    panelSize = {0.0f, 0.0f};
}

void HtmlPanel::clear()
{
    GenericContainer::clear();
    documentRect = {};
}

float2 HtmlPanel::pageScale()
{
    // At an aspect of 4:3 this is about (13.33, 10), so a panel 60 units wide is laid out about
    // 800 pixels wide.
    static const float2 s_scale = [] {
        const ICamera* pCamera = CurrentFrame().pCamera;
        const float aspect = pCamera ? pCamera->GetAspect() : HtmlBackBufferAspect();
        return float2{10.0f * aspect, 10.0f};
    }();
    return s_scale;
}

void HtmlPanel::loadHtml(float2& size, bool grow, const StringA& page)
{
    // Set before build, which reads the width and height to lay out from here and may raise the
    // height.
    panelSize = size;
    clear();
    if (page.GetLength() < 3)
        return;
    build(IsPagePath(page) ? ReadPageFile(page) : page, grow);
    // Taken from the page's rectangle, not from the size passed in, so it includes growth by build
    // and by labels that resized their element.
    panelSize.y = float(documentRect.bottom - documentRect.top) / pageScale().y;
    setSize(panelSize.x, panelSize.y);
    size = panelSize;
}

void HtmlPanel::build(const StringA& text, bool grow)
{
    // Whatever stands before the tag is skipped. Without the tag nothing is laid out and
    // documentRect stays as clear left it.
    const int start = text.Find("<html");
    if (start < 0)
        return;
    const float2 scale = pageScale();
    html::HtmlDocument document(PageMetrics(scale));
    const StringA base = CFileSystem::Instance().FindFile("/LOCALE/" + HtmlLocale() + "/html/", false);
    const std::string_view markup = text.View().substr(size_t(start));
    const int width = ClampPixels(panelSize.x * scale.x, kMaxPixelWidth);
    int height = ClampPixels(panelSize.y * scale.y, kMaxPixelHeight);
    if (!document.LoadFromMemory(markup, base.c_str()) || document.Root() == html::kNoElement) {
        Logger::Instance().Log(Logger::Warning, kHtmlLog, __LINE__, "An HTML page could not be read; it stays empty");
        return;
    }

    // Holds the document by reference, so it must not be kept beyond this call.
    Page page{document, document.Root(), scale};
    const std::string pixels = std::to_string(width);
    // The root is pinned to the panel's pixel width before measuring, so the layout works from
    // that width and not from one the page sets.
    document.SetStyleAttribute(page.root, "width", pixels);
    document.SetStyleAttribute(page.root, "min-width", pixels);
    document.Measure(width, height);
    const int minHeight = std::clamp(document.DocumentMinHeight(), 0, kMaxPixelHeight);
    // With a scale of 10, a panel 30 units high gives 300 pixels; a page needing 450 is laid out
    // again at 470 and panelSize.y becomes 47.
    if (grow && minHeight > height && minHeight > 0) {
        height = minHeight + kGrowthMargin;
        panelSize.y = float(height) / scale.y;
        document.Measure(width, height);
    }
    documentRect = document.Location(page.root);
    // The page fills the height it was laid out in, as elements are placed
    // by the panel's height over the page's; content may run past it.
    documentRect.bottom = std::max(documentRect.bottom, documentRect.top + height);
    // A page without area has nothing to place its elements on.
    if (IsEmptyRect(documentRect)) {
        Logger::Instance().Log(Logger::Warning, kHtmlLog, __LINE__, "An HTML page laid out empty (%i x %i pixels)",
                               documentRect.right - documentRect.left, documentRect.bottom - documentRect.top);
        return;
    }
    walk(page, page.root);
}

// Depth first, an element before its children, children in order; the
// stack keeps deep pages off the call stack.
void HtmlPanel::walk(Page& page, html::Element root)
{
    std::vector<html::Element> pending{root};
    while (!pending.empty()) {
        const html::Element element = pending.back();
        pending.pop_back();
        // What display:none hides makes no widget, nor does anything in it.
        if (element == html::kNoElement || !page.document.IsDisplayed(element))
            continue;
        visit(page, element);
        // Pushed last to first, so the first child is on top and is popped next. The children are
        // read after visit, which may have laid the page out again.
        for (size_t n = page.document.ChildCount(element); n > 0; --n)
            pending.push_back(page.document.NthChild(element, n - 1));
    }
}

// The tests are independent and look for substrings, so one element can make several widgets. An
// element without a tag name makes none, but walk still goes on to its children.
void HtmlPanel::visit(Page& page, html::Element element)
{
    const std::string tag = page.document.Tag(element);
    if (tag.empty())
        return;
    const StringA renderAs = page.attribute(element, "renderAs");
    if (renderAs.Find("image") >= 0)
        addImage(page, element);
    if (renderAs.Find("background") >= 0)
        addImage(page, element);
    if (renderAs.Find("frame") >= 0)
        addFrame(page, element);
    if (renderAs.Find("markedPoint") >= 0)
        markPoint(page, element);
    if (renderAs.Find("label") >= 0)
        addLabel(page, element);
    if (tag == "img")
        addImage(page, element);
}

StringA HtmlLocale()
{
    const INITIAL_PARAMS* pParams = GetLoadedStartParameters();
    return pParams && !pParams->locale.IsEmpty() ? pParams->locale : StringA("en");
}

float HtmlBackBufferAspect()
{
    // Both sizes are checked, so a device that reports no area yet cannot cause a division by
    // zero.
    if (g_pAPI3D && g_pAPI3D->m_nBackBufferWidth > 0 && g_pAPI3D->m_nBackBufferHeight > 0)
        return float(g_pAPI3D->m_nBackBufferWidth) / float(g_pAPI3D->m_nBackBufferHeight);
    return 4.0f / 3.0f;
}

StringA HtmlPanel::Page::attribute(html::Element element, std::string_view name) const
{
    const std::string value = document.Attribute(element, name);
    return StringA(value.c_str(), uint32_t(value.size()));
}

} // namespace Gui
