/*
 * Draws the curve editor into a draw list: background, grid, range labels, curve, mouse readout
 * and hovered key, in that order, so later items land on top of earlier ones. OnPaint lays the
 * control out for the current client rectangle first, and the grid and the curve are then placed
 * from m_graph. Time runs from 0 to 1 across the width, and values from m_fRange at the top to
 * -m_fRange at the bottom, with zero at half height.
 */
#include "editors/modifierCtrl.h"

#include "editors/CurveDrawing.h"

#include "platform/dialogs/DrawList.h"

#include <cstdio>

namespace {

constexpr dialogs::ColorRef kGraphBackground = dialogs::Rgb(255, 255, 255);
constexpr dialogs::ColorRef kAxisColor = dialogs::Rgb(200, 200, 200);
constexpr dialogs::ColorRef kGridColor = dialogs::Rgb(240, 240, 240);
constexpr dialogs::ColorRef kEndColor = dialogs::Rgb(150, 150, 150);
constexpr dialogs::ColorRef kKeyColor = dialogs::Rgb(255, 0, 0);
constexpr dialogs::ColorRef kCurveColor = dialogs::Rgb(92, 92, 92);
constexpr dialogs::ColorRef kHoverColor = dialogs::Rgb(0, 0, 255);
constexpr dialogs::ColorRef kLabelColor = dialogs::Rgb(255, 0, 0);
constexpr float kLabelSize = 12.0f;
// The grid's step in pixels shrinks by tens until it is at most this.
constexpr double kMaxGridStep = 50.0;

// With 100 pixels per unit, s falls from 100000 to 0.1, the first value for which 100 * s is at
// most 50, so lines stand about 10 pixels apart.
int GridStep(double pixelsPerUnit) {
    double s = 100000.0;
    while (pixelsPerUnit * s > kMaxGridStep)
        s /= 10.0;
    return curvedrawing::ToPixel(pixelsPerUnit * s);
}

void Marker(dialogs::DrawList& list, dialogs::Point p, int half, dialogs::ColorRef color) {
    list.FrameRect({p.x - half, p.y - half, p.x + half + 1, p.y + half + 1}, color);
}

} // namespace

void modifierCtrl::PaintGrid(dialogs::DrawList& list) const {
    const int zero = m_graph.top + static_cast<int>(m_uHeight / 2);
    list.Line({m_graph.left, m_graph.top}, {m_graph.left, m_graph.bottom}, kAxisColor);
    list.Line({m_graph.left, zero}, {m_graph.right, zero}, kAxisColor);
    // A step below one pixel (huge range, no height) draws no grid.
    const int valueStep = GridStep(m_uHeight / (2.0 * m_fRange));
    // The test also keeps both loops finite, since a step of 0 would leave y unchanged.
    if (valueStep >= 1) {
        for (int y = zero; y >= m_graph.top; y -= valueStep)
            list.Line({m_graph.left, y}, {m_graph.right, y}, kGridColor);
        for (int y = zero; y <= m_graph.bottom; y += valueStep)
            list.Line({m_graph.left, y}, {m_graph.right, y}, kGridColor);
    }
    // The time axis is one unit long, so a width of 300 gives a step of about 30 pixels, or 0.1 in
    // time.
    const int timeStep = GridStep(static_cast<double>(m_uWidth));
    if (timeStep >= 1)
        for (int x = m_graph.left + timeStep; x <= m_graph.right; x += timeStep)
            list.Line({x, m_graph.top}, {x, m_graph.bottom}, kGridColor);
}

void modifierCtrl::PaintCurve(dialogs::DrawList& list) const {
    const dialogs::Point start = KeyToPoint(0.0f, m_curve.Evaluate(0.0f));
    const dialogs::Point end = KeyToPoint(1.0f, m_curve.Evaluate(1.0f));
    Marker(list, start, 2, kEndColor);
    Marker(list, end, 2, kEndColor);
    dialogs::Point from = start;
    // Straight lines join the keys in index order, so the keys must be sorted by time to read as a
    // curve. With no keys, a single line runs from the start to the right edge.
    for (int i = 0; i < m_curve.GetCount(); ++i) {
        const dialogs::Point key = KeyToPoint(m_curve.m_keys[i].time, m_curve.m_keys[i].value);
        Marker(list, key, 2, kKeyColor);
        list.Line(from, key, kCurveColor);
        from = key;
    }
    list.Line(from, {m_graph.right, end.y}, kCurveColor);
}

void modifierCtrl::OnPaint(dialogs::DrawList& list) {
    Layout(GetClientRect());
    list.FillRect(m_client, kGraphBackground);
    PaintGrid(list);
    char text[64];
    std::snprintf(text, sizeof text, "%.2f", static_cast<double>(m_fRange));
    list.Text({m_graph.left + 2, m_graph.top + 2 - static_cast<int>(kLabelSize)}, text, kLabelColor, kLabelSize);
    std::snprintf(text, sizeof text, "%.2f", static_cast<double>(-m_fRange));
    list.Text({m_graph.left + 2, m_graph.bottom - 2}, text, kLabelColor, kLabelSize);
    PaintCurve(list);
    if (m_graph.Contains(m_mouse)) {
        float t = 0.0f, v = 0.0f;
        PointToKey(m_mouse, t, v);
        // snprintf cuts the text to the buffer, so a pair of huge values is shortened instead of
        // running past the end.
        std::snprintf(text, sizeof text, "(%.2f;%.2f)", static_cast<double>(t), static_cast<double>(v));
        list.Text({m_mouse.x + 15, m_mouse.y + 15}, text, kLabelColor, kLabelSize);
    }
    const int hover = HitKey(m_mouse);
    if (hover >= 0)
        Marker(list, KeyToPoint(m_curve.m_keys[hover].time, m_curve.m_keys[hover].value), 3, kHoverColor);
    list.FrameRect(m_client, kCurveColor);
}
