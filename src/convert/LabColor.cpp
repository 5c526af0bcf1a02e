/*
 * Turns 8-bit sRGB colours into CIELAB and measures how far apart two of them are. ToLab undoes
 * the sRGB curve for each component, mixes the linear values into XYZ, and bends their ratios to
 * the white point into L*, a* and b*.
 */
#include "convert/LabColor.h"

#include <cmath>

namespace {

// The D65 white point, Y = 1.
constexpr double kWhiteX = 0.95047;
constexpr double kWhiteY = 1.0;
constexpr double kWhiteZ = 1.08883;

double LinearLight(std::uint32_t component)
{
    const double value = component / 255.0;
    // The straight part near black covers components 0 to 10, as 0.04045 * 255 is about 10.3.
    return value <= 0.04045 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
}

// The CIELAB companding function of a ratio to the white point.
double LabCurve(double ratio)
{
    constexpr double kEpsilon = 216.0 / 24389.0;
    constexpr double kKappa = 24389.0 / 27.0;
    // Both branches give 6/29 at kEpsilon, so the curve has no jump there.
    return ratio > kEpsilon ? std::cbrt(ratio) : (kKappa * ratio + 16.0) / 116.0;
}

}  // namespace

LabColor ToLab(std::uint32_t red, std::uint32_t green, std::uint32_t blue)
{
    const double r = LinearLight(red);
    const double g = LinearLight(green);
    const double b = LinearLight(blue);
    const double x = 0.4124564 * r + 0.3575761 * g + 0.1804375 * b;
    const double y = 0.2126729 * r + 0.7151522 * g + 0.0721750 * b;
    const double z = 0.0193339 * r + 0.1191920 * g + 0.9503041 * b;
    const double fx = LabCurve(x / kWhiteX);
    const double fy = LabCurve(y / kWhiteY);
    const double fz = LabCurve(z / kWhiteZ);
    // White has all three ratios at 1, which gives L* 100 and a* and b* of about 0.
    return {116.0 * fy - 16.0, 500.0 * (fx - fy), 200.0 * (fy - fz)};
}

// Leaving out the square root keeps the order of distances; take the root where the distance
// itself is wanted.
double SquaredDeltaE(const LabColor& x, const LabColor& y)
{
    const double dl = x.l - y.l;
    const double da = x.a - y.a;
    const double db = x.b - y.b;
    return dl * dl + da * da + db * db;
}
