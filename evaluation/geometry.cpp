/*
 * Stateless rules that turn a list index into a shape, and a shape into captions or, with an area,
 * into dimension texts.
 */
#include "evaluation/geometry.h"

#include "base/misc.h"

#include <cmath>
#include <numbers>

double PositiveOr(double value, double fallback) {
    // NaN fails this comparison and so also yields the fallback.
    return value > 0 ? value : fallback;
}

SampleShape ShapeAt(int index) {
    switch (index) {
    case 1:
        return SampleShape::Disc;
    case 2:
        return SampleShape::Rectangle;
    case 3:
        return SampleShape::Ring;
    default:
        return SampleShape::Arbitrary;
    }
}

DimensionCaptions CaptionsOf(SampleShape shape) {
    switch (shape) {
    case SampleShape::Disc:
        return {"Diameter [mm]", ""};
    case SampleShape::Rectangle:
        return {"Length [mm]", "Width [mm]"};
    case SampleShape::Ring:
        return {"Outer Diameter [mm]", "Inner Diameter [mm]"};
    case SampleShape::Arbitrary:
        break;
    }
    return {};
}

DimensionTexts DimensionsFromArea(SampleShape shape, double areaMM2) {
    switch (shape) {
    case SampleShape::Disc:
    case SampleShape::Ring:
        // Solves area = pi/4 * d² for d: 100 mm² gives "11.284".
        return {FormatFixed(1, 3, 2 * std::sqrt(areaMM2 / std::numbers::pi)), "0"};
    case SampleShape::Rectangle: {
        const std::string side = FormatFixed(1, 3, std::sqrt(areaMM2));
        return {side, side};
    }
    case SampleShape::Arbitrary:
        break;
    }
    // Both optionals stay unset, which Edit11Exit takes as "do not touch the fields".
    return {};
}
