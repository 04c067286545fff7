/*
 * Projects a cube map onto the spherical-harmonics basis by a weighted sum over its texels. For
 * each texel ProjectCubeMapSh gets a direction from FaceDirection and the basis values there from
 * EvalShDirection, which builds them from Legendre and Normalisation. The products are summed in
 * doubles and scaled at the end, when the total weight is known. Nothing is kept between calls.
 */
#include "platform/gpu/SphericalHarmonics.h"

#include <cmath>
#include <vector>

namespace gpu {
namespace {

constexpr double kPi = 3.14159265358979323846;

double Factorial(int n)
{
    double f = 1.0;
    for (int i = 2; i <= n; ++i)
        f *= i;
    return f;
}

// The associated Legendre polynomial P_l^m(x), Condon-Shortley phase included.
double Legendre(int l, int m, double x)
{
    // Needs 0 <= m <= l. It starts from P_m^m, the product of -1s, -3s, -5s and so on with s =
    // sqrt(1 - x * x), so m = 2 gives 3 * s * s, and then climbs to band l with m fixed.
    double pmm = 1.0;
    if (m > 0) {
        const double s = std::sqrt((1.0 - x) * (1.0 + x));
        double fact = 1.0;
        for (int i = 1; i <= m; ++i) {
            pmm *= -fact * s;
            fact += 2.0;
        }
    }
    if (l == m)
        return pmm;
    double pmm1 = x * (2.0 * m + 1.0) * pmm;
    for (int ll = m + 2; ll <= l; ++ll) {
        // Each band follows from the two below it: for l = 2, m = 0 this is (3 * x * x - 1) / 2.
        const double pll = ((2.0 * ll - 1.0) * x * pmm1 - (ll + m - 1.0) * pmm) / (ll - m);
        pmm = pmm1;
        pmm1 = pll;
    }
    return pmm1;
}

// Scales a basis function so that its square integrates to 1 over the sphere. Band 0 gives sqrt(1
// / (4 * pi)), about 0.2821. Needs m <= l, or the factorial of a negative number would count as 1.
double Normalisation(int l, int m)
{
    return std::sqrt((2.0 * l + 1.0) * Factorial(l - m) / (4.0 * kPi * Factorial(l + m)));
}

// The direction through texel centre (s, t) of a face, s and t in -1..1.
void FaceDirection(int face, double s, double t, double& x, double& y, double& z)
{
    switch (face) {
    case 0: x = 1, y = -t, z = -s; break;
    case 1: x = -1, y = -t, z = s; break;
    case 2: x = s, y = 1, z = t; break;
    case 3: x = s, y = -1, z = -t; break;
    case 4: x = s, y = -t, z = 1; break;
    default: x = -s, y = -t, z = -1; break;
    }
}

} // namespace

void EvalShDirection(uint32_t order, float x, float y, float z, float* pOut)
{
    // Rounding can leave z slightly outside -1..1, where acos would return NaN and spoil each
    // coefficient.
    const double theta = std::acos(std::fmax(-1.0, std::fmin(1.0, double(z))));
    const double phi = std::atan2(double(y), double(x));
    const double cosTheta = std::cos(theta);
    for (int l = 0; l < int(order); ++l) {
        pOut[l * (l + 1)] = float(Normalisation(l, 0) * Legendre(l, 0, cosTheta));
        for (int m = 1; m <= l; ++m) {
            // One Legendre value serves both +m (cosine) and -m (sine); the square root of 2 keeps
            // the pair normalised. Band 2 is centred on index 6 and fills 4 to 8.
            const double k = std::sqrt(2.0) * Normalisation(l, m) * Legendre(l, m, cosTheta);
            pOut[l * (l + 1) + m] = float(k * std::cos(m * phi));
            pOut[l * (l + 1) - m] = float(k * std::sin(m * phi));
        }
    }
}

bool ProjectCubeMapSh(uint32_t order, uint32_t size, const float* const faces[6], float* pRed, float* pGreen,
                      float* pBlue)
{
    if (order < kMinShOrder || order > kMaxShOrder || size == 0 || !faces)
        return false;
    for (int f = 0; f < 6; ++f)
        if (!faces[f])
            return false;
    const uint32_t n = order * order;
    std::vector<double> sums(n * 3, 0.0);
    // Sized for the largest order, so the order check above must come before any call to
    // EvalShDirection.
    float basis[kMaxShOrder * kMaxShOrder];
    double weightSum = 0.0;
    for (int f = 0; f < 6; ++f) {
        for (uint32_t row = 0; row < size; ++row) {
            for (uint32_t col = 0; col < size; ++col) {
                // Maps texel centres, not edges, to -1..1: with size 4 the columns give -0.75,
                // -0.25, 0.25 and 0.75.
                const double s = (2.0 * (col + 0.5)) / size - 1.0;
                const double t = (2.0 * (row + 0.5)) / size - 1.0;
                double x, y, z;
                FaceDirection(f, s, t, x, y, z);
                const double lengthSq = x * x + y * y + z * z;
                const double length = std::sqrt(lengthSq);
                // The solid angle of the texel relative to its area on the face.
                const double weight = 4.0 / (lengthSq * length);
                weightSum += weight;
                EvalShDirection(order, float(x / length), float(y / length), float(z / length), basis);
                const float* pTexel = faces[f] + (size_t(row) * size + col) * 4;
                for (uint32_t i = 0; i < n; ++i)
                    for (int c = 0; c < 3; ++c)
                        sums[c * n + i] += pTexel[c] * basis[i] * weight;
            }
        }
    }
    // Dividing by the summed weights cancels the texel count, so the face size does not change the
    // brightness. A cube map of constant 1 gives about 3.545 for coefficient 0, which is 0.2821 *
    // 4 * pi.
    const double scale = 4.0 * kPi / weightSum;
    float* channels[3] = {pRed, pGreen, pBlue};
    for (int c = 0; c < 3; ++c)
        if (channels[c])
            for (uint32_t i = 0; i < n; ++i)
                channels[c][i] = float(sums[c * n + i] * scale);
    return true;
}

} // namespace gpu
