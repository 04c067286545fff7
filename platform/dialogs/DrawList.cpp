/*
 * Records what controls paint as a list of shapes to be drawn later. BeginControl sets the offset
 * and base clip for one control; the drawing methods then go through Add, which moves client
 * coordinates to layer pixels and stamps the shape with the clip in force. PushClip and PopClip
 * therefore affect only shapes added after them.
 */
#include "platform/dialogs/DrawList.h"

#include <algorithm>

namespace dialogs {

void DrawList::Clear() noexcept {
    m_shapes.clear();
    m_clips.clear();
    m_origin = {};
}

void DrawList::BeginControl(Point origin, const Rect& clip) noexcept {
    m_origin = origin;
    // Drops clips left over from the previous control, so an unmatched PushClip does not carry
    // over.
    m_clips.clear();
    m_clips.push_back(clip.Offset(origin.x, origin.y));
}

void DrawList::PushClip(const Rect& rect) {
    const Rect outer = m_clips.empty() ? rect.Offset(m_origin.x, m_origin.y) : m_clips.back();
    const Rect inner = rect.Offset(m_origin.x, m_origin.y);
    // The intersection with the outer clip, so nesting never widens it. Disjoint ranges come out
    // reversed: 0 to 10 with 20 to 30 gives left 20, right 10.
    m_clips.push_back({std::max(outer.left, inner.left), std::max(outer.top, inner.top),
                       std::min(outer.right, inner.right), std::min(outer.bottom, inner.bottom)});
}

void DrawList::PopClip() {
    // The bottom entry, the control's own clip after BeginControl, stays even after one PopClip
    // too many.
    if (m_clips.size() > 1)
        m_clips.pop_back();
}

// The returned reference holds only until the next Add, which may reallocate m_shapes, so callers
// fill in the remaining fields at once.
DrawList::Shape& DrawList::Add(Kind kind, const Rect& clientArea, ColorRef color) {
    Shape& shape = m_shapes.emplace_back();
    shape.kind = kind;
    shape.area = clientArea.Offset(m_origin.x, m_origin.y);
    shape.color = color;
    shape.clip = m_clips.empty() ? Rect{-(1 << 30), -(1 << 30), 1 << 30, 1 << 30} : m_clips.back();
    return shape;
}

void DrawList::Line(Point from, Point to, ColorRef color) { Add(Kind::Line, {from.x, from.y, to.x, to.y}, color); }

void DrawList::FrameRect(const Rect& rect, ColorRef color) { Add(Kind::Frame, rect, color); }

void DrawList::FillRect(const Rect& rect, ColorRef color) { Add(Kind::Fill, rect, color); }

void DrawList::Circle(const Rect& box, ColorRef color) { Add(Kind::Circle, box, color); }

void DrawList::FillTriangle(Point a, Point b, Point c, ColorRef color) {
    Shape& shape = Add(Kind::Triangle, {a.x, a.y, b.x, b.y}, color);
    // Add shifts only the area, so the third point needs the origin added here.
    shape.third = {c.x + m_origin.x, c.y + m_origin.y};
}

void DrawList::Text(Point topLeft, const std::string& text, ColorRef color, float fontSize) {
    Shape& shape = Add(Kind::Text, {topLeft.x, topLeft.y, topLeft.x, topLeft.y}, color);
    shape.text = text;
    shape.fontSize = fontSize;
}

// Only the image's address is kept, so the image must live until the shapes have been drawn.
void DrawList::Picture(Image& image, const Rect& rect) { Add(Kind::Picture, rect, 0).image = &image; }

} // namespace dialogs
