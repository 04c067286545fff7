/*
 * Collects fragments of one line with x counted from the line's start, and writes them to the
 * boxes when the line ends, since alignment and height are known only then. Calls come in document
 * order, with Finish last. Margins and paddings, and the w and h of atomic boxes, must be set
 * beforehand.
 */
#include "platform/html/LineBuilder.h"

#include <algorithm>

namespace html {

LineBuilder::LineBuilder(std::vector<LayoutBox>& boxes, const Frame& frame)
    : m_boxes(boxes), m_frame(frame), m_top(frame.top) {}

// Only noted here: if the first content moves to a new line, the opening edge must go with it.
void LineBuilder::Open(uint32_t e) { m_pendingOpens.push_back(e); }

// Flushing first gives an element without content a fragment too.
void LineBuilder::Close(uint32_t e) {
    FlushOpens();
    // Elements close innermost first; anything left above e is closed with it.
    while (!m_open.empty()) {
        const OpenBox o = m_open.back();
        m_open.pop_back();
        const LayoutBox& b = m_boxes[o.e];
        m_x += b.padding[kRight];
        // Taken between the padding and the margin, because a box's extent is its border box.
        m_line.push_back({o.e, false, o.start, m_x});
        m_x += b.margin[kRight];
        if (o.e == e)
            break;
    }
}

void LineBuilder::Space() {
    m_pendingSpace = true;
    m_canBreak = true;
}

void LineBuilder::Word(long long width) {
    // Fit may end the line and reset m_x to 0; the right side is evaluated first, so the addition
    // starts from the new value. Opens are flushed afterwards, which puts the space before their
    // edges.
    m_x += Fit(width);
    FlushOpens();
    m_x += width;
    m_hasContent = m_hasText = true;
    m_pendingSpace = false;
    m_canBreak = false;  // text glued to this word stays with it
}

void LineBuilder::Atomic(uint32_t e) {
    const LayoutBox& b = m_boxes[e];
    const long long width = b.margin[kLeft] + b.w + b.margin[kRight];
    // Lines may break on both sides of an atomic box, even without a space.
    m_canBreak = true;
    m_x += Fit(width);
    FlushOpens();
    m_line.push_back({e, true, m_x, m_x + width});
    m_x += width;
    m_atomicHeight = std::max(m_atomicHeight, b.margin[kTop] + b.h + b.margin[kBottom]);
    m_hasContent = true;
    m_pendingSpace = false;
    m_canBreak = true;
}

void LineBuilder::Break(uint32_t e) {
    FlushOpens();
    m_line.push_back({e, false, m_x, m_x});
    // Gives an otherwise empty line the text height, so two breaks in a row leave a blank line.
    m_hasText = true;
    EndLine();
}

long long LineBuilder::Finish() {
    FlushOpens();
    // With nothing fed since the last line ended, no line is added and the y stays as it was.
    if (m_hasContent || m_hasText || !m_line.empty() || !m_open.empty())
        EndLine();
    return m_top;
}

long long LineBuilder::Fit(long long width) {
    long long opening = 0;
    for (uint32_t e : m_pendingOpens)
        opening += m_boxes[e].margin[kLeft] + m_boxes[e].padding[kLeft];
    long long space = m_pendingSpace && m_hasContent ? m_frame.spaceWidth : 0;
    // With 100 available, m_x at 80, a space of 5 and a word of 20, 105 does not fit: the word
    // starts the next line and the space is dropped. Without content on the line, breaking would
    // gain nothing, so an overlong word just overflows.
    if (m_hasContent && m_canBreak && m_x + space + opening + width > m_frame.available) {
        EndLine();
        space = 0;
    }
    return space;
}

void LineBuilder::FlushOpens() {
    for (uint32_t e : m_pendingOpens) {
        const LayoutBox& b = m_boxes[e];
        m_x += b.margin[kLeft];
        m_open.push_back({e, m_x});
        m_x += b.padding[kLeft];
    }
    m_pendingOpens.clear();
}

void LineBuilder::EndLine() {
    // Elements still open get a fragment up to here and go on at 0 on the next line, without
    // repeating their left edge.
    for (OpenBox& o : m_open)
        m_line.push_back({o.e, false, o.start, m_x});
    const long long height = std::max(m_hasText ? m_frame.lineHeight : 0, m_atomicHeight);
    long long dx = 0;
    if (m_frame.align == TextAlign::Right)
        dx = std::max(0LL, m_frame.available - m_x);
    else if (m_frame.align == TextAlign::Center)
        dx = std::max(0LL, (m_frame.available - m_x) / 2);
    const long long left = m_frame.left + dx;
    for (const Placement& p : m_line) {
        LayoutBox& b = m_boxes[p.e];
        b.offsetParent = m_frame.container;
        if (p.atomic) {
            b.x = left + p.x0 + b.margin[kLeft];
            // Stands on the line's bottom edge: a box 12 high without margins in a line of 20
            // starts 8 below the top.
            b.y = m_top + height - b.margin[kBottom] - b.h;
            continue;
        }
        const long long l = left + p.x0, r = left + p.x1;
        // Vertical padding reaches beyond the line without making it taller.
        const long long t = m_top - b.padding[kTop], bottom = m_top + height + b.padding[kBottom];
        // The first fragment sets the box and later ones widen it. Nothing here resets the flag,
        // so it must be false before layout starts.
        if (!b.placed) {
            b.placed = true;
            b.x = l;
            b.y = t;
            b.w = r - l;
            b.h = bottom - t;
            continue;
        }
        const long long nl = std::min(b.x, l), nt = std::min(b.y, t);
        const long long nr = std::max(b.x + b.w, r), nb = std::max(b.y + b.h, bottom);
        b.x = nl;
        b.y = nt;
        b.w = nr - nl;
        b.h = nb - nt;
    }
    m_line.clear();
    for (OpenBox& o : m_open)
        o.start = 0;
    m_top += height;
    m_x = 0;
    m_atomicHeight = 0;
    m_hasContent = m_hasText = false;
    m_pendingSpace = false;
    m_canBreak = true;
}

} // namespace html
