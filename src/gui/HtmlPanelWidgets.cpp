// The widgets a page's marked elements become: images, labels, frames and
// the marked points frames start from.
#include "config/Dictionary.h"
#include "core/FileSystem.h"
#include "core/Logger.h"
#include "gui/HtmlPanel.h"
#include "gui/HtmlPanelPage.h"
#include "gui/Image.h"
#include "gui/Label.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace Gui {

namespace {

// Stands for a picture given as a file: its rectangle and scales are taken
// over by the file's texture.
constexpr const char* kTextureSprite = "NewMenu.LabelFrame.BgImage";
constexpr float kRadiansPerDegree = 0.017453292f;

// A page integer as a float of sane range.
float PageNumber(int64_t value)
{
    // Limits sizes and angles to a billion either way before they enter float arithmetic.
    constexpr int64_t kLimit = 1'000'000'000;
    return float(value < -kLimit ? -kLimit : value > kLimit ? kLimit : value);
}

float2 Centre(const HtmlPlace& place)
{
    return {place.position.x + place.size.x * 0.5f, place.position.y + place.size.y * 0.5f};
}

} // namespace

// Scales each axis on its own, relative to the page's top left corner. On an 800 x 600 page in a
// 60 x 60 panel, an element at (400, 300) of 200 x 100 pixels lands at (30, 30) with size (15,
// 10). The page rectangle must have area, which build checks before the walk.
HtmlPlace PlaceOf(const html::ElementRect& location, const html::ElementRect& document, float2 panelSize)
{
    const float kx = panelSize.x / float(document.right - document.left);
    const float ky = panelSize.y / float(document.bottom - document.top);
    return {{float(location.left - document.left) * kx, float(location.top - document.top) * ky},
            {float(location.right - location.left) * kx, float(location.bottom - location.top) * ky}};
}

// Leading blanks and tabs and one sign are skipped by hand, then the digits are read unsigned.
// What follows the digits is ignored, so "12px" gives 12, while "+-5" gives nothing because an
// unsigned read accepts no sign.
std::optional<int64_t> ParseHtmlInteger(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    bool negative = false;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    uint64_t magnitude = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), magnitude);
    if (end == text.data())
        return std::nullopt;
    constexpr uint64_t kMax = uint64_t(std::numeric_limits<int64_t>::max());
    // On overflow from_chars leaves magnitude untouched at 0, so the error has to be tested as
    // well as the value. Limiting it before the negation keeps both signs representable.
    if (error == std::errc::result_out_of_range || magnitude > kMax)
        magnitude = kMax;
    return negative ? -int64_t(magnitude) : int64_t(magnitude);
}

// "#FF8000" gives 0xFF8000 with a zero top byte, since at most six digits are read. The decimal
// form can fill all 32 bits: "-1" gives 0xFFFFFFFF.
std::optional<uint32_t> ParseHtmlColor(std::string_view text)
{
    if (!text.empty() && text.front() == '#') {
        const std::string_view digits = text.substr(1, 6);
        uint32_t value = 0;
        const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value, 16);
        if (end == digits.data() || error != std::errc())
            return std::nullopt;
        return value;
    }
    const std::optional<int64_t> value = ParseHtmlInteger(text);
    return value ? std::optional<uint32_t>(uint32_t(uint64_t(*value))) : std::nullopt;
}

// A limit of 0 refuses any index, which is what happens to fromMarkedPoint while no point is
// recorded. The text is logged with an explicit length because a string_view need not end in a
// null.
std::optional<uint32_t> ParseHtmlIndex(std::string_view text, uint32_t limit, const char* pszAttribute)
{
    const std::optional<int64_t> value = ParseHtmlInteger(text);
    if (value && *value >= 0 && *value < int64_t(limit))
        return uint32_t(*value);
    Logger::Instance().Log(Logger::Error, kHtmlLog, __LINE__, "HTML %s '%.*s' is not an index below %u; ignored",
                           pszAttribute, int(text.size()), text.data(), limit);
    return std::nullopt;
}

// Records only the element's top left corner. An index used again overwrites the earlier point,
// and the limit keeps the array from growing past 1024 entries.
void HtmlPanel::markPoint(Page& page, html::Element element)
{
    const std::optional<uint32_t> index =
        ParseHtmlIndex(page.attribute(element, "pointId").View(), kMaxMarkedPoints, "pointId");
    if (index)
        markedPoints.SetAtGrow(*index, PlaceOf(page.document.Location(element), documentRect, panelSize).position);
}

void HtmlPanel::addFrame(Page& page, html::Element element)
{
    HtmlPlace place = PlaceOf(page.document.Location(element), documentRect, panelSize);
    RefPtr<GenericContainer> frame = GenericContainer::create();
    const StringA from = page.attribute(element, "fromMarkedPoint");
    if (!from.IsEmpty()) {
        // Only points this or an earlier page recorded can start a frame.
        const std::optional<uint32_t> index = ParseHtmlIndex(from.View(), markedPoints.GetSize(), "fromMarkedPoint");
        if (index) {
            const float2 point = markedPoints[*index];
            // The frame runs from the marked point to the element's own bottom right corner. An
            // element at (10, 40) of size (20, 5) with a point at (5, 10) gives a frame at (5, 10)
            // of size (25, 35).
            place.size = {place.position.x + place.size.x - point.x, place.position.y + place.size.y - point.y};
            place.position = point;
        }
    }
    frame->setStrokeFamily(page.attribute(element, "framefamily"), true);
    frame->setSizeRequest(place.size);
    addChild(frame.Get(), place.position, kFrameDepth, false);
}

