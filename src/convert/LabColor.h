// CIELAB of an sRGB colour, for the CIE76 colour difference: the sRGB curve
// undone, the linear light taken to CIE XYZ with the D65 white point, and
// XYZ to L*, a*, b*.
#pragma once

#include <cstdint>

struct LabColor {
    double l = 0;
    double a = 0;
    double b = 0;
};

/// Returns the CIELAB colour of sRGB (red, green, blue), each 0 to 255.
LabColor ToLab(std::uint32_t red, std::uint32_t green, std::uint32_t blue);

/// Returns the square of the CIE76 difference: the squared Euclidean
/// distance in CIELAB.
double SquaredDeltaE(const LabColor& x, const LabColor& y);
