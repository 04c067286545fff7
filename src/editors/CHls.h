#pragma once
// A colour as hue, lightness and saturation, each 0..1 (hue 1 is a full turn).
#include "platform/dialogs/Geometry.h"

class CHls {
public:
    CHls() = default;
    CHls(double h, double l, double s) : m_h(h), m_l(l), m_s(s) {}
    virtual ~CHls() = default;

    // Channels scaled to 0..255 and truncated, red in the lowest byte.
    dialogs::ColorRef ToRGB() const noexcept;

    double m_h = 0.0;
    double m_l = 0.0;
    double m_s = 0.0;
};
