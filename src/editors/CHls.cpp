/*
 * Converts hue, lightness and saturation to RGB by sampling one piecewise curve at three hues a
 * third of a turn apart. Zero saturation skips this and gives grey.
 */
#include "editors/CHls.h"

namespace {

double Channel(double m1, double m2, double h) {
    if (h < 0.0)
        h += 1.0;
    if (h > 1.0)
        h -= 1.0;
    if (6.0 * h < 1.0)
        return m1 + (m2 - m1) * 6.0 * h;
    if (2.0 * h < 1.0)
        return m2;
    if (3.0 * h < 2.0)
        return m1 + (m2 - m1) * (2.0 / 3.0 - h) * 6.0;
    return m1;
}

int Byte(double channel) { return static_cast<int>(channel * 255.0); }

} // namespace

dialogs::ColorRef CHls::ToRGB() const noexcept {
    if (m_s == 0.0)
        return dialogs::Rgb(Byte(m_l), Byte(m_l), Byte(m_l));
    // m2 and m1 are the highest and lowest channel levels: lightness 0.5 and saturation 1 give 1
    // and 0, so hue 0 becomes (255, 0, 0).
    const double m2 = m_l <= 0.5 ? m_l * (1.0 + m_s) : m_l + m_s - m_l * m_s;
    const double m1 = 2.0 * m_l - m2;
    return dialogs::Rgb(Byte(Channel(m1, m2, m_h + 1.0 / 3.0)), Byte(Channel(m1, m2, m_h)),
                        Byte(Channel(m1, m2, m_h - 1.0 / 3.0)));
}
