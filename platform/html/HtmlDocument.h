#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace html {

// An element of a loaded document; 0 is "no element". Handles stay valid
// until the document is destroyed or another page is loaded into it.
using Element = uint32_t;
constexpr Element kNoElement = 0;

// Border-box rectangle in page pixels.
struct ElementRect {
    int left = 0, top = 0, right = 0, bottom = 0;
};

// Text measures handed in by the caller (the game's own font), in page pixels.
// Text given to them is UTF-8.
struct TextMetrics {
    std::function<int(std::string_view utf8)> width;  // advance of one run of text
    int lineHeight = 16;
};

// Natural size of an image named by an `img` element's "src"; false when
// unknown (the element then takes only the room its width/height give it).
using ImageSizeQuery = std::function<bool(std::string_view src, int& width, int& height)>;

// A small layout engine: block flow, inline text wrapping, images and a CSS
// subset (width, min-width, height, min-height, margins, padding, text-align,
// display:none). All text crossing this interface is Windows-1251.
class HtmlDocument {
public:
    HtmlDocument(TextMetrics metrics, ImageSizeQuery images = {});
    ~HtmlDocument();
    HtmlDocument(const HtmlDocument&) = delete;
    HtmlDocument& operator=(const HtmlDocument&) = delete;

    // Parses a page; false (and an empty document) when nothing can be made of it.
    bool LoadFromMemory(std::string_view bytes, const std::string& baseUrl);
    const std::string& BaseUrl() const;
    // Why the last load failed; "" after a successful one.
    const std::string& Error() const;

    Element Root() const;  // the <html> element, kNoElement when empty
    // Lays the document out at a pixel width and height (height only bounds
    // percentage heights; content may run past it).
    void Measure(int width, int height);
    int DocumentMinHeight() const;  // height the content needs at the last measured width
    // The root's box fills at least the measured height, as a page fills its
    // window; DocumentMinHeight stays the content's own need.

    ElementRect Location(Element e) const;  // border box, document coordinates
    // False for an element that display:none hides (on it or an ancestor)
    // at the last layout, and for no element.
    bool IsDisplayed(Element e) const;
    std::string Tag(Element e) const;       // lower-case tag, "" for none
    std::string Attribute(Element e, std::string_view name) const;  // "" when missing
    std::string InnerText(Element e) const;
    void SetStyleAttribute(Element e, std::string_view name, std::string_view value);
    void Update(Element e);  // lays the document out again at the last measured size
    size_t ChildCount(Element e) const;     // element children only
    Element NthChild(Element e, size_t n) const;  // kNoElement past the count

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

}  // namespace html
