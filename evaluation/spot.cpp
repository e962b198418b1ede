/*
 * Plain arithmetic that takes the page's units (nF, mm, kHz, degrees) through the electrical and
 * geometric formulas.
 */
#include "evaluation/spot.h"

#include <cmath>
#include <numbers>

namespace {
constexpr double kPiQuarter = 0.78539816339744830963;
// 8.85e-12 F/m is 8.85e-3 nF/m, which is 8.85e-6 nF/mm.
constexpr double kEps0 = 8.85e-6; // F/m for nF, mm and mm²
} // namespace

SpotValues SpotFromImpedance(double zOhm, double thetaDeg, double spotKHz) {
    const double t = thetaDeg * std::numbers::pi / 180;
    const double w = 2 * std::numbers::pi * 1000 * spotKHz;
    // A capacitive phase is negative, so the minus sign makes C positive: 1000 ohm at -90 degrees
    // and 1 kHz give about 159 nF.
    return SpotValues{-1 / (std::sin(t) * (w * zOhm)) * 1e9, std::fabs(std::cos(t) / std::sin(t)) * 10000};
}

double RelativePermittivity(double capacitanceNF, double distanceMM, double areaMM2) {
    return areaMM2 != 0 ? capacitanceNF * distanceMM / (kEps0 * areaMM2) : 0;
}

double AreaFromDimensions(SampleShape shape, double first, double second, double area) {
    switch (shape) {
    case SampleShape::Disc:
        return first * first * kPiQuarter;
    case SampleShape::Rectangle:
        return first * second;
    case SampleShape::Ring:
        return (first * first - second * second) * kPiQuarter;
    case SampleShape::Arbitrary:
        break;
    }
    return area;
}
