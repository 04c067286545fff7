#pragma once
#include "platform/html/HtmlDocument.h"
#include "platform/html/HtmlTree.h"
#include "platform/html/LayoutBox.h"

#include <cstdint>
#include <vector>

namespace html {

class LineBuilder;

// Lays a parsed page out in four walks over the node array (which is in
// document order, so none of them recurses): kinds of box, widths from the
// top down, heights and line placement from the bottom up, and document
// positions from the top down.
class HtmlLayout {
public:
    HtmlLayout(const TextMetrics& metrics, const ImageSizeQuery& images);

    // Forgets everything measured for the previous page.
    void Reset(size_t nodeCount);
    void Run(const HtmlTree& tree, int width, int height);

    ElementRect Location(uint32_t e) const;
    bool IsHidden(uint32_t e) const;
    int MinHeight() const { return m_minHeight; }

private:
    struct Token {
        uint32_t offset = 0, length = 0;  // length 0 for collapsed white space
        long long width = 0;
    };
    struct ImageSize {
        bool asked = false, known = false;
        long long width = 0, height = 0;
    };

    void Classify(const HtmlTree& tree);
    void ResolveWidths(const HtmlTree& tree, long long width, long long height);
    void ResolveImage(const HtmlTree& tree, uint32_t e);
    void LayOutContainer(const HtmlTree& tree, uint32_t c);
    void FeedInline(const HtmlTree& tree, uint32_t first, LineBuilder& line);
    void PlaceInDocument(const HtmlTree& tree);
    const std::vector<Token>& Tokens(const HtmlTree& tree, uint32_t text);
    long long Measure(std::string_view utf8) const;

    const TextMetrics& m_metrics;
    const ImageSizeQuery& m_images;
    std::vector<LayoutBox> m_boxes;
    std::vector<std::vector<Token>> m_tokens;  // per text node, measured once
    std::vector<bool> m_tokensReady;
    std::vector<ImageSize> m_imageSizes;       // per img, asked once
    std::vector<std::pair<uint32_t, size_t>> m_walk;
    long long m_spaceWidth = 0;
    int m_minHeight = 0;
};

} // namespace html
