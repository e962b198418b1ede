#include "instrument/measuring.h"

#include <cmath>

namespace measuring {

namespace {

// Below lo gives lo, above hi gives hi, in that order.
double Limit(double v, double lo, double hi) {
    if (v < lo) v = lo;
    if (v > hi) v = hi;
    return v;
}

} // namespace

double SweepPointKHz(double startKHz, double stopKHz, int i, int points) {
    // std::lerp gives both ends exactly
    if (points < 2) return startKHz;
    return std::lerp(startKHz, stopKHz, static_cast<double>(i) / (points - 1));
}

double LimitSpanKHz(double kHz) {
    return Limit(kHz, kMinSpanKHz, kMaxSpanKHz);
}

std::int32_t LimitAveraging(std::int32_t factor) {
    if (factor < 1) return 1;
    if (factor > 256) return 256;
    return factor;
}

double LimitOscLevel(double volts) {
    return Limit(volts, 0.005, 1);
}

double LimitBias(double volts) {
    return Limit(volts, -40, 40);
}

std::int32_t LimitLineWidth(std::int64_t width) {
    return width < 1 || width > 256 ? 1 : static_cast<std::int32_t>(width);
}

} // namespace measuring
