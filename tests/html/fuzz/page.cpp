// Raw bytes as a page: loading, measuring at a width taken from the input,
// a style change and a walk over every element must neither crash nor
// answer with boxes turned inside out.
#include "platform/html/HtmlDocument.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    // Neither callback behaves like a real one. Text width does not grow with length: 3 bytes give
    // 21, 4 bytes give 28 % 23 = 5. Image width is negative for short names (4 bytes: 36 - 40 =
    // -4), and an empty name reports failure.
    html::HtmlDocument doc({[](std::string_view s) { return static_cast<int>(s.size() * 7 % 23); }, 13},
                           [](std::string_view src, int& w, int& h) {
                               w = static_cast<int>(src.size()) * 9 - 40;
                               h = static_cast<int>(src.size()) * 1000;
                               return !src.empty();
                           });
    const bool loaded = doc.LoadFromMemory(bytes, "base/");
    const html::Element root = doc.Root();
    // A root must exist exactly when loading succeeded.
    if (loaded != (root != html::kNoElement))
        std::abort();
    // The first two bytes set the size and are also part of the page; the width reaches at most
    // 255 * 8 = 2040.
    const int width = size > 0 ? data[0] * 8 : 100;
    // After a failed load root is kNoElement, and the calls from here on still run with it.
    doc.SetStyleAttribute(root, "width", std::to_string(width));
    doc.Measure(width, size > 1 ? data[1] * 40 : 100);
    if (doc.DocumentMinHeight() < 0)
        std::abort();

    std::vector<html::Element> stack{root};
    size_t visited = 0;
    while (!stack.empty()) {
        const html::Element e = stack.back();
        stack.pop_back();
        if (e == html::kNoElement)
            continue;
        ++visited;
        const html::ElementRect r = doc.Location(e);
        if (r.right < r.left || r.bottom < r.top)
            std::abort();
        (void)doc.Tag(e);
        (void)doc.Attribute(e, "renderAs");
        // Restyles the 1st, 65th, 129th element and so on during the walk, with unchecked
        // attribute text as the height, so later Location calls see a document changed since
        // Measure.
        if (visited % 64 == 1)
            doc.SetStyleAttribute(e, "min-height", doc.Attribute(e, "pointId"));
        for (size_t i = doc.ChildCount(e); i-- > 0;)
            stack.push_back(doc.NthChild(e, i));
    }
    (void)doc.InnerText(root);
    doc.Update(root);
    return 0;
}
