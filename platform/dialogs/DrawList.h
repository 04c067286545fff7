#pragma once
// What a control paints: a list of shapes in layer pixels, each clipped to the
// rectangle that was current when it was added. A control paints in its own
// client coordinates; the list carries the offset. The editor layer hands the
// shapes to ImGui; tests read them back. Cleared lists keep their memory.
#include "platform/dialogs/Geometry.h"

#include <string>
#include <vector>

namespace dialogs {

class Image;

class DrawList {
public:
    enum class Kind { Line, Frame, Fill, Circle, Triangle, Text, Picture };
    struct Shape {
        Kind kind = Kind::Line;
        Rect area;         // line ends, rectangle, circle's box, the triangle's first two points
        Point third;       // the triangle's third point
        ColorRef color = 0;
        float fontSize = 0.0f;
        std::string text;  // the engine's 8-bit text
        Image* image = nullptr;
        Rect clip;
    };

    void Clear() noexcept;
    // Client coordinates of the control being painted map to layer pixels
    // by this offset; its client rectangle becomes the clip.
    void BeginControl(Point origin, const Rect& clip) noexcept;
    // Narrows the clip (client coordinates) until PopClip.
    void PushClip(const Rect& rect);
    void PopClip();

    void Line(Point from, Point to, ColorRef color);
    // A one-pixel outline just inside the rectangle.
    void FrameRect(const Rect& rect, ColorRef color);
    void FillRect(const Rect& rect, ColorRef color);
    void Circle(const Rect& box, ColorRef color);
    void FillTriangle(Point a, Point b, Point c, ColorRef color);
    void Text(Point topLeft, const std::string& text, ColorRef color, float fontSize);
    void Picture(Image& image, const Rect& rect);

    const std::vector<Shape>& Shapes() const noexcept { return m_shapes; }
    Point Origin() const noexcept { return m_origin; }

private:
    Shape& Add(Kind kind, const Rect& clientArea, ColorRef color);

    std::vector<Shape> m_shapes;
    std::vector<Rect> m_clips;
    Point m_origin;
};

} // namespace dialogs
