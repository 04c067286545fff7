/*
 * Describes the particle layer's curves in a fixed table and finds the curve belonging to each
 * row. A row's index is the link between the parts: FindByText turns a tree text into an index,
 * RowAt gives the row's description and CurveOf the address of its curve. "SIZE", for example,
 * finds row 12, whose curve is the layer's size.
 */
#include "editors/ParticleParameters.h"

#include "view/ParticleDesc.h"

#include <strings.h>

namespace particleparams {
namespace {

using K = Kind;
// The order must match the array in CurveOf, so a row added or moved here needs the same change
// there.
const Row kRows[kCount] = {
    {"Number", "number", K::Scalar, false},
    {"Life Time", "life_time", K::Scalar, false},
    {"Random Life Time", "random_life_time", K::Scalar, false},
    {"Velocity", "velocity", K::Scalar, false},
    {"Random Velocity", "random_velocity", K::Scalar, false},
    {"Direction", "direction", K::Vector, false},
    {"Random Direction", "random_direction", K::Vector, false},
    {"Random Spin", "random_spin", K::Scalar, false},
    {"Random Size", "random_size", K::Scalar, false},
    {"Random Aspect", "random_aspect", K::Scalar, false},
    {"Fade Color", "fade_color", K::Color, false},
    {"Resistance", "resistance", K::Scalar, false},
    {"Size", "size", K::Vector, false},
    {"Spin", "spin", K::Scalar, false},
    {"Gravity", "gravity", K::Vector, false},
    {"Random Gravity", "random_gravity", K::Vector, false},
    {"Random Offset", "random_offset", K::Vector, false},
    {"Color", "color", K::Color, false},
    {"HDR Multiplier", "hdr_color", K::Scalar, true},
    {"Shadow Color", "shadow_color", K::Color, false},
    {"Distortion intensity", "distortion_intensity", K::Scalar, true},
};

} // namespace

// Not range-checked: a -1 from FindByText must be caught before calling this.
const Row& RowAt(int i) noexcept { return kRows[i]; }

int FindByText(const std::string& text) noexcept
{
    for (int i = 0; i < kCount; ++i)
        if (strcasecmp(kRows[i].text, text.c_str()) == 0)
            return i;
    return -1;
}

// The pointer has no type, so the caller casts it by the row's kind. It points into the layer and
// is valid only as long as that lives. An index out of range, -1 included, gives null.
void* CurveOf(ParticleDesc& p, int i) noexcept
{
    void* const curves[kCount] = {&p.number,         &p.life_time,      &p.random_life_time, &p.velocity,
                                  &p.random_velocity, &p.direction,     &p.random_direction, &p.random_spin,
                                  &p.random_size,    &p.random_aspect,  &p.fade_color,       &p.resistance,
                                  &p.size,           &p.spin,           &p.gravity,          &p.random_gravity,
                                  &p.random_offset,  &p.color,          &p.hdr_color,        &p.shadow_color,
                                  &p.distortion_intensity};
    return i >= 0 && i < kCount ? curves[i] : nullptr;
}

} // namespace particleparams