void HtmlPanel::addImage(Page& page, html::Element element)
{
    HtmlPlace place = PlaceOf(page.document.Location(element), documentRect, panelSize);
    StringA sprite = page.attribute(element, "bgimage");
    StringA textureFile;
    if (sprite.IsEmpty()) {
        sprite = page.attribute(element, "src");
        if (sprite.FindOneOf("/\\") >= 0) {
            textureFile = sprite;
            sprite = kTextureSprite;
        }
    }
    RefPtr<Image> image = Image::createSized(sprite, place.size.x, place.size.y);
    if (const std::optional<uint32_t> color = ParseHtmlColor(page.attribute(element, "imagecolor").View()))
        image->setColor(*color);
    if (const std::optional<int64_t> degrees = ParseHtmlInteger(page.attribute(element, "rotation").View()))
        image->setRotation(PageNumber(*degrees) * kRadiansPerDegree);
    float2 position = place.position;
    // Takes half extents and keeps the element's centre. An element at (10, 10) of size (8, 4)
    // with sizedIcon 3 becomes 6 x 6 at (11, 9). It works from the unchanged place, so a second
    // call replaces the first instead of adding to it.
    const auto squareAround = [&](float kx, float ky) {
        image->setSizeRequest(2.0f * kx, 2.0f * ky);
        const float2 centre = Centre(place);
        position = {centre.x - kx, centre.y - ky};
    };
    if (const std::optional<int64_t> k = ParseHtmlInteger(page.attribute(element, "sizedIcon").View()))
        squareAround(PageNumber(*k), PageNumber(*k));
    const std::optional<int64_t> kx = ParseHtmlInteger(page.attribute(element, "sizedIconX").View());
    const std::optional<int64_t> ky = ParseHtmlInteger(page.attribute(element, "sizedIconY").View());
    // Both are needed, and as they come later they win over sizedIcon.
    if (kx && ky)
        squareAround(PageNumber(*kx), PageNumber(*ky));
    if (!textureFile.IsEmpty()) {
        const ScopedSearchPath localeFolder(ProgramFolder + "gamedata/GUI/" + HtmlLocale() + "/");
        image->setTexture(textureFile);
    }
    // Square icons stay square on a display wider than the reference.
    if (!page.attribute(element, "aspect").IsEmpty())
        image->setSizeRequest(image->size().x / HtmlBackBufferAspect(), image->size().y);
    addChild(image.Get(), position, kImageDepth, false);
}

void HtmlPanel::addLabel(Page& page, html::Element element)
{
    // The text attribute wins over the element's inner text; with neither, no label is made.
    StringA text = page.attribute(element, "text");
    if (text.IsEmpty()) {
        const std::string inner = page.document.InnerText(element);
        text = StringA(inner.c_str(), uint32_t(inner.size()));
    }
    if (text.IsEmpty())
        return;
    text.Replace("\r", "");
    RefPtr<Label> label = Label::create();
    const StringA family = page.attribute(element, "family");
    if (!family.IsEmpty())
        label->setStyle(family);
    const StringA translate = page.attribute(element, "translateText");
    // Accepts "true" in either case by its length and first letter. Translation comes before
    // setText, so the label is measured with the text it will show.
    if (translate.GetLength() == 4 && (translate[0] == 't' || translate[0] == 'T'))
        text = Dictionary::Instance().Translate(text);
    label->setText(text.c_str());
    // The "#" form carries no alpha, so the top byte is filled in to make the label opaque.
    if (const std::optional<uint32_t> color = ParseHtmlColor(page.attribute(element, "color").View()))
        label->setColor(*color | 0xFF000000u);

    float2 desired = label->getDesiredSize();
    HtmlPlace place = PlaceOf(page.document.Location(element), documentRect, panelSize);
    const StringA alignTo = page.attribute(element, "alignTo");
    const bool justify = alignTo.Find("justify") >= 0;
    // The request makes the label wrap at the element's width, which changes its height, so the
    // desired size is read again.
    if (justify) {
        label->setSizeRequest(place.size);
        desired = label->getDesiredSize();
    }
    if (alignTo.Find("allowResize") >= 0 && desired.y > place.size.y) {
        // The element takes the label's room and the page below moves down.
        const std::string width = std::to_string(int(desired.x * page.scale.x));
        const std::string height = std::to_string(int(desired.y * page.scale.y));
        page.document.SetStyleAttribute(element, "width", width);
        page.document.SetStyleAttribute(element, "min-width", width);
        page.document.SetStyleAttribute(element, "height", height);
        page.document.SetStyleAttribute(element, "min-height", height);
        // Lays the page out again with the new size. walk reads locations element by element, so
        // those still to come get their moved places, while widgets already made stay where they
        // are.
        page.document.Update(page.root);
        const float oldHeight = place.size.y;
        place = PlaceOf(page.document.Location(element), documentRect, panelSize);
        // Rounded: the growth is a whole number of pixels carried through floats.
        documentRect.bottom += int(std::lround((place.size.y - oldHeight) * page.scale.y));
    } else if (!justify) {
        // Labels are centred vertically by default: in an element at y 10 of height 6, a label 2
        // high starts at 12. "top" below takes that same shift back, to 10.
        place.position.y += place.size.y / 2.0f - desired.y / 2.0f;
    }
    // Offsets count from the element's left edge: in a width of 20 a label 8 wide moves by 12 for
    // "right" and by 6 for "center".
    if (alignTo.Find("right") >= 0)
        place.position.x += place.size.x - desired.x;
    if (alignTo.Find("center") >= 0)
        place.position.x += place.size.x / 2.0f - desired.x / 2.0f;
    if (alignTo.Find("top") >= 0)
        place.position.y += desired.y / 2.0f - place.size.y / 2.0f;
    addChild(label.Get(), place.position, kLabelDepth, false);
}

} // namespace Gui
