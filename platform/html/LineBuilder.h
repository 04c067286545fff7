#pragma once
#include "platform/html/LayoutBox.h"

#include <cstdint>
#include <vector>

namespace html {

// Breaks the inline content of one container into lines: words go where
// they fit and break only at spaces (a word longer than the line stands on
// a line of its own), images and boxes given a width are placed whole, <br>
// ends a line. Each line is aligned once it is complete; inline elements
// get the union of their fragments on every line they touch.
class LineBuilder {
public:
    struct Frame {
        uint32_t container;
        long long left, top, available;
        TextAlign align;
        long long lineHeight, spaceWidth;
    };
    LineBuilder(std::vector<LayoutBox>& boxes, const Frame& frame);

    void Open(uint32_t e);
    void Close(uint32_t e);
    void Space();
    void Word(long long width);
    void Atomic(uint32_t e);
    void Break(uint32_t e);
    // Ends the last line; returns the y below it.
    long long Finish();

private:
    struct Placement {
        uint32_t e;
        bool atomic;
        long long x0, x1;
    };
    struct OpenBox {
        uint32_t e;
        long long start;
    };

    // Makes room for content of this width: a new line when it does not fit
    // and a break is allowed here; returns the width of the space before it.
    long long Fit(long long width);
    void FlushOpens();
    void EndLine();

    std::vector<LayoutBox>& m_boxes;
    Frame m_frame;
    long long m_top;
    long long m_x = 0;
    long long m_atomicHeight = 0;
    bool m_hasContent = false;
    bool m_hasText = false;
    bool m_pendingSpace = false;
    bool m_canBreak = true;
    std::vector<uint32_t> m_pendingOpens;  // opened, nothing placed in them yet
    std::vector<OpenBox> m_open;
    std::vector<Placement> m_line;
};

} // namespace html
