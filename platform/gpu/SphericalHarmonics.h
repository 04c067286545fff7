#pragma once
// Spherical-harmonics projection of a cube map on the CPU, with the real
// basis (Condon-Shortley phase) and texel solid angles, the sum of which is
// scaled to the whole sphere. Coefficient l(l + 1) + m holds band l, index m.

#include <cstdint>

namespace gpu {

constexpr uint32_t kMinShOrder = 2;
constexpr uint32_t kMaxShOrder = 6;

// Fills order x order coefficients of the basis in a unit direction.
void EvalShDirection(uint32_t order, float x, float y, float z, float* pOut);

// faces: six square faces (+X, -X, +Y, -Y, +Z, -Z) of size x size texels,
// each R, G, B, A floats, rows top first. Writes order x order coefficients
// per channel (a null channel is skipped); false for an order outside 2..6,
// a size of 0 or a missing face.
bool ProjectCubeMapSh(uint32_t order, uint32_t size, const float* const faces[6], float* pRed, float* pGreen,
                      float* pBlue);

} // namespace gpu
