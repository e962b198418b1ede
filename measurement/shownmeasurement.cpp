/*
 * Replaces the measurement and its revision before announcing them, so slots read the new state.
 */
#include "measurement/shownmeasurement.h"

void ShownMeasurement::Set(Measurement m) {
    m_ = std::move(m);
    ++revision_;
    emit Changed();
}
