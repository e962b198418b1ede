#pragma once
// The "Geometrie" box of the sample page as plain rules: which dimension
// fields a shape shows, the dimensions derived from a typed area, and the
// defaults that replace values that are not positive.
#include "evaluation/spot.h"

#include <optional>
#include <string>

constexpr double kDefaultDistanceMM = 1.0;
constexpr double kDefaultAreaMM2 = 100.0;
constexpr double kDefaultDimensionMM = 10.0;

// `value` when it is above 0, else `fallback`.
double PositiveOr(double value, double fallback);

// The shape at an index of the geometry list; unknown indexes count as arbitrary.
SampleShape ShapeAt(int index);

// Captions of the two dimension fields; an empty caption hides the field.
struct DimensionCaptions {
    std::string First;
    std::string Second;
};
DimensionCaptions CaptionsOf(SampleShape shape);

// The texts the dimension fields take when the area is typed: disc and ring
// give the diameter of that area and "0" for the second field, the rectangle
// the side of the square; the arbitrary shape leaves both fields as they are.
struct DimensionTexts {
    std::optional<std::string> First;
    std::optional<std::string> Second;
};
DimensionTexts DimensionsFromArea(SampleShape shape, double areaMM2);
