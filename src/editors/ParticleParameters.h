#pragma once
// The 21 curves of a particle layer as the particle editor lists them: the
// tree's text, the description key, the kind of curve and whether negative
// values are refused.
#include <string>

struct ParticleDesc;

namespace particleparams {

enum class Kind { Scalar, Vector, Color };

struct Row {
    const char* text;
    const char* key;
    Kind kind;
    bool noNegative;
};

constexpr int kCount = 21;

const Row& RowAt(int i) noexcept;
// By the tree's text, case ignored; -1 when none.
int FindByText(const std::string& text) noexcept;
// The curve inside the layer: a KeyCurve, a modifier3 or a ParticleColorModifier.
void* CurveOf(ParticleDesc& particle, int i) noexcept;

} // namespace particleparams
