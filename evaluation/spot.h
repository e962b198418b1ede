#pragma once
// Capacitance, loss tangent and relative permittivity from |Z| and theta at
// the spot frequency, and the electrode area of the sample's shape.

#include "chart/chartmodel.h"

#include <optional>
#include <span>

struct SpotValues {
    double CapacitanceNF = 0;
    double LossTangentE4 = 0; // tan delta x 10000
};

// C = -1 / (sin(theta) w |Z|) at the angular frequency w of the spot
// frequency; tan delta = |cos(theta) / sin(theta)|.
SpotValues SpotFromImpedance(double zOhm, double thetaDeg, double spotKHz);

// eps(rel) = C d / (eps0 A) with C in nF, d in mm, A in mm²; 0 when A is 0.
double RelativePermittivity(double capacitanceNF, double distanceMM, double areaMM2);

// The shapes of the geometry list, in its order.
enum class SampleShape { Arbitrary = 0, Disc = 1, Rectangle = 2, Ring = 3 };

// The electrode area from the two dimensions (diameter; length and width;
// outer and inner diameter); the arbitrary shape keeps `area`.
double AreaFromDimensions(SampleShape shape, double first, double second, double area);
